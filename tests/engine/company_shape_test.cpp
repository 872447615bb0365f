// Company databases of an installation's own shape: copies of the demo companies altered as an
// installation alters its own (columns, triggers, tables and procedures of its own, columns of
// other widths, a table missing), each run as a cards run and, where the shape can be in the
// closing company, as a movement run. Each run either carries what the demo's runs carry (and
// what is left out is named in the report), or is refused before anything is written, naming
// the table and column; the pre-flight check says the same beforehand.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "db/database.h"
#include "demo/demo.h"
#include "engine/trigger_switch.h"
#include "options/option_editing.h"
#include "options/option_tree.h"
#include "shell/server_account.h"
#include "support/demo_runs.h"
#include "support/test_db.h"
#include "tieout/preflight.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

const db::Date kTransferDate{2026, 1, 1};
constexpr const char* kNewCode = "YENI2026";

void Execute(const std::string& file, const std::vector<std::string>& statements) {
  if (statements.empty()) return;
  db::Attachment att = db::Attachment::Open(file, ServerAccount());
  {
    db::Transaction tr(att);
    for (const std::string& s : statements) {
      db::Statement st(tr, s);
      st.Execute();
      if (st.IsDdl()) tr.CommitRetaining();
    }
    tr.Commit();
  }
  att.Close();
}

std::vector<std::vector<std::string>> Rows(const std::string& file, const std::string& sql) {
  db::Attachment att = db::Attachment::Open(file, ServerAccount());
  std::vector<std::vector<std::string>> rows;
  {
    db::Transaction tr(att);
    for (const auto& r : db::QueryAll(tr, sql)) {
      std::vector<std::string> row;
      for (const db::Value& v : r) row.push_back(v.Display());
      rows.push_back(std::move(row));
    }
    tr.Commit();
  }
  att.Close();
  return rows;
}

std::set<std::string> Column(const std::string& file, const std::string& sql) {
  std::set<std::string> out;
  for (const auto& r : Rows(file, sql)) out.insert(r[0]);
  return out;
}

// What a refused run must leave as it found it: the rows of every table, the inactive triggers.
std::string Fingerprint(const std::string& file) {
  db::Attachment att = db::Attachment::Open(file, ServerAccount());
  std::string text;
  for (const auto& [table, rows] : demo::TableRowCounts(att))
    text += table + "=" + std::to_string(rows) + "\n";
  {
    db::Transaction tr(att);
    for (const std::string& t : InactiveTriggers(tr)) text += "off " + t + "\n";
    tr.Commit();
  }
  att.Close();
  return text;
}

std::vector<std::string> InactiveIn(const std::string& file) {
  db::Attachment att = db::Attachment::Open(file, ServerAccount());
  std::vector<std::string> off;
  {
    db::Transaction tr(att);
    off = InactiveTriggers(tr);
    tr.Commit();
  }
  att.Close();
  return off;
}

// A statement that gives a table a NOT NULL column without a default, as an installation gets it
// by adding the column with a default and dropping that afterwards.
std::vector<std::string> RequiredColumn(const std::string& table, const std::string& column) {
  return {"ALTER TABLE " + table + " ADD " + column + " INTEGER DEFAULT 0 NOT NULL",
          "ALTER TABLE " + table + " ALTER " + column + " DROP DEFAULT"};
}
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A code of 45 characters for the first active card of a table (of kind 'S' for stock).
std::vector<std::string> LongCode(const std::string& table, const std::string& where) {
  return {"ALTER TABLE " + table + " ALTER KOD TYPE VARCHAR(60)",
          "UPDATE " + table +
              " SET KOD = 'UZUN-' || LPAD(CAST(ID AS VARCHAR(12)), 40, '0') WHERE ID = (SELECT "
              "MIN(ID) FROM " +
              table + " WHERE DURUM = 1 AND " + where + ")"};
}

enum class Outcome { kNotRun, kCarried, kRefused };

struct Expected {
  Outcome outcome = Outcome::kNotRun;
  // Carried: lines the report holds; refused: texts the refusal names.
  std::vector<std::string> lines;
};

