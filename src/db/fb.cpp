#include "db/fb.h"

#include <ibase.h>
#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "db/charset.h"

namespace devir::db::fb {

namespace {

// Our paths are UTF-8, and the engine turns a UTF-8 file name into the process's own encoding
// before it opens the file: in the "C" locale a program starts in, "şirket/a.fdb" cannot be
// turned into anything. The file-name encoding is made UTF-8 before the engine is first used.
Firebird::IMaster* MasterWithUtf8FileNames() {
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  return Firebird::fb_get_master_interface();
}

}  // namespace

Firebird::IMaster* Master() {
  static Firebird::IMaster* m = MasterWithUtf8FileNames();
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
