// The stock opening vouchers of a small company: a cards run into a target with IDs of its own
// (depots and cards linked as the card families would have linked them), per option, repeated,
// with serial numbers; and a movement run into a copy of the source.
#include <gtest/gtest.h>

#include <filesystem>

#include "balances/opening_balances.h"
#include "engine/helper_procedures.h"
#include "options/option_tree.h"
#include "support/cards_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

// Depots 1 and 2 hold stock, depot 3 none. Card 201 is in both depots (with an opening voucher
// of the closing period and a purchase after the cut-off); 202 ends at -4, 203 at 0; 204 carries
// serial numbers; 205 is a service card with stock totals; 206 and 207 are variants of 210.
// Serial numbers of 204: S1..S5 bought into depot 1, S1 sold with a sale of 2 (the second unit
// sold without its serial number, so four look in stock for a quantity of 3), S2 sold and S6
// bought only after the cut-off, S7 bought into depot 2.
constexpr const char* kSource = R"(
SET GENERATOR STK_FIS_ID_GEN TO 100;
SET GENERATOR STK_FIS_HAR_ID_GEN TO 100;
SET GENERATOR STK_SERI_ID_GEN TO 100;
SET GENERATOR GEN_STK_SERIHAR_ID TO 100;
INSERT INTO PARAMETRE (ID, BOLUMID, PARAMETRE) VALUES (1, 11000, '006=0');
INSERT INTO DEPO (ID, KOD, ADI, SUBEID) VALUES (1, 'ANA', 'Ana Depo', 1);
INSERT INTO DEPO (ID, KOD, ADI, SUBEID) VALUES (2, 'YAN', 'Yan Depo', 2);
INSERT INTO DEPO (ID, KOD, ADI, SUBEID) VALUES (3, 'BOS', 'Boş Depo', 1);
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, ADI) VALUES (201, 'S', 0, 'ST1', 'Kalem');
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, ADI) VALUES (202, 'S', 0, 'ST2', 'Silgi');
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, ADI) VALUES (203, 'S', 0, 'ST3', 'Defter');
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, ADI, SERINOUSETIP) VALUES (204, 'S', 0, 'ST4', 'Telefon', 2);
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, ADI) VALUES (205, 'H', 0, 'HZ1', 'Nakliye');
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, ADI) VALUES (210, 'S', 0, 'ST10', 'Gömlek');
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, ADI, OWNER_STOK_ID) VALUES (206, 'S', 7, 'ST10-1', 'Gömlek Mavi', 210);
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, ADI, OWNER_STOK_ID) VALUES (207, 'S', 7, 'ST10-2', 'Gömlek Beyaz', 210);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, STKFISID, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR, FIYAT, KUR_RAPOR) VALUES (1, 11002, 10, 1, '2025-01-01', 0, 201, 1, 10, 1.00, 0);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR, FIYAT, KUR_RAPOR) VALUES (2, 12700, 1, '2025-03-01', 0, 201, 1, 10, 2.00, 40);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR, FIYAT, KUR_RAPOR) VALUES (3, 12700, 1, '2025-03-01', 0, 201, 2, 4, 3.00, 40);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR, FIYAT) VALUES (4, 12700, 2, '2025-04-01', 1, 201, 1, 5, 5.00);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR, FIYAT) VALUES (5, 12700, 1, '2026-01-05', 0, 201, 1, 100, 9.00);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR, FIYAT) VALUES (6, 12700, 2, '2025-05-01', 1, 202, 1, 4, 5.00);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR, FIYAT) VALUES (7, 12700, 1, '2025-03-01', 0, 203, 1, 5, 1.00);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR, FIYAT) VALUES (8, 12700, 2, '2025-04-01', 1, 203, 1, 5, 2.00);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, FISTAR, ISLEMTIPI, KARTTIPI, KARTID, DEPOID, MIKTAR, FIYAT) VALUES (9, 12700, 1, '2025-03-01', 0, 'H', 205, 1, 1, 50.00);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR, FIYAT, OWNER_STOK_ID) VALUES (10, 12700, 1, '2025-03-01', 0, 206, 1, 3, 4.00, 210);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR, FIYAT, OWNER_STOK_ID) VALUES (11, 12700, 1, '2025-03-01', 0, 207, 2, 2, 4.00, 210);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR, FIYAT) VALUES (20, 12700, 1, '2025-02-01', 0, 204, 1, 5, 100.00);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR, FIYAT) VALUES (21, 12700, 2, '2025-03-01', 1, 204, 1, 2, 150.00);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR, FIYAT) VALUES (22, 12700, 2, '2026-01-10', 1, 204, 1, 1, 150.00);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR, FIYAT) VALUES (23, 12700, 1, '2026-01-12', 0, 204, 1, 1, 100.00);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR, FIYAT) VALUES (24, 12700, 1, '2025-02-01', 0, 204, 2, 1, 120.00);
INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM, GIRISDEPOID, CIKISDEPOID) VALUES (1, 204, 'S1', 1, 1, 1);
INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM, GIRISDEPOID, CIKISDEPOID) VALUES (2, 204, 'S2', 1, 1, 1);
INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM, GIRISDEPOID, CIKISDEPOID) VALUES (3, 204, 'S3', 0, 1, 1);
INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM, GIRISDEPOID, CIKISDEPOID) VALUES (4, 204, 'S4', 0, 1, 1);
INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM, GIRISDEPOID, CIKISDEPOID) VALUES (5, 204, 'S5', 0, 1, 1);
INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM, GIRISDEPOID, CIKISDEPOID) VALUES (6, 204, 'S6', 0, 1, 1);
INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM, GIRISDEPOID, CIKISDEPOID) VALUES (7, 204, 'S7', 0, 2, 2);
INSERT INTO STK_SERIHAR (ID, BOLUMID, FISID, FISHARID, SERIID, DEPOID, DURUM) VALUES (1, 12700, -1, 20, 1, 1, 0);
INSERT INTO STK_SERIHAR (ID, BOLUMID, FISID, FISHARID, SERIID, DEPOID, DURUM) VALUES (2, 12700, -1, 20, 2, 1, 0);
INSERT INTO STK_SERIHAR (ID, BOLUMID, FISID, FISHARID, SERIID, DEPOID, DURUM) VALUES (3, 12700, -1, 20, 3, 1, 0);
INSERT INTO STK_SERIHAR (ID, BOLUMID, FISID, FISHARID, SERIID, DEPOID, DURUM) VALUES (4, 12700, -1, 20, 4, 1, 0);
INSERT INTO STK_SERIHAR (ID, BOLUMID, FISID, FISHARID, SERIID, DEPOID, DURUM) VALUES (5, 12700, -1, 20, 5, 1, 0);
INSERT INTO STK_SERIHAR (ID, BOLUMID, FISID, FISHARID, SERIID, DEPOID, DURUM) VALUES (6, 12700, -1, 21, 1, 1, 1);
INSERT INTO STK_SERIHAR (ID, BOLUMID, FISID, FISHARID, SERIID, DEPOID, DURUM) VALUES (7, 12700, -1, 22, 2, 1, 1);
INSERT INTO STK_SERIHAR (ID, BOLUMID, FISID, FISHARID, SERIID, DEPOID, DURUM) VALUES (8, 12700, -1, 23, 6, 1, 0);
INSERT INTO STK_SERIHAR (ID, BOLUMID, FISID, FISHARID, SERIID, DEPOID, DURUM) VALUES (9, 12700, -1, 24, 7, 2, 0);
INSERT INTO STK_AYLIK (KARTID, DEPOID, YIL, AY) SELECT DISTINCT KARTID, DEPOID, 0, 0 FROM STK_FIS_HAR;
INSERT INTO STK_AYLIK (KARTID, DEPOID, YIL, AY) SELECT DISTINCT KARTID, -2, 0, 0 FROM STK_FIS_HAR;
)";

