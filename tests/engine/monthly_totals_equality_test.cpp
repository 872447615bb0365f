// The monthly totals a rebuild leaves, proved equal row for row to what booking every movement
// line through the company's booking procedures gives (the way kept below as the reference), on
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
#include "demo/demo.h"
#include "engine/helper_procedures.h"
#include "engine/progress_reporter.h"
#include "engine/transfer_context.h"
#include "engine/trigger_switch.h"
#include "post/rebuild_totals.h"
#include "shell/embedded_files.h"
#include "shell/server_account.h"
#include "support/test_db.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

// Every current-account, cash, ledger and stock line booked by its own call, as the booking
// procedures promise to add a movement's amounts into the totals.
constexpr const char* kPerLineTotals = R"(
CREATE PROCEDURE UPD_CARI_AYLIK
AS
  DECLARE VARIABLE OWN_BOLUMID INTEGER;
  DECLARE VARIABLE FISTIPI SMALLINT;
  DECLARE VARIABLE CARIID INTEGER;
  DECLARE VARIABLE ISLEMTARIHI DATE;
  DECLARE VARIABLE DOVIZID INTEGER;
  DECLARE VARIABLE TUTAR NUMERIC(15,4);
  DECLARE VARIABLE YEREL_TUTAR NUMERIC(15,4);
  DECLARE VARIABLE KUR_RAPOR NUMERIC(10,6);
  DECLARE VARIABLE ISLEMTIPI SMALLINT;
  DECLARE VARIABLE SUBEID INTEGER;
BEGIN
  delete from cari_aylik;
  FOR SELECT OWN_BOLUMID, FISTIPI, CARIID, ISLEMTARIHI, DOVIZID, TUTAR, YEREL_TUTAR, KUR_RAPOR,
             ISLEMTIPI, SUBEID
      FROM cari_hareket
      INTO :OWN_BOLUMID, :FISTIPI, :CARIID, :ISLEMTARIHI, :DOVIZID, :TUTAR, :YEREL_TUTAR,
           :KUR_RAPOR, :ISLEMTIPI, :SUBEID
  DO
    EXECUTE PROCEDURE CARI_AYLIK_INSUPD(:OWN_BOLUMID, :FISTIPI, :CARIID, :ISLEMTARIHI, :DOVIZID,
      :TUTAR, :YEREL_TUTAR, :KUR_RAPOR, :ISLEMTIPI, :SUBEID);
END;

EXECUTE PROCEDURE UPD_CARI_AYLIK;

DROP PROCEDURE UPD_CARI_AYLIK;

CREATE PROCEDURE UPD_KASA_AYLIK
AS
  DECLARE VARIABLE OWN_BOLUMID INTEGER;
  DECLARE VARIABLE FISTIPI SMALLINT;
  DECLARE VARIABLE KASAID INTEGER;
  DECLARE VARIABLE ISLEMTARIHI DATE;
  DECLARE VARIABLE DOVIZID INTEGER;
  DECLARE VARIABLE TUTAR NUMERIC(15,4);
  DECLARE VARIABLE YEREL_TUTAR NUMERIC(15,4);
  DECLARE VARIABLE KUR_RAPOR NUMERIC(10,6);
  DECLARE VARIABLE ISLEMTIPI SMALLINT;
BEGIN
  delete from kasa_aylik;
  FOR SELECT OWN_BOLUMID, FISTIPI, KASAID, ISLEMTARIHI, DOVIZID, TUTAR, YEREL_TUTAR, KUR_RAPOR,
             ISLEMTIPI
      FROM kasa_hareket
      INTO :OWN_BOLUMID, :FISTIPI, :KASAID, :ISLEMTARIHI, :DOVIZID, :TUTAR, :YEREL_TUTAR,
           :KUR_RAPOR, :ISLEMTIPI
  DO
    EXECUTE PROCEDURE KASA_AYLIK_INSUPD(:OWN_BOLUMID, :FISTIPI, :KASAID, :ISLEMTARIHI, :DOVIZID,
      :TUTAR, :YEREL_TUTAR, :KUR_RAPOR, :ISLEMTIPI);
END;

EXECUTE PROCEDURE UPD_KASA_AYLIK;