struct ShapeCase {
  const char* name;
  std::vector<std::string> source;  // statements on the closing company
  std::vector<std::string> target;  // statements on the next period's company (cards run)
  Expected cards, movement;
  // Pre-flight findings (their code column) of a cards run.
  std::vector<std::string> checkFindings;
  std::vector<std::pair<std::string, std::string>> options;  // cards tree "path", "value"
  // More of what a carried run must hold: (source file, the run's target file).
  std::function<void(const std::string&, const std::string&)> also;
};

class CompanyShapes : public ::testing::TestWithParam<int> {
 public:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    demo_ = std::make_unique<demo::DemoResult>(GenerateTestDemo(dir_->File("demo"), 3));
  }
  static void TearDownTestSuite() {
    demo_.reset();
    dir_.reset();
  }

 protected:
  // The demo's companies copied into a folder of their own.
  static demo::DemoResult CopyDemo(const std::string& folder) {
    fs::create_directories(folder);
    demo::DemoResult copy = *demo_;
    for (std::string* file :
         {&copy.integration, &copy.source.file, &copy.target.file, &copy.hidden.file}) {
      const std::string to = (fs::path(folder) / fs::path(*file).filename()).string();
      fs::copy_file(*file, to);
      *file = to;
    }
    return copy;
  }

  static std::unique_ptr<TempDir> dir_;
  static std::unique_ptr<demo::DemoResult> demo_;
};

std::unique_ptr<TempDir> CompanyShapes::dir_;
std::unique_ptr<demo::DemoResult> CompanyShapes::demo_;

// Report lines other than the named ones: only steps not built yet.
void ExpectReport(const std::vector<std::string>& report, const std::vector<std::string>& lines,
                  const std::string& what) {
  std::vector<std::string> rest;
  for (const std::string& line : report) {
    const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return line.find(l) != std::string::npos;
    });
    if (!named) rest.push_back(line);
  }
  for (const std::string& l : lines)
    EXPECT_TRUE(std::any_of(report.begin(), report.end(),
                            [&](const std::string& r) { return r.find(l) != std::string::npos; }))
        << what << ": the report names " << l;
  EXPECT_TRUE(OnlyStepsNotBuilt(rest)) << what << ": " << ::testing::PrintToString(rest);
}

// Every active source card is in the target under its code, but those the report names.
void ExpectCardsCarried(const std::string& source, const std::string& target,
                        const std::vector<std::string>& report, const std::string& what) {
  for (const char* table : {"CARI", "STOK"}) {
    const std::set<std::string> have = Column(target, std::string("SELECT KOD FROM ") + table);
    for (const std::string& code :
         Column(source, std::string("SELECT KOD FROM ") + table + " WHERE DURUM = 1")) {
      if (have.count(code)) continue;
      const bool named = std::any_of(report.begin(), report.end(), [&](const std::string& l) {
        return l.find(" " + code + " aktarılamadı: ") != std::string::npos;
      });
      EXPECT_TRUE(named) << what << ": " << table << " " << code << " neither carried nor named";
    }
  }
}

// A table the installation's trigger on CARI writes, a trigger it keeps switched off, a table
// and a procedure of its own.
std::vector<std::string> OwnObjects() {
  return {"CREATE TABLE CARI_IZ (ID INTEGER, KOD VARCHAR(30))",
          "CREATE TRIGGER \"cari iz\" FOR CARI AFTER INSERT AS BEGIN INSERT INTO CARI_IZ VALUES "
          "(NEW.ID, NEW.KOD); END",
          "CREATE TRIGGER CARI_KAPALI FOR CARI INACTIVE BEFORE INSERT AS BEGIN NEW.ADI = "
          "'kapalı'; END",
          "CREATE TABLE EK_TABLO (ID INTEGER)",
          "CREATE PROCEDURE EK_PROC RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END"};
}

