// The accounting opening voucher: the closing voucher reversed, or the trial balance of the leaf
// accounts netted to one line each; accounts and groups through the link table; an earlier
// opening voucher replaced; a failure leaving the target as it was.
#include <gtest/gtest.h>

#include "balances/opening_balances.h"
#include "support/cards_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

// Account 120 is the parent of 120.01 through MUHHES_OWNERID, so the leaves are 100, 120.01, 320
// and 500. Account 2 (120) gets no link to the target in SetUp.
constexpr const char* kChart = R"(
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (1, '100', 'Kasa');
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (2, '120', 'Alıcılar');
INSERT INTO MUH_HESAP (ID, KOD, ADI, MUHHES_OWNERID) VALUES (3, '120.01', 'Alıcı A', 2);
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (4, '320', 'Satıcılar');
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (5, '500', 'Sermaye');
)";

// A closing voucher of 31 December: three top lines and a sub-line that is not carried.
constexpr const char* kClosingVoucher = R"(
INSERT INTO MUH_FIS (ID, FISTIP, FISTAR) VALUES (10, 50, '2025-12-31');
INSERT INTO MUH_HAREKET (ID, FISID, MUHHARID, HESID, HESKODU, IZAH, BORC, ALACAK, OZELALAN1, OZELGRUP1) VALUES (11, 10, -1, 1, '100', 'Kasa kapanış', 0, 1100.25, 'X''1', 7);
INSERT INTO MUH_HAREKET (ID, FISID, MUHHARID, HESID, HESKODU, IZAH, BORC, ALACAK) VALUES (12, 10, -1, 3, '120.01', 'Alıcı kapanış', 0, 500);
INSERT INTO MUH_HAREKET (ID, FISID, MUHHARID, HESID, HESKODU, IZAH, BORC, ALACAK) VALUES (13, 10, -1, 5, '500', 'Sermaye kapanış', 1600.25, 0);
INSERT INTO MUH_HAREKET (ID, FISID, MUHHARID, HESID, HESKODU, IZAH, BORC, ALACAK) VALUES (14, 10, 11, 1, '100', 'alt satır', 0, 99);
)";

// Monthly totals of the closing year: account 100 has 1 500.00 debit and 400.00 credit over two
// branches, 120.01 balances out, its parent 120 is no leaf, 320 has 300.00 credit in December;
// the year before, the running rows and the new year are not summed.
constexpr const char* kMonthlyTotals = R"(
INSERT INTO MUH_AYLIK (ID, KARTID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR) VALUES (1, 1, 1, 2025, 1, 1000, 0);
INSERT INTO MUH_AYLIK (ID, KARTID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR) VALUES (2, 1, 2, 2025, 6, 500, 400);
INSERT INTO MUH_AYLIK (ID, KARTID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR) VALUES (3, 3, 1, 2025, 3, 200, 200);
INSERT INTO MUH_AYLIK (ID, KARTID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR) VALUES (4, 2, 1, 2025, 3, 700, 0);
INSERT INTO MUH_AYLIK (ID, KARTID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR) VALUES (5, 4, 1, 2025, 12, 0, 300);
INSERT INTO MUH_AYLIK (ID, KARTID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR) VALUES (6, 4, 1, 2024, 12, 0, 999);
INSERT INTO MUH_AYLIK (ID, KARTID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR) VALUES (7, 4, 1, 0, 0, 0, 5000);
INSERT INTO MUH_AYLIK (ID, KARTID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR) VALUES (8, 5, 1, 2026, 1, 0, 77);
)";

// The target's chart under IDs of its own, the number prefix and the default branch.
constexpr const char* kTarget = R"(
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (41, '100', 'Kasa');
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (43, '120.01', 'Alıcı A');
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (44, '320', 'Satıcılar');
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (45, '500', 'Sermaye');
UPDATE GDBINFO SET DEVIR = '1000=1' || ASCII_CHAR(13) || ASCII_CHAR(10) || '052=AÇ-';
INSERT INTO SUBE_KULLANICI_YETKI (ID, USERSID, SUBEID, VARSAYILAN_SUBEMI) VALUES (1, 1, 2, 0);
INSERT INTO SUBE_KULLANICI_YETKI (ID, USERSID, SUBEID, VARSAYILAN_SUBEMI) VALUES (2, 1, 3, 1);
INSERT INTO SUBE_KULLANICI_YETKI (ID, USERSID, SUBEID, VARSAYILAN_SUBEMI) VALUES (3, 2, 4, 1);
)";