// The target's own depots and cards under other IDs: depot 13 has no source depot, 14 is the
// source's empty depot. Serial numbers S3 and S4 of card 504 are there already, S3 with a link
// of the closed period and S4 sold in January; card 503 has a serial number S3 of its own.
constexpr const char* kTarget = R"(
SET GENERATOR STK_FIS_ID_GEN TO 700;
SET GENERATOR STK_FIS_HAR_ID_GEN TO 800;
SET GENERATOR STK_SERI_ID_GEN TO 900;
SET GENERATOR GEN_STK_SERIHAR_ID TO 950;
INSERT INTO DEPO (ID, KOD, ADI, SUBEID) VALUES (11, 'ANA', 'Ana Depo', 61);
INSERT INTO DEPO (ID, KOD, ADI, SUBEID) VALUES (12, 'YAN', 'Yan Depo', 62);
INSERT INTO DEPO (ID, KOD, ADI, SUBEID) VALUES (13, 'YENI', 'Yeni Depo', 61);
INSERT INTO DEPO (ID, KOD, ADI, SUBEID) VALUES (14, 'BOS', 'Boş Depo', 61);
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, ADI) VALUES (501, 'S', 0, 'ST1', 'Kalem');
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, ADI) VALUES (502, 'S', 0, 'ST2', 'Silgi');
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, ADI) VALUES (503, 'S', 0, 'ST3', 'Defter');
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, ADI, SERINOUSETIP) VALUES (504, 'S', 0, 'ST4', 'Telefon', 2);
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, ADI) VALUES (505, 'H', 0, 'HZ1', 'Nakliye');
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, ADI) VALUES (510, 'S', 0, 'ST10', 'Gömlek');
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, ADI, OWNER_STOK_ID) VALUES (506, 'S', 7, 'ST10-1', 'Gömlek Mavi', 510);
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, ADI, OWNER_STOK_ID) VALUES (507, 'S', 7, 'ST10-2', 'Gömlek Beyaz', 510);
INSERT INTO STK_BIRIM (ID, STOKID, SIRANO, BIRIMID, KATSAYI) VALUES (1, 501, 0, 31, 1);
INSERT INTO STK_BIRIM (ID, STOKID, SIRANO, BIRIMID, KATSAYI) VALUES (2, 501, 1, 32, 12);
INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM, GIRISDEPOID, CIKISDEPOID) VALUES (90, 503, 'S3', 0, 11, 11);
INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM, GIRISDEPOID, CIKISDEPOID) VALUES (91, 504, 'S3', 0, 11, 11);
INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM, GIRISDEPOID, CIKISDEPOID) VALUES (92, 504, 'S4', 1, 11, 11);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, STKFISID, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR) VALUES (96, 11002, 20, 60, '2025-06-01', 0, 504, 11, 1);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, FATFISID, FISTAR, ISLEMTIPI, KARTID, DEPOID, MIKTAR) VALUES (98, 12700, 2, 61, '2026-01-15', 1, 504, 11, 1);
INSERT INTO STK_SERIHAR (ID, BOLUMID, FISID, FISHARID, SERIID, DEPOID, DURUM) VALUES (95, 11002, 60, 96, 91, 11, 0);
INSERT INTO STK_SERIHAR (ID, BOLUMID, FISID, FISHARID, SERIID, DEPOID, DURUM) VALUES (97, 12700, 61, 98, 92, 11, 1);
)";

