#include "shell/schema.h"

#include "db/script.h"
#include "db/services.h"
#include "shell/embedded_files.h"

namespace devir {
namespace {

db::Attachment createWith(const std::string& path, const std::string& prefix) {
  db::Attachment att = db::Attachment::create(path);
  try {
    // Hundreds of DDL commits: with forced writes on each one waits for the disk.
    db::setForcedWrites(path, false);
    loadSchema(att, prefix);
    db::setForcedWrites(path, true);
  } catch (...) {
    try {
      att.dropDatabase();
    } catch (const db::DbError&) {
      // The schema error is the one worth reporting.
    }
    throw;
  }
  return att;
}

}  // namespace

void loadSchema(db::Attachment& att, const std::string& prefix) {
  db::Transaction tr(att);
  for (const auto& name : embeddedFileNames(prefix)) {
    try {
      db::runScript(tr, embeddedFile(name));
    } catch (const db::DbError& e) {
      throw db::DbError(e.code(), e.sqlCode(), name + ": " + e.what());
    }
  }
  tr.commit();
}

db::Attachment createCompanyDatabase(const std::string& path) {
  return createWith(path, "schema/company/");
}

db::Attachment createIntegrationDatabase(const std::string& path) {
  return createWith(path, "schema/integration.sql");
}

}  // namespace devir
