// The tie-out on the demo: after a cards run into the demo's new period and after a movement run,
// every sub-ledger ties out; an opening amount changed by SQL after a run is caught with its code
// and both amounts, by the core and by `devir tieout` (exit status, CSV and JSON).
#include "tieout/tie_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "db/charset.h"
#include "db/database.h"
#include "demo/demo.h"
#include "engine/progress_reporter.h"
#include "run/run_phases.h"
#include "run/transfer_run.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"
#include "support/demo_runs.h"
#include "support/run_devir.h"
#include "support/test_db.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

constexpr db::Date kTransferDate{2026, 1, 1};

std::string Describe(const TieOutReport& r) {
  std::string out = TieOutText(r);
  return out.size() > 20000 ? out.substr(0, 20000) + "\n..." : out;
}

// The opening comparison's summary of `ledger`, or with `totals` the monthly totals'.
const TieOutLedgerSummary& Summary(const TieOutReport& r, Ledger ledger, bool totals = false) {
  for (const auto& l : totals ? r.totals : r.ledgers)
    if (l.ledger == ledger) return l;
  throw std::logic_error(std::string("no ledger ") + LedgerLabel(ledger));
}

std::string ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class TieOutDemo : public devir::test::DemoSuite {
 protected:
  // A movement run from the demo's source into `newCode` on the transfer date.
  static RunResult MovementRun(const std::string& newCode) {
    TransferRequest r = DemoRequest(demo_->source, kTransferDate, newCode);
    r.options.SetMovementRun(true);
    return RunDemoTransfer(r, *demo_).result;
  }

  // A movement run under `code`, once per suite; its new file.
  static const std::string& MovementTarget() {
    static std::string file;
    if (file.empty()) {
      const RunResult result = MovementRun("MUTABAK");
      EXPECT_EQ(result.outcome, RunOutcome::kCompleted) << result.message;
      file = (fs::path(demo_->source.file).parent_path() / "MUTABAK.fdb").string();
    }
    return file;
  }

  static TieOutSettings Settings(bool movementRun) {
    TieOutSettings s;
    s.transferDate = kTransferDate;
    s.options.SetMovementRun(movementRun);
    return s;
  }
};

// Every ledger compared something, nothing differs, and the demo's built-in exclusions show apart.
void ExpectTiesOut(const TieOutReport& r) {
  EXPECT_TRUE(r.Clean()) << Describe(r);
  for (Ledger l : {Ledger::kGeneralLedger, Ledger::kCurrentAccounts, Ledger::kCash, Ledger::kBank,
                   Ledger::kStock, Ledger::kPapers}) {
    EXPECT_FALSE(Summary(r, l).skipped) << LedgerLabel(l);
    EXPECT_GT(Summary(r, l).positions, 0) << LedgerLabel(l);
  }
  auto excluded = [&](std::string_view reason) {
    return std::any_of(r.exclusions.begin(), r.exclusions.end(), [&](const TieOutExclusion& e) {
      return e.reason.find(reason) != std::string::npos;
    });
  };
  EXPECT_TRUE(excluded("uyumsuz")) << "a balance whose signs disagree";
  EXPECT_TRUE(excluded("Pasif kart")) << "a passive card with a balance";
  EXPECT_TRUE(excluded("Vadesi")) << "an overdue paper";
}

