// The Firebird layer against real embedded databases.
#include <gtest/gtest.h>

#include "db/database.h"
#include "db/script.h"
#include "db/services.h"
#include "shell/schema.h"
#include "support/test_db.h"

namespace devir::db {
namespace {

class DbLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("t.fdb");
    att_ = Attachment::create(path_);
    Transaction tr(att_);
    runScript(tr, R"(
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
    tr.commit();
  }

  test::TempDir dir_;
  std::string path_;
  Attachment att_;
};

TEST_F(DbLayer, TurkishTextRoundTripsThroughWin1254) {
  const std::string turkish = "İıŞşĞğÜüÖöÇç";
  Transaction tr(att_);
  Statement ins(tr, "INSERT INTO T (ID, ADI) VALUES (:ID, :ADI)");
  ins.set("ID", 1).set("ADI", turkish).execute();
  tr.commit();

  // Stored as single WIN1254 bytes, not as UTF-8 sequences.
  Transaction rd(att_);
  EXPECT_EQ(rd.queryValue("SELECT OCTET_LENGTH(ADI) FROM T").asInt(), 12);
  EXPECT_EQ(rd.queryValue("SELECT ADI FROM T").asString(), turkish);
  EXPECT_EQ(rd.queryValue("SELECT ID FROM T WHERE ADI = ?", {turkish}).asInt(), 1);
}

TEST_F(DbLayer, TextOutsideWin1254IsAClearError) {
  Transaction tr(att_);
  try {
    tr.execute("INSERT INTO T (ID, ADI) VALUES (1, ?)", {"日本"});
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("WIN1254"), std::string::npos) << e.what();
  }
}

TEST_F(DbLayer, NamedAndPositionalParameters) {
  Transaction tr(att_);
  Statement ins(tr, "INSERT INTO T (ID, ADI, BUYUK) VALUES (:id, :Adi, :ID * 10)");
  EXPECT_EQ(ins.parameterCount(), 3u);
  ins.set("ID", 7).set("adi", "yedi").execute();
  Statement byPos(tr, "INSERT INTO T (ID, ADI) VALUES (?, ?)");
  byPos.set(0, 8).set(1, "sekiz").execute();
  EXPECT_THROW(byPos.set(2, 1), DbError);
  EXPECT_THROW(ins.set("NOPE", 1), DbError);

  auto rows = queryAll(tr, "SELECT ID, ADI, BUYUK FROM T ORDER BY ID");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][2].asInt64(), 70);
  EXPECT_EQ(rows[1][1].asString(), "sekiz");
  EXPECT_TRUE(rows[1][2].isNull());
}

TEST_F(DbLayer, TypedValuesKeepTheirDigits) {
  Transaction tr(att_);
  const Value values[] = {
      1,
      "Ağaç",
      static_cast<long long>(9'000'000'000LL),
      0.125,
      Decimal{-1234567, 4},
      Decimal{1234567, 6},
      Date{2025, 12, 31},
      Time::of(23, 59, 58),
      Timestamp{{2026, 1, 1}, Time::of(0, 0, 1)},
      std::string(70000, 'x'),
      Bytes{std::string("\0\x01\xff", 3)},
  };
  Statement ins(tr,
                "INSERT INTO T (ID, ADI, BUYUK, ORAN, TUTAR, KUR, TARIH, SAAT, ZAMAN, NOTLAR, "
                "RESIM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (size_t i = 0; i < std::size(values); ++i) ins.set(i, values[i]);
  ins.execute();
  // The same statement again with NULLs everywhere but the key.
  for (size_t i = 1; i < std::size(values); ++i) ins.set(i, nullptr);
  ins.set(0, 2).execute();

  Statement sel(tr,
                "SELECT ID, ADI, BUYUK, ORAN, TUTAR, KUR, TARIH, SAAT, ZAMAN, NOTLAR, RESIM "
                "FROM T ORDER BY ID");
  auto c = sel.open();
  ASSERT_TRUE(c.next());
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(c[i], values[i]) << "column " << i;
  EXPECT_EQ(c["TUTAR"].asString(), "-123.4567");
  EXPECT_EQ(c["kur"].asString(), "1.234567");
  ASSERT_TRUE(c.next());
  for (size_t i = 1; i < std::size(values); ++i) EXPECT_TRUE(c[i].isNull()) << "column " << i;
  EXPECT_FALSE(c.next());
}

TEST_F(DbLayer, AmountsAreRoundedByTheServerNotTruncated) {
  Transaction tr(att_);
  tr.execute("INSERT INTO T (ID, TUTAR) VALUES (1, ?)", {Decimal{123456, 5}});  // 1.23456
  EXPECT_EQ(tr.queryValue("SELECT TUTAR FROM T").asString(), "1.2346");
}

TEST_F(DbLayer, ColumnMetadata) {
  Transaction tr(att_);
  Statement s(tr, "SELECT ID, ADI AS AD, TUTAR, IKI_KATI, ID + 1 AS SONRAKI FROM T");
  const auto& cols = s.columns();
  ASSERT_EQ(cols.size(), 5u);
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
  for (int i = 1; i <= 3; ++i) tr.execute("INSERT INTO T (ID) VALUES (?)", {i});
  Statement sel(tr, "SELECT ID FROM T ORDER BY ID");
  auto c = sel.open();
  ASSERT_TRUE(c.next());
  tr.commitRetaining();
  EXPECT_TRUE(tr.active());
  ASSERT_TRUE(c.next());  // the cursor survives
  EXPECT_EQ(c[0].asInt(), 2);

  Attachment other = Attachment::open(path_);
  Transaction seen(other);
  EXPECT_EQ(seen.queryValue("SELECT COUNT(*) FROM T").asInt(), 3);

  tr.execute("INSERT INTO T (ID) VALUES (4)");
  tr.rollbackRetaining();
  EXPECT_TRUE(tr.active());
  EXPECT_EQ(tr.queryValue("SELECT COUNT(*) FROM T").asInt(), 3);
}

TEST_F(DbLayer, DestructorRollsBackAnUncommittedTransaction) {
  {
    Transaction tr(att_);
    tr.execute("INSERT INTO T (ID) VALUES (1)");
  }
  Transaction tr(att_);
  EXPECT_EQ(tr.queryValue("SELECT COUNT(*) FROM T").asInt(), 0);
}

TEST_F(DbLayer, ScriptRunnerInstallsAndCallsProcedures) {
  Transaction tr(att_);
  runScript(tr, R"(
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
  const auto out = exec.set("ADI", nullptr).execute();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].asInt(), 2);
  EXPECT_EQ(exec.columns()[0].name, "YENIID");

  auto rows = queryAll(tr, "SELECT * FROM T_LISTE");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1].asString(), "bir");
  EXPECT_EQ(rows[1][1].asString(), "yok; boş");
}

