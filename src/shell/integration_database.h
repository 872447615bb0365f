// The integration database and its company list (FIRMA): where it lies, connecting to it, and
// the two lists the company selectors use, held in memory: listed companies (GIZLE = 0) and all
// companies, hidden ones included.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "shell/server_path.h"

namespace devir {

struct Company {
  int id = 0;
  std::string kod;
  std::string adi;
  int gizle = 0;  // 0: listed, otherwise hidden
  std::optional<db::Date> devirTarihi;
  std::string storedPath;  // FIRMA.PATH as stored: plain or enciphered

  // The company database's path; throws for a stored path that does not decode.
  std::string Path() const;
};

class CompanyList {
 public:
  CompanyList() = default;
  explicit CompanyList(std::vector<Company> rows) : rows_(std::move(rows)) {}

  const std::vector<Company>& Rows() const { return rows_; }
  // The first company whose code is exactly `kod`; nullptr when none.
  const Company* Find(std::string_view kod) const;

 private:
  std::vector<Company> rows_;
};

// The rows of FIRMA: only the listed ones ("WHERE GIZLE = :GIZLE", GIZLE = 0) or all.
CompanyList ReadCompanies(db::Transaction& tr, bool listedOnly);

class IntegrationDatabase {
 public:
  // Connects and reads both lists; throws db::DbError when the database refuses.
  static IntegrationDatabase Connect(const std::string& name);

  IntegrationDatabase(IntegrationDatabase&&) = default;
  IntegrationDatabase& operator=(IntegrationDatabase&&) = default;

  const std::string& Name() const { return attachment_.Database(); }
  db::Attachment& Attachment() { return attachment_; }
  const CompanyList& Listed() const { return listed_; }  // QryFirma
  const CompanyList& All() const { return all_; }        // QryFirmaG
  // Reads both lists again, e.g. after a company was registered.
  void Refresh();

 private:
  explicit IntegrationDatabase(db::Attachment attachment) : attachment_(std::move(attachment)) {}
  db::Attachment attachment_;
  CompanyList listed_;
  CompanyList all_;
};

// The integration database's name for a program started from `programPath`: its server (or
// this computer) and the place in the settings.
std::string IntegrationDatabaseNameFor(std::string_view programPath, const HostEnvironment& host);

// Finds and connects the integration database of a program started from `programPath`.
IntegrationDatabase ConnectIntegrationDatabase(std::string_view programPath,
                                               const HostEnvironment& host);

}  // namespace devir
