// The Firebird layer against real embedded databases.
#include <gtest/gtest.h>

#include "db/database.h"
#include "db/script.h"
#include "db/services.h"
#include "shell/schema.h"
#include "shell/server_account.h"
#include "support/test_db.h"

namespace devir::db {
namespace {

// Each test creates a new database holding one table with a column of every type the layer maps,
// plus a computed column used by the metadata test.
class DbLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("t.fdb");
    att_ = Attachment::Create(path_, ServerAccount());
    Transaction tr(att_);
    RunScript(tr, R"(
      CREATE TABLE T (
        ID INTEGER NOT NULL PRIMARY KEY,
        ADI VARCHAR(40),
        BUYUK BIGINT,
        ORAN DOUBLE PRECISION,
        TUTAR NUMERIC(15,4),
        KUR NUMERIC(10,6),
        TARIH DATE,
        SAAT TIME,
        ZAMAN TIMESTAMP,
        NOTLAR BLOB SUB_TYPE TEXT,
        RESIM BLOB SUB_TYPE BINARY,
        IKI_KATI COMPUTED BY (ID * 2));
    )");
    tr.Commit();
  }

  test::TempDir dir_;
  std::string path_;
  Attachment att_;
};

TEST_F(DbLayer, TurkishTextRoundTripsThroughWin1254) {
  const std::string turkish = "İıŞşĞğÜüÖöÇç";
  Transaction tr(att_);
  Statement ins(tr, "INSERT INTO T (ID, ADI) VALUES (:ID, :ADI)");
  ins.Set("ID", 1).Set("ADI", turkish).Execute();
  tr.Commit();

  // Stored as single WIN1254 bytes, not as UTF-8 sequences.
  Transaction rd(att_);
  // Twelve Turkish letters take twelve bytes, one byte each. Reading them back, and matching them
  // in a WHERE clause, returns the original text.
  EXPECT_EQ(rd.QueryValue("SELECT OCTET_LENGTH(ADI) FROM T").AsInt(), 12);
  EXPECT_EQ(rd.QueryValue("SELECT ADI FROM T").AsString(), turkish);
  EXPECT_EQ(rd.QueryValue("SELECT ID FROM T WHERE ADI = ?", {turkish}).AsInt(), 1);
}

TEST_F(DbLayer, TextOutsideWin1254IsAClearError) {
  Transaction tr(att_);
  try {
    // Text that WIN1254 cannot hold throws std::runtime_error naming the character set, rather
    // than being stored altered.
    tr.Execute("INSERT INTO T (ID, ADI) VALUES (1, ?)", {"日本"});
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("WIN1254"), std::string::npos) << e.what();
  }
}

TEST_F(DbLayer, NamedAndPositionalParameters) {
  Transaction tr(att_);
  // Parameter names match without regard to case, and a name used twice counts as two parameters.
  // Setting "ID" to 7 fills both, which is why BUYUK becomes 7 * 10 = 70.
  Statement ins(tr, "INSERT INTO T (ID, ADI, BUYUK) VALUES (:id, :Adi, :ID * 10)");
  EXPECT_EQ(ins.ParameterCount(), 3u);
  ins.Set("ID", 7).Set("adi", "yedi").Execute();
  Statement byPos(tr, "INSERT INTO T (ID, ADI) VALUES (?, ?)");
  byPos.Set(0, 8).Set(1, "sekiz").Execute();
  // Setting a position past the last parameter, or a name the statement does not have, throws
  // DbError.
  EXPECT_THROW(byPos.Set(2, 1), DbError);
  EXPECT_THROW(ins.Set("NOPE", 1), DbError);

  auto rows = QueryAll(tr, "SELECT ID, ADI, BUYUK FROM T ORDER BY ID");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][2].AsInt64(), 70);
  EXPECT_EQ(rows[1][1].AsString(), "sekiz");
  // BUYUK was never set on the positional insert, so it reads back as NULL.
  EXPECT_TRUE(rows[1][2].IsNull());
}