TEST_F(DbLayer, ScriptErrorsNameTheStatement) {
  Transaction tr(att_);
  try {
    runScript(tr, "INSERT INTO T (ID) VALUES (1);\nSELEC broken FROM T;");
    FAIL() << "expected an error";
  } catch (const DbError& e) {
    EXPECT_EQ(e.code(), codes::kDsqlError);
    EXPECT_EQ(e.sqlCode(), -104);
    EXPECT_NE(std::string(e.what()).find("statement 2"), std::string::npos) << e.what();
  }
}

TEST_F(DbLayer, ForcedWritesSwitchIsReadBack) {
  setForcedWrites(path_, false);
  EXPECT_FALSE(forcedWrites(att_));
  setForcedWrites(path_, true);
  EXPECT_TRUE(forcedWrites(att_));
}

// The schema is loaded with forced writes off for speed; the company handed out must have them on.
TEST(CreatedDatabase, CompanyHasForcedWritesOnAfterSchemaLoad) {
  test::TempDir dir;
  Attachment att = devir::createCompanyDatabase(dir.file("new.fdb"));
  EXPECT_TRUE(forcedWrites(att));
  Transaction tr(att);
  EXPECT_FALSE(queryAll(tr, "SELECT FIRST 1 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CARI'")
                   .empty());
}

// The first attachment of a database sets its page cache when it asks for one.
TEST(CreatedDatabase, FirstAttachmentSetsThePageCache) {
  test::TempDir dir;
  const std::string path = dir.file("cache.fdb");
  test::copyTemplate("company.fdb", path);
  ConnectParams params = ConnectParams::fromSettings();
  params.pageBuffers = 5000;
  Attachment att = Attachment::open(path, params);
  Transaction tr(att);
  EXPECT_EQ(queryAll(tr, "SELECT MON$PAGE_BUFFERS FROM MON$DATABASE")[0][0].asInt(), 5000);
}

TEST_F(DbLayer, AttachedUserNamesCountEachAttachment) {
  EXPECT_EQ(att_.attachedUserNames().size(), 1u);
  Attachment second = Attachment::open(path_);
  const auto names = att_.attachedUserNames();
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "SYSDBA");
}

TEST(DbErrors, CarryFirebirdCodes) {
  test::TempDir dir;
  try {
    Attachment::open(dir.file("missing.fdb"));
    FAIL() << "expected an error";
  } catch (const DbError& e) {
    EXPECT_EQ(e.code(), codes::kIoError);
    EXPECT_NE(std::string(e.what()).find("missing.fdb"), std::string::npos) << e.what();
  }
}

TEST(CompanyTemplate, HoldsTheSchemaVersion) {
  test::TempDir dir;
  test::copyTemplate("company.fdb", dir.file("c.fdb"));
  Attachment att = Attachment::open(dir.file("c.fdb"));
  Transaction tr(att);
  EXPECT_EQ(tr.queryValue("SELECT VERSIYON FROM GDBINFO").asString(), "4.0.5");
}

}  // namespace
}  // namespace devir::db
