// The link table: pairs, translations in both kinds of run, key violations, its life in the
// target, and the cache answering exactly what LINKTABLE holds.
#include "engine/id_link_map.h"

#include <gtest/gtest.h>

#include "shell/server_account.h"
#include "support/engine_fixture.h"

namespace devir::test {
namespace {

class IdLinkMapTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ctx.Links.CreateLinkTable();
  }
  IdLinkMap& Links() { return ctx.Links; }
  int Pairs() { return Count(Target(), "SELECT COUNT(*) FROM LINKTABLE"); }
};

TEST_F(IdLinkMapTest, NegativeIdsAreNeverLinked) {
  EXPECT_FALSE(Links().LinkAdd(LinkNo::kCurrencies, -1, 7));
  EXPECT_FALSE(Links().LinkAdd(LinkNo::kCurrencies, 7, -1));
  EXPECT_EQ(Pairs(), 0);
  EXPECT_TRUE(Links().LinkAdd(LinkNo::kCurrencies, 7, 0));
  EXPECT_EQ(QueryRows(Target(), "SELECT TBLNO, KAYNAKID, HEDEFID FROM LINKTABLE"),
            std::vector<std::string>{"2|7|0"});
}

TEST_F(IdLinkMapTest, CardsRunTranslatesBothWays) {
  ctx.In.CardsMode = true;
  ASSERT_TRUE(Links().LinkAdd(LinkNo::kCurrentAccounts, 10, 110));
  ASSERT_TRUE(Links().LinkAdd(LinkNo::kCurrencyLinks, 10, 210));
  struct Case {
    LinkNo table;
    int id, target, source;
  } cases[] = {{LinkNo::kCurrentAccounts, 10, 110, -1}, {LinkNo::kCurrencyLinks, 10, 210, -1},
               {LinkNo::kCurrentAccounts, 11, -1, -1},  {LinkNo::kCurrentAccounts, 110, -1, 10},
               {LinkNo::kCurrentAccounts, -3, -1, -1},  {LinkNo::kCurrencies, 10, -1, -1}};
  for (int pass = 0; pass < 2; ++pass)  // the second pass is answered partly from memory
    for (const auto& c : cases) {
      EXPECT_EQ(Links().LinkTarget(c.table, c.id), c.target) << LinkTableNo(c.table) << " " << c.id;
      EXPECT_EQ(Links().LinkSource(c.table, c.id), c.source) << LinkTableNo(c.table) << " " << c.id;
    }
}

TEST_F(IdLinkMapTest, MovementRunKeepsIdsUnlessForced) {
  ctx.In.CardsMode = false;
  ASSERT_TRUE(Links().LinkAdd(LinkNo::kPaymentsAndCollections, 123, 500));
  EXPECT_EQ(Links().LinkTarget(LinkNo::kCurrentAccounts, 123, false), 123);
  EXPECT_EQ(Links().LinkTarget(LinkNo::kCurrentAccounts, -4, false), -4);
  EXPECT_EQ(Links().LinkSource(LinkNo::kCurrentAccounts, 77), 77);
  EXPECT_EQ(Links().LinkTarget(LinkNo::kPaymentsAndCollections, 123, true), 500);
  EXPECT_EQ(Links().LinkTarget(LinkNo::kPaymentsAndCollections, 124, true), -1);

  // Without a LINKTABLE the identity and negative answers need no database.
  ctx.FreeDatasets();
  ASSERT_TRUE(IdLinkMap::DropLeftLinkTable(Target()));
  Links().ClearCache();
  EXPECT_EQ(Links().LinkTarget(LinkNo::kCurrentAccounts, 123, false), 123);
  EXPECT_EQ(Links().LinkTarget(LinkNo::kPaymentsAndCollections, -1, true), -1);
  ctx.In.CardsMode = true;
  EXPECT_EQ(Links().LinkTarget(LinkNo::kCurrentAccounts, -1), -1);
  EXPECT_EQ(Links().LinkSource(LinkNo::kCurrentAccounts, -1), -1);
  EXPECT_THROW(Links().LinkTarget(LinkNo::kCurrentAccounts, 5), db::DbError);
}

