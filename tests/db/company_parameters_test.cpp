// Parameter sections, schema version and transfer marks of a real company database.
#include "shell/company_parameters.h"

#include <gtest/gtest.h>

#include "shell/server_account.h"
#include "support/test_db.h"

namespace devir {
namespace {

// Each test gets its own copy of the company template in a fresh temporary directory, opened with
// the server account, so a test can edit rows without touching the template or any other test.
class CompanyParametersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("company.fdb");
    test::CopyTemplate("company.fdb", path_);
    att_ = db::Attachment::Open(path_, ServerAccount());
  }

  test::TempDir dir_;
  std::string path_;
  db::Attachment att_;
};

TEST_F(CompanyParametersTest, SectionsFlagsAndNumbers) {
  db::Transaction tr(att_);
  // Section 10000 is stored as one text with CRLF between name=value lines. The first assertion
  // shows it comes back split into those four lines, in stored order.
  tr.Execute("INSERT INTO PARAMETRE (BOLUMID, PARAMETRE) VALUES (?, ?)",
             {10000, "22=T\r\n36=2\r\n44=yes\r\n33=x"});
  tr.Execute("INSERT INTO PARAMETRE (BOLUMID, PARAMETRE) VALUES (?, ?)", {11000, "006=1"});
  EXPECT_EQ(ReadParameterSection(tr, 10000), (NameValueLines{"22=T", "36=2", "44=yes", "33=x"}));
  EXPECT_EQ(ReadParameterSection(tr, 11000), NameValueLines{"006=1"});
  // A section that was never saved reads as an empty list, not as an error.
  EXPECT_TRUE(ReadParameterSection(tr, 13050).empty()) << "a section never saved";
  // Per these checks, "22=T" reads as a set flag and "44=yes" does not. "006" exists only in
  // section 11000, so ParamFlag does not see it.
  EXPECT_TRUE(ParamFlag(tr, "22"));
  EXPECT_FALSE(ParamFlag(tr, "44"));
  EXPECT_FALSE(ParamFlag(tr, "006")) << "only the general section is read";
  // "36=2" parses to 2. "33=x" is not a number and "48" is absent, and both give back the caller's
  // default.
  EXPECT_EQ(ParamInt(tr, "36", -1), 2);
  EXPECT_EQ(ParamInt(tr, "33", 0), 0);
  EXPECT_EQ(ParamInt(tr, "48", 0), 0);
}

TEST_F(CompanyParametersTest, VersionAndTransferMarks) {
  db::Transaction tr(att_);
  // DEVIR holds transfer marks in the same CRLF-separated name=value form as the parameter
  // sections.
  tr.Execute("UPDATE GDBINFO SET VERSIYON = '4.0.5', DEVIR = ?", {"900=A\r\n1000=0"});
  EXPECT_EQ(ReadDatabaseVersion(tr), "4.0.5");
  EXPECT_EQ(ReadTransferMark(tr, "1000"), "0");
  EXPECT_EQ(ReadTransferMark(tr, "2000"), "");

  // One existing mark is rewritten in place and one new mark is appended. The second attachment
  // sees both, so WriteTransferMark commits on its own. The stored text ends every line with CRLF
  // and keeps the Turkish characters.
  WriteTransferMark(tr, "1000", "1");
  WriteTransferMark(tr, "2000", "İŞ");
  db::Attachment other = db::Attachment::Open(path_, ServerAccount());
  db::Transaction check(other);
  EXPECT_EQ(check.QueryValue("SELECT DEVIR FROM GDBINFO").AsString(),
            "900=A\r\n1000=1\r\n2000=İŞ\r\n")
      << "committed, other lines kept";
  EXPECT_EQ(ReadTransferMark(check, "2000"), "İŞ");
}

TEST_F(CompanyParametersTest, MissingRowsAndTables) {
  db::Transaction tr(att_);
  // With no GDBINFO row, both reads give an empty string, but writing a mark throws
  // std::runtime_error.
  tr.Execute("DELETE FROM GDBINFO");
  EXPECT_EQ(ReadDatabaseVersion(tr), "");
  EXPECT_EQ(ReadTransferMark(tr, "1000"), "");
  EXPECT_THROW(WriteTransferMark(tr, "1000", "1"), std::runtime_error);

  // The integration database has neither GDBINFO nor PARAMETRE_GET.
  const std::string integration = dir_.File("integration.fdb");
  test::CopyTemplate("integration.fdb", integration);
  db::Attachment att = db::Attachment::Open(integration, ServerAccount());
  db::Transaction other(att);
  // A database lacking the tables makes reads and writes fail with DbError instead of returning
  // empty values.
  EXPECT_THROW(ReadParameterSection(other, 10000), db::DbError);
  EXPECT_THROW(ReadDatabaseVersion(other), db::DbError);
  EXPECT_THROW(WriteTransferMark(other, "1000", "1"), db::DbError);
}

}  // namespace
}  // namespace devir