DROP PROCEDURE UPD_KASA_AYLIK;

CREATE PROCEDURE UPD_MUH_AYLIK
AS
  DECLARE VARIABLE HESID INTEGER;
  DECLARE VARIABLE FISTAR DATE;
  DECLARE VARIABLE BORC NUMERIC(15,4);
  DECLARE VARIABLE ALACAK NUMERIC(15,4);
  DECLARE VARIABLE SUBEID INTEGER;
BEGIN
  delete from muh_aylik;
  FOR SELECT HESID, FISTAR, BORC, ALACAK, SUBEID
      FROM muh_hareket
      INTO :HESID, :FISTAR, :BORC, :ALACAK, :SUBEID
  DO
    EXECUTE PROCEDURE MUH_AYLIK_INSUPD(1, :HESID, :FISTAR, :BORC, :ALACAK, :SUBEID);
END;

EXECUTE PROCEDURE UPD_MUH_AYLIK;

DROP PROCEDURE UPD_MUH_AYLIK;

-- Stock totals: cancelled lines and the component lines of combined products (USETRG 0) do
-- not count; value-only invoice lines (12700, types 50 and 51) add value but no quantity.
CREATE PROCEDURE UPD_STK_AYLIK
AS
  DECLARE VARIABLE BOLUMID INTEGER;
  DECLARE VARIABLE FISTIP SMALLINT;
  DECLARE VARIABLE KARTID INTEGER;
  DECLARE VARIABLE DEPOID INTEGER;
  DECLARE VARIABLE FISTAR DATE;
  DECLARE VARIABLE MIKTAR NUMERIC(15,3);
  DECLARE VARIABLE BIRIM1KATSAYI NUMERIC(15,3);
  DECLARE VARIABLE KDVMATRAHI NUMERIC(15,4);
  DECLARE VARIABLE KUR_RAPOR NUMERIC(10,6);
  DECLARE VARIABLE ISLEMTIPI SMALLINT;
  DECLARE VARIABLE MIKTAR1 NUMERIC(15,3);
  DECLARE VARIABLE TUTAR_RAPOR NUMERIC(15,4);
BEGIN
  delete from stk_aylik;
  FOR SELECT BOLUMID, FISTIP, KARTID, DEPOID, FISTAR, MIKTAR, BIRIM1KATSAYI, KDVMATRAHI,
             KUR_RAPOR, ISLEMTIPI
      FROM stk_fis_har
      WHERE (iptal = 0) AND (USETRG = 1)
      INTO :BOLUMID, :FISTIP, :KARTID, :DEPOID, :FISTAR, :MIKTAR, :BIRIM1KATSAYI, :KDVMATRAHI,
           :KUR_RAPOR, :ISLEMTIPI
  DO
  BEGIN
    MIKTAR1 = MIKTAR * BIRIM1KATSAYI;
    IF (BOLUMID = 12700 AND (FISTIP = 50 OR FISTIP = 51)) THEN
      MIKTAR1 = 0;
    TUTAR_RAPOR = BDiv(KDVMATRAHI, KUR_RAPOR);
    EXECUTE PROCEDURE STK_AYLIK_INSUPD(:BOLUMID, :FISTIP, :KARTID, :DEPOID, :FISTAR, :MIKTAR1, 0,
      :KDVMATRAHI, :TUTAR_RAPOR, :ISLEMTIPI, 1, 0);
  END
END;

EXECUTE PROCEDURE UPD_STK_AYLIK;

DROP PROCEDURE UPD_STK_AYLIK;
)";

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

