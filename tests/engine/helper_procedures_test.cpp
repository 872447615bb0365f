// The procedures a run installs for open items and opening stock lines, on small fixtures.
// The transfer date is 2026-01-01 throughout.
#include "engine/helper_procedures.h"

#include <gtest/gtest.h>

#include "engine/trigger_switch.h"
#include "support/engine_fixture.h"

namespace devir::test {
namespace {

const db::Date kTransferDate{2026, 1, 1};

class HelperProceduresTest : public EngineTest {
 protected:
  void Fixture(const std::string& script) {
    db::RunScript(Target(), script);
    ctx.New.CommitRetaining();
  }
  bool ProcedureExists(const std::string& name) {
    return !Target()
                .QueryValue("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?", {name})
                .IsNull();
  }
};

// Items of account 5: an item's document date is the date of its document's first movement.
const char* const kOpenItems =
    "INSERT INTO CARI (ID, KOD) VALUES (5, 'C5');"
    // 1: invoice of 15 December, unpaid
    "INSERT INTO CARI_HAREKET (OWN_BOLUMID, FISTIPI, OWNERID, CARIID, ISLEMTARIHI) "
    "VALUES (12700, 1, 100, 5, '2025-12-15');"
    "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, TARIH, BA, TUTAR) "
    "VALUES (1, 12700, 1, 5, 100, '2025-12-15', 0, 100);"
    // 2: due 15 January, its document of 20 December
    "INSERT INTO CARI_HAREKET (OWN_BOLUMID, FISTIPI, OWNERID, CARIID, ISLEMTARIHI) "
    "VALUES (12700, 1, 101, 5, '2025-12-20');"
    "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, TARIH, BA, TUTAR) "
    "VALUES (2, 12700, 1, 5, 101, '2026-01-15', 0, 70);"
    // 3: December debit paid in January by credit item 4 (matching 5)
    "INSERT INTO CARI_HAREKET (OWN_BOLUMID, FISTIPI, OWNERID, CARIID, ISLEMTARIHI) "
    "VALUES (12700, 1, 102, 5, '2025-12-10');"
    "INSERT INTO CARI_HAREKET (OWN_BOLUMID, FISTIPI, OWNERID, CARIID, ISLEMTARIHI) "
    "VALUES (13100, 1, 200, 5, '2026-01-05');"
    "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, TARIH, BA, TUTAR) "
    "VALUES (3, 12700, 1, 5, 102, '2025-12-10', 0, 50);"
    "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, TARIH, BA, TUTAR) "
    "VALUES (4, 13100, 1, 5, 200, '2026-01-05', 1, 50);"
    "INSERT INTO ODEMETAHSILAT (ID, CARIID, BA, OWNERID, SUBOWNERID, TUTAR) "
    "VALUES (5, 5, 2, 3, 4, 50);"
    // 6: November debit of 100, 60 closed by November credit 7 (fully closed, matching 8)
    "INSERT INTO CARI_HAREKET (OWN_BOLUMID, FISTIPI, OWNERID, CARIID, ISLEMTARIHI) "
    "VALUES (12700, 1, 103, 5, '2025-11-01');"
    "INSERT INTO CARI_HAREKET (OWN_BOLUMID, FISTIPI, OWNERID, CARIID, ISLEMTARIHI) "
    "VALUES (13100, 1, 201, 5, '2025-11-20');"
    "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, TARIH, BA, TUTAR) "
    "VALUES (6, 12700, 1, 5, 103, '2025-11-01', 0, 100);"
    "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, TARIH, BA, TUTAR) "
    "VALUES (7, 13100, 1, 5, 201, '2025-11-20', 1, 60);"
    "INSERT INTO ODEMETAHSILAT (ID, CARIID, BA, OWNERID, SUBOWNERID, TUTAR) "
    "VALUES (8, 5, 2, 6, 7, 60);"
    // 9: credit-card collection of 5 January moved to the bank on 28 December
    "INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISTAR, POSAKTARFISID) "
    "VALUES (300, 13160, 18, '2026-01-05', 301);"
    "INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISTAR) VALUES (301, 13160, 1, '2025-12-28');"
    "INSERT INTO CARI_HAREKET (OWN_BOLUMID, FISTIPI, OWNERID, CARIID, ISLEMTARIHI) "
    "VALUES (13160, 18, 300, 5, '2026-01-05');"
    "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, TARIH, BA, TUTAR) "
    "VALUES (9, 13160, 18, 5, 300, '2026-01-05', 1, 30);"
    // 10, 11: both documents in January, matched by 12
    "INSERT INTO CARI_HAREKET (OWN_BOLUMID, FISTIPI, OWNERID, CARIID, ISLEMTARIHI) "
    "VALUES (12700, 1, 104, 5, '2026-01-03');"
    "INSERT INTO CARI_HAREKET (OWN_BOLUMID, FISTIPI, OWNERID, CARIID, ISLEMTARIHI) "
    "VALUES (13100, 1, 202, 5, '2026-01-04');"
    "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, TARIH, BA, TUTAR) "
    "VALUES (10, 12700, 1, 5, 104, '2026-01-03', 0, 20);"
    "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, TARIH, BA, TUTAR) "
    "VALUES (11, 13100, 1, 5, 202, '2026-01-04', 1, 20);"
    "INSERT INTO ODEMETAHSILAT (ID, CARIID, BA, OWNERID, SUBOWNERID, TUTAR) "
    "VALUES (12, 5, 2, 10, 11, 20);"
    // 13: instalment cheque item without a document, due in February
    "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, CARIID, FISID, FISHARID, TARIH, BA, TUTAR, "
    "TAKSITCSKARTID) VALUES (13, 13100, 5, -1, -1, '2026-02-01', 0, 15, 5);"
    // 14: instalment cheque item dated by its January voucher
    "INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISTAR) VALUES (400, 13100, 1, '2026-01-10');"
    "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, TARIH, BA, TUTAR, "
    "TAKSITCSKARTID) VALUES (14, 13100, 1, 5, 400, '2026-01-10', 0, 15, 6);";

TEST_F(HelperProceduresTest, OpenItemsCarriedIntoTheNewPeriod) {
  Fixture(kOpenItems);
  InstallOdemeTahsilatSelect(Target());
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT ID, TUTAR, ODENENTUTAR, FISTARIHI FROM ODEMETAHSILAT_SELECT(5, "
                      "'2026-01-01') ORDER BY ID"),
            (std::vector<std::string>{
                "1|100.0000|0.0000|2025-12-15",  // unpaid December invoice
                "2|70.0000|0.0000|2025-12-20",   // due later, documented in December
                "3|50.0000|50.0000|2025-12-10",  // paid by a January document
                "6|40.0000|0.0000|2025-11-01",   // the part closed in November taken off
                "9|30.0000|0.0000|2026-01-05",   // moved to the bank in December
            }));
  EXPECT_TRUE(QueryRows(Target(), "SELECT ID FROM ODEMETAHSILAT_SELECT(6, '2026-01-01')").empty());
  // Created or altered: installing again replaces it.
  EXPECT_NO_THROW(InstallOdemeTahsilatSelect(Target()));
  std::vector<std::string> warnings;
  EXPECT_TRUE(DropOdemeTahsilatSelect(Target(), warnings));
  EXPECT_TRUE(warnings.empty());
  EXPECT_FALSE(DropOdemeTahsilatSelect(Target(), warnings));  // a failed drop is only reported
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("drop procedure ODEMETAHSILAT_SELECT;: ", 0), 0u) << warnings[0];
}

