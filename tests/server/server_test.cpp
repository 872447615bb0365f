// The Firebird layer through a server on localhost (scripts/test starts one).
#include <gtest/gtest.h>

#include "db/database.h"
#include "db/services.h"
#include "shell/server_account.h"
#include "support/test_db.h"

namespace devir::db {
namespace {

// Each test gets its own copy of the company.fdb template in a temporary folder, and remote_ holds
// the path that test::ThroughServer builds for reaching that copy through the server.
class ThroughServer : public ::testing::Test {
 protected:
  void SetUp() override {
    test::CopyTemplate("company.fdb", dir_.File("c.fdb"));
    remote_ = test::ThroughServer(dir_.File("c.fdb"));
  }

  test::TempDir dir_{true};
  std::string remote_;
};

// The first query reads the template's GDBINFO version. The second passes Turkish text with
// dotless and dotted letters as a parameter and expects it back unchanged after a VARCHAR cast.
TEST_F(ThroughServer, OpensAndRoundTripsTurkishText) {
  Attachment att = Attachment::Open(remote_, ServerAccount());
  Transaction tr(att);
  EXPECT_EQ(tr.QueryValue("SELECT VERSIYON FROM GDBINFO").AsString(), "4.0.5");
  EXPECT_EQ(
      tr.QueryValue("SELECT CAST(? AS VARCHAR(20)) FROM RDB$DATABASE", {"Işık Çağ"}).AsString(),
      "Işık Çağ");
}

TEST_F(ThroughServer, WrongPasswordIsRefusedWithTheLoginCode) {
  ConnectParams bad = ServerAccount();
  bad.password += "-wrong";
  try {
    Attachment::Open(remote_, bad);
    // Reaching this line means Open accepted the wrong password, which fails the test. A DbError
    // must carry kLoginFailed, and its message is printed when the code differs.
    FAIL() << "expected an error";
  } catch (const DbError& e) {
    EXPECT_EQ(e.Code(), codes::kLoginFailed) << e.what();
  }
}

TEST_F(ThroughServer, AttachedUserNamesListEveryAttachment) {
  Attachment a = Attachment::Open(remote_, ServerAccount());
  Attachment b = Attachment::Open(remote_, ServerAccount());
  // Both attachments use the same account, and a still lists two names, so the list has one entry
  // per attachment rather than one per user.
  EXPECT_EQ(a.AttachedUserNames().size(), 2u);
}

// SetForcedWrites takes the database path, not an attachment. The first check's attachment is
// closed at the end of its block, before the second switch.
TEST_F(ThroughServer, ForcedWritesSwitchThroughLocalhostServices) {
  SetForcedWrites(remote_, false, ServerAccount());
  {
    Attachment att = Attachment::Open(remote_, ServerAccount());
    EXPECT_FALSE(ForcedWrites(att));
  }
  // Works while another attachment is open.
  Attachment att = Attachment::Open(remote_, ServerAccount());
  SetForcedWrites(remote_, true, ServerAccount());
  EXPECT_TRUE(ForcedWrites(att));
}

// A run asks for a page cache; a server keeps its own setting for the database and does not
// refuse the request.
TEST_F(ThroughServer, PageCacheRequestLeavesTheServersOwnCache) {
  ConnectParams cached = ServerAccount();
  cached.pageBuffers = 5000;
  Attachment att = Attachment::Open(remote_, cached);
  Transaction tr(att);
  EXPECT_NE(tr.QueryValue("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE").AsInt(), 5000);
}

// The server attachment in held stays open while the plain file path is opened directly, and that
// open must throw DbError.
TEST_F(ThroughServer, EmbeddedOpenOfAFileTheServerHoldsFails) {
  Attachment held = Attachment::Open(remote_, ServerAccount());
  EXPECT_THROW(Attachment::Open(dir_.File("c.fdb"), ServerAccount()), DbError);
}

}  // namespace
}  // namespace devir::db