// The header columns of the opening voucher, found by FISTIP 10; the fixture's closing voucher in
// the source uses FISTIP 50.
constexpr const char* kHeader =
    "SELECT FISTIP, FISNO, FISTAR, BORC, ALACAK, IZAH, SUBEID, YEVMIYENO, OWNERID, OZELGRUP1 "
    "FROM MUH_FIS WHERE FISTIP = 10";
// The lines are joined to their header and sorted by account code, so the expected row order does
// not depend on the order of insertion.
constexpr const char* kLines =
    "SELECT H.FISTIP, H.FISTAR, H.MUHHARID, H.HESID, H.HESKODU, H.BORC, H.ALACAK, H.IZAH, "
    "H.OZELALAN1, H.OZELGRUP1, H.SUBEID FROM MUH_HAREKET H JOIN MUH_FIS F ON F.ID = H.FISID "
    "WHERE F.FISTIP = 10 ORDER BY H.HESKODU";

// Every test starts with a transfer date of 1 January 2026, both charts, and links from source
// accounts 1, 3, 4 and 5 to target accounts 41, 43, 44 and 45. Group 7 is linked to 70.
class OpeningVoucherTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    ctx.In.TransferDate = {2026, 1, 1};
    SourceSql(kChart);
    TargetSql(kTarget);
    for (const auto& [source, target] :
         {std::pair{1, 41}, std::pair{3, 43}, std::pair{4, 44}, std::pair{5, 45}})
      ctx.Links.LinkAdd(LinkNo::kLedgerAccounts, source, target);
    ctx.Links.LinkAdd(LinkNo::kGroups, 7, 70);
    ctx.New.CommitRetaining();
  }
};

TEST_F(OpeningVoucherTest, ClosingVoucherIsReversedLineByLine) {
  SourceSql(kClosingVoucher);
  SourceSql(kMonthlyTotals);  // not read on this way
  ASSERT_TRUE(ClosingVoucherExists(ctx));
  CreateAccountingOpeningVoucher(ctx);

  // The header totals 1600.25 on each side and takes the number AÇ-1 from the prefix in the
  // target's GDBINFO.DEVIR. It uses branch 3, user 1's default branch. Account IDs and OZELGRUP1 7
  // → 70 come through the link table, and OZELALAN1 keeps the value X'1.
  EXPECT_EQ(Committed(kHeader),
            Rows{"10|AÇ-1|2026-01-01|1600.2500|1600.2500|Açılış Fişi|3|0|-1|-1"});
  EXPECT_EQ(Committed(kLines),
            (Rows{"10|2026-01-01|-1|41|100|1100.2500|0.0000|Kasa kapanış|X'1|70|3",
                  "10|2026-01-01|-1|43|120.01|500.0000|0.0000|Alıcı kapanış|<null>|-1|3",
                  "10|2026-01-01|-1|45|500|0.0000|1600.2500|Sermaye kapanış|<null>|-1|3"}));
  // A reversed closing voucher gives no report line and no end message, and the progress texts
  // name the way that was taken.
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(ctx.Out.EndMessage1, "");
  EXPECT_EQ(progress.State().part, "Açılış Fişi");
  EXPECT_EQ(progress.State().info, "Kapanış Fişinden Oluşturuluyor..");
}

TEST_F(OpeningVoucherTest, HeaderAddsUpItsOwnLinesWhenTheClosingVoucherDoesNotBalance) {
  SourceSql(kClosingVoucher);
  Source().Execute("UPDATE MUH_HAREKET SET BORC = 1000 WHERE ID = 13");
  Source().CommitRetaining();
  CreateAccountingOpeningVoucher(ctx);
  EXPECT_EQ(Committed("SELECT BORC, ALACAK FROM MUH_FIS WHERE FISTIP = 10"),
            Rows{"1600.2500|1000.0000"});
}

// With CardsMode false, the lines keep the source account IDs 1, 3 and 5, and group 7 is not
// mapped to 70.
TEST_F(OpeningVoucherTest, MovementRunKeepsTheSourceIds) {
  ctx.In.CardsMode = false;
  SourceSql(kClosingVoucher);
  CreateAccountingOpeningVoucher(ctx);
  EXPECT_EQ(Committed("SELECT H.HESID, H.OZELGRUP1 FROM MUH_HAREKET H ORDER BY H.HESKODU"),
            (Rows{"1|7", "3|-1", "5|-1"}));
}