constexpr const char* kHeaders =
    "SELECT DEPOID, SUBEID, BOLUMID, TIP, FISNO = 'DEVİR-' || ID, FISTAR, SEVKTAR, "
    "FISSAAT = SEVKSAAT, KDVDAHIL, CARIID, FATFISID, VADESI, STOKTOPLAM, GENELTOPLAM, "
    "KUR_RAPOR, CARIADI, NOTLAR, OZELALAN5, PLASIYERID, GENELGRUP2 FROM STK_FIS WHERE "
    "BOLUMID = 11002 AND TIP = 10 ORDER BY DEPOID";
constexpr const char* kLines =
    "SELECT H.DEPOID, F.DEPOID, H.KARTID, H.ISLEMTIPI, H.MIKTAR, H.FIYAT, H.TUTAR, H.KDVMATRAHI, "
    "H.KUR_RAPOR FROM STK_FIS_HAR H JOIN STK_FIS F ON F.ID = H.STKFISID WHERE H.BOLUMID = 11002 "
    "AND H.FISTIP = 10 ORDER BY H.DEPOID, H.KARTID";

class StockBalancesTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    SourceSql(kSource);
    ctx.In.TransferDate = {2026, 1, 1};
    ctx.Facts.LocalCurrencyId = 7;
  }

  // The target of a cards run: its own records, the run's helper procedure and the links the
  // card families leave.
  void PrepareCardsTarget() {
    TargetSql(kTarget);
    InstallStkFisDel22(Target());
    LinkAll();
  }
  void LinkAll() {
    for (auto [source, target] : {std::pair{1, 11}, {2, 12}, {3, 14}})
      ctx.Links.LinkAdd(LinkNo::kDepots, source, target);
    for (int card : {201, 202, 203, 204, 205, 206, 207, 210})
      ctx.Links.LinkAdd(LinkNo::kStockCards, card, card + 300);
    ctx.New.CommitRetaining();
  }

  void Transfer() {
    const OptionTree& tree = ctx.In.Options.Trees().cards;
    TransferStockBalances(ctx, tree, tree.Row(2, 2), 'S');
  }
  void SourceSerialMode() {
    Source().Execute("UPDATE PARAMETRE SET PARAMETRE = '006=1' WHERE BOLUMID = 11000");
    Source().CommitRetaining();
  }
};