// Every table the rebuild writes, each row but its ID, in key order.
const char* const kTables[] = {
    "SELECT KARTID, DOVIZID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR, BORC_TUTAR_YEREL, "
    "ALACAK_TUTAR_YEREL, BORC_TUTAR_RAPOR, ALACAK_TUTAR_RAPOR FROM CARI_AYLIK ORDER BY 1, 2, 3, "
    "4, 5",
    "SELECT KARTID, DOVIZID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR, BORC_TUTAR_YEREL, "
    "ALACAK_TUTAR_YEREL, BORC_TUTAR_RAPOR, ALACAK_TUTAR_RAPOR FROM KASA_AYLIK ORDER BY 1, 2, 3, 4",
    "SELECT KARTID, DOVIZID, SUBEID, YIL, AY, AKTIF_NAKIT_BORC, AKTIF_NAKIT_ALACAK, "
    "AKTIF_NAKIT_BORC_YEREL, AKTIF_NAKIT_ALACAK_YEREL, AKTIF_NAKIT_BORC_RAPOR, "
    "AKTIF_NAKIT_ALACAK_RAPOR, KESILEN_CEK, KESILEN_CEK_YEREL, KESILEN_CEK_RAPOR, POS_BEKLEYEN, "
    "POS_BEKLEYEN_YEREL, POS_BEKLEYEN_RAPOR FROM BANKA_AYLIK ORDER BY 1, 2, 3, 4, 5",
    "SELECT KARTID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR FROM MUH_AYLIK ORDER BY 1, 2, 3, 4",
    "SELECT KARTID, DEPOID, YIL, AY, GIREN_MIKTAR, CIKAN_MIKTAR, MEVCUT, GIREN_TUTAR, "
    "CIKAN_TUTAR, GIREN_TUTAR_RAPOR, CIKAN_TUTAR_RAPOR, ALINAN_SIPARIS, VERILEN_SIPARIS, "
    "SIP_TESLIM_EDILEN FROM STK_AYLIK ORDER BY 1, 2, 3, 4",
    "SELECT ID, TESLIM_ED_MIKTAR, TESLIMEDILDI FROM SIP_HAR ORDER BY ID",
};

using Tables = std::vector<std::vector<std::string>>;