TEST_F(TieOutDemo, MovementRunTiesOutAndAWrongOpeningAmountIsCaught) {
  const std::string target = MovementTarget();
  ExpectTiesOut(TieOutDatabases(demo_->source.file, target, Settings(true)));

  // A copy of the target with one current account's opening amount changed after the run.
  const std::string broken = dir_->File("broken.fdb");
  fs::copy_file(target, broken, fs::copy_options::overwrite_existing);
  std::string code;
  {
    db::Attachment att = db::Attachment::Open(broken, ServerAccount());
    db::Transaction tr(att);
    const auto row = db::QueryAll(
        tr,
        "SELECT FIRST 1 H.ID, C.KOD, H.TUTAR FROM CARI_HAREKET H JOIN CARI C ON C.ID = H.CARIID "
        "JOIN DOVIZ D ON D.ID = H.DOVIZID WHERE H.OWN_BOLUMID = 13100 AND H.FISTIPI = 10 AND "
        "H.ISLEMTARIHI = '2026-01-01' AND H.DOVIZID = 1 ORDER BY C.KOD, H.ID");
    ASSERT_EQ(row.size(), 1u);
    code = row[0][1].AsString();
    tr.Execute(
        "UPDATE CARI_HAREKET SET TUTAR = TUTAR + 100, YEREL_TUTAR = YEREL_TUTAR + 100 "
        "WHERE ID = ?",
        {row[0][0]});
    tr.Commit();
    att.Close();
  }
  // The source's open instalments make the run carry open items: their amounts are compared in
  // the transaction currency.
  const TieOutReport r = TieOutDatabases(demo_->source.file, broken, Settings(true));
  ASSERT_FALSE(r.Clean());
  ASSERT_EQ(r.differences.size(), 1u) << Describe(r);
  const TieOutDifference& d = r.differences[0];
  EXPECT_EQ(d.ledger, Ledger::kCurrentAccounts);
  EXPECT_EQ(d.code, code);
  EXPECT_EQ(d.measure, "Tutar");
  EXPECT_EQ(d.Difference(), (db::Decimal{1000000, 4}))
      << d.source.ToString() << " vs " << d.target.ToString();
  EXPECT_EQ(Summary(r, Ledger::kCurrentAccounts).differences, 1);

  // The same through the command line: exit status 0 before, 1 after, the row in the CSV with
  // both amounts and the difference.
  const std::string csv = dir_->File("mutabakat.csv"), json = dir_->File("mutabakat.json");
  const std::vector<std::string> passwords = {
      std::string("DEVIR_SOURCE_PASSWORD=") + demo::kAdmin.password,
      std::string("DEVIR_TARGET_PASSWORD=") + demo::kAdmin.password};
  const CommandResult clean =
      RunDevir({"tieout", "--integration", demo_->integration, "--source", demo_->source.code,
                "--source-user", demo::kAdmin.name, "--target", "MUTABAK", "--target-user",
                demo::kAdmin.name, "--movements"},
               passwords);
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
  fs::copy_file(broken, target, fs::copy_options::overwrite_existing);
  const CommandResult c = RunDevir(
      {"tieout", "--integration", demo_->integration, "--source", demo_->source.code,
       "--source-user", demo::kAdmin.name, "--target", "MUTABAK", "--target-user",
       demo::kAdmin.name, "--movements", "--date", "2026-01-01", "--csv", csv, "--json", json},
      passwords);
  EXPECT_EQ(c.status, 1) << c.out << c.err;
  EXPECT_NE(c.out.find(code), std::string::npos) << c.out;
  auto amount = [](const db::Decimal& v) {
    const db::Decimal four = v.Rescaled(4);
    return four.units % 100 == 0 ? db::Decimal{four.units / 100, 2}.ToString() : four.ToString();
  };
  const std::string text = db::Win1254ToUtf8(ReadFile(csv));
  EXPECT_NE(text.find("Fark;Cari;" + code + ";"), std::string::npos) << text;
  EXPECT_NE(text.find(";Tutar;" + amount(d.source) + ";" + amount(d.target) + ";100.00;"),
            std::string::npos)
      << text;
  const std::string js = ReadFile(json);
  EXPECT_NE(js.find("\"clean\": false"), std::string::npos);
  EXPECT_NE(js.find("\"code\": \"" + code + "\""), std::string::npos);
}

TEST_F(TieOutDemo, CardsRunIntoTheNewPeriodTiesOut) {
  TransferRequest r = DemoRequest(demo_->source, kTransferDate);
  IntoNextPeriod(r, *demo_);
  const RunResult result = RunDemoTransfer(r, *demo_).result;
  ASSERT_EQ(result.outcome, RunOutcome::kCompleted) << result.message;
  ExpectTiesOut(TieOutDatabases(demo_->source.file, demo_->target.file, Settings(false)));

  // A ledger whose balances the options leave behind is listed apart, not as differences.
  TieOutSettings s = Settings(false);
  s.options.ClickBalances(false);
  const TieOutReport skipped = TieOutDatabases(demo_->source.file, demo_->target.file, s);
  EXPECT_TRUE(Summary(skipped, Ledger::kStock).skipped);
  EXPECT_TRUE(Summary(skipped, Ledger::kCash).skipped);
}