// Over 2025, account 100 nets 1000 + 500 debit against 400 credit across both branches, giving
// 1100 debit. 120.01 nets to zero and is dropped, and 120 is a parent. 320 keeps its 2025 credit
// of 300 and leaves out 999 of 2024 and 5000 of year 0. Account 500's only row is from 2026.
TEST_F(OpeningVoucherTest, TrialBalanceGivesOneNetLinePerLeafAccount) {
  SourceSql(kMonthlyTotals);
  // A closing voucher of November is not the closing month's: the trial balance is used.
  SourceSql(kClosingVoucher);
  Source().Execute("UPDATE MUH_FIS SET FISTAR = '2025-11-30' WHERE ID = 10");
  Source().CommitRetaining();
  ASSERT_FALSE(ClosingVoucherExists(ctx));
  CreateAccountingOpeningVoucher(ctx);

  // The header sums the lines to 1100 debit and 300 credit. Each line uses the voucher name as its
  // explanation, because no closing-voucher text exists on this way.
  EXPECT_EQ(Committed(kHeader),
            Rows{"10|AÇ-1|2026-01-01|1100.0000|300.0000|Açılış Fişi|3|0|-1|-1"});
  EXPECT_EQ(Committed(kLines),
            (Rows{"10|2026-01-01|-1|41|100|1100.0000|0.0000|Açılış Fişi|<null>|-1|3",
                  "10|2026-01-01|-1|44|320|0.0000|300.0000|Açılış Fişi|<null>|-1|3"}));
  // Written, and the user is told it does not balance.
  EXPECT_EQ(ctx.Out.EndMessage1,
            "Açılış fişinin Borç/Alacak toplamları eşit değil!\nBORÇ   : 1100\nALACAK : 300\n"
            "Açılış fişi dengesiz kayıt edildi!");
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(progress.State().info, "Mizandan Oluşturuluyor..");
}

// For a transfer on 1 July 2026, only January to June 2026 are summed. The 900 of December 2025
// and the 40 of July 2026 drop out, leaving 250.5 debit on account 100 and 250.5 credit on account
// 500.
TEST_F(OpeningVoucherTest, TrialBalanceOfAMidYearTransferSumsTheMonthsBeforeIt) {
  ctx.In.TransferDate = {2026, 7, 1};
  SourceSql(R"(
INSERT INTO MUH_AYLIK (ID, KARTID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR) VALUES (1, 1, 2025, 12, 900, 0);
INSERT INTO MUH_AYLIK (ID, KARTID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR) VALUES (2, 1, 2026, 1, 250.5, 0);
INSERT INTO MUH_AYLIK (ID, KARTID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR) VALUES (3, 5, 2026, 6, 0, 250.5);
INSERT INTO MUH_AYLIK (ID, KARTID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR) VALUES (4, 5, 2026, 7, 0, 40);
)");
  CreateAccountingOpeningVoucher(ctx);
  // The header is expected at 2026-01-01, while the lines carry the transfer date 2026-07-01.
  EXPECT_EQ(Committed("SELECT FISTAR, BORC, ALACAK FROM MUH_FIS WHERE FISTIP = 10"),
            Rows{"2026-01-01|250.5000|250.5000"});
  EXPECT_EQ(Committed("SELECT FISTAR, HESKODU, BORC, ALACAK FROM MUH_HAREKET ORDER BY HESKODU"),
            (Rows{"2026-07-01|100|250.5000|0.0000", "2026-07-01|500|0.0000|250.5000"}));
  EXPECT_EQ(ctx.Out.EndMessage1, "");
}

// The first call writes a voucher from the trial balance. After the monthly totals are deleted,
// the second call finds nothing to carry and says so in EndMessage2, but it still removes the
// first voucher and all of its lines.
TEST_F(OpeningVoucherTest, NothingToCarryIsSaidAndTheEarlierVoucherStillGoes) {
  SourceSql(kMonthlyTotals);
  CreateAccountingOpeningVoucher(ctx);
  ASSERT_EQ(Committed("SELECT COUNT(*) FROM MUH_FIS WHERE FISTIP = 10"), Rows{"1"});
  Source().Execute("DELETE FROM MUH_AYLIK");
  Source().CommitRetaining();

  CreateAccountingOpeningVoucher(ctx);
  EXPECT_EQ(ctx.Out.EndMessage2, "Mizanda bakiyesi olan uygun kayıt bulunamadı!");
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM MUH_FIS WHERE FISTIP = 10"), Rows{"0"});
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM MUH_HAREKET"), Rows{"0"});
}

