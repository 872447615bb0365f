// Cash boxes and bank accounts: new cards, the currency of matched ones by their movements in
// the target, transfer and link-only mode, and the companion account of a bank account whose
// counterpart keeps another currency, also in a repeat run.
#include <gtest/gtest.h>

#include "cards/card_families.h"
#include "engine/trigger_switch.h"
#include "support/cards_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

constexpr const char* kCashSource = R"(
INSERT INTO KASA (ID, KOD, ADI, DOVIZID, MUHHES_KASA, SUBEID, YETKIKODID, OZELGRUP1) VALUES (1, 'K''1', 'Dolar kasası', 2, 10, 1, 3, 6);
INSERT INTO KASA (ID, KOD, DOVIZID, MUHHES_KASA, SUBEID) VALUES (2, 'K2', 2, 10, 1);
INSERT INTO KASA (ID, KOD, DOVIZID, MUHHES_KASA, SUBEID) VALUES (3, 'K3', 2, 10, 1);
INSERT INTO KASA (ID, KOD, DURUM) VALUES (4, 'K4', 0);
INSERT INTO KASA_USERYET (ID, KASAID, USERID, CIKIS) VALUES (1, 1, 1, 0);
INSERT INTO KASA_USERYET (ID, KASAID, USERID) VALUES (2, 2, 1);
)";

// K2 has movements in the target, K3 none.
constexpr const char* kCashTarget = R"(
SET GENERATOR KASA_ID_GEN TO 500;
INSERT INTO KASA (ID, KOD, DOVIZID, MUHHES_KASA, SUBEID) VALUES (20, 'K2', 7, 77, 7);
INSERT INTO KASA (ID, KOD, DOVIZID, MUHHES_KASA, SUBEID) VALUES (21, 'K3', 7, 77, 7);
INSERT INTO KASA_HAREKET (ID, KASAID, TUTAR) VALUES (1, 20, 10);
)";

struct CashCase {
  const char* value;  // of "Kasa Kartları"
  Rows boxes;
  Rows rights;
};

void PrintTo(const CashCase& c, std::ostream* out) { *out << c.value; }

class CashCardsTest : public CardsTest, public ::testing::WithParamInterface<CashCase> {};

TEST_P(CashCardsTest, MatchedBoxTakesTheSourceCurrencyOnlyWithoutMovements) {
  const CashCase& c = GetParam();
  SourceSql(kCashSource);
  TargetSql(kCashTarget);
  SeedLinks(ctx, {{LinkNo::kCurrencies, 2, 72},
                  {LinkNo::kLedgerAccounts, 10, 510},
                  {LinkNo::kBranches, 1, 91},
                  {LinkNo::kAuthorizationCodes, 3, 93},
                  {LinkNo::kGroups, 6, 96},
                  {LinkNo::kUsers, 1, 81}});
  SetOption("Kasa Kartları", c.value);
  EXPECT_TRUE(CopyCashCards(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(Committed("SELECT ID, KOD, DOVIZID, MUHHES_KASA, SUBEID, YETKIKODID, OZELGRUP1 FROM "
                      "KASA ORDER BY ID"),
            c.boxes);
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, KASAID, USERID, CIKIS FROM KASA_USERYET"), c.rights);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kCashBoxes, 2), 20);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kCashBoxes, 3), 21);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kCashBoxes, 4), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CashCardsTest,
    ::testing::Values(
        CashCase{"Aktarılacak",
                 {"20|K2|-1|510|91|-1|-1", "21|K3|72|510|91|-1|-1", "501|K'1|72|510|91|93|96"},
                 {"1|501|81|0"}},
        CashCase{"Aktarılmayacak", {"20|K2|-1|77|7|-1|-1", "21|K3|72|77|7|-1|-1"}, {}}),
    [](const ::testing::TestParamInfo<CashCase>& info) {
      return std::string(info.param.value) == "Aktarılacak" ? "Transfer" : "LinkOnly";
    });

// Source accounts in dollars: a new one with POS collections; one whose counterpart (15
// characters of number) keeps lira and has movements; one whose counterpart keeps lira without
// movements; one whose counterpart keeps dollars; a passive one.
constexpr const char* kBankSource = R"(
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (1, 'TL', 'Türk Lirası');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (2, 'USD', 'Dolar');
INSERT INTO BANKA_HESAP (ID, HESNO, BANKAADI, DOVIZID, HESAPTIP, USEPOS, POSHESGUN, MUHHES_POS, MUHHES_BANKAMEVDUAT, MASRAFID, YETKIKODID) VALUES (1, 'TR''1', 'Yeni Banka', 2, 3, 1, 30, 10, 11, 7, 3);
INSERT INTO BANKA_HESAP (ID, HESNO, BANKAADI, DOVIZID, MUHHES_BANKAMEVDUAT) VALUES (2, '123456789012345', 'Dolar Bankası', 2, 11);
INSERT INTO BANKA_HESAP (ID, HESNO, DOVIZID, HESAPTIP, MUHHES_BANKAMEVDUAT, YETKIKODID) VALUES (3, 'H3', 2, 1, 11, 3);
INSERT INTO BANKA_HESAP (ID, HESNO, DOVIZID, USEPOS, POSHESGUN, MUHHES_POS, MUHHES_BANKAMEVDUAT) VALUES (4, 'H4', 2, 1, 15, 10, 11);
INSERT INTO BANKA_HESAP (ID, HESNO, DURUM) VALUES (5, 'H5', 0);
)";

constexpr const char* kBankTarget = R"(
SET GENERATOR BANKA_HESAP_ID_GEN TO 500;
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (71, 'TL', 'Türk Lirası');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (72, 'USD', 'Dolar');
INSERT INTO BANKA_HESAP (ID, HESNO, DOVIZID, MUHHES_BANKAMEVDUAT) VALUES (30, '123456789012345', 71, 77);
INSERT INTO BANKA_HESAP (ID, HESNO, DOVIZID, MUHHES_BANKAMEVDUAT) VALUES (31, 'H3', 71, 77);
INSERT INTO BANKA_HESAP (ID, HESNO, DOVIZID, MUHHES_BANKAMEVDUAT) VALUES (32, 'H4', 72, 77);
INSERT INTO BANKA_HAREKET (ID, HESAPID, TUTAR) VALUES (1, 30, 10);
)";

class BankAccountsTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    SourceSql(kBankSource);
    TargetSql(kBankTarget);
    SeedRunLinks();
  }
  void SeedRunLinks() {
    SeedLinks(ctx, {{LinkNo::kCurrencies, 1, 71},
                    {LinkNo::kCurrencies, 2, 72},
                    {LinkNo::kLedgerAccounts, 10, 510},
                    {LinkNo::kLedgerAccounts, 11, 511},
                    {LinkNo::kStockCards, 7, 57},
                    {LinkNo::kAuthorizationCodes, 3, 93}});
  }
};

constexpr const char* kAccounts =
    "SELECT ID, HESNO, BANKAADI, DOVIZID, HESAPTIP, USEPOS, POSHESGUN, MUHHES_POS, "
    "MUHHES_BANKAMEVDUAT, MASRAFID, YETKIKODID FROM BANKA_HESAP ORDER BY ID";

TEST_F(BankAccountsTest, CounterpartInAnotherCurrencyIsSwitchedOrGetsACompanion) {
  EXPECT_TRUE(CopyBankAccountCards(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(ctx.Out.Warnings, Rows{});
  const Rows accounts = {// Keeps lira and its movements; the companion takes the dollars.
                         "30|123456789012345|<null>|71|0|0|0|-1|77|-1|-1",
                         // No movements: switched to dollars with the source's accounts.
                         "31|H3|<null>|72|1|0|0|-1|511|-1|93",
                         // Same currency: only the POS settings.
                         "32|H4|<null>|72|0|1|15|510|77|-1|-1",
                         "501|TR'1|Yeni Banka|72|3|1|30|510|511|57|93",
                         "502|123456789012345-DEVİ|Dolar Bankası-DEVİRDEN|72|0|0|0|-1|511|-1|-1"};
  EXPECT_EQ(Committed(kAccounts), accounts);
  EXPECT_EQ(QueryRows(Target(), "SELECT TABLEID, RECORDID FROM RECINFO ORDER BY RECORDID"),
            (Rows{"1005|501", "1005|502"}));
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kBankAccounts, 2), 502);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kBankAccounts, 3), 31);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kBankAccounts, 5), -1);

  // A repeat run finds the companion again instead of failing on its number.
  StartNextRun(true);
  SeedRunLinks();
  EXPECT_TRUE(CopyBankAccountCards(ctx));
  EXPECT_EQ(Committed(kAccounts), accounts);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kBankAccounts, 2), 502);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kBankAccounts, 1), 501);
  EXPECT_EQ(ctx.Out.Warnings, Rows{});
}

TEST_F(BankAccountsTest, AfterAChartCopyAMatchedAccountTakesItsLedgerAccounts) {
  ctx.Facts.ChartCopied = true;
  EXPECT_TRUE(CopyBankAccountCards(ctx));
  EXPECT_EQ(
      Committed("SELECT HESNO, MUHHES_BANKAMEVDUAT, MUHHES_POS FROM BANKA_HESAP WHERE ID = 32"),
      Rows{"H4|511|510"});
}

// A run again after one that left a companion, the chart copied this time: the chart copy resets
// every account's ledger accounts, so the companion found again takes them from the source as a
// new one would.
TEST_F(BankAccountsTest, AfterAChartCopyACompanionFoundAgainTakesItsLedgerAccounts) {
  EXPECT_TRUE(CopyBankAccountCards(ctx));
  StartNextRun(false);
  SeedRunLinks();
  TargetSql("UPDATE BANKA_HESAP SET MUHHES_BANKAMEVDUAT = -1, MUHHES_POS = -1");
  ctx.Facts.ChartCopied = true;
  EXPECT_TRUE(CopyBankAccountCards(ctx));
  EXPECT_EQ(Committed("SELECT HESNO, MUHHES_BANKAMEVDUAT FROM BANKA_HESAP WHERE ID = 502"),
            Rows{"123456789012345-DEVİ|511"});
}

TEST_F(BankAccountsTest, LinkOnlyModeChangesNothing) {
  SetOption("Banka Kartları", "Aktarılmayacak");
  EXPECT_TRUE(CopyBankAccountCards(ctx));
  EXPECT_EQ(Committed("SELECT ID, DOVIZID, USEPOS FROM BANKA_HESAP ORDER BY ID"),
            (Rows{"30|71|0", "31|71|0", "32|72|0"}));
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kBankAccounts, 2), 30);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kBankAccounts, 1), -1);
  EXPECT_EQ(InactiveTriggers(Target()), Rows{});
}

}  // namespace
}  // namespace devir::test