TEST_F(StockBalancesTest, CardsRunWritesAVoucherPerLinkedDepotAndALinePerCard) {
  PrepareCardsTarget();
  Transfer();

  // Depot 13 has no source depot; 14 gets a voucher without lines (removed at the run's end).
  EXPECT_EQ(Committed(kHeaders),
            (Rows{"11|61|11002|10|TRUE|2026-01-01|2026-01-01|TRUE|0|-1|-1|<null>|0.0000|0.0000|"
                  "<null>|<null>|||-1|-1",
                  "12|62|11002|10|TRUE|2026-01-01|2026-01-01|TRUE|0|-1|-1|<null>|0.0000|0.0000|"
                  "<null>|<null>|||-1|-1",
                  "14|61|11002|10|TRUE|2026-01-01|2026-01-01|TRUE|0|-1|-1|<null>|0.0000|0.0000|"
                  "<null>|<null>|||-1|-1"}));
  // Average per depot at 2025-12-31: 201 in depot 1 is 10 at 1.00, 10 at 2.00 less 5 = 15 at
  // 1.50 (reporting 0.025 a unit: rate 60); -4 of 202 as an output at no price; nothing for
  // 203 at 0 and for the service card 205. Variant 207 of depot 2 joins the voucher of depot 1
  // that holds its owner's first variant.
  EXPECT_EQ(Committed(kLines), (Rows{"11|11|501|0|15.0000|1.5000|22.5000|22.5000|60.000000",
                                     "11|11|502|1|4.0000|0.0000|0.0000|0.0000|0.000000",
                                     "11|11|504|0|3.0000|100.0000|300.0000|300.0000|0.000000",
                                     "11|11|506|0|3.0000|4.0000|12.0000|12.0000|0.000000",
                                     "12|12|501|0|4.0000|3.0000|12.0000|12.0000|40.000000",
                                     "12|12|504|0|1.0000|120.0000|120.0000|120.0000|0.000000",
                                     "12|11|507|0|2.0000|4.0000|8.0000|8.0000|0.000000"}));
  EXPECT_EQ(
      Committed("SELECT KARTTIPI, FISTAR, KDVDAHIL, BIRIMID, BIRIM1KATSAYI, BIRIM2KATSAYI, "
                "BIRIM3KATSAYI, DOVIZID, KUR_YEREL, DFIYAT, DTUTAR, CARIID, SUBEID, "
                "CIKIS_SUBEID, OWNER_STOK_ID, OWNER_TREE_ID, USETRG, IPTAL, FATFISID FROM "
                "STK_FIS_HAR WHERE FISTIP = 10 AND KARTID IN (501, 506) ORDER BY DEPOID, "
                "KARTID"),
      (Rows{"S|2026-01-01|0|31|1.0000|12.0000|0.0000|7|1.000000|1.5000|22.5000|0|61|61|-1|-1|1|"
            "0|-1",
            "S|2026-01-01|0|-1|1.0000|0.0000|0.0000|7|1.000000|4.0000|12.0000|0|61|61|510|0|1|"
            "0|-1",
            "S|2026-01-01|0|31|1.0000|12.0000|0.0000|7|1.000000|3.0000|12.0000|0|62|62|-1|-1|1|"
            "0|-1"}));
  // Without serial mode no serial number moves.
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM STK_SERIHAR WHERE BOLUMID = 11002 AND FISID > 700"),
            Rows{"0"});
  EXPECT_EQ(progress.State().part, "Stok Kartları");
  EXPECT_EQ(progress.State().info, "Bakiyeler Devrediliyor");
  EXPECT_TRUE(ctx.Out.Warnings.empty());
}

TEST_F(StockBalancesTest, NegativeBalancesOnlyWhenCarried) {
  PrepareCardsTarget();
  SetOption("Stok Kartları/Eksi Bakiyeler", "Aktarılmayacak");
  Transfer();
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM STK_FIS_HAR WHERE FISTIP = 10 AND KARTID = 502"),
            Rows{"0"});
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM STK_FIS_HAR WHERE FISTIP = 10 AND ISLEMTIPI = 1"),
            Rows{"0"});
}

