// The monthly totals a rebuild leaves, proved equal row for row to what booking every movement
// line through the company's booking procedures gives (support/totals_reference), on
// the demo's closing company at two seeds, with lines added for what the demo lacks: no date,
// no currency or branch, rounding that differs between per line and per sum, cancelled and
// component lines, the all-depots row as a line's own depot, and ledger parents that loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/script.h"
#include "db/sql_text.h"
#include "demo/demo.h"
#include "engine/helper_procedures.h"
#include "engine/progress_reporter.h"
#include "engine/transfer_context.h"
#include "engine/trigger_switch.h"
#include "post/rebuild_totals.h"
#include "shell/embedded_files.h"
#include "shell/server_account.h"
#include "support/demo_runs.h"
#include "support/test_db.h"
#include "support/totals_reference.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

// Lines the demo does not have. IDs far above the demo's own.
constexpr const char* kEdgeLines = R"(
INSERT INTO CARI_HAREKET (ID, OWN_BOLUMID, FISTIPI, CARIID, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID,
  YEREL_TUTAR, KUR_RAPOR, SUBEID) VALUES (900001, 13100, 1, 900, NULL, 0, 10, 1, 10, 2, 1);
INSERT INTO CARI_HAREKET (ID, OWN_BOLUMID, FISTIPI, CARIID, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID,
  YEREL_TUTAR, KUR_RAPOR, SUBEID) VALUES (900002, 13100, 1, 900, '2025-03-05', NULL, 5, NULL, 5,
  0, NULL);
INSERT INTO CARI_HAREKET (ID, OWN_BOLUMID, FISTIPI, CARIID, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID,
  YEREL_TUTAR, KUR_RAPOR, SUBEID) VALUES (900003, 13100, 1, NULL, '2025-03-05', 0, 7, 1, 7, 1, 1);
INSERT INTO CARI_HAREKET (ID, OWN_BOLUMID, FISTIPI, CARIID, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID,
  YEREL_TUTAR, KUR_RAPOR, SUBEID) VALUES (900004, 13100, 1, 901, '2025-04-01', 1, 0.0002, 1,
  0.0002, 1.5, 1);
INSERT INTO CARI_HAREKET (ID, OWN_BOLUMID, FISTIPI, CARIID, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID,
  YEREL_TUTAR, KUR_RAPOR, SUBEID) VALUES (900005, 13100, 1, 901, '2025-04-02', 1, 0.0002, 1,
  0.0002, 1.5, 1);
INSERT INTO CARI_HAREKET (ID, OWN_BOLUMID, FISTIPI, CARIID, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID,
  YEREL_TUTAR, KUR_RAPOR, SUBEID) VALUES (900006, 13100, 1, 901, '2025-04-03', 1, 0.0002, 1,
  0.0002, 1.5, 1);
INSERT INTO KASA_HAREKET (ID, OWN_BOLUMID, FISTIPI, KASAID, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID,
  YEREL_TUTAR, KUR_RAPOR) VALUES (900001, 13130, 1, 900, NULL, 1, 3, NULL, 3, 3);
INSERT INTO KASA_HAREKET (ID, OWN_BOLUMID, FISTIPI, KASAID, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID,
  YEREL_TUTAR, KUR_RAPOR) VALUES (900002, 13130, 1, 900, '2025-06-30', 0, 1.0001, 1, 1.0001, 3);
INSERT INTO MUH_HESAP (ID, KOD, MUHHES_OWNERID) VALUES (900001, 'ZZ.1', 900002);
INSERT INTO MUH_HESAP (ID, KOD, MUHHES_OWNERID) VALUES (900002, 'ZZ.2', 900001);
INSERT INTO MUH_HESAP (ID, KOD, MUHHES_OWNERID) VALUES (900003, 'ZZ.3', 900003);
INSERT INTO MUH_HESAP (ID, KOD, MUHHES_OWNERID) VALUES (900004, 'ZZ.4', 900003);
INSERT INTO MUH_HAREKET (ID, HESID, FISTAR, BORC, ALACAK, SUBEID) VALUES (900001, 900001,
  '2025-02-10', 1, 0, 1);
INSERT INTO MUH_HAREKET (ID, HESID, FISTAR, BORC, ALACAK, SUBEID) VALUES (900002, 900004, NULL, 0,
  2, NULL);
INSERT INTO MUH_HAREKET (ID, HESID, FISTAR, BORC, ALACAK, SUBEID) VALUES (900003, 900099,
  '2025-02-10', 4, 0, 1);
