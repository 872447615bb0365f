#include "db/fb.h"

#include <ibase.h>

#include "db/charset.h"

namespace devir::db::fb {

Firebird::IMaster* Master() {
  static Firebird::IMaster* m = Firebird::fb_get_master_interface();
  return m;
}

Firebird::IUtil* Util() {
  static Firebird::IUtil* u = Master()->getUtilInterface();
  return u;
}

Firebird::IStatus* ThreadStatus() {
  struct Holder {
    Firebird::IStatus* status = Master()->getStatus();
    ~Holder() { status->dispose(); }
  };
  thread_local Holder holder;
  return holder.status;
}

DbError ToError(Firebird::IStatus* status) {
  const intptr_t* errors = status->getErrors();
  long code = 0;
  if (errors[0] == isc_arg_gds) code = static_cast<long>(errors[1]);
  const int sqlCode = static_cast<int>(isc_sqlcode(errors));
  char buffer[2048];
  Util()->formatStatus(buffer, sizeof buffer, status);
  std::string message(buffer);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  // Messages quote data in the connection's WIN1254; keep the text valid UTF-8.
  try {
    message = Win1254ToUtf8(message);
  } catch (const std::exception&) {
    for (char& c : message)
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  }
  return DbError(code, sqlCode, message);
}

}  // namespace devir::db::fb
