// Small companies for tests of whole runs: an integration database listing a source company
// (KAYNAK, period from 2025-01-01), a target company (HEDEF, period from 2026-01-01, its path
// stored enciphered) and a hidden company (GIZLI), each company with a user DEVIR/SIFRE holding
// the transfer right. Every attachment of the set-up is closed again, so that a run finds the
// databases unused.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/database.h"
#include "db/services.h"
#include "engine/progress_reporter.h"
#include "run/transfer_run.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"
#include "shell/suite_cipher.h"
#include "support/test_db.h"

namespace devir::test {

inline constexpr const char* kUser = "DEVIR";
inline constexpr const char* kPassword = "SIFRE";

// Statements run on a database and committed, in one short attachment.
inline void Execute(const std::string& path, const std::vector<std::string>& statements,
                    const std::vector<std::vector<db::Value>>& params = {}) {
  db::Attachment att = db::Attachment::Open(path, ServerAccount());
  {
    db::Transaction tr(att);
    for (size_t i = 0; i < statements.size(); ++i)
      tr.Execute(statements[i], i < params.size() ? params[i] : std::vector<db::Value>{});
    tr.Commit();
  }
  att.Close();
}

// The first column of the first row, read in a short attachment.
inline db::Value Query(const std::string& path, const std::string& sql) {
  db::Attachment att = db::Attachment::Open(path, ServerAccount());
  db::Value v;
  {
    db::Transaction tr(att);
    v = tr.QueryValue(sql);
    tr.Commit();
  }
  att.Close();
  return v;
}

inline bool HasRelation(const std::string& path, const std::string& name) {
  return !Query(path, "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" + name + "'")
              .IsNull();
}
inline bool HasProcedure(const std::string& path, const std::string& name) {
  return !Query(path, "SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = '" + name + "'")
              .IsNull();
}
inline int InactiveTriggerCount(const std::string& path) {
  return Query(path, "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1").AsInt();
}
inline bool ForcedWritesOn(const std::string& path) {
  db::Attachment att = db::Attachment::Open(path, ServerAccount());
  const bool on = db::ForcedWrites(att);
  att.Close();
  return on;
}

// A company database of the template with its user and its own FIRMA row.
inline void MakeCompany(const std::string& path, const std::string& code, const std::string& name,
                        const db::Date& periodStart) {
  CopyTemplate("company.fdb", path);
  Execute(path,
          {"INSERT INTO USERS (ID, USERNAME, PASWORD, ACCESS) VALUES (1, ?, ?, '15_0_0S=1')",
           "INSERT INTO FIRMA (ID, KOD, ADI, DEVIRTARIHI) VALUES (1, ?, ?, ?)"},
          {{kUser, EncodeStoredPassword(kPassword)}, {code, name, periodStart}});
}

// The closing company KAYNAK, its new period HEDEF and the hidden GIZLI, each with its user, and
// the company list naming them (the source's path stored plain, the others encoded).
inline void MakeSmallCompanies(const std::string& integration, const std::string& source,
                               const std::string& target, const std::string& hidden) {
  MakeCompany(source, "KAYNAK", "Kaynak Ticaret A.Ş.", {2025, 1, 1});
  MakeCompany(target, "HEDEF", "Hedef Ticaret A.Ş.", {2026, 1, 1});
  MakeCompany(hidden, "GIZLI", "Gizli Firma", {2025, 1, 1});
  CopyTemplate("integration.fdb", integration);
  Execute(integration,
          {"INSERT INTO FIRMA (ID, KOD, ADI, GIZLE, DEVIRTARIHI, PATH) VALUES (1, 'KAYNAK', "
           "'Kaynak Ticaret A.Ş.', 0, '2025-01-01', ?)",
           "INSERT INTO FIRMA (ID, KOD, ADI, GIZLE, DEVIRTARIHI, PATH) VALUES (2, 'HEDEF', "
           "'Hedef Ticaret A.Ş.', 0, '2026-01-01', ?)",
           "INSERT INTO FIRMA (ID, KOD, ADI, GIZLE, DEVIRTARIHI, PATH) VALUES (3, 'GIZLI', "
           "'Gizli Firma', 1, '2025-01-01', ?)",
           "SET GENERATOR FIRMA_ID_GEN TO 3"},
          {{source}, {EncodeStoredPath(target)}, {EncodeStoredPath(hidden)}});
}

class SmallCompanies : public ::testing::Test {
 public:
  void SetUp() override { MakeSmallCompanies(integration, source, target, hidden); }

  // The request the window would make after both sign-ins.
  TransferRequest CardsRequest() const {
    TransferRequest r;
    r.sourceCode = "KAYNAK";
    r.sourcePath = source;
    r.sourceCompanyName = "Kaynak Ticaret A.Ş.";
    r.sourceUser = kUser;
    r.sourcePassword = kPassword;
    r.sourcePeriodStart = {2025, 1, 1};
    r.targetCode = "HEDEF";
    r.targetPath = target;
    r.targetUser = kUser;
    r.targetPassword = kPassword;
    r.targetUserId = 1;
    r.transferDate = {2026, 1, 1};
    return r;
  }
  TransferRequest MovementRequest(const std::string& code) const {
    TransferRequest r = CardsRequest();
    r.targetCode.clear();
    r.targetPath.clear();
    r.newCompanyCode = code;
    r.options.SetMovementRun(true);
    return r;
  }

  TempDir dir;
  std::string integration = dir.File("sarvum.fdb");
  std::string source = dir.File("KAYNAK.fdb");
  std::string target = dir.File("HEDEF.fdb");
  std::string hidden = dir.File("gizli_firma.fdb");  // not where a GIZLI copy would go
};

}  // namespace devir::test