INSERT INTO MUH_HAREKET (ID, HESID, FISTAR, BORC, ALACAK, SUBEID) VALUES (900004, 0, '2025-02-10',
  8, 0, 1);
INSERT INTO MUH_HAREKET (ID, HESID, FISTAR, BORC, ALACAK, SUBEID) VALUES (900005, -1, '2025-02-10',
  16, 0, 1);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, KARTID, DEPOID, FISTAR, ISLEMTIPI, MIKTAR,
  BIRIM1KATSAYI, KDVMATRAHI, KUR_RAPOR, IPTAL, USETRG) VALUES (900001, 11002, 1, 900, -2,
  '2025-05-05', 0, 1.0005, 1.5, 10, 3, 0, 1);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, KARTID, DEPOID, FISTAR, ISLEMTIPI, MIKTAR,
  BIRIM1KATSAYI, KDVMATRAHI, KUR_RAPOR, IPTAL, USETRG) VALUES (900002, 11002, 1, 900, 1,
  '2025-05-06', 0, 1.0005, 1.5, 10, 3, 0, 1);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, KARTID, DEPOID, FISTAR, ISLEMTIPI, MIKTAR,
  BIRIM1KATSAYI, KDVMATRAHI, KUR_RAPOR, IPTAL, USETRG) VALUES (900003, 11002, 1, 900, NULL,
  NULL, NULL, 2, 1, 1, 0, 0, 1);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, KARTID, DEPOID, FISTAR, ISLEMTIPI, MIKTAR,
  BIRIM1KATSAYI, KDVMATRAHI, KUR_RAPOR, IPTAL, USETRG) VALUES (900004, 12700, 50, 900, 1,
  '2025-05-07', 1, 5, 1, 20, 1, 0, 1);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, KARTID, DEPOID, FISTAR, ISLEMTIPI, MIKTAR,
  BIRIM1KATSAYI, KDVMATRAHI, KUR_RAPOR, IPTAL, USETRG) VALUES (900005, 11002, 1, 900, 1,
  '2025-05-07', 1, 5, 1, 20, 1, 1, 1);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, KARTID, DEPOID, FISTAR, ISLEMTIPI, MIKTAR,
  BIRIM1KATSAYI, KDVMATRAHI, KUR_RAPOR, IPTAL, USETRG) VALUES (900006, 11002, 1, 900, 1,
  '2025-05-07', 1, 5, 1, 20, 1, 0, 0);
)";

class MonthlyTotalsEquality : public ::testing::TestWithParam<uint64_t> {};

TEST_P(MonthlyTotalsEquality, RebuildEqualsBookingEveryLine) {
  TempDir dir;
  demo::DemoOptions o;
  o.folder = dir.Path().string();
  o.scale = 1;
  o.seed = GetParam();
  const fs::path data = DEVIR_TEST_DATA;
  o.blankCompany = (data / "company.fdb").string();
  o.blankIntegration = (data / "integration.fdb").string();
  const demo::DemoResult demo = demo::GenerateDemo(o);
  const std::string perLine = dir.File("per-line.fdb");
  const std::string setWise = dir.File("set-wise.fdb");
  fs::copy_file(demo.source.file, perLine);
  fs::copy_file(demo.source.file, setWise);

  auto rebuild = [](const std::string& file, bool reference) {
    RecordingReporter progress;
    TransferContext ctx{progress};
    ctx.New.Connect(file, ServerAccount());
    db::RunScript(ctx.New.Transaction(), kEdgeLines);
    ctx.New.CommitRetaining();
    ctx.In.CardsMode = true;
    if (reference) {
      RebuildTotalsPerLine(ctx);
    } else {
      RebuildTotalsAndRisks(ctx);
      for (const auto& [caption, text] : progress.messageBoxes) ADD_FAILURE() << text;
    }
    for (const std::string& w : ctx.Out.Warnings) ADD_FAILURE() << w;
    TotalsTables tables = ReadTotalsTables(ctx.New.Transaction());
    ctx.CloseConnections();
    return tables;
  };
  const TotalsTables expected = rebuild(perLine, true);
  const TotalsTables actual = rebuild(setWise, false);
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t t = 0; t < expected.size(); ++t) {
    SCOPED_TRACE(kTotalsTableQueries[t]);
    EXPECT_FALSE(expected[t].empty());
    ASSERT_EQ(actual[t].size(), expected[t].size());
    for (size_t r = 0; r < expected[t].size(); ++r) EXPECT_EQ(actual[t][r], expected[t][r]);
  }
  // The fixture does tell the two roundings apart: three credits of 0.0002 at a reporting rate
  // of 1.5 are 0.0001 each, 0.0003 together, where their sum would give 0.0004.
  EXPECT_NE(std::find(expected[0].begin(), expected[0].end(),
                      "901|1|1|2025|4|0.0000|0.0006|0.0000|0.0006|0.0000|0.0003"),
            expected[0].end());
}