// Each fixture runs twice from cleared source tables. The second run leaves one voucher with the
// same lines and no leftover lines from the first. The number grows with every voucher created, so
// four creations end at AÇ-4.
TEST_F(OpeningVoucherTest, RepeatedRunReplacesTheVoucher) {
  for (const char* fixture : {kClosingVoucher, kMonthlyTotals}) {
    SCOPED_TRACE(fixture == kClosingVoucher ? "closing voucher" : "trial balance");
    Source().Execute("DELETE FROM MUH_HAREKET");
    Source().Execute("DELETE FROM MUH_FIS");
    Source().Execute("DELETE FROM MUH_AYLIK");
    SourceSql(fixture);
    CreateAccountingOpeningVoucher(ctx);
    const Rows first = Committed(kLines);
    CreateAccountingOpeningVoucher(ctx);
    EXPECT_EQ(Committed("SELECT COUNT(*) FROM MUH_FIS WHERE FISTIP = 10"), Rows{"1"});
    EXPECT_EQ(Committed(kLines), first);
    EXPECT_EQ(Committed("SELECT COUNT(*) FROM MUH_HAREKET"), Rows{std::to_string(first.size())});
  }
  EXPECT_EQ(Committed("SELECT FISNO FROM MUH_FIS"), Rows{"AÇ-4"});
}

// For each way, a first voucher is written. Then a target trigger rejects inserts of lines for
// account 500 or 320, so the second run fails. The test then checks that the first voucher stays
// committed unchanged.
TEST_F(OpeningVoucherTest, AFailureLeavesTheEarlierVoucherAndNoPartOfTheNewOne) {
  for (bool closing : {true, false}) {
    SCOPED_TRACE(closing ? "closing voucher" : "trial balance");
    Source().Execute("DELETE FROM MUH_HAREKET");
    Source().Execute("DELETE FROM MUH_FIS");
    Source().Execute("DELETE FROM MUH_AYLIK");
    SourceSql(closing ? kClosingVoucher : kMonthlyTotals);
    // The report lines and warnings are cleared so that each pass checks only its own output.
    ctx.Out.ReportLines.clear();
    ctx.Out.Warnings.clear();
    CreateAccountingOpeningVoucher(ctx);
    const Rows before = Committed(kLines);
    ASSERT_FALSE(before.empty());

    // The target refuses a line of the capital account (closing) or of the suppliers (trial).
    ctx.FreeDatasets();
    TargetSql(
        "CREATE EXCEPTION DEVIR_TEST_SATIR 'satir reddedildi';\n"
        "CREATE TRIGGER MUH_HAREKET_TEST_BI FOR MUH_HAREKET BEFORE INSERT AS BEGIN "
        "IF (NEW.HESKODU IN ('500', '320')) THEN EXCEPTION DEVIR_TEST_SATIR; END;");
    CreateAccountingOpeningVoucher(ctx);
    ctx.FreeDatasets();
    TargetSql("DROP TRIGGER MUH_HAREKET_TEST_BI;\nDROP EXCEPTION DEVIR_TEST_SATIR;");

    // The report names the way that failed, and the single warning carries the trigger's exception
    // text.
    EXPECT_EQ(ctx.Out.ReportLines, Rows{closing ? "Kapanış Fişinden, Açılış Fişi Oluşturulamadı!"
                                                : "Mizandan, Açılış Fişi Oluşturulamadı!"});
    ASSERT_EQ(ctx.Out.Warnings.size(), 1u);
    EXPECT_NE(ctx.Out.Warnings[0].find("satir reddedildi"), std::string::npos)
        << ctx.Out.Warnings[0];
    EXPECT_EQ(Committed(kLines), before);
    EXPECT_EQ(Committed("SELECT COUNT(*) FROM MUH_FIS"), Rows{"1"});
  }
}

// User 1 has branch 2, not marked, and branch 3, marked default, so 3 is expected. With row 2's
// branch set to 0, and with no rows at all, the result falls back to 1. Branch 4, marked default
// for USERSID 2, is chosen in neither case.
TEST_F(OpeningVoucherTest, DefaultBranchIsTheFirstMarkedOneOrOne) {
  EXPECT_EQ(DefaultBranch(ctx), 3);
  Target().Execute("UPDATE SUBE_KULLANICI_YETKI SET SUBEID = 0 WHERE ID = 2");
  EXPECT_EQ(DefaultBranch(ctx), 1);
  Target().Execute("DELETE FROM SUBE_KULLANICI_YETKI");
  EXPECT_EQ(DefaultBranch(ctx), 1);
}

}  // namespace
}  // namespace devir::test
