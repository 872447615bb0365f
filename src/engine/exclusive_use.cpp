/*
 * Tells whether a company database is free. An open-and-close probe separates a file another
 * process holds from other open failures, and a count of attached user names detects other
 * attachments.
 */
#include "engine/exclusive_use.h"

#include <string_view>

#include "shell/server_account.h"

namespace devir {

bool IsHeldByAnotherProcess(const db::DbError& error) {
  return db::FileHeldByAnotherProcess(error);
}

bool HeldByAnotherProcess(const std::string& database) {
  try {
    db::Attachment::Open(database, ServerAccount()).Close();
    return false;
  } catch (const db::DbError& e) {
    if (!IsHeldByAnotherProcess(e)) throw;
  }
  return true;
}

bool UsedByOthers(db::Attachment& attachment, size_t ownAttachments) {
  return attachment.AttachedUserNames().size() > ownAttachments;
}

}  // namespace devir
