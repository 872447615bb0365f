/*
 * Builds the parameters from CurrentSettings on each call; TransferRunAccount adds only the page
 * buffer count.
 */
#include "shell/server_account.h"

#include "shell/settings.h"

namespace devir {

db::ConnectParams ServerAccount() {
  const Settings& s = CurrentSettings();
  return db::ConnectParams{s.serverUser, s.serverPassword, "WIN1254"};
}

db::ConnectParams TransferRunAccount() {
  db::ConnectParams p = ServerAccount();
  p.pageBuffers = CurrentSettings().pageBuffers;
  return p;
}

}  // namespace devir
