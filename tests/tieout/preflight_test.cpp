// The pre-flight check: on the demo it lists the cases the demo was built with and writes
// nothing (every table's rows as they were, no page of the files changed but the engine's own
// header and transaction inventory pages); each further finding on a copy of the demo changed by
// SQL to contain it.
#include "tieout/preflight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "db/database.h"
#include "demo/demo.h"
#include "options/option_editing.h"
#include "shell/server_account.h"
#include "support/demo_runs.h"
#include "support/run_devir.h"
#include "support/test_db.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

constexpr db::Date kTransferDate{2026, 1, 1};
constexpr size_t kPageSize = 8192;

bool Found(const CheckReport& r, std::string_view kind) {
  return std::any_of(r.findings.begin(), r.findings.end(),
                     [&](const CheckFinding& f) { return f.kind == kind; });
}
size_t Count(const CheckReport& r, std::string_view kind) {
  return std::count_if(r.findings.begin(), r.findings.end(),
                       [&](const CheckFinding& f) { return f.kind == kind; });
}

std::string ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every table's rows, in a form that changes with any value: a count and a hash of its rows.
std::map<std::string, std::string> TableContents(const std::string& file) {
  std::map<std::string, std::string> out;
  db::Attachment att = db::Attachment::Open(file, ServerAccount());
  {
    db::Transaction tr(att);
    for (const auto& t : db::QueryAll(tr,
                                      "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                      "RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL")) {
      const std::string table = t[0].AsString();
      size_t hash = 0, rows = 0;
      for (const auto& row : db::QueryAll(tr, "SELECT * FROM " + table)) {
        ++rows;
        std::string text;
        for (const db::Value& v : row) text += (v.IsNull() ? "<null>" : v.Display()) + "|";
        hash ^= std::hash<std::string>{}(text) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
      }
      out[table] = std::to_string(rows) + ":" + std::to_string(hash);
    }
  }
  att.Close();
  return out;
}

// The pages of `after` that differ from `before`, by their page type byte.
std::map<int, int> ChangedPageTypes(const std::string& before, const std::string& after) {
  std::map<int, int> types;  // page type -> pages changed
  EXPECT_EQ(before.size(), after.size());
  for (size_t page = 0; page * kPageSize < std::min(before.size(), after.size()); ++page)
    if (before.compare(page * kPageSize, kPageSize, after, page * kPageSize, kPageSize) != 0)
      ++types[static_cast<unsigned char>(after[page * kPageSize])];
  return types;
}

// A current account's code the source has and the target has not.
std::string CodeOnlyInSource(const std::string& source, const std::string& target) {
  std::set<std::string> codes;
  for (const std::string& file : {target, source}) {
    db::Attachment att = db::Attachment::Open(file, ServerAccount());
    db::Transaction tr(att);
    for (const auto& row : db::QueryAll(tr, "SELECT KOD FROM CARI ORDER BY KOD")) {
      if (file == target)
        codes.insert(row[0].AsString());
      else if (!codes.count(row[0].AsString()))
        return row[0].AsString();
    }
  }
  ADD_FAILURE() << "the target has every code of the source";
  return "";
}

class PreflightDemo : public devir::test::DemoSuite {
 protected:
  static CheckSettings Settings(bool movementRun) {
    CheckSettings s;
    s.transferDate = kTransferDate;
    s.options.SetMovementRun(movementRun);
    return s;
  }
  static std::vector<std::string> Passwords() {
    return {std::string("DEVIR_SOURCE_PASSWORD=") + demo::kAdmin.password,
            std::string("DEVIR_TARGET_PASSWORD=") + demo::kAdmin.password};
  }
};

TEST_F(PreflightDemo, ListsTheDemosCasesAndWritesNothing) {
  const std::string source = demo_->source.file, target = demo_->target.file;
  const auto sourceRows = TableContents(source), targetRows = TableContents(target);
  const std::string sourceBytes = ReadFile(source), targetBytes = ReadFile(target);

  // A cards run into the demo's new period, then a movement run: status 2 (overdue papers are
  // left behind), the built-in cases named.
  const CommandResult cards =
      RunDevir({"check", "--integration", demo_->integration, "--source", demo_->source.code,
                "--source-user", demo::kAdmin.name, "--target", demo_->target.code, "--target-user",
                demo::kAdmin.name, "--date", "2026-01-01"},
               Passwords());
  EXPECT_EQ(cards.status, 2) << cards.out << cards.err;
  const CommandResult movement =
      RunDevir({"check", "--integration", demo_->integration, "--source", demo_->source.code,
                "--source-user", demo::kAdmin.name, "--new-code", "YENI", "--date", "2026-01-01"},
               Passwords());
  EXPECT_EQ(movement.status, 2) << movement.out << movement.err;
  for (const char* kind : {"Bakiye işaretleri uyumsuz", "Pasif kartta bakiye", "Eksi stok",
                           "Vadesi geçmiş evrak", "Kayıt sayıları", "Tahmini süre"})
    EXPECT_NE(movement.out.find(kind), std::string::npos) << kind << "\n" << movement.out;
  EXPECT_NE(movement.out.find("M000001"), std::string::npos) << "the account built to disagree";

  EXPECT_EQ(TableContents(source), sourceRows);
  EXPECT_EQ(TableContents(target), targetRows);
  // Firebird counts every attachment and transaction in the header page (type 1) and the
  // transaction inventory (type 3); no other page may change.
  for (const auto& [file, bytes] : {std::pair{source, sourceBytes}, std::pair{target, targetBytes}})
    for (const auto& [type, pages] : ChangedPageTypes(bytes, ReadFile(file)))
      EXPECT_TRUE(type == 1 || type == 3) << file << ": " << pages << " pages of type " << type;
}

// Each finding from a copy of the demo changed to contain it, by the core.
TEST_F(PreflightDemo, EachFindingFromAFixture) {
  struct Case {
    const char* name;
    const char* sourceSql;  // applied to a copy of the source
    const char* targetSql;  // applied to a copy of the target (cards run when set)
    const char* kind;
    CheckSeverity severity;
  };
  const Case cases[] = {
      {"unbalanced voucher",
       "UPDATE MUH_HAREKET SET BORC = BORC + 1 WHERE ID = (SELECT MIN(H.ID) FROM MUH_HAREKET H "
       "WHERE H.BORC > 0 AND H.FISTAR >= '2025-01-01' AND H.FISTAR < '2026-01-01')",
       nullptr, "Dengesiz fiş", CheckSeverity::kWarning},
      {"currency without a rate",
       "DELETE FROM KURGIRIS WHERE DOVIZID = (SELECT MIN(H.DOVIZID) FROM CARI_HAREKET H WHERE "
       "H.DOVIZID > 1)",
       nullptr, "Kuru olmayan döviz", CheckSeverity::kWarning},
      {"open item not adding up",
       "UPDATE ODEMETAHSILAT SET ODENENTUTAR = TUTAR + 5, KALANTUTAR = 0 WHERE ID = (SELECT "
       "MIN(ID) FROM ODEMETAHSILAT WHERE BA = 0 AND TARIH < '2026-01-01')",
       nullptr, "Kapatması tutmayan vade", CheckSeverity::kWarning},
      {"code clash in the target", "UPDATE CARI SET KOD = KOD WHERE 1 = 0",
       "INSERT INTO CARI (ID, KOD, ADI) VALUES (GEN_ID(CARI_ID_GEN, 1), ?, 'BAŞKA BİR FİRMA')",
       "Kod çakışması", CheckSeverity::kWarning},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir_->File("src" + std::to_string(n) + ".fdb");
    const std::string target = dir_->File("tgt" + std::to_string(n++) + ".fdb");
    fs::copy_file(demo_->source.file, source);
    fs::copy_file(demo_->target.file, target);
    auto apply = [](const std::string& file, const char* sql, std::vector<db::Value> params) {
      db::Attachment att = db::Attachment::Open(file, ServerAccount());
      {
        db::Transaction tr(att);
        tr.Execute(sql, params);
        tr.Commit();
      }
      att.Close();
    };
    const bool cardsRun = c.targetSql != nullptr;
    const CheckReport before =
        CheckDatabases(source, cardsRun ? target : std::string(), Settings(!cardsRun));
    apply(source, c.sourceSql, {});
    if (cardsRun) apply(target, c.targetSql, {CodeOnlyInSource(source, target)});
    const CheckReport after =
        CheckDatabases(source, cardsRun ? target : std::string(), Settings(!cardsRun));
    ASSERT_EQ(Count(after, c.kind), Count(before, c.kind) + 1) << CheckText(after);
    for (const CheckFinding& f : after.findings)
      if (f.kind == c.kind) {
        EXPECT_EQ(f.severity, c.severity);
      }
  }
}

// Negative stock: what the option does with it decides how grave it is.
TEST_F(PreflightDemo, NegativeStockFollowsItsOption) {
  CheckSettings s = Settings(true);
  const CheckReport carried = CheckDatabases(demo_->source.file, "", s);
  ASSERT_TRUE(Found(carried, "Eksi stok"));
  SetValueByPath(s.options.ActiveTree(), "Stok Kartları/Eksi Bakiyeler", "Aktarılmayacak");
  const CheckReport dropped = CheckDatabases(demo_->source.file, "", s);
  for (const CheckReport* r : {&carried, &dropped})
    for (const CheckFinding& f : r->findings)
      if (f.kind == "Eksi stok") {
        EXPECT_EQ(f.severity, r == &carried ? CheckSeverity::kWarning : CheckSeverity::kDataLoss);
      }
  EXPECT_EQ(dropped.Status(), 2);
}

}  // namespace
}  // namespace devir::test