// Reads the tables in the order of kTables, so index t of the result always matches kTables[t] and
// index 0 is CARI_AYLIK. Each row becomes one string of its columns, which lets whole rows be
// compared and reported as plain text.
Tables ReadTables(db::Transaction& tr) {
  Tables tables;
  for (const char* sql : kTables) {
    std::vector<std::string> rows;
    // Rows come back sorted on their key columns by each query's ORDER BY, so two databases
    // holding equal totals give equal lists position by position.
    for (const auto& row : db::QueryAll(tr, sql)) {
      std::string line;
      // The separator goes before every column but the first. For example, the columns 901, 1, 1,
      // 2025, 4, … give "901|1|1|2025|4|…", the form the check at the end of the test looks for.
      for (size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + row[i].Display();
      rows.push_back(std::move(line));
    }
    tables.push_back(std::move(rows));
  }
  return tables;
}

// The monthly-totals section of the run's rebuild, with the per-line monthly totals in place of the
// run's own script.
void RebuildPerLine(TransferContext& ctx) {
  // Every script below runs on the context's one target transaction. So the rows the per-line
  // procedures write are seen by the order scripts and later by ReadTables.
  db::Transaction& tr = ctx.New.Transaction();
  // The bank's three sources are the run's own in both ways.
  std::string script(EmbeddedFileText(scripts::kAylik));
  // Keeps only the part of the run's monthly-totals script before its first CREATE PROCEDURE
  // UPD_CARI_AYLIK. kPerLineTotals begins with a procedure of that same name and takes the place
  // of everything from there on, so the cut relies on that text being in the embedded script.
  script = script.substr(0, script.find("CREATE PROCEDURE UPD_CARI_AYLIK"));
  // Each per-line procedure empties its totals table, books every movement line through the
  // company's *_INSUPD procedure, and is dropped again. The target is left with no extra
  // procedure.
  db::RunScript(tr, script + kPerLineTotals);
  // The per-line totals are committed before the order triggers are switched off.
  ctx.New.CommitRetaining();
  // The order scripts update SIP_HAR, whose TESLIM_ED_MIKTAR and TESLIMEDILDI form the last table
  // compared. The two named SIP_HAR triggers stay off while those scripts run. The switch is given
  // ctx.Warnings, and any entry there fails the test.
  TriggerSwitch orders(ctx.Warnings);
  orders.SwitchOff(ctx.New, {"SIP_HAR_BU", "SIP_HAR_AU"});
  // The two order scripts run as separate scripts, Aylik2_1 before Aylik2_2.
  db::RunScript(tr, EmbeddedFileText(scripts::kAylik2_1));
  db::RunScript(tr, EmbeddedFileText(scripts::kAylik2_2));
  ctx.New.CommitRetaining();
  // Restore comes only after the commit, so the order updates are kept as they were made with the
  // triggers off.
  orders.Restore();
}

// The parameter is the demo seed; each seed generates its own demo company in its own folder.
class MonthlyTotalsEquality : public ::testing::TestWithParam<uint64_t> {};

TEST_P(MonthlyTotalsEquality, RebuildEqualsBookingEveryLine) {
  TempDir dir;
  demo::DemoOptions o;
  o.folder = dir.Path().string();
  o.scale = 1;
  o.seed = GetParam();
  // DEVIR_TEST_DATA is a macro naming the test data folder. Its blank company and integration
  // databases are the ones the demo is generated from.
  const fs::path data = DEVIR_TEST_DATA;
  o.blankCompany = (data / "company.fdb").string();
  o.blankIntegration = (data / "integration.fdb").string();
  const demo::DemoResult demo = demo::GenerateDemo(o);
  const std::string perLine = dir.File("per-line.fdb");
  const std::string setWise = dir.File("set-wise.fdb");
  // Both rebuilds start from copies of the same demo company file, so a difference in their totals
  // can only come from the way each one rebuilds.
  fs::copy_file(demo.source.file, perLine);
  fs::copy_file(demo.source.file, setWise);

  // Runs one rebuild on `file`: the reference books every line, the other runs the run's own
  // RebuildTotalsAndRisks. Both add the same edge lines first and set CardsMode the same way, so
  // only the totals step differs between them.
  auto rebuild = [](const std::string& file, bool reference) {
    RecordingReporter progress;
    TransferContext ctx{progress};
    ctx.New.Connect(file, ServerAccount());
    // The edge lines go in and are committed before the rebuild, so both ways find them as
    // existing movement lines.
    db::RunScript(ctx.New.Transaction(), kEdgeLines);
    ctx.New.CommitRetaining();
    ctx.CardsMode = true;
    if (reference) {
      RebuildPerLine(ctx);
    } else {
      RebuildTotalsAndRisks(ctx);
      // Any message box the rebuild shows on the recording reporter fails the test, with the box's
      // text in the message.
      for (const auto& [caption, text] : progress.messageBoxes) ADD_FAILURE() << text;
    }
    // Warnings from either way also count as failures, so a rebuild that only warns cannot pass.
    for (const std::string& w : ctx.Warnings) ADD_FAILURE() << w;
    // The tables are read through the context's transaction before CloseConnections ends it.
    Tables tables = ReadTables(ctx.New.Transaction());
    ctx.CloseConnections();
    return tables;
  };
  // Each way has its own context and its own copy of the file, so running the reference first does
  // not change either result.
  const Tables expected = rebuild(perLine, true);
  const Tables actual = rebuild(setWise, false);
  // Both lists come from kTables, so each holds one entry per query; this guards the indexing
  // below.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t t = 0; t < expected.size(); ++t) {
    SCOPED_TRACE(kTables[t]);
    // An empty reference table would let the comparison pass with nothing compared, so every table
    // must have rows.
    EXPECT_FALSE(expected[t].empty());
    // Row counts are checked first; ASSERT ends the test here, before actual[t][r] could be read
    // past its end.
    ASSERT_EQ(actual[t].size(), expected[t].size());
    // Rows are compared position by position, each side sorted on the same key columns by kTables.
    for (size_t r = 0; r < expected[t].size(); ++r) EXPECT_EQ(actual[t][r], expected[t][r]);
  }
  // The fixture does tell the two roundings apart: three credits of 0.0002 at a reporting rate
  // of 1.5 are 0.0001 each, 0.0003 together, where their sum would give 0.0004.
  EXPECT_NE(std::find(expected[0].begin(), expected[0].end(),
                      "901|1|1|2025|4|0.0000|0.0006|0.0000|0.0006|0.0000|0.0003"),
            expected[0].end());
}

INSTANTIATE_TEST_SUITE_P(TwoSeeds, MonthlyTotalsEquality, ::testing::Values(7, 11));

}  // namespace
}  // namespace devir::test