// The target's monthly totals held against its own movement lines: after a run they agree; a
// table emptied (as a rebuild killed half-way leaves it) or a figure changed afterwards is listed
// under its ledger with what the lines book and what the totals hold, the openings untouched.
TEST_F(TieOutDemo, MonthlyTotalsAreHeldAgainstTheTargetsOwnLines) {
  const RunResult result = MovementRun("AYLIKLAR");
  ASSERT_EQ(result.outcome, RunOutcome::kCompleted) << result.message;
  const std::string target = dir_->File("AYLIKLAR.fdb");
  const TieOutReport clean = TieOutDatabases(demo_->source.file, target, Settings(true));
  EXPECT_TRUE(clean.totalsDifferences.empty()) << Describe(clean);
  for (Ledger l : {Ledger::kGeneralLedger, Ledger::kCurrentAccounts, Ledger::kCash, Ledger::kBank,
                   Ledger::kStock}) {
    EXPECT_FALSE(Summary(clean, l, true).skipped) << LedgerLabel(l);
    EXPECT_GT(Summary(clean, l, true).positions, 0) << LedgerLabel(l);
  }
  // The tie-out of a copy of the target after `statements`.
  auto changedTieOut = [&](std::initializer_list<const char*> statements) {
    const std::string changed = dir_->File("aylik_degisti.fdb");
    fs::copy_file(target, changed, fs::copy_options::overwrite_existing);
    db::Attachment att = db::Attachment::Open(changed, ServerAccount());
    {
      db::Transaction tr(att);
      for (const char* statement : statements) {
        tr.Execute(statement);
        tr.CommitRetaining();
      }
      tr.Commit();
    }
    att.Close();
    return TieOutDatabases(demo_->source.file, changed, Settings(true));
  };

  struct Case {
    Ledger ledger;
    const char* change;
    int64_t added;  // what one changed figure gains (units of 4 decimals); 0: a table emptied
  };
  const std::vector<Case> cases = {
      {Ledger::kStock, "DELETE FROM STK_AYLIK", 0},
      {Ledger::kCurrentAccounts,
       "UPDATE CARI_AYLIK SET BORC_TUTAR = BORC_TUTAR + 100 WHERE ID = (SELECT MIN(ID) FROM "
       "CARI_AYLIK WHERE YIL > 0 AND AY > 0)",
       1000000},
      {Ledger::kCash, "DELETE FROM KASA_AYLIK", 0},
      {Ledger::kBank,
       "UPDATE BANKA_AYLIK SET AKTIF_NAKIT_ALACAK = AKTIF_NAKIT_ALACAK + 5 WHERE ID = (SELECT "
       "MIN(ID) FROM BANKA_AYLIK WHERE YIL > 0 AND AY > 0 AND AKTIF_NAKIT_BORC <> 0)",
       -50000},
      {Ledger::kGeneralLedger,
       "UPDATE MUH_AYLIK SET ALACAK_TUTAR = ALACAK_TUTAR + 7 WHERE ID = (SELECT MIN(A.ID) FROM "
       "MUH_AYLIK A WHERE A.YIL > 0 AND A.AY > 0 AND NOT EXISTS (SELECT 1 FROM MUH_HESAP C "
       "WHERE C.MUHHES_OWNERID = A.KARTID))",
       -70000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const TieOutReport r = changedTieOut({c.change});
    EXPECT_FALSE(r.Clean());
    EXPECT_TRUE(r.differences.empty()) << Describe(r);  // the openings still tie out
    ASSERT_FALSE(r.totalsDifferences.empty()) << Describe(r);
    for (const TieOutDifference& d : r.totalsDifferences) EXPECT_EQ(d.ledger, c.ledger);
    if (c.added != 0) {
      ASSERT_EQ(r.totalsDifferences.size(), 1u) << Describe(r);
      EXPECT_EQ(r.totalsDifferences[0].Difference().units, c.added) << Describe(r);
    } else {
      for (const TieOutDifference& d : r.totalsDifferences) EXPECT_EQ(d.target.units, 0);
    }
    const std::string text = TieOutText(r);
    EXPECT_NE(text.find("Aylık toplamlar"), std::string::npos) << text;
    EXPECT_EQ(text.find("Fark yok"), std::string::npos) << text;
  }

  // Cash totals with a trigger of the company's own: what they hold need not be what the known
  // booking makes of the lines, so they are not compared, and the report says why instead of
  // listing every cash box.
  const TieOutReport own =
      changedTieOut({"CREATE TRIGGER KASA_AYLIK_KENDI FOR KASA_AYLIK BEFORE UPDATE AS BEGIN END",
                     "DELETE FROM KASA_AYLIK"});
  EXPECT_TRUE(own.totalsDifferences.empty()) << Describe(own);
  EXPECT_TRUE(Summary(own, Ledger::kCash, true).skipped) << Describe(own);
  EXPECT_FALSE(Summary(own, Ledger::kStock, true).skipped) << Describe(own);
  EXPECT_NE(TieOutText(own).find("KASA_AYLIK_KENDI"), std::string::npos) << Describe(own);
}

// `devir transfer --tieout FILE`: the report written at the end of the run.
TEST_F(TieOutDemo, TransferWritesTheTieOutAtItsEnd) {
  const std::string file = dir_->File("devir_mutabakat.txt");
  const CommandResult r =
      RunDevir({"transfer", "--integration", demo_->integration, "--source", demo_->source.code,
                "--source-user", demo::kAdmin.name, "--new-code", "SONRA", "--date", "2026-01-01",
                "--yes", "--maintenance=no", "--tieout", file},
               {std::string("DEVIR_SOURCE_PASSWORD=") + demo::kAdmin.password});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Devir Mutabakatı: fark yok"), std::string::npos) << r.out;
  const std::string text = ReadFile(file);
  EXPECT_EQ(text.rfind("Devir Mutabakatı (2026-01-01)", 0), 0u) << text;
  EXPECT_NE(text.find("Fark yok"), std::string::npos) << text;
}

}  // namespace
}  // namespace devir::test