TEST_F(DbLayer, TypedValuesKeepTheirDigits) {
  Transaction tr(att_);
  // One value per column, in column order. The 70000-character string goes into the text blob, and
  // the bytes include a NUL and 0xFF to show binary data is kept exactly.
  const Value values[] = {
      1,
      "Ağaç",
      static_cast<long long>(9'000'000'000LL),
      0.125,
      Decimal{-1234567, 4},
      Decimal{1234567, 6},
      Date{2025, 12, 31},
      Time::Of(23, 59, 58),
      Timestamp{{2026, 1, 1}, Time::Of(0, 0, 1)},
      std::string(70000, 'x'),
      Bytes{std::string("\0\x01\xff", 3)},
  };
  Statement ins(tr,
                "INSERT INTO T (ID, ADI, BUYUK, ORAN, TUTAR, KUR, TARIH, SAAT, ZAMAN, NOTLAR, "
                "RESIM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (size_t i = 0; i < std::size(values); ++i) ins.Set(i, values[i]);
  ins.Execute();
  // The same statement again with NULLs everywhere but the key.
  for (size_t i = 1; i < std::size(values); ++i) ins.Set(i, nullptr);
  ins.Set(0, 2).Execute();

  Statement sel(tr,
                "SELECT ID, ADI, BUYUK, ORAN, TUTAR, KUR, TARIH, SAAT, ZAMAN, NOTLAR, RESIM "
                "FROM T ORDER BY ID");
  auto c = sel.Open();
  ASSERT_TRUE(c.Next());
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(c[i], values[i]) << "column " << i;
  // Columns can also be read by name, in any case. Decimals format with their full scale:
  // {-1234567, 4} reads as "-123.4567".
  EXPECT_EQ(c["TUTAR"].AsString(), "-123.4567");
  EXPECT_EQ(c["kur"].AsString(), "1.234567");
  ASSERT_TRUE(c.Next());
  for (size_t i = 1; i < std::size(values); ++i) EXPECT_TRUE(c[i].IsNull()) << "column " << i;
  EXPECT_FALSE(c.Next());
}

TEST_F(DbLayer, AmountsAreRoundedByTheServerNotTruncated) {
  Transaction tr(att_);
  tr.Execute("INSERT INTO T (ID, TUTAR) VALUES (1, ?)", {Decimal{123456, 5}});  // 1.23456
  // 1.23456 goes into NUMERIC(15,4) and is rounded by the server to 1.2346, not truncated to
  // 1.2345.
  EXPECT_EQ(tr.QueryValue("SELECT TUTAR FROM T").AsString(), "1.2346");
}

TEST_F(DbLayer, ColumnMetadata) {
  Transaction tr(att_);
  Statement s(tr, "SELECT ID, ADI AS AD, TUTAR, IKI_KATI, ID + 1 AS SONRAKI FROM T");
  const auto& cols = s.Columns();
  ASSERT_EQ(cols.size(), 5u);
  // The alias is the column name and the table field is kept apart. NUMERIC(15,4) reports a scale
  // of -4, and computed columns and expressions are marked read-only.
  EXPECT_EQ(cols[1].name, "AD");
  EXPECT_EQ(cols[1].field, "ADI");
  EXPECT_EQ(cols[0].relation, "T");
  EXPECT_FALSE(cols[0].nullable);
  EXPECT_TRUE(cols[1].nullable);
  EXPECT_EQ(cols[2].scale, -4);
  EXPECT_FALSE(cols[0].readOnly);
  EXPECT_TRUE(cols[3].readOnly);  // computed column
  EXPECT_TRUE(cols[4].readOnly);  // expression
}

TEST_F(DbLayer, CommitRetainingKeepsTheTransactionAndItsCursor) {
  Transaction tr(att_);
  for (int i = 1; i <= 3; ++i) tr.Execute("INSERT INTO T (ID) VALUES (?)", {i});
  Statement sel(tr, "SELECT ID FROM T ORDER BY ID");
  auto c = sel.Open();
  ASSERT_TRUE(c.Next());
  // CommitRetaining makes rows 1 to 3 visible to another attachment while the transaction and its
  // open cursor keep going.
  tr.CommitRetaining();
  EXPECT_TRUE(tr.Active());
  ASSERT_TRUE(c.Next());  // the cursor survives
  EXPECT_EQ(c[0].AsInt(), 2);

  Attachment other = Attachment::Open(path_, ServerAccount());
  Transaction seen(other);
  EXPECT_EQ(seen.QueryValue("SELECT COUNT(*) FROM T").AsInt(), 3);

  tr.Execute("INSERT INTO T (ID) VALUES (4)");
  // RollbackRetaining undoes only row 4 and leaves the transaction active.
  tr.RollbackRetaining();
  EXPECT_TRUE(tr.Active());
  EXPECT_EQ(tr.QueryValue("SELECT COUNT(*) FROM T").AsInt(), 3);
}

TEST_F(DbLayer, DestructorRollsBackAnUncommittedTransaction) {
  {
    // Going out of scope without a commit rolls the insert back.
    Transaction tr(att_);
    tr.Execute("INSERT INTO T (ID) VALUES (1)");
  }
  Transaction tr(att_);
  EXPECT_EQ(tr.QueryValue("SELECT COUNT(*) FROM T").AsInt(), 0);
}

TEST_F(DbLayer, ScriptRunnerInstallsAndCallsProcedures) {
  Transaction tr(att_);
  // The script is split into statements at semicolons, but not inside procedure bodies, string
  // literals or comments. The procedure calls at the end run only after the CREATE statements
  // ahead of them.
  RunScript(tr, R"(
    CREATE GENERATOR T_ID_GEN;
    CREATE OR ALTER PROCEDURE T_EKLE (ADI VARCHAR(40)) RETURNS (YENIID INTEGER)
    AS
      DECLARE VARIABLE N INTEGER;
    BEGIN
      YENIID = GEN_ID(T_ID_GEN, 1);
      IF (ADI IS NULL) THEN
      BEGIN
        ADI = 'yok; boş';  -- a ";" inside a string and a comment
      END
      INSERT INTO T (ID, ADI) VALUES (:YENIID, :ADI);
    END;
    CREATE OR ALTER PROCEDURE T_LISTE RETURNS (ID INTEGER, ADI VARCHAR(40))
    AS
    BEGIN
      FOR SELECT ID, ADI FROM T ORDER BY ID INTO :ID, :ADI DO SUSPEND;
    END;
    /* executed after the procedures exist */
    EXECUTE PROCEDURE T_EKLE('bir');
  )");
  Statement exec(tr, "EXECUTE PROCEDURE T_EKLE(:ADI)");
  // The generator gave 1 to the call inside the script, so this call returns 2. A NULL name makes
  // the procedure store its fallback text.
  const auto out = exec.Set("ADI", nullptr).Execute();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].AsInt(), 2);
  EXPECT_EQ(exec.Columns()[0].name, "YENIID");

  auto rows = QueryAll(tr, "SELECT * FROM T_LISTE");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1].AsString(), "bir");
  EXPECT_EQ(rows[1][1].AsString(), "yok; boş");
}

