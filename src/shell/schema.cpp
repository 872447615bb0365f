#include "shell/schema.h"

#include "db/script.h"
#include "db/services.h"
#include "shell/embedded_files.h"
#include "shell/server_account.h"

namespace devir {
namespace {

db::Attachment CreateWith(const std::string& path, const std::string& prefix) {
  db::Attachment att = db::Attachment::Create(path, ServerAccount());
  try {
    // Hundreds of DDL commits: with forced writes on each one waits for the disk.
    db::SetForcedWrites(path, false, ServerAccount());
    LoadSchema(att, prefix);
    db::SetForcedWrites(path, true, ServerAccount());
  } catch (...) {
    try {
      att.DropDatabase();
    } catch (const db::DbError&) {
      // The schema error is the one worth reporting.
    }
    throw;
  }
  return att;
}

}  // namespace

void LoadSchema(db::Attachment& att, const std::string& prefix) {
  db::Transaction tr(att);
  for (const auto& name : EmbeddedFileNames(prefix)) {
    try {
      db::RunScript(tr, EmbeddedFileText(name));
    } catch (const db::DbError& e) {
      throw db::DbError(e.Code(), e.SqlCode(), name + ": " + e.what());
    }
  }
  tr.Commit();
}

db::Attachment CreateCompanyDatabase(const std::string& path) {
  return CreateWith(path, "schema/company/");
}

db::Attachment CreateIntegrationDatabase(const std::string& path) {
  return CreateWith(path, "schema/integration.sql");
}

}  // namespace devir