TEST_F(HelperProceduresTest, ClosedPeriodItemsAreDeletedFromACopiedDatabase) {
  Fixture(kOpenItems);
  InstallOdemeTahsilatSelectDelete(Target());
  RunOdemeTahsilatSelectDelete(ctx.New, kTransferDate, ctx.Out.Warnings);
  // Left: January documents, the matching of two January documents, the collection of
  // 5 January, the instalment dated by its January voucher.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID FROM ODEMETAHSILAT ORDER BY ID"),
            (std::vector<std::string>{"4", "9", "10", "11", "12", "14"}));
  // With the triggers off the remaining items keep their paid amounts.
  EXPECT_EQ(QueryRows(Target(), "SELECT ODENENTUTAR FROM ODEMETAHSILAT WHERE ID = 4"),
            std::vector<std::string>{"50.0000"});
  EXPECT_FALSE(ProcedureExists("ODEMETAHSILAT_SELECT_DELETE"));
  EXPECT_TRUE(InactiveTriggers(Target()).empty());
  EXPECT_TRUE(ctx.Out.Warnings.empty());
}

TEST_F(HelperProceduresTest, ItemsThatLostTheirOriginAreDeletedWithTheirMatchings) {
  Fixture(
      "INSERT INTO CARI_HAREKET (ID, CARIID) VALUES (78, 5);"
      "INSERT INTO FATURA (ID, IPTAL) VALUES (500, 1);"
      "INSERT INTO FATURA (ID, IPTAL) VALUES (501, 0);"
      "INSERT INTO CARI_FIS (ID, BOLUMID) VALUES (601, 13100);"
      "INSERT INTO CARI_FIS (ID, BOLUMID) VALUES (602, 13160);"
      // opening items: movement gone (1, matched by 2 with credit item 3), movement there (4)
      "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, FISHARID, BA, TUTAR) "
      "VALUES (1, 13100, 10, 77, 0, 10);"
      "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, BA, TUTAR) VALUES (3, 12700, 1, 10);"
      "INSERT INTO ODEMETAHSILAT (ID, BA, OWNERID, SUBOWNERID, TUTAR) VALUES (2, 2, 1, 3, 10);"
      "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, FISHARID, BA) "
      "VALUES (4, 13100, 10, 78, 0);"
      // a cheque credit item without its movement, matched by 6 with debit item 7
      "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, FISHARID, BA, TUTAR) "
      "VALUES (5, 13050, 90, 1, 5);"
      "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, BA, TUTAR) VALUES (7, 12700, 0, 5);"
      "INSERT INTO ODEMETAHSILAT (ID, BA, OWNERID, SUBOWNERID, TUTAR) VALUES (6, 2, 7, 5, 5);"
      // invoices: cancelled (8), live (9), an instalment of a missing invoice (10)
      "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, FISID, FISHARID, TAKSITNO, BA) "
      "VALUES (8, 12700, 500, -1, -1, 0);"
      "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, FISID, FISHARID, TAKSITNO, BA) "
      "VALUES (9, 12700, 501, -1, -1, 0);"
      "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, FISID, FISHARID, TAKSITNO, BA) "
      "VALUES (10, 12700, 502, -1, 2, 0);"
      // vouchers: missing (11), of another section (12), present (13)
      "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, FISID, BA) VALUES (11, 13130, 600, 0);"
      "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, FISID, BA) VALUES (12, 13160, 601, 1);"
      "INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, FISID, BA) VALUES (13, 13160, 602, 1);");
  RemoveItemsWithoutOrigin(Target());
  EXPECT_EQ(QueryRows(Target(), "SELECT ID FROM ODEMETAHSILAT ORDER BY ID"),
            (std::vector<std::string>{"3", "4", "7", "9", "10", "13"}));
  EXPECT_FALSE(ProcedureExists("DEVIR_HAR_OLMAYAN_ODTAH_SIL"));
}

