// The rebuild of risks, monthly totals and order positions in a target, on small fixtures.
#include "post/rebuild_totals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>

#include "db/sql_text.h"
#include "engine/helper_procedures.h"
#include "engine/trigger_switch.h"
#include "post/totals_booking.h"
#include "shell/embedded_files.h"
#include "support/engine_fixture.h"
#include "support/totals_reference.h"
#include "tieout/preflight.h"

namespace devir::test {
namespace {

class RebuildTest : public EngineTest {
 protected:
  void Fixture(const std::string& script) {
    db::RunScript(Target(), script);
    ctx.New.CommitRetaining();
  }
  void Rebuild() { RebuildTotalsAndRisks(ctx); }
  std::vector<std::string> Risks() {
    return QueryRows(
        Target(),
        "SELECT CARIID, IRSALIYE_RISK, CEK_RISK, SENET_RISK FROM CARI_RISK ORDER BY CARIID");
  }
  void ExpectNoMessage() {
    EXPECT_TRUE(progress.messageBoxes.empty())
        << progress.messageBoxes.front().first << ": " << progress.messageBoxes.front().second;
  }
};

TEST_F(RebuildTest, OpenWaybillsMakeTheWaybillRisk) {
  Fixture(
      // a customer's output waybill of 1 000.00 + 180.00 VAT, not invoiced
      "INSERT INTO STK_FIS_HAR (BOLUMID, ISLEMTIPI, CARIID, KDVMATRAHI, KDVTUTARI, FATFISID) "
      "VALUES (12600, 1, 5, 1000, 180, -1);"
      // a supplier's input waybill lowers the risk; an invoiced one counts no more
      "INSERT INTO STK_FIS_HAR (BOLUMID, ISLEMTIPI, CARIID, KDVMATRAHI, KDVTUTARI, FATFISID) "
      "VALUES (12600, 0, 6, 500, 90, -1);"
      "INSERT INTO STK_FIS_HAR (BOLUMID, ISLEMTIPI, CARIID, KDVMATRAHI, KDVTUTARI, FATFISID) "
      "VALUES (12600, 1, 6, 700, 126, 33);"
      // an invoice line is no waybill; the old risk rows go
      "INSERT INTO STK_FIS_HAR (BOLUMID, ISLEMTIPI, CARIID, KDVMATRAHI, KDVTUTARI, FATFISID) "
      "VALUES (12700, 1, 5, 10, 1, -1);"
      "INSERT INTO CARI_RISK (ID, CARIID, IRSALIYE_RISK) VALUES (1, 9, 55);");
  Rebuild();
  ExpectNoMessage();
  EXPECT_EQ(Risks(),
            (std::vector<std::string>{"5|1180.0000|0.0000|0.0000", "6|-590.0000|0.0000|0.0000"}));
  EXPECT_EQ(ctx.StepCounter, 2);
}

TEST_F(RebuildTest, ChequeAndBondRiskFollowsThePositions) {
  Fixture(
      // cards: 1 customer cheque of account 7, 2 customer bond of account 7, 3 carried-over
      // cheque of account 8 whose first move was to clearing, 4 company cheque
      "INSERT INTO CSKART (ID, TIP, CARIID, TUTAR_YEREL, DEVIR) VALUES (1, '0', 7, 100, 0);"
      "INSERT INTO CSKART (ID, TIP, CARIID, TUTAR_YEREL, DEVIR) VALUES (2, '1', 7, 300, 0);"
      "INSERT INTO CSKART (ID, TIP, CARIID, TUTAR_YEREL, DEVIR) VALUES (3, '0', 8, 50, 1);"
      "INSERT INTO CSKART (ID, TIP, CARIID, TUTAR_YEREL, DEVIR) VALUES (4, '2', -1, 40, 0);"
      // cheque 1: into the portfolio from account 7, then collected by hand
      "INSERT INTO CSB_HAREKET (ID, CSKARTID, POZISYON, CARIBANKA, CARIBANKAID, TUTAR_YEREL) "
      "VALUES (10, 1, 10, 'C', 7, 100);"
      "INSERT INTO CSB_HAREKET (ID, CSKARTID, POZISYON, CARIBANKA, CARIBANKAID, TUTAR_YEREL) "
      "VALUES (11, 1, 120, 'K', 1, 100);"
      // bond 2: into the portfolio, endorsed to account 9, partly collected (360: 2 x 60)
      "INSERT INTO CSB_HAREKET (ID, CSKARTID, POZISYON, CARIBANKA, CARIBANKAID, TUTAR_YEREL) "
      "VALUES (20, 2, 10, 'C', 7, 300);"
      "INSERT INTO CSB_HAREKET (ID, CSKARTID, POZISYON, CARIBANKA, CARIBANKAID, TUTAR_YEREL) "
      "VALUES (21, 2, 40, 'C', 9, 300);"
      "INSERT INTO CSB_HAREKET (ID, CSKARTID, POZISYON, BORDROFISTIP, CARIBANKA, CARIBANKAID, "
      "TUTAR_YEREL, KUR_YEREL, TUTAR_T_EDILECEK) VALUES (22, 2, 130, 360, 'B', 1, 300, 2, 60);"
      // cheque 3: first movement at the bank for clearing
      "INSERT INTO CSB_HAREKET (ID, CSKARTID, POZISYON, CARIBANKA, CARIBANKAID, TUTAR_YEREL) "
      "VALUES (30, 3, 20, 'B', 1, 50);"
      // company cheque 4: given to account 12, later paid by the company
      "INSERT INTO CSB_HAREKET (ID, CSKARTID, POZISYON, CARIBANKA, CARIBANKAID, TUTAR_YEREL, "
      "BORDROTARIHI) VALUES (40, 4, 50, 'C', 12, 40, '2025-03-01');"
      "INSERT INTO CSB_HAREKET (ID, CSKARTID, POZISYON, CARIBANKA, CARIBANKAID, TUTAR_YEREL, "
      "BORDROTARIHI) VALUES (41, 4, 160, 'B', 1, 40, '2025-04-01');");
  Rebuild();
  ExpectNoMessage();
  EXPECT_EQ(Risks(), (std::vector<std::string>{
                         // cheque: +100 in portfolio, -100 collected; bond: +300, -120 collected
                         "7|0.0000|0.0000|180.0000",
                         // carried-over cheque at clearing
                         "8|0.0000|50.0000|0.0000",
                         // endorsed to 9
                         "9|0.0000|0.0000|-300.0000",
                         // given out (-40), then paid (+40)
                         "12|0.0000|0.0000|0.0000"}));
}

TEST_F(RebuildTest, StockTotalsIgnoreCancelledAndComponentLines) {
  Fixture(
      "INSERT INTO STK_FIS_HAR (BOLUMID, FISTIP, KARTID, DEPOID, FISTAR, ISLEMTIPI, MIKTAR, "
      "BIRIM1KATSAYI, KDVMATRAHI, KUR_RAPOR) VALUES (11002, 1, 3, 1, '2025-02-10', 0, 4, 12, 480, "
      "2);"
      // cancelled, and a component line of a combined product
      "INSERT INTO STK_FIS_HAR (BOLUMID, FISTIP, KARTID, DEPOID, FISTAR, ISLEMTIPI, MIKTAR, IPTAL) "
      "VALUES (11002, 1, 3, 1, '2025-02-11', 0, 100, 1);"
      "INSERT INTO STK_FIS_HAR (BOLUMID, FISTIP, KARTID, DEPOID, FISTAR, ISLEMTIPI, MIKTAR, "
      "USETRG) "
      "VALUES (11002, 1, 3, 1, '2025-02-12', 0, 100, 0);"
      // a value-only invoice line: value, no quantity
      "INSERT INTO STK_FIS_HAR (BOLUMID, FISTIP, KARTID, DEPOID, FISTAR, ISLEMTIPI, MIKTAR, "
      "KDVMATRAHI) VALUES (12700, 50, 3, 1, '2025-02-13', 0, 5, 20);");
  Rebuild();
  ExpectNoMessage();
  EXPECT_EQ(
      QueryRows(
          Target(),
          "SELECT GIREN_MIKTAR, GIREN_TUTAR, GIREN_TUTAR_RAPOR FROM STK_AYLIK WHERE KARTID = 3 "
          "AND DEPOID = 1 AND YIL = 2025 AND AY = 2"),
      std::vector<std::string>{"48.0000|500.0000|240.0000"});
}

TEST_F(RebuildTest, PendingOrderQuantitiesInBothKindsOfRun) {
  const std::string orders =
      // line 1: 10 ordered (factor 2.5), 4 delivered by a live stock line, 1 by a cancelled one;
      // line 2: closed by hand
      "INSERT INTO SIP_HAR (ID, FISTIP, KARTID, DEPOID, FISTAR, MIKTAR, BIRIM1KATSAYI, "
      "TESLIM_ED_MIKTAR) VALUES (1, 1, 3, 1, '2025-05-05', 10, 2.5, 3);"
      "INSERT INTO SIP_HAR (ID, FISTIP, KARTID, DEPOID, FISTAR, MIKTAR, BIRIM1KATSAYI, "
      "TESLIMEDILDI) VALUES (2, 1, 4, 1, '2025-05-05', 8, 1, 1);"
      "INSERT INTO STK_FIS_HAR (BOLUMID, FISTIP, KARTID, DEPOID, FISTAR, ISLEMTIPI, MIKTAR, "
      "SIPHARID) VALUES (12600, 1, 3, 1, '2025-05-06', 1, 4, 1);"
      "INSERT INTO STK_FIS_HAR (BOLUMID, FISTIP, KARTID, DEPOID, FISTAR, ISLEMTIPI, MIKTAR, "
      "SIPHARID, IPTAL) VALUES (12600, 1, 3, 1, '2025-05-06', 1, 1, 1, 1);";
  const std::string pending =
      "SELECT KARTID, ALINAN_SIPARIS, SIP_TESLIM_EDILEN FROM STK_AYLIK WHERE DEPOID = 1 AND "
      "YIL = 2025 AND AY = 5 ORDER BY KARTID";
  // A company whose order-line trigger that books into the stock totals has a name of its own.
  std::string renamed;
  for (const std::string& statement :
       db::SplitScript(EmbeddedFileText("schema/company/95_triggers.sql")))
    if (statement.find("TRIGGER SIP_HAR_AU FOR") != std::string::npos)
      renamed = "DROP TRIGGER SIP_HAR_AU;" +
                std::regex_replace(statement, std::regex("SIP_HAR_AU"), "T_SIP_HAR_STOK") + ";";
  ASSERT_FALSE(renamed.empty());
  struct Case {
    bool cardsMode;
    bool ownTrigger;
    std::vector<std::string> line1, totals;
  } cases[] = {
      // a cards run counts the deliveries again: 4 delivered, 6 x 2.5 pending
      {true, false, {"4.0000|0"}, {"3|15.0000|10.0000", "4|0.0000|0.0000"}},
      // a movement run keeps the delivered quantity as it is: 7 x 2.5 pending
      {false, false, {"3.0000|0"}, {"3|17.5000|7.5000", "4|0.0000|0.0000"}},
      // the company's own name: off all the same, the quantities booked once
      {true, true, {"4.0000|0"}, {"3|15.0000|10.0000", "4|0.0000|0.0000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cardsMode ? "cards run" : "movement run");
    Fixture("DELETE FROM STK_FIS_HAR; DELETE FROM SIP_HAR;" + orders);
    if (c.ownTrigger) Fixture(renamed);
    ctx.In.CardsMode = c.cardsMode;
    progress.messageBoxes.clear();
    Rebuild();
    ExpectNoMessage();
    EXPECT_EQ(
        QueryRows(Target(), "SELECT TESLIM_ED_MIKTAR, TESLIMEDILDI FROM SIP_HAR WHERE ID = 1"),
        c.line1);
    EXPECT_EQ(QueryRows(Target(), pending), c.totals);
    EXPECT_TRUE(InactiveTriggers(Target()).empty());
  }
}

TEST_F(RebuildTest, CompanyChequesAreBookedOnlyOnAMatchingBankAccount) {
  Fixture(
      // record the bookings instead of adding them up
      "CREATE TABLE T_CALLS (N INTEGER, BOLUM INTEGER, TIPI SMALLINT, HESAPID INTEGER, "
      "TARIH DATE, TUTAR NUMERIC(15,4), YON SMALLINT);"
      "CREATE GENERATOR T_CALLS_N;"
      "CREATE OR ALTER PROCEDURE BANKA_AYLIK_INSUPD (OWN_BOLUMID INTEGER, FISTIPI SMALLINT, "
      "HESAPID INTEGER, ISLEMTARIHI DATE, DOVIZID INTEGER, TUTAR NUMERIC(15,4), "
      "YEREL_TUTAR NUMERIC(15,4), KUR_RAPOR NUMERIC(10,6), ISLEMTIPI SMALLINT, SUBEID INTEGER) "
      "AS BEGIN INSERT INTO T_CALLS VALUES (NEXT VALUE FOR T_CALLS_N, :OWN_BOLUMID, :FISTIPI, "
      ":HESAPID, :ISLEMTARIHI, :TUTAR, :ISLEMTIPI); END;"
      "INSERT INTO BANKA_HESAP (ID, HESNO) VALUES (3, 'TR-1');"
      "INSERT INTO BANKA_HESAP (ID, HESNO) VALUES (4, 'TR-2');"
      // given out this period, carried over, unknown account after a booked one, a cheque in
      // another position, a bond
      "INSERT INTO CSKART (ID, TIP, POZISYON, HESAPNO, DEVIR, DEVIRTARIHI, TUTAR) "
      "VALUES (1, '2', 50, 'TR-1', 0, '2025-03-01', 100);"
      "INSERT INTO CSKART (ID, TIP, POZISYON, HESAPNO, DEVIR, DEVIRTARIHI, TUTAR) "
      "VALUES (2, '2', 50, 'TR-2', 1, '2025-01-01', 200);"
      "INSERT INTO CSKART (ID, TIP, POZISYON, HESAPNO, DEVIR, DEVIRTARIHI, TUTAR) "
      "VALUES (3, '2', 50, 'YOK', 0, '2025-03-02', 300);"
      "INSERT INTO CSKART (ID, TIP, POZISYON, HESAPNO, DEVIR, DEVIRTARIHI, TUTAR) "
      "VALUES (4, '2', 160, 'TR-1', 0, '2025-03-03', 400);"
      "INSERT INTO CSKART (ID, TIP, POZISYON, HESAPNO, DEVIR, DEVIRTARIHI, TUTAR) "
      "VALUES (5, '3', 50, 'TR-1', 0, '2025-03-04', 500);"
      // credit-card collections: waiting at the POS, and one moved to the bank
      "INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, OWN_FISTIP, KARTID, FISTAR, TUTAR, "
      "POSAKTARFISID) VALUES (1, 13160, 18, 99, 4, '2025-03-05', 60, -1);"
      "INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, OWN_FISTIP, KARTID, FISTAR, TUTAR, "
      "POSAKTARFISID) VALUES (2, 13160, 21, -1, 4, '2025-03-06', 70, 9);");
  Rebuild();
  ExpectNoMessage();
  EXPECT_EQ(
      QueryRows(Target(), "SELECT BOLUM, TIPI, HESAPID, TARIH, TUTAR, YON FROM T_CALLS ORDER BY N"),
      (std::vector<std::string>{
          "13050|20|3|2025-03-01|100.0000|0", "13050|0|4|2025-01-01|200.0000|2",
          "13160|99|4|2025-03-05|60.0000|0", "13160|21|4|2025-03-06|70.0000|0",
          "13160|21|4|2025-03-06|70.0000|1"}));
}

TEST_F(RebuildTest, ALeftOverProcedureIsDroppedFirstForThisRunOnly) {
  Fixture(
      "CREATE PROCEDURE UPD_CARI_AYLIK AS BEGIN END;"
      "CREATE PROCEDURE UPD_BANKA_AYLIK AS BEGIN END;"
      "INSERT INTO CARI_HAREKET (CARIID, ISLEMTARIHI, ISLEMTIPI, TUTAR, YEREL_TUTAR) "
      "VALUES (5, '2025-02-01', 0, 10, 10);");
  const std::string bank(EmbeddedFileText(scripts::kAylik));
  EXPECT_EQ(GuardProcedureDrops(Target(), bank), "DROP PROCEDURE UPD_BANKA_AYLIK;\n" + bank);
  for (const std::string_view name : {scripts::kAylikCari, scripts::kAylikCariToplu}) {
    const std::string current(EmbeddedFileText(name));
    EXPECT_EQ(GuardProcedureDrops(Target(), current), "DROP PROCEDURE UPD_CARI_AYLIK;\n" + current);
  }

  Rebuild();
  ExpectNoMessage();
  EXPECT_EQ(QueryRows(Target(), "SELECT BORC_TUTAR FROM CARI_AYLIK WHERE KARTID = 5 AND YIL = 0"),
            std::vector<std::string>{"10.0000"});
  EXPECT_TRUE(DropLeftHelperProcedures(Target()).empty());  // nothing of the rebuild is left
  EXPECT_EQ(GuardProcedureDrops(Target(), bank), bank);
}

// The risk script and both order scripts also create their procedures before running them: one
// left by an interrupted or failed earlier run is dropped first, and the rebuild runs.
TEST_F(RebuildTest, LeftOverRiskAndOrderProceduresAreDroppedFirst) {
  Fixture(
      "CREATE PROCEDURE SETCARICEKSENETRISK AS BEGIN END;"
      "CREATE PROCEDURE UPD_STK_AYLIK_SIP_HAR AS BEGIN END;");
  Rebuild();
  ExpectNoMessage();
  EXPECT_TRUE(LeftHelperProcedures(Target()).empty());
}

TEST_F(RebuildTest, EachSectionFailsOnItsOwnAndTheOrderTriggersComeBack) {
  // Risks fail at the first waybill; the pending orders fail while the triggers are off.
  Fixture(
      "CREATE EXCEPTION T_FAILS 'fails';"
      "CREATE OR ALTER PROCEDURE CARI_RISK_INSUPD (CARIID INTEGER, IRSALIYE_RISK NUMERIC(15,4), "
      "CEK_RISK NUMERIC(15,4), SENET_RISK NUMERIC(15,4)) AS BEGIN "
      "EXCEPTION T_FAILS; END;"
      "INSERT INTO STK_FIS_HAR (BOLUMID, ISLEMTIPI, CARIID, KDVMATRAHI, FATFISID) "
      "VALUES (12600, 1, 5, 10, -1);"
      "INSERT INTO SIP_HAR (ID, FISTIP, KARTID, DEPOID, FISTAR, MIKTAR) "
      "VALUES (1, 1, 3, 1, '2025-05-05', 10);"
      "INSERT INTO CARI_RISK (ID, CARIID, IRSALIYE_RISK) VALUES (1, 9, 55);");
  db::RunScript(Target(),
                "CREATE OR ALTER TRIGGER T_STK_AYLIK_FAILS FOR STK_AYLIK BEFORE INSERT AS BEGIN "
                "IF (NEW.ALINAN_SIPARIS <> 0) THEN EXCEPTION T_FAILS; END;");
  ctx.New.CommitRetaining();
  Rebuild();
  // Each box and each warning names its section and carries the database's message.
  const std::string sections[] = {"Cari risk değerleri yeniden oluşurken hata oluştu!",
                                  "Aylık dosyaları yeniden oluşurken hata oluştu!"};
  ASSERT_EQ(progress.messageBoxes.size(), 2u);
  ASSERT_EQ(ctx.Out.Warnings.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(progress.messageBoxes[i].first, "Hata");
    EXPECT_EQ(progress.messageBoxes[i].second.rfind(sections[i], 0), 0u);
    EXPECT_NE(progress.messageBoxes[i].second.find("T_FAILS"), std::string::npos);
    EXPECT_EQ(ctx.Out.Warnings[i].rfind(sections[i], 0), 0u) << ctx.Out.Warnings[i];
    EXPECT_NE(ctx.Out.Warnings[i].find("T_FAILS"), std::string::npos) << ctx.Out.Warnings[i];
    EXPECT_NE(ctx.Out.Warnings[i].find("(kod 3355"), std::string::npos) << ctx.Out.Warnings[i];
  }
  EXPECT_EQ(Risks(), std::vector<std::string>{"9|55.0000|0.0000|0.0000"});  // rolled back
  EXPECT_TRUE(InactiveTriggers(Target()).empty());
  EXPECT_TRUE(JournaledTriggers(Target()).empty());
  // The order script's procedure, created before it failed, is gone with the section.
  EXPECT_TRUE(LeftHelperProcedures(Target()).empty());
}

// The schema's own definition of a routine, as a company that installed it would hold it.
std::string KnownDefinition(std::string_view routine) {
  for (const std::string& statement :
       db::SplitScript(EmbeddedFileText("schema/company/90_totals_routines.sql")))
    if (statement.find(std::string(routine) + " (") != std::string::npos) return statement + ";";
  ADD_FAILURE() << routine << " not in the schema";
  return {};
}

// The known definition with one piece of its text replaced.
std::string Altered(std::string_view routine, std::string_view from, std::string_view to) {
  std::string text = KnownDefinition(routine);
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct WayCase {
  const char* name;
  std::function<std::string()> company;  // what the company's database holds beyond the schema
  std::vector<std::string> setWise;      // the tables still summed in one pass
};
void PrintTo(const WayCase& c, std::ostream* os) { *os << c.name; }

// Lines whose totals tell the ways apart: reporting amounts that round differently per line and
// per sum, two lines of one month on one cash box (a second booking updates its row), a posting
// under a parent account, stock in a depot.
constexpr const char* kLines =
    "INSERT INTO CARI_HAREKET (CARIID, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID, YEREL_TUTAR, "
    "KUR_RAPOR, SUBEID) VALUES (5, '2025-02-01', 0, 10, 1, 10, 3, 1);"
    "INSERT INTO CARI_HAREKET (CARIID, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID, YEREL_TUTAR, "
    "KUR_RAPOR, SUBEID) VALUES (5, '2025-02-03', 1, 20.005, 1, 20.005, 3, 1);"
    "INSERT INTO KASA_HAREKET (KASAID, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID, YEREL_TUTAR, "
    "KUR_RAPOR) VALUES (2, '2025-03-01', 0, 10, 1, 10, 3);"
    "INSERT INTO KASA_HAREKET (KASAID, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID, YEREL_TUTAR, "
    "KUR_RAPOR) VALUES (2, '2025-03-09', 0, 5, 1, 5, 3);"
    "INSERT INTO MUH_HESAP (ID, KOD, MUHHES_OWNERID) VALUES (900001, 'ZZ', -1);"
    "INSERT INTO MUH_HESAP (ID, KOD, MUHHES_OWNERID) VALUES (900002, 'ZZ.1', 900001);"
    "INSERT INTO MUH_HAREKET (HESID, FISTAR, BORC, ALACAK, SUBEID) "
    "VALUES (900002, '2025-04-01', 7.5, 0, 1);"
    "INSERT INTO STK_FIS_HAR (BOLUMID, FISTIP, KARTID, DEPOID, FISTAR, ISLEMTIPI, MIKTAR, "
    "BIRIM1KATSAYI, KDVMATRAHI, KUR_RAPOR, IPTAL, USETRG) "
    "VALUES (11002, 1, 3, 1, '2025-05-05', 0, 2, 1, 10, 3, 0, 1);";

class TotalsWayTest : public RebuildTest, public ::testing::WithParamInterface<WayCase> {};

// Each table is summed in one pass only where the company's booking procedure, what it calls,
// the table's columns and triggers are the known ones; otherwise every line goes through the
// company's own procedure. Either way the rows are what that procedure books, line by line.
TEST_P(TotalsWayTest, TotalsAreWhatTheCompanysOwnProcedureBooks) {
  Fixture(GetParam().company() + kLines);
  Rebuild();
  ExpectNoMessage();
  for (const std::string& w : ctx.Out.Warnings) ADD_FAILURE() << w;

  for (const char* table : {"CARI_AYLIK", "KASA_AYLIK", "MUH_AYLIK", "STK_AYLIK"}) {
    const bool setWise = std::find(GetParam().setWise.begin(), GetParam().setWise.end(), table) !=
                         GetParam().setWise.end();
    const std::string expected =
        std::string(table) + (setWise ? " toplu hesaplandı" : " firmanın ");
    EXPECT_EQ(std::count_if(ctx.Out.Notes.begin(), ctx.Out.Notes.end(),
                            [&](const std::string& n) { return n.rfind(expected, 0) == 0; }),
              1)
        << expected << " in " << ::testing::PrintToString(ctx.Out.Notes);
  }
  const TotalsTables rebuilt = ReadTotalsTables(Target());
  RebuildTotalsPerLine(ctx);
  const TotalsTables booked = ReadTotalsTables(Target());
  for (size_t t = 0; t < booked.size(); ++t) {
    SCOPED_TRACE(kTotalsTableQueries[t]);
    EXPECT_EQ(rebuilt[t], booked[t]);
  }
  EXPECT_TRUE(LeftHelperProcedures(Target()).empty());
}

const std::vector<std::string> kAll = {"CARI_AYLIK", "KASA_AYLIK", "MUH_AYLIK", "STK_AYLIK"};

INSTANTIATE_TEST_SUITE_P(
    Companies, TotalsWayTest,
    ::testing::Values(
        WayCase{"Known", [] { return std::string(); }, kAll},
        // Written out again by another hand: letter case, comments and spacing do not count.
        WayCase{"SameProcedureOtherSpelling",
                [] {
                  std::string text = KnownDefinition("CARI_AYLIK_INSUPD");
                  for (char& c : text)
                    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
                  const size_t as = text.find("\nas\n");
                  return text.insert(as + 4, "  /* the company's copy */\n\n  -- same\n");
                },
                kAll},
        WayCase{"CurrentAccountsRoundOtherwise",
                [] {
                  return Altered("CARI_AYLIK_INSUPD", "R = BDIV(YEREL_TUTAR, KUR_RAPOR);",
                                 "R = ROUND(BDIV(YEREL_TUTAR, KUR_RAPOR), 2);");
                },
                {"KASA_AYLIK", "MUH_AYLIK", "STK_AYLIK"}},
        WayCase{"StockWithoutAllDepotsRow",
                [] {
                  return Altered("STK_AYLIK_INSUPD", "WHILE (PASS < 2) DO", "WHILE (PASS < 1) DO");
                },
                {"CARI_AYLIK", "KASA_AYLIK", "MUH_AYLIK"}},
        WayCase{"DivisionOfItsOwn",
                [] {
                  return std::string(
                      "CREATE OR ALTER FUNCTION BDIV (A DOUBLE PRECISION, B DOUBLE PRECISION) "
                      "RETURNS DOUBLE PRECISION AS BEGIN IF (A IS NULL OR B IS NULL OR B = 0) "
                      "THEN RETURN 0; RETURN ROUND(A / B, 2); END;");
                },
                {"MUH_AYLIK"}},
        WayCase{"PeriodsWithoutYearRows",
                [] { return Altered("AYLIK_DONEMLER", "AY = 0;\n    SUSPEND;", ""); },
                {}},
        WayCase{"TriggerOnTheCashTotals",
                [] {
                  return std::string(
                      "CREATE TRIGGER T_KASA_AYLIK_BU FOR KASA_AYLIK BEFORE UPDATE AS BEGIN "
                      "NEW.BORC_TUTAR = NEW.BORC_TUTAR + 1; END;");
                },
                {"CARI_AYLIK", "MUH_AYLIK", "STK_AYLIK"}},
        WayCase{"WiderLedgerTotals",
                [] {
                  return std::string(
                      "ALTER TABLE MUH_AYLIK ALTER COLUMN BORC_TUTAR TYPE NUMERIC(18,4);");
                },
                {"CARI_AYLIK", "KASA_AYLIK", "STK_AYLIK"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A booking procedure that does not take the rebuild's call: the pre-flight check says so and
// how every table would be rebuilt; the run's rebuild fails with the database's message and
// leaves nothing of its own behind.
TEST_F(RebuildTest, ABookingProcedureTheRebuildCannotCallIsNamedBeforeAndAfter) {
  Fixture(Altered("MUH_AYLIK_INSUPD", "SUBEID INTEGER)", "SUBEID INTEGER, EXTRA INTEGER)") +
          kLines);
  CheckSettings settings;
  settings.transferDate = {2026, 1, 1};
  const CheckReport check = CheckTransfer(Source(), &Target(), settings);
  const auto finding = std::find_if(check.findings.begin(), check.findings.end(),
                                    [](const CheckFinding& f) { return f.code == "MUH_AYLIK"; });
  ASSERT_NE(finding, check.findings.end());
  EXPECT_EQ(finding->detail,
            "MUH_AYLIK_INSUPD yordamı 7 parametre alıyor, yeniden hesaplama 6 veriyor");
  EXPECT_EQ(check.rebuild.size(), 6u);
  EXPECT_NE(CheckText(check).find("CARI_AYLIK toplu hesaplanacak"), std::string::npos);
  EXPECT_NE(CheckText(check).find("MUH_AYLIK yeniden hesaplanamayacak: MUH_AYLIK_INSUPD"),
            std::string::npos);

  Rebuild();
  ASSERT_EQ(progress.messageBoxes.size(), 1u);
  EXPECT_EQ(
      progress.messageBoxes[0].second.rfind("Aylık dosyaları yeniden oluşurken hata oluştu!", 0),
      0u);
  EXPECT_NE(progress.messageBoxes[0].second.find("MUH_AYLIK_INSUPD"), std::string::npos);
  EXPECT_TRUE(LeftHelperProcedures(Target()).empty());
}

}  // namespace
}  // namespace devir::test