TEST_F(DbLayer, ScriptErrorsNameTheStatement) {
  Transaction tr(att_);
  try {
    // A failing statement raises DbError with the engine's codes, and its message says which
    // statement failed: here the second.
    RunScript(tr, "INSERT INTO T (ID) VALUES (1);\nSELEC broken FROM T;");
    FAIL() << "expected an error";
  } catch (const DbError& e) {
    EXPECT_EQ(e.Code(), codes::kDsqlError);
    EXPECT_EQ(e.SqlCode(), -104);
    EXPECT_NE(std::string(e.what()).find("statement 2"), std::string::npos) << e.what();
  }
}

TEST_F(DbLayer, ForcedWritesSwitchIsReadBack) {
  // Forced writes are switched by file path through the services call and read back through the
  // open attachment.
  SetForcedWrites(path_, false, ServerAccount());
  EXPECT_FALSE(ForcedWrites(att_));
  SetForcedWrites(path_, true, ServerAccount());
  EXPECT_TRUE(ForcedWrites(att_));
}

// The schema is loaded with forced writes off for speed; the company handed out must have them on.
TEST(CreatedDatabase, CompanyHasForcedWritesOnAfterSchemaLoad) {
  test::TempDir dir;
  // Loading the schema must leave forced writes on. The CARI lookup shows the schema was actually
  // loaded.
  Attachment att = devir::CreateCompanyDatabase(dir.File("new.fdb"));
  EXPECT_TRUE(ForcedWrites(att));
  Transaction tr(att);
  EXPECT_FALSE(
      QueryAll(tr, "SELECT FIRST 1 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CARI'").empty());
}

