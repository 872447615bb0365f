// The card-copy pattern as an optional family uses it: transfer and link-only mode, triggers,
// audit rows, translated keys and a failing row.
#include <gtest/gtest.h>

#include "cards/card_copy.h"
#include "engine/run_report.h"
#include "engine/trigger_switch.h"
#include "support/cards_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

class CardPatternTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    SourceSql(
        "INSERT INTO KASA (ID, KOD, ADI, DOVIZID) VALUES (1, 'K1', 'Merkez', 1);"
        "INSERT INTO KASA (ID, KOD, ADI, DOVIZID) VALUES (2, 'K''2', 'Şube', 5);");
    TargetSql(
        "SET GENERATOR KASA_ID_GEN TO 500;"
        "INSERT INTO KASA (ID, KOD, ADI) VALUES (20, 'K1', 'Merkez');");
    ctx.Links.LinkAdd(LinkNo::kCurrencies, 1, 7);
  }

  // The cash-box family as its card routine would describe it.
  CardFamily CashBoxes() {
    CardFamily family;
    family.table = "KASA";
    family.part = "Kasa Kartları";
    family.info = "Kartlar Devrediliyor";
    family.option = CardOption(ctx, "Kasa Kartları");
    family.matchKey = "KOD=:KOD";
    family.generator = "KASA_ID_GEN";
    family.linkNo = LinkNo::kCashBoxes;
    family.foreignKeys = {{"DOVIZID", LinkNo::kCurrencies}};
    family.auditId = 1008;
    family.beforeInsert = [this](CardRow&) { inactiveDuringCopy = InactiveTriggers(Target()); };
    return family;
  }

  Rows inactiveDuringCopy;
};

struct ModeCase {
  const char* value;  // of "Kasa Kartları"
  Rows cashBoxes;
  Rows audit;
  Rows inactiveDuringCopy;
  int secondLink;
  const char* info;
};

class CardPatternModeTest : public CardPatternTest,
                            public ::testing::WithParamInterface<ModeCase> {};

TEST_P(CardPatternModeTest, InsertsOnlyInTransferModeAndLinksInBoth) {
  const ModeCase& c = GetParam();
  SetOption("Kasa Kartları", c.value);
  EXPECT_TRUE(CopyCards(ctx, CashBoxes()));
  EXPECT_EQ(Committed("SELECT ID, KOD, DOVIZID FROM KASA ORDER BY ID"), c.cashBoxes);
  EXPECT_EQ(QueryRows(Target(), "SELECT TABLEID, RECORDID, TIP, KULLANICI_ADI FROM RECINFO"),
            c.audit);
  EXPECT_EQ(inactiveDuringCopy, c.inactiveDuringCopy);
  EXPECT_EQ(InactiveTriggers(Target()), Rows{});
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kCashBoxes, 1), 20);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kCashBoxes, 2), c.secondLink);
  EXPECT_EQ(progress.State().info, c.info);
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CardPatternModeTest,
    ::testing::Values(ModeCase{"Aktarılacak",
                               {"20|K1|-1", "501|K'2|-1"},
                               {"1008|501|I|DEVIR"},
                               {"KASA_BIU"},
                               501,
                               "Kartlar Devrediliyor"},
                      ModeCase{
                          "Aktarılmayacak", {"20|K1|-1"}, {}, {}, -1, "Karşılıkları bulunuyor"}));

TEST_F(CardPatternTest, AFailingRowEndsTheFamilyWithItsTriggersOnAgain) {
  SourceSql(
      "INSERT INTO KASA (ID, KOD) VALUES (3, 'BOZUK'); INSERT INTO KASA (ID, KOD) VALUES (4, "
      "'K4');");
  TargetSql("ALTER TABLE KASA ADD CONSTRAINT KASA_DENEME CHECK (KOD <> 'BOZUK');");
  EXPECT_FALSE(CopyCards(ctx, CashBoxes()));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{"KASA tanımları aktarılamadı!"});
  // The card before the failing one was committed when the failing one drew its ID.
  EXPECT_EQ(Committed("SELECT KOD FROM KASA ORDER BY ID"), (Rows{"K1", "K'2"}));
  EXPECT_EQ(InactiveTriggers(Target()), Rows{});
}

// A page the engine could not write (a full disk) inside a card, where a sub-record's guard would
// pass an error over: the copy ends with the error and the card is not left half-made; the card
// before it stays. A rerun then carries the card with its sub-records.
TEST_F(CardPatternTest, AFailedPageWriteEndsTheCopyWithoutTheHalfMadeCard) {
  CardFamily family = CashBoxes();
  family.afterInsert = [this](CardRow& row) {
    if (row.Source("KOD").AsString() != "K'2") return;
    try {
      throw db::DbError(db::codes::kIoError, -902,
                        "I/O error during \"write\" operation for file \"HEDEF.fdb\"\n"
                        "-Error while trying to write to file\n-No space left on device");
    } catch (const std::runtime_error& e) {
      NoteIgnoredError(ctx, "KASA_USERYET", e);
    }
  };
  EXPECT_THROW(CopyCards(ctx, family), db::DbError);
  EXPECT_EQ(Committed("SELECT KOD FROM KASA ORDER BY ID"), Rows{"K1"});
  EXPECT_EQ(InactiveTriggers(Target()), Rows{});
}

}  // namespace
}  // namespace devir::test