TEST_F(HelperProceduresTest, OpeningStockLinesGoWithTheirSerialNumbers) {
  Fixture(
      "INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM, GIRISDEPOID, CIKISDEPOID) "
      "VALUES (1, 3, 'S1', 0, 1, -1);"
      "INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM, GIRISDEPOID, CIKISDEPOID) "
      "VALUES (2, 3, 'S2', 0, 1, -1);"
      "INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM, GIRISDEPOID, CIKISDEPOID) "
      "VALUES (3, 3, 'S3', 0, 1, 7);"
      // the opening line 10 of card 3 in depot 1 carries all three serial numbers
      "INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, STKFISID, KARTID, DEPOID, FISTAR) "
      "VALUES (10, 11002, 10, 50, 3, 1, '2026-01-01');"
      "INSERT INTO STK_SERIHAR (BOLUMID, FISID, FISHARID, SERIID, DEPOID, DURUM) "
      "VALUES (11002, 50, 10, 1, 1, 0);"
      "INSERT INTO STK_SERIHAR (BOLUMID, FISID, FISHARID, SERIID, DEPOID, DURUM) "
      "VALUES (11002, 50, 10, 2, 1, 0);"
      "INSERT INTO STK_SERIHAR (BOLUMID, FISID, FISHARID, SERIID, DEPOID, DURUM) "
      "VALUES (11002, 50, 10, 3, 1, 0);"
      // S1 was returned to the supplier by line 11, S3 sold from depot 2 by line 12
      "INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, STKFISID, KARTID, DEPOID, FISTAR) "
      "VALUES (11, 11002, 3, 51, 3, 1, '2026-01-05');"
      "INSERT INTO STK_SERIHAR (BOLUMID, FISID, FISHARID, SERIID, DEPOID, DURUM) "
      "VALUES (11002, 51, 11, 1, 1, 3);"
      "INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, STKFISID, KARTID, DEPOID, FISTAR) "
      "VALUES (12, 11002, 4, 52, 3, 2, '2026-01-06');"
      "INSERT INTO STK_SERIHAR (BOLUMID, FISID, FISHARID, SERIID, DEPOID, DURUM) "
      "VALUES (11002, 52, 12, 3, 2, 1);");
  InstallStkFisDel22(Target());
  const std::string state =
      "SELECT (SELECT LIST(ID) FROM (SELECT ID FROM STK_FIS_HAR ORDER BY ID)), "
      "(SELECT COUNT(*) FROM STK_SERIHAR), "
      "(SELECT LIST(ID || ':' || DURUM || ':' || GIRISDEPOID || ':' || CIKISDEPOID) "
      "FROM (SELECT * FROM STK_SERI ORDER BY ID)) FROM RDB$DATABASE";
  const auto before = QueryRows(Target(), state);

  // Another card, depot or type: nothing changes.
  for (const char* call : {"EXECUTE PROCEDURE STK_FIS_DEL22(11002, 10, 4, 1)",
                           "EXECUTE PROCEDURE STK_FIS_DEL22(11002, 10, 3, 2)",
                           "EXECUTE PROCEDURE STK_FIS_DEL22(11002, 11, 3, 1)"}) {
    Target().Execute(call);
    EXPECT_EQ(QueryRows(Target(), state), before) << call;
  }

  Target().Execute("EXECUTE PROCEDURE STK_FIS_DEL22(11002, 10, 3, 1)");
  // S1 back to the supplier's return (no entry depot), S2 gone, S3 as its sale left it.
  EXPECT_EQ(QueryRows(Target(), state), std::vector<std::string>{"11,12|2|1:3:-1:-1,3:1:2:2"});
  EXPECT_TRUE(DropStkFisDel22(Target(), ctx.Out.Warnings));
}

