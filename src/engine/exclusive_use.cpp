#include "engine/exclusive_use.h"

#include <string_view>

#include "shell/server_account.h"

namespace devir {

bool IsHeldByAnotherProcess(const db::DbError& error) {
  // The engine refuses the file lock: 'I/O error during "lock" operation for file ...' followed
  // by "Database already opened with engine instance, incompatible with current".
  const std::string_view text = error.what();
  return error.Code() == db::codes::kIoError &&
         (text.find("\"lock\" operation") != std::string_view::npos ||
          text.find("already opened") != std::string_view::npos);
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
