// Users' settings replaced in the target, users and branches translated.
#include <gtest/gtest.h>

#include "cards/user_settings.h"
#include "engine/record_copier.h"
#include "support/cards_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

// The target starts with two NUMARA rows, one GRIDFILTER row and one FORMSETTINGS row. The tests
// check which of these survive: a full source replaces all of them, an empty source keeps the
// NUMARA and FORMSETTINGS rows, and GRIDFILTER is emptied either way.
constexpr const char* kTarget = R"(
INSERT INTO NUMARA (ID, USERID, SUBEID, BOLUMID, ONEK, DEGER) VALUES (10, 30, 60, 12700, 'HED', 7);
INSERT INTO NUMARA (ID, USERID, SUBEID, BOLUMID, ONEK, DEGER) VALUES (11, -1, -1, 12600, 'IRS', 3);
INSERT INTO GRIDFILTER (ID, FORMADI, ADI) VALUES (50, 'frmEski', 'eski');
INSERT INTO FORMSETTINGS (ID, USERID, FORMADI) VALUES (50, 30, 'frmEski');
)";

class UserSettingsTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    TargetSql(kTarget);
    // Source user 1 and branch 1 were carried by the mandatory cards.
    ctx.Links.LinkAdd(LinkNo::kUsers, 1, 30);
    // With these two links, source user 1 becomes 30 and source branch 1 becomes 60. Any user or
    // branch without a link ends up as -1 in the target.
    ctx.Links.LinkAdd(LinkNo::kBranches, 1, 60);
  }
};

// Source NUMARA row 4 (user 1, branch 1) comes out as 30|60. Row 5 (user 8, branch 2) has no links
// and comes out as -1|-1. The SQL literal 'F''T' is stored as F'T. The target's rows 10 and 11 are
// gone.
TEST_F(UserSettingsTest, SourceRowsReplaceTheTargetsWithUsersAndBranchesTranslated) {
  SourceSql(R"(
INSERT INTO NUMARA (ID, USERID, SUBEID, BOLUMID, ONEK, DEGER) VALUES (4, 1, 1, 12700, 'F''T', 120);
INSERT INTO NUMARA (ID, USERID, SUBEID, BOLUMID, ONEK, DEGER) VALUES (5, 8, 2, 12500, 'SIP', 9);
INSERT INTO GRIDFILTER (ID, FORMADI, ADI) VALUES (3, 'frmStok', 'a');
INSERT INTO GRIDFILTER (ID, FORMADI, ADI) VALUES (12, 'frmCari', 'b');
INSERT INTO RAPOR (ID, ADI) VALUES (6, 'Fatura');
INSERT INTO RAPORFILTRE (ID, RAPORID, ADI) VALUES (2, 6, 'Bu ay');
INSERT INTO FORMSETTINGS (ID, USERID, FORMADI) VALUES (1, 1, 'frmStok');
INSERT INTO FORMSETTINGS (ID, USERID, FORMADI) VALUES (2, 8, 'frmCari');
INSERT INTO FORMSETTINGS (ID, USERID, FORMADI) VALUES (3, 9, 'frmCari');
INSERT INTO FORMSETTINGS (ID, USERID, FORMADI) VALUES (4, 1, 'frmKasa');
INSERT INTO RAPORDEFAULT (ID, USERID, BOLUMID, RAPORID) VALUES (1, 1, 12700, 6);
)");
  TransferUserSettings(ctx);
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(ctx.StepCounter, 5);

  EXPECT_EQ(Committed("SELECT ID, USERID, SUBEID, ONEK, DEGER FROM NUMARA ORDER BY ID"),
            (Rows{"4|30|60|F'T|120", "5|-1|-1|SIP|9"}));
  EXPECT_EQ(QueryRows(Target(), "SELECT ID FROM GRIDFILTER ORDER BY ID"), (Rows{"3", "12"}));
  // The generator is left at the largest copied ID, 12, and not at the row count, 2.
  EXPECT_EQ(RecordCopier(ctx).GetGenerator(ctx.TargetLookupQuery, "GRIDFILTER_ID_GEN"), 12);
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT R.ADI, F.ADI FROM RAPOR R JOIN RAPORFILTRE F ON F.RAPORID = "
                      "R.ID"),
            Rows{"Fatura|Bu ay"});
  // The second unlinked user's screen settings repeat the first's key: that row alone is
  // passed over, the others are written and committed.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, USERID, FORMADI FROM FORMSETTINGS ORDER BY ID"),
            (Rows{"1|30|frmStok", "2|-1|frmCari", "4|30|frmKasa"}));
  // Users 8 and 9 both become -1 with frmCari, so FORMSETTINGS row 3 collides with row 2 on the
  // same key. That collision gives exactly one warning.
  ASSERT_EQ(ctx.Out.Warnings.size(), 1u);
  // rfind with position 0 returns 0 only when the warning begins with the table name.
  EXPECT_EQ(ctx.Out.Warnings[0].rfind("FORMSETTINGS: ", 0), 0u) << ctx.Out.Warnings[0];
  EXPECT_EQ(QueryRows(Target(), "SELECT USERID, RAPORID FROM RAPORDEFAULT"), Rows{"30|6"});
  // After the transfer, no trigger in the target is left switched off.
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1"), 0);
}

TEST_F(UserSettingsTest, EmptySourceLeavesTheTargetsRows) {
  TransferUserSettings(ctx);
  EXPECT_EQ(Committed("SELECT ID FROM NUMARA ORDER BY ID"), (Rows{"10", "11"}));
  EXPECT_EQ(QueryRows(Target(), "SELECT ID FROM FORMSETTINGS"), Rows{"50"});
  // The whole-table copies empty the target even from an empty source.
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM GRIDFILTER"), 0);
}

// Row 4 would pass, but row 5 breaks the constraint. The whole NUMARA table is rolled back to the
// target's rows 10 and 11, and one report line is written.
TEST_F(UserSettingsTest, AFailingNumberRowEndsTheTableAndBringsTheTargetsRowsBack) {
  SourceSql(R"(
INSERT INTO NUMARA (ID, USERID, BOLUMID, ONEK) VALUES (4, 1, 12700, 'IYI');
INSERT INTO NUMARA (ID, USERID, BOLUMID, ONEK) VALUES (5, 1, 12700, 'BOZUK');
)");
  // The constraint is added only to the target, so the source inserts go through and the failure
  // happens while writing.
  TargetSql("ALTER TABLE NUMARA ADD CONSTRAINT NUMARA_DENEME CHECK (ONEK <> 'BOZUK');");
  TransferUserSettings(ctx);
  EXPECT_EQ(ctx.Out.ReportLines, Rows{"NUMARA tanımları aktarılamadı!"});
  EXPECT_EQ(Committed("SELECT ID FROM NUMARA ORDER BY ID"), (Rows{"10", "11"}));
}

}  // namespace
}  // namespace devir::test