TEST_F(HelperProceduresTest, EmptyOpeningStockVouchersAreRemoved) {
  Fixture(
      "INSERT INTO STK_FIS (ID, BOLUMID, TIP) VALUES (1, 11002, 10);"
      "INSERT INTO STK_FIS (ID, BOLUMID, TIP) VALUES (2, 11002, 10);"
      "INSERT INTO STK_FIS (ID, BOLUMID, TIP) VALUES (3, 11002, 1);"
      "INSERT INTO STK_FIS_HAR (BOLUMID, FISTIP, STKFISID) VALUES (11002, 10, 2);");
  EXPECT_TRUE(RemoveEmptyOpeningStockVouchers(Target(), ctx.Out.Warnings));
  EXPECT_EQ(QueryRows(Target(), "SELECT ID FROM STK_FIS ORDER BY ID"),
            (std::vector<std::string>{"2", "3"}));
}

TEST_F(HelperProceduresTest, RecoveryDropsWhatAKilledRunLeft) {
  InstallOdemeTahsilatSelect(Target());
  InstallStkFisDel22(Target());
  Fixture("CREATE PROCEDURE UPD_CARI_AYLIK AS BEGIN END;");
  EXPECT_EQ(DropLeftHelperProcedures(Target()),
            (std::vector<std::string>{"ODEMETAHSILAT_SELECT", "STK_FIS_DEL22", "UPD_CARI_AYLIK"}));
  EXPECT_TRUE(DropLeftHelperProcedures(Target()).empty());
  // The installs work again afterwards, as in a second run.
  EXPECT_NO_THROW(InstallStkFisDel22(Target()));
}

}  // namespace
}  // namespace devir::test