// The cost rows of the option tree, read on card 201: FIFO or average, per depot or over all
// depots (each depot's own quantity at the unit cost of all), in serial mode always per depot.
struct CostCase {
  const char* name;
  const char* method;
  const char* perDepot;
  bool serialMode;
  Rows lines;  // depot | quantity | price | cost of card 501
};

void PrintTo(const CostCase& c, std::ostream* out) { *out << c.name; }

class CostOptionsTest : public StockBalancesTest, public ::testing::WithParamInterface<CostCase> {};

TEST_P(CostOptionsTest, DecideTheValue) {
  const CostCase& c = GetParam();
  PrepareCardsTarget();
  if (c.serialMode) SourceSerialMode();
  // Set as a filter file may bring it, also a word the editor does not offer.
  ctx.In.Options.Trees().cards.Row(2, 3).value = c.method;  // Stok Maliyet Yöntemi
  SetOption("Stok Kartları/Depo Bazında Maliyetlendir", c.perDepot);
  Transfer();
  EXPECT_EQ(Committed("SELECT DEPOID, MIKTAR, FIYAT, TUTAR FROM STK_FIS_HAR WHERE FISTIP = 10 "
                      "AND KARTID = 501 ORDER BY DEPOID"),
            c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CostOptionsTest,
    ::testing::Values(CostCase{"AveragePerDepot",
                               "Eldekilerin Ortalaması",
                               "Evet",
                               false,
                               {"11|15.0000|1.5000|22.5000", "12|4.0000|3.0000|12.0000"}},
                      CostCase{"FifoPerDepot",
                               "Fifo",
                               "Evet",
                               false,
                               {"11|15.0000|1.6667|25.0000", "12|4.0000|3.0000|12.0000"}},
                      CostCase{"UnknownWordIsFifo",
                               "Belki",
                               "Evet",
                               false,
                               {"11|15.0000|1.6667|25.0000", "12|4.0000|3.0000|12.0000"}},
                      CostCase{"AverageAllDepots",
                               "Eldekilerin Ortalaması",
                               "Hayır",
                               false,
                               {"11|15.0000|1.7500|26.2500", "12|4.0000|1.7500|7.0000"}},
                      CostCase{"FifoAllDepots",
                               "Fifo",
                               "Hayır",
                               false,
                               {"11|15.0000|1.9474|29.2105", "12|4.0000|1.9474|7.7895"}},
                      CostCase{"SerialModeCostsPerDepot",
                               "Eldekilerin Ortalaması",
                               "Hayır",
                               true,
                               {"11|15.0000|1.5000|22.5000", "12|4.0000|3.0000|12.0000"}}),
    [](const ::testing::TestParamInfo<CostCase>& info) { return std::string(info.param.name); });

TEST_F(StockBalancesTest, RepeatedRunReplacesTheOpeningLines) {
  PrepareCardsTarget();
  Transfer();
  StartNextRun(true);  // STK_FIS_DEL22 stays installed
  ctx.In.TransferDate = {2026, 1, 1};
  ctx.Facts.LocalCurrencyId = 7;
  LinkAll();
  Transfer();

  EXPECT_EQ(
      Committed("SELECT DEPOID, KARTID, COUNT(*) FROM STK_FIS_HAR WHERE FISTIP = 10 GROUP BY "
                "DEPOID, KARTID ORDER BY DEPOID, KARTID"),
      (Rows{"11|501|1", "11|502|1", "11|504|1", "11|506|1", "12|501|1", "12|504|1", "12|507|1"}));
}

// Serial mode from stock parameter "006": the serial numbers the depot held at the cut-off go
// with the line up to its quantity, once each, in the target's own rows where they exist.
TEST_F(StockBalancesTest, SerialNumbersInStockTravelWithTheirLines) {
  PrepareCardsTarget();
  SourceSerialMode();
  Transfer();

  const std::string lineOf = "(SELECT ID FROM STK_FIS_HAR WHERE FISTIP = 10 AND KARTID = 504 AND ";
  // S2 was in stock at the cut-off (sold only in January); S3 and S4 exist in the target; S5 is
  // one more than the quantity of 3; S6 came after the cut-off; S7 is in depot 2.
  EXPECT_EQ(Committed("SELECT S.SERINO, S.ID, S.DURUM, S.GIRISDEPOID, SH.DEPOID, SH.DURUM, "
                      "SH.FATFISID, SH.FISHARID = " +
                      lineOf +
                      "DEPOID = SH.DEPOID), "
                      "SH.FISID = (SELECT STKFISID FROM STK_FIS_HAR WHERE ID = SH.FISHARID) "
                      "FROM STK_SERIHAR SH JOIN STK_SERI S ON S.ID = SH.SERIID "
                      "WHERE SH.BOLUMID = 11002 AND SH.ID > 950 ORDER BY S.SERINO"),
            (Rows{"S2|901|0|11|11|0|-1|TRUE|TRUE", "S3|91|0|11|11|0|-1|TRUE|TRUE",
                  "S4|92|1|11|11|0|-1|TRUE|TRUE", "S7|902|0|12|12|0|-1|TRUE|TRUE"}));
  // S3 lost the link of the closed period; S4 keeps its January sale; 503's own S3 is untouched.
  EXPECT_EQ(Committed("SELECT ID, SERIID FROM STK_SERIHAR WHERE ID < 950 ORDER BY ID"),
            Rows{"97|92"});
  EXPECT_EQ(Committed("SELECT STOKID, SERINO FROM STK_SERI WHERE ID = 90"), Rows{"503|S3"});
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM STK_SERI WHERE SERINO IN ('S1', 'S5', 'S6')"),
            Rows{"0"});
  EXPECT_TRUE(ctx.Out.Warnings.empty());

  // A repeated run, with the parameters now read in the target, carries the same serial numbers
  // again, once each.
  StartNextRun(true);
  TargetSql("INSERT INTO PARAMETRE (ID, BOLUMID, PARAMETRE) VALUES (900, 11000, '006=1');");
  ctx.In.TransferDate = {2026, 1, 1};
  ctx.Facts.LocalCurrencyId = 7;
  LinkAll();
  Transfer();
  EXPECT_EQ(Committed("SELECT S.SERINO, COUNT(*) FROM STK_SERIHAR SH JOIN STK_SERI S ON S.ID = "
                      "SH.SERIID WHERE SH.BOLUMID = 11002 AND S.STOKID = 504 GROUP BY S.SERINO "
                      "ORDER BY S.SERINO"),
            (Rows{"S2|1", "S3|1", "S4|1", "S7|1"}));
}