INSTANTIATE_TEST_SUITE_P(TwoSeeds, MonthlyTotalsEquality, ::testing::Values(7, 11));

// A company whose current-account booking procedure rounds the reporting amount to two places and
// whose stock booking keeps no all-depots rows (its own, not the schema's): after a cards run and
// after a movement run, every monthly total is what that company's procedures book for every
// line, recomputed on a copy of the result; the tables whose procedures are the known ones are
// still summed in one pass, and the report names the way of each.
TEST(CompanyBookingProcedures, BothRunsLeaveTheTotalsTheCompanysProceduresBook) {
  TempDir dir;
  const demo::DemoResult demo = GenerateTestDemo(dir.Path().string(), 5);
  const std::string alterations = [] {
    std::string script;
    for (const std::string& statement :
         db::SplitScript(EmbeddedFileText("schema/company/90_totals_routines.sql"))) {
      std::string text = statement;
      auto replace = [&](std::string_view from, std::string_view to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
      };
      if (text.find("PROCEDURE CARI_AYLIK_INSUPD") != std::string::npos)
        replace("R = BDIV(YEREL_TUTAR, KUR_RAPOR);", "R = ROUND(BDIV(YEREL_TUTAR, KUR_RAPOR), 2);");
      else if (text.find("PROCEDURE STK_AYLIK_INSUPD") != std::string::npos)
        replace("WHILE (PASS < 2) DO", "WHILE (PASS < 1) DO");
      else
        continue;
      script += text + ";\n";
    }
    return script;
  }();
  for (const std::string& file : {demo.source.file, demo.target.file}) {
    db::Attachment att = db::Attachment::Open(file, ServerAccount());
    db::Transaction tr(att);
    db::RunScript(tr, alterations);
    tr.Commit();
    att.Close();
  }

  auto expectOwnBooking = [&](const std::string& file, bool cardsRun, const DemoRun& run) {
    ASSERT_EQ(run.result.outcome, RunOutcome::kCompleted) << run.result.message;
    for (const char* way :
         {"CARI_AYLIK firmanın CARI_AYLIK_INSUPD", "KASA_AYLIK toplu", "MUH_AYLIK toplu",
          "STK_AYLIK firmanın STK_AYLIK_INSUPD", "BANKA_AYLIK firmanın BANKA_AYLIK_INSUPD"})
      EXPECT_EQ(std::count_if(run.result.notes.begin(), run.result.notes.end(),
                              [&](const std::string& n) { return n.rfind(way, 0) == 0; }),
                1)
          << way;
    const std::string copy = file + ".reference";
    fs::copy_file(file, copy);
    RecordingReporter progress;
    TransferContext ctx{progress};
    ctx.New.Connect(file, ServerAccount());
    const TotalsTables rebuilt = ReadTotalsTables(ctx.New.Transaction());
    ctx.CloseConnections();
    ctx.New.Connect(copy, ServerAccount());
    ctx.In.CardsMode = cardsRun;
    RebuildTotalsPerLine(ctx);
    const TotalsTables booked = ReadTotalsTables(ctx.New.Transaction());
    ctx.CloseConnections();
    for (size_t t = 0; t < booked.size(); ++t) {
      SCOPED_TRACE(kTotalsTableQueries[t]);
      if (t < 5) {
        EXPECT_FALSE(booked[t].empty());  // a cards run carries no orders
      }
      EXPECT_EQ(rebuilt[t], booked[t]);
    }
    // The company's stock procedure keeps no all-depots rows, and so neither does the rebuild.
    EXPECT_EQ(
        std::count_if(rebuilt[4].begin(), rebuilt[4].end(),
                      [](const std::string& row) { return row.find("|-2|") != std::string::npos; }),
        0);
  };

  TransferRequest cards = DemoRequest(demo.source, {2026, 1, 1});
  IntoNextPeriod(cards, demo);
  expectOwnBooking(demo.target.file, true, RunDemoTransfer(cards, demo));

  TransferRequest movement = DemoRequest(demo.source, {2026, 1, 1}, "OWNBOOK");
  movement.options.SetMovementRun(true);
  expectOwnBooking(NewCompanyFile(demo.source, "OWNBOOK"), false, RunDemoTransfer(movement, demo));
}

}  // namespace
}  // namespace devir::test