TEST_F(IdLinkMapTest, ASecondPairForEitherIdViolatesTheKey) {
  ASSERT_TRUE(Links().LinkAdd(LinkNo::kGroups, 1, 7));
  for (auto [source, target] : {std::pair{2, 7}, std::pair{1, 8}}) {
    try {
      Links().LinkAdd(LinkNo::kGroups, source, target);
      ADD_FAILURE() << source << "->" << target << " was accepted";
    } catch (const db::DbError& e) {
      // The primary key reports a key violation, the unique index a duplicate value.
      constexpr long kDuplicateInUniqueIndex = 335544349;  // isc_no_dup
      EXPECT_TRUE(e.Code() == db::codes::kUniqueViolation || e.Code() == kDuplicateInUniqueIndex)
          << e.Code() << " " << e.what();
    }
  }
  ctx.In.CardsMode = true;
  EXPECT_EQ(Links().LinkTarget(LinkNo::kGroups, 1), 7);
  EXPECT_EQ(Links().LinkTarget(LinkNo::kGroups, 2), -1);
  EXPECT_TRUE(Links().LinkAdd(LinkNo::kDepots, 2, 7));  // another table number may reuse the IDs
}

TEST_F(IdLinkMapTest, RolledBackPairsAreForgottenCommittedOnesKept) {
  ctx.In.CardsMode = true;
  ASSERT_TRUE(Links().LinkAdd(LinkNo::kStockCards, 1, 11));
  EXPECT_EQ(Links().LinkTarget(LinkNo::kStockCards, 1), 11);
  ctx.New.RollbackRetaining();
  EXPECT_EQ(Links().LinkTarget(LinkNo::kStockCards, 1), -1);
  EXPECT_EQ(Links().LinkSource(LinkNo::kStockCards, 11), -1);

  ASSERT_TRUE(Links().LinkAdd(LinkNo::kStockCards, 1, 12));
  ctx.New.CommitRetaining();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Links().LinkTarget(LinkNo::kStockCards, 1), 12);
  ctx.New.RollbackRetaining();
  EXPECT_EQ(Links().LinkTarget(LinkNo::kStockCards, 1), 12);

  // A rollback the map never hears of (straight on the transaction) is still seen.
  ASSERT_TRUE(Links().LinkAdd(LinkNo::kStockCards, 2, 22));
  EXPECT_EQ(Links().LinkTarget(LinkNo::kStockCards, 2), 22);
  Target().RollbackRetaining();
  EXPECT_EQ(Links().LinkTarget(LinkNo::kStockCards, 2), -1);
  ASSERT_TRUE(Links().LinkAdd(LinkNo::kStockCards, 2, 23));
  Target().RollbackRetaining();
  ctx.New.CommitRetaining();
  EXPECT_EQ(Links().LinkTarget(LinkNo::kStockCards, 2), -1);
  EXPECT_EQ(Links().LinkTarget(LinkNo::kStockCards, 2), -1);
}

TEST_F(IdLinkMapTest, LinkTableLivesForOneRun) {
  EXPECT_TRUE(IdLinkMap::LinkTableExists(Target()));
  // A second run cannot start over a table left by the first.
  EXPECT_THROW(Links().CreateLinkTable(), db::DbError);

  ctx.FreeDatasets();
  IdLinkMap::DropLinkTable(ctx.New);
  EXPECT_FALSE(ctx.New.Connected());
  ctx.New.Reconnect();
  EXPECT_FALSE(IdLinkMap::LinkTableExists(Target()));
  // Dropping what is not there fails and still leaves the target detached.
  EXPECT_THROW(IdLinkMap::DropLinkTable(ctx.New), db::DbError);
  EXPECT_FALSE(ctx.New.Connected());
}

TEST_F(IdLinkMapTest, ATableLeftByAKilledRunIsDroppedByRecovery) {
  Links().LinkAdd(LinkNo::kCurrentAccounts, 1, 2);
  ctx.New.CommitRetaining();
  ctx.CloseConnections();  // the run ends without its clean-up

  db::Attachment att = db::Attachment::Open(targetPath, ServerAccount());
  db::Transaction tr(att);
  EXPECT_TRUE(IdLinkMap::DropLeftLinkTable(tr));
  EXPECT_FALSE(IdLinkMap::LinkTableExists(tr));
  EXPECT_FALSE(IdLinkMap::DropLeftLinkTable(tr));
  tr.Commit();
  att.Close();

  ctx.New.Connect(targetPath, ServerAccount());
  EXPECT_NO_THROW(Links().CreateLinkTable());
}

}  // namespace
}  // namespace devir::test
