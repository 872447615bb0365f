/*
 * Holds the company list FIRMA in memory: ReadCompanies turns each row into a Company, Refresh
 * fills the listed and the all list inside one transaction, and Connect opens the attachment with
 * the server account and calls Refresh before returning, so a connected database already carries
 * both lists.
 */
#include "shell/integration_database.h"

#include "shell/server_account.h"
#include "shell/settings.h"
#include "shell/suite_cipher.h"

namespace devir {

// The stored path is decoded again on each call; the row keeps it as read.
std::string Company::Path() const { return DecodeStoredPath(storedPath); }

const Company* CompanyList::Find(std::string_view kod) const {
  // A linear scan in row order, so with duplicate codes the first row wins.
  for (const Company& c : rows_)
    if (c.kod == kod) return &c;
  return nullptr;
}

CompanyList ReadCompanies(db::Transaction& tr, bool listedOnly) {
  db::Statement query(
      tr, listedOnly ? "SELECT * FROM FIRMA\nWHERE GIZLE = :GIZLE" : "SELECT * FROM FIRMA");
  if (listedOnly) query.Set("GIZLE", 0);
  std::vector<Company> rows;
  db::Cursor cursor = query.Open();
  while (cursor.Next()) {
    // A null DEVIRTARIHI becomes nullopt rather than a date.
    const db::Value& date = cursor["DEVIRTARIHI"];
    rows.push_back(Company{
        .id = cursor["ID"].AsInt(),
        .kod = cursor["KOD"].AsString(),
        .adi = cursor["ADI"].AsString(),
        .gizle = cursor["GIZLE"].AsInt(),
        .devirTarihi = date.IsNull() ? std::nullopt : std::optional(date.AsDate()),
        .storedPath = cursor["PATH"].AsString(),
    });
  }
  return CompanyList(std::move(rows));
}

IntegrationDatabase IntegrationDatabase::Connect(const std::string& name) {
  IntegrationDatabase db(db::Attachment::Open(name, ServerAccount()));
  db.Refresh();
  return db;
}

void IntegrationDatabase::Refresh() {
  // Both queries share this transaction, which is committed only after both lists are assigned.
  db::Transaction tr(attachment_);
  listed_ = ReadCompanies(tr, true);
  all_ = ReadCompanies(tr, false);
  tr.Commit();
}

std::string IntegrationDatabaseNameFor(std::string_view programPath, const HostEnvironment& host) {
  // The computer name is the server used when the program path names none.
  return IntegrationDatabaseName(programPath, host.computerName(),
                                 CurrentSettings().integrationDatabase);
}

IntegrationDatabase ConnectIntegrationDatabase(std::string_view programPath,
                                               const HostEnvironment& host) {
  return IntegrationDatabase::Connect(IntegrationDatabaseNameFor(programPath, host));
}

}  // namespace devir