// The first attachment of a database sets its page cache when it asks for one.
TEST(CreatedDatabase, FirstAttachmentSetsThePageCache) {
  test::TempDir dir;
  const std::string path = dir.File("cache.fdb");
  test::CopyTemplate("company.fdb", path);
  ConnectParams params = ServerAccount();
  // The page cache is set through the connect parameters on the first attachment and read back
  // from MON$DATABASE.
  params.pageBuffers = 5000;
  Attachment att = Attachment::Open(path, params);
  Transaction tr(att);
  EXPECT_EQ(QueryAll(tr, "SELECT MON$PAGE_BUFFERS FROM MON$DATABASE")[0][0].AsInt(), 5000);
}

TEST_F(DbLayer, AttachedUserNamesCountEachAttachment) {
  EXPECT_EQ(att_.AttachedUserNames().size(), 1u);
  Attachment second = Attachment::Open(path_, ServerAccount());
  // One entry is listed per attachment, so two attachments by the same account give two names.
  const auto names = att_.AttachedUserNames();
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "SYSDBA");
}

TEST(DbErrors, CarryFirebirdCodes) {
  test::TempDir dir;
  try {
    Attachment::Open(dir.File("missing.fdb"), ServerAccount());
    FAIL() << "expected an error";
  } catch (const DbError& e) {
    // Opening a missing file throws DbError with the I/O code, and the message names the file.
    EXPECT_EQ(e.Code(), codes::kIoError);
    EXPECT_NE(std::string(e.what()).find("missing.fdb"), std::string::npos) << e.what();
  }
}

TEST(CompanyTemplate, HoldsTheSchemaVersion) {
  test::TempDir dir;
  test::CopyTemplate("company.fdb", dir.File("c.fdb"));
  Attachment att = Attachment::Open(dir.File("c.fdb"), ServerAccount());
  Transaction tr(att);
  EXPECT_EQ(tr.QueryValue("SELECT VERSIYON FROM GDBINFO").AsString(), "4.0.5");
}

// A page the engine could not write, also behind the error the engine puts in front when undoing
// the statement met the same page; not an error that only says so in its own words.
TEST(PageWriteFailure, IsToldByTheEngineMessage) {
  const std::string write =
      "I/O error during \"write\" operation for file \"/x/K.fdb\"\n-Error while trying to write "
      "to file\n-No space left on device";
  // PageWriteFailed is true for an I/O error on a "write" operation, including when it sits behind
  // another error in front of it. It is false for a "lock" I/O error, and for text that only
  // mentions running out of space.
  const struct {
    long code;
    std::string text;
    bool failed;
  } cases[] = {
      {codes::kIoError, write, true},
      {335544542, "Error during savepoint backout - transaction invalidated\n-" + write, true},
      {codes::kIoError, "I/O error during \"lock\" operation for file \"/x/K.fdb\"", false},
      {335544517, "exception 1\n-DEVIR_TEST_DOLU\n-No space left on device", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PageWriteFailed(DbError(c.code, -902, c.text)), c.failed) << c.text;
}

}  // namespace
}  // namespace devir::db