// A movement run: the target is a copy of the source, IDs stay, the check box switches serial
// mode on, and the closing period's own opening lines of a card and depot give way.
TEST_F(StockBalancesTest, MovementRunIntoACopyOfTheSource) {
  ctx.CloseConnections();
  std::filesystem::copy_file(sourcePath, targetPath,
                             std::filesystem::copy_options::overwrite_existing);
  ctx.Old.Connect(sourcePath, ServerAccount());
  ctx.New.Connect(targetPath, ServerAccount());
  ctx.In.CardsMode = false;
  ctx.In.Options.SetMovementRun(true);
  InstallStkFisDel22(Target());
  const OptionTree& tree = ctx.In.Options.Trees().movements;
  TransferStockBalances(ctx, tree, tree.Row(1, 1), 'S');

  EXPECT_EQ(Committed(kLines), (Rows{"1|1|201|0|15.0000|1.5000|22.5000|22.5000|60.000000",
                                     "1|1|202|1|4.0000|0.0000|0.0000|0.0000|0.000000",
                                     "1|1|204|0|3.0000|100.0000|300.0000|300.0000|0.000000",
                                     "1|1|206|0|3.0000|4.0000|12.0000|12.0000|0.000000",
                                     "2|2|201|0|4.0000|3.0000|12.0000|12.0000|40.000000",
                                     "2|2|204|0|1.0000|120.0000|120.0000|120.0000|0.000000",
                                     "2|1|207|0|2.0000|4.0000|8.0000|8.0000|0.000000"}));
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM STK_FIS_HAR WHERE ID = 1"), Rows{"0"});
  // The serial numbers keep their rows; S2 keeps its January sale beside the opening link.
  EXPECT_EQ(Committed("SELECT S.SERINO, H.FISTAR, SH.DURUM FROM STK_SERIHAR SH JOIN STK_SERI S ON "
                      "S.ID = SH.SERIID JOIN STK_FIS_HAR H ON H.ID = SH.FISHARID WHERE S.STOKID = "
                      "204 ORDER BY S.SERINO, H.FISTAR"),
            (Rows{"S1|2025-02-01|0", "S1|2025-03-01|1", "S2|2026-01-01|0", "S2|2026-01-10|1",
                  "S3|2026-01-01|0", "S4|2026-01-01|0", "S5|2025-02-01|0", "S6|2026-01-12|0",
                  "S7|2026-01-01|0"}));
}

}  // namespace
}  // namespace devir::test
