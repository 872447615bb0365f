// The Firebird layer through a server on localhost (scripts/test starts one).
#include <gtest/gtest.h>

#include "db/database.h"
#include "db/services.h"
#include "support/test_db.h"

namespace devir::db {
namespace {

class ThroughServer : public ::testing::Test {
 protected:
  void SetUp() override {
    test::copyTemplate("company.fdb", dir_.file("c.fdb"));
    remote_ = test::throughServer(dir_.file("c.fdb"));
  }

  test::TempDir dir_{true};
  std::string remote_;
};

TEST_F(ThroughServer, OpensAndRoundTripsTurkishText) {
  Attachment att = Attachment::open(remote_);
  Transaction tr(att);
  EXPECT_EQ(tr.queryValue("SELECT VERSIYON FROM GDBINFO").asString(), "4.0.5");
  EXPECT_EQ(tr.queryValue("SELECT CAST(? AS VARCHAR(20)) FROM RDB$DATABASE", {"Işık Çağ"})
                .asString(),
            "Işık Çağ");
}

TEST_F(ThroughServer, WrongPasswordIsRefusedWithTheLoginCode) {
  ConnectParams bad = ConnectParams::fromSettings();
  bad.password += "-wrong";
  try {
    Attachment::open(remote_, bad);
    FAIL() << "expected an error";
  } catch (const DbError& e) {
    EXPECT_EQ(e.code(), codes::kLoginFailed) << e.what();
  }
}

TEST_F(ThroughServer, AttachedUserNamesListEveryAttachment) {
  Attachment a = Attachment::open(remote_);
  Attachment b = Attachment::open(remote_);
  EXPECT_EQ(a.attachedUserNames().size(), 2u);
}

TEST_F(ThroughServer, ForcedWritesSwitchThroughLocalhostServices) {
  setForcedWrites(remote_, false);
  {
    Attachment att = Attachment::open(remote_);
    EXPECT_FALSE(forcedWrites(att));
  }
  // Works while another attachment is open.
  Attachment att = Attachment::open(remote_);
  setForcedWrites(remote_, true);
  EXPECT_TRUE(forcedWrites(att));
}

// A run asks for a page cache; a server keeps its own setting for the database and does not
// refuse the request.
TEST_F(ThroughServer, PageCacheRequestLeavesTheServersOwnCache) {
  ConnectParams cached = ConnectParams::fromSettings();
  cached.pageBuffers = 5000;
  Attachment att = Attachment::open(remote_, cached);
  Transaction tr(att);
  EXPECT_NE(tr.queryValue("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE").asInt(), 5000);
}

TEST_F(ThroughServer, EmbeddedOpenOfAFileTheServerHoldsFails) {
  Attachment held = Attachment::open(remote_);
  EXPECT_THROW(Attachment::open(dir_.file("c.fdb")), DbError);
}

}  // namespace
}  // namespace devir::db
