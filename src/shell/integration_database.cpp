#include "shell/integration_database.h"

#include "shell/settings.h"
#include "shell/suite_cipher.h"

namespace devir {

std::string Company::path() const { return DecodeStoredPath(storedPath); }

const Company* CompanyList::find(std::string_view kod) const {
  for (const Company& c : rows_)
    if (c.kod == kod) return &c;
  return nullptr;
}

CompanyList ReadCompanies(db::Transaction& tr, bool listedOnly) {
  db::Statement query(
      tr, listedOnly ? "SELECT * FROM FIRMA\nWHERE GIZLE = :GIZLE" : "SELECT * FROM FIRMA");
  if (listedOnly) query.set("GIZLE", 0);
  std::vector<Company> rows;
  db::Cursor cursor = query.open();
  while (cursor.next()) {
    const db::Value& date = cursor["DEVIRTARIHI"];
    rows.push_back(Company{
        .id = cursor["ID"].asInt(),
        .kod = cursor["KOD"].asString(),
        .adi = cursor["ADI"].asString(),
        .gizle = cursor["GIZLE"].asInt(),
        .devirTarihi = date.isNull() ? std::nullopt : std::optional(date.asDate()),
        .storedPath = cursor["PATH"].asString(),
    });
  }
  return CompanyList(std::move(rows));
}

IntegrationDatabase IntegrationDatabase::Connect(const std::string& name) {
  IntegrationDatabase db(db::Attachment::open(name));
  db.Refresh();
  return db;
}

void IntegrationDatabase::Refresh() {
  db::Transaction tr(attachment_);
  listed_ = ReadCompanies(tr, true);
  all_ = ReadCompanies(tr, false);
  tr.commit();
}

std::string IntegrationDatabaseNameFor(std::string_view programPath, const HostEnvironment& host) {
  return IntegrationDatabaseName(programPath, host.computerName(), settings().integrationDatabase);
}

IntegrationDatabase ConnectIntegrationDatabase(std::string_view programPath,
                                               const HostEnvironment& host) {
  return IntegrationDatabase::Connect(IntegrationDatabaseNameFor(programPath, host));
}

}  // namespace devir