const std::vector<ShapeCase>& Cases() {
  static const std::vector<ShapeCase> cases = {
      {"columns of its own on both sides, a wider name in the target",
       Join({{"ALTER TABLE CARI ADD EK_NOT VARCHAR(20)",
              "ALTER TABLE CARI ADD EK_SAYI INTEGER DEFAULT 7 NOT NULL",
              "ALTER TABLE CARI_FIS ADD EK_DURUM INTEGER DEFAULT 1 NOT NULL"},
             RequiredColumn("CARI", "EK_ZORUNLU"),
             {"UPDATE CARI SET EK_NOT = 'not ' || KOD, EK_SAYI = 3, EK_ZORUNLU = ID"}}),
       Join({{"ALTER TABLE CARI ADD EK_NOT VARCHAR(20)",
              "ALTER TABLE CARI ADD EK_SAYI INTEGER DEFAULT 7 NOT NULL",
              "ALTER TABLE CARI_FIS ADD EK_DURUM INTEGER DEFAULT 1 NOT NULL",
              "ALTER TABLE CARI ALTER ADI TYPE VARCHAR(200)"},
             RequiredColumn("CARI", "EK_ZORUNLU")}),
       {Outcome::kCarried, {}},
       {Outcome::kCarried, {}},
       {},
       {},
       [](const std::string& source, const std::string& target) {
         // The installation's own values travel with the cards the run inserts (the required
         // column holds the account's source ID there).
         const std::string values =
             "SELECT KOD || '|' || EK_NOT || '|' || EK_SAYI || '|' || EK_ZORUNLU FROM CARI WHERE "
             "EK_NOT IS NOT NULL";
         const std::set<std::string> inSource = Column(source, values);
         const std::set<std::string> inTarget = Column(target, values);
         EXPECT_FALSE(inTarget.empty());
         for (const std::string& v : inTarget) EXPECT_EQ(inSource.count(v), 1u) << v;
         EXPECT_EQ(Rows(target,
                        "SELECT COUNT(*) FROM CARI_FIS WHERE FISTIP = 10 AND "
                        "FISTAR = '2026-01-01' AND EK_DURUM <> 1")[0][0],
                   "0");
       }},
      {"a column only the closing company has",
       {"ALTER TABLE CARI ADD EK_NOT VARCHAR(20)", "UPDATE CARI SET EK_NOT = KOD"},
       {},
       {Outcome::kCarried, {"CARI.EK_NOT: hedef firmada bu alan yok"}},
       {},
       {"CARI.EK_NOT"}},
      {"a column only the next period requires, without a default",
       {},
       RequiredColumn("CARI", "EK_ZORUNLU"),
       {Outcome::kRefused, {"CARI.EK_ZORUNLU"}},
       {},
       {"CARI.EK_ZORUNLU"}},
      {"a voucher column the run does not fill",
       RequiredColumn("CARI_FIS", "EK_ZORUNLU"),
       RequiredColumn("CARI_FIS", "EK_ZORUNLU"),
       {Outcome::kRefused, {"CARI_FIS.EK_ZORUNLU"}},
       {Outcome::kRefused, {"CARI_FIS.EK_ZORUNLU"}},
       {"CARI_FIS.EK_ZORUNLU"}},
      {"triggers, tables and procedures of its own",
       OwnObjects(),
       OwnObjects(),
       {Outcome::kCarried, {}},
       {Outcome::kCarried, {}},
       {},
       {},
       [](const std::string&, const std::string& target) {
         // The trigger is on again and works; the one kept off stays off.
         Execute(target, {"INSERT INTO CARI (ID, KOD, ADI) VALUES (999999, 'IZ-1', 'İz')"});
         EXPECT_EQ(Rows(target, "SELECT KOD FROM CARI_IZ WHERE ID = 999999")[0][0], "IZ-1");
         EXPECT_EQ(Rows(target, "SELECT ADI FROM CARI WHERE ID = 999999")[0][0], "İz");
         EXPECT_EQ(Rows(target, "SELECT N FROM EK_PROC")[0][0], "1");
         EXPECT_EQ(Rows(target, "SELECT COUNT(*) FROM EK_TABLO")[0][0], "0");
       }},
      {"codes wider in the closing company, one card of each longer than the next takes",
       Join({LongCode("CARI", "1=1"), LongCode("STOK", "KARTTIPI = 'S'")}),
       {},
       {Outcome::kCarried,
        {"Cari UZUN-", "aktarılamadı: KOD 45 karakter, hedefte en çok 30", "Stok UZUN-"}},
       {Outcome::kCarried, {}},
       {"UZUN-"},
       {},
       [](const std::string&, const std::string& target) {
         // A movement run's company is the closing one's copy: it holds the long codes.
         if (target.find(kNewCode) != std::string::npos) {
           EXPECT_EQ(Rows(target, "SELECT COUNT(*) FROM CARI WHERE KOD STARTING 'UZUN-'")[0][0],
                     "1");
         }
       }},
      {"a table an option row needs is missing from the next period",
       {},
       {"DROP TABLE ROTA"},
       {Outcome::kRefused, {"ROTA", "Rota Kartları"}},
       {},
       {"ROTA"}},
      {"... and the row is not to be carried",
       {},
       {"DROP TABLE ROTA"},
       {Outcome::kCarried, {}},
       {},
       {},
       {{"Rota Kartları", "Aktarılmayacak"}}},
      {"a table an option row needs is missing from the closing company",
       {"DROP TABLE ROTA"},
       {},
       {Outcome::kCarried, {}},
       {Outcome::kCarried, {}}},
  };
  return cases;
}

