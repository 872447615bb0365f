/*
 * Changes database header properties through the Firebird services manager, and reads the
 * forced-writes flag back with a query. SetForcedWrites and SetReadOnly both go through
 * SetProperty, which attaches to a service manager, starts one properties action carrying a single
 * one-byte item, and then reads the service's output until it stops. ForcedWrites instead queries
 * MON$DATABASE in its own short transaction.
 */
#include "db/services.h"

#include <ibase.h>

#include "db/fb.h"

namespace devir::db {

using Firebird::ThrowStatusWrapper;

namespace {

// Runs one "properties" action of the services manager on a database: `item` set to `value`.
void SetProperty(const std::string& database, unsigned char item, unsigned char value,
                 const ConnectParams& params) {
  // A remote "host:path" is split at its first colon: "host:service_mgr" is attached and "path" is
  // named as the database, while a local path goes to the local "service_mgr".
  const bool remote = IsRemotePath(database);
  std::string service = "service_mgr";
  std::string file = database;
  if (remote) {
    const size_t colon = database.find(':');
    service = database.substr(0, colon) + ":service_mgr";
    file = database.substr(colon + 1);
  }
  fb::CallOn(database, [&](ThrowStatusWrapper* st) {
    fb::Ref<Firebird::IProvider> provider(fb::Master()->getDispatcher());
    fb::Builder spb(st, Firebird::IXpbBuilder::SPB_ATTACH);
    spb->insertTag(st, isc_spb_utf8_filename);  // the database name below is UTF-8
    spb->insertString(st, isc_spb_user_name, params.user.c_str());
    spb->insertString(st, isc_spb_password, params.password.c_str());
    // A local file is opened through the engine provider in this process rather than through a
    // server.
    if (!remote) spb->insertString(st, isc_spb_config, "Providers=Engine12");
    fb::Ref<Firebird::IService> svc(provider->attachServiceManager(
        st, service.c_str(), spb->getBufferLength(st), spb->getBuffer(st)));

    fb::Builder start(st, Firebird::IXpbBuilder::SPB_START);
    start->insertTag(st, isc_action_svc_properties);
    start->insertString(st, isc_spb_dbname, file.c_str());
    start->insertBytes(st, item, &value, 1);
    svc->start(st, start->getBufferLength(st), start->getBuffer(st));
    // Drain the service's output until it reports nothing more.
    const unsigned char items[] = {isc_info_svc_line};
    unsigned char out[1024];
    for (;;) {
      // Each reply begins with the item tag and a two-byte little-endian length; the loop ends
      // when the tag is not a line or the length is zero.
      svc->query(st, 0, nullptr, sizeof items, items, sizeof out, out);
      if (out[0] != isc_info_svc_line) break;
      const unsigned len = out[1] | (out[2] << 8);
      if (len == 0) break;
    }
    svc->detach(st);
    svc.p = nullptr;  // detach released it
    return 0;
  });
}

}  // namespace

void SetForcedWrites(const std::string& database, bool on, const ConnectParams& params) {
  // The write mode is one byte, not an integer.
  SetProperty(database, isc_spb_prp_write_mode, on ? isc_spb_prp_wm_sync : isc_spb_prp_wm_async,
              params);
}

void SetReadOnly(const std::string& database, bool readOnly, const ConnectParams& params) {
  SetProperty(database, isc_spb_prp_access_mode,
              readOnly ? isc_spb_prp_am_readonly : isc_spb_prp_am_readwrite, params);
}

// Opens its own transaction and commits it before the value is returned; the flag is on when
// MON$FORCED_WRITES is nonzero.
bool ForcedWrites(Attachment& attachment) {
  Transaction tr(attachment);
  const Value v = tr.QueryValue("SELECT MON$FORCED_WRITES FROM MON$DATABASE");
  tr.Commit();
  return v.AsInt() != 0;
}

}  // namespace devir::db