TEST_P(CompanyShapes, EachShapeIsCarriedOrRefusedBeforeWriting) {
  const ShapeCase& c = Cases()[GetParam()];
  for (const bool movement : {false, true}) {
    const Expected& expected = movement ? c.movement : c.cards;
    if (expected.outcome == Outcome::kNotRun) continue;
    const std::string what = std::string(c.name) + (movement ? " (movement run)" : " (cards run)");
    SCOPED_TRACE(what);
    const demo::DemoResult demo =
        CopyDemo(dir_->File(std::to_string(GetParam()) + (movement ? "-movement" : "-cards")));
    Execute(demo.source.file, c.source);
    Execute(demo.target.file, c.target);

    TransferRequest r = DemoRequest(demo.source, kTransferDate, kNewCode);
    if (movement)
      r.options.SetMovementRun(true);
    else
      IntoNextPeriod(r, demo);
    for (const auto& [path, value] : c.options)
      SetValueByPath(r.options.Trees().cards, path, value);
    const std::string target = movement ? NewCompanyFile(demo.source, kNewCode) : demo.target.file;

    // The pre-flight check says beforehand what the run will refuse or leave out.
    if (!movement || expected.outcome == Outcome::kRefused) {
      const CheckReport check = CheckDatabases(demo.source.file, movement ? "" : demo.target.file,
                                               CheckSettings{kTransferDate, r.options});
      for (const std::string& code : movement ? expected.lines : c.checkFindings)
        EXPECT_TRUE(std::any_of(check.findings.begin(), check.findings.end(),
                                [&](const CheckFinding& f) {
                                  return f.severity == CheckSeverity::kDataLoss &&
                                         (f.code + " " + f.text).find(code) != std::string::npos;
                                }))
            << "the check names " << code << "\n"
            << CheckText(check);
    }

    const std::string targetBefore = movement ? "" : Fingerprint(demo.target.file);
    const std::vector<std::string> offBefore =
        InactiveIn(movement ? demo.source.file : demo.target.file);
    const DemoRun run = RunDemoTransfer(r, demo);
    for (const std::string& w : run.result.warnings) ADD_FAILURE() << w;

    if (expected.outcome == Outcome::kRefused) {
      EXPECT_EQ(run.result.outcome, RunOutcome::kRefused) << run.result.message;
      for (const std::string& text : expected.lines)
        EXPECT_NE(run.result.message.find(text), std::string::npos) << run.result.message;
      if (movement) {
        EXPECT_FALSE(fs::exists(target));
      } else
        EXPECT_EQ(Fingerprint(demo.target.file), targetBefore) << "nothing written";
      continue;
    }
    ASSERT_EQ(run.result.outcome, RunOutcome::kCompleted) << run.result.message;
    ExpectReport(run.result.reportLines, expected.lines, what);
    if (!movement) ExpectCardsCarried(demo.source.file, target, run.result.reportLines, what);
    // Triggers of the installation's own are as they were, the run's switched on again.
    EXPECT_EQ(InactiveIn(target), offBefore);
    if (c.also) c.also(demo.source.file, target);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CompanyShapes,
                         ::testing::Range(0, static_cast<int>(Cases().size())));

}  // namespace
}  // namespace devir::test
