// The payroll months and cumulative rows a cards run carries for personnel, on small fixtures:
// the months the day counts need, the year so far as one cumulative row, the previous
// workplace's base, repeated runs, and the payroll step as a whole.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "balances/opening_balances.h"
#include "engine/run_messages.h"
#include "run/dispatcher.h"
#include "support/cards_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;
using Fields = std::vector<std::pair<std::string, db::Value>>;

class PayrollTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    // Personnel 1 to 5 are in the target as 101 to 105, workplaces 1 and 2 as 11 and 12;
    // personnel 6 was not carried.
    for (int p = 1; p <= 5; ++p) ctx.Links.LinkAdd(LinkNo::kPersonnel, p, 100 + p);
    ctx.Links.LinkAdd(LinkNo::kWorkplaces, 1, 11);
    ctx.Links.LinkAdd(LinkNo::kWorkplaces, 2, 12);
    SourceSql(
        "INSERT INTO PERSONEL (ID, KOD) VALUES (1, 'P1'); INSERT INTO PERSONEL (ID, KOD) VALUES "
        "(2, 'P2'); INSERT INTO PERSONEL (ID, KOD) VALUES (3, 'P3'); INSERT INTO PERSONEL (ID, "
        "KOD) VALUES (4, 'P4'); INSERT INTO PERSONEL (ID, KOD) VALUES (5, 'P5'); INSERT INTO "
        "PERSONEL (ID, KOD) VALUES (6, 'P6');");
    TargetSql(
        "SET GENERATOR PERS_PUANTAJ_AYLIK_ID_GEN TO 500; SET GENERATOR "
        "PERS_PUANTAJ_AYLIK_DEVIR_ID_GEN TO 700; INSERT INTO PERSONEL (ID, KOD) VALUES (101, "
        "'P1'); INSERT INTO PERSONEL (ID, KOD) VALUES (102, 'P2'); INSERT INTO PERSONEL (ID, KOD) "
        "VALUES (105, 'P5');");
    ctx.New.CommitRetaining();
  }

  // A payroll row of the source: personnel, year, month (-1 a cumulative row), workplace,
  // insured days and any further columns.
  void Month(int personnel, int year, int month, int workplace, int days, Fields more = {}) {
    std::string names = "ID, PERSONELID, YIL, AY, ISYERIID, KIDEMFISID, SIGORTAGUNU";
    std::string marks = "?, ?, ?, ?, ?, ?, ?";
    std::vector<db::Value> values = {++lastId_, personnel, year, month, workplace, 9, days};
    for (auto& [name, value] : more) {
      names += ", " + name;
      marks += ", ?";
      values.push_back(value);
    }
    Source().Execute("INSERT INTO PERS_PUANTAJ_AYLIK (" + names + ") VALUES (" + marks + ")",
                     values);
    Source().CommitRetaining();
  }
  // Months of a year with the same insured days.
  void Months(int personnel, int year, int from, int to, int days, int workplace = 1) {
    for (int m = from; m <= to; ++m) Month(personnel, year, m, workplace, days);
  }

  bool Step() {
    ctx.Out.ReportLines.clear();
    CarryCumulativePayroll(ctx, CarryPayroll);
    return ctx.Out.ReportLines.empty();
  }

  Rows Carried() {
    return Committed(
        "SELECT PERSONELID, YIL, AY, ISYERIID, KIDEMFISID, SIGORTAGUNU FROM "
        "PERS_PUANTAJ_AYLIK_DEVIR ORDER BY PERSONELID, YIL DESC, AY DESC");
  }

  int lastId_ = 0;
};

TEST_F(PayrollTest, AJanuaryTransferCarriesTheMonthsTheDayCountsNeedAndEveryCumulativeRow) {
  ctx.In.TransferDate = {2026, 1, 1};
  Months(1, 2025, 1, 12, 30);  // 120 days after four months back from December
  Months(2, 2025, 1, 12, 28);  // 112 after four: a fifth is needed
  Months(3, 2025, 1, 5, 30);   // left in May: six empty months end the walk
  // Unpaid December (a row without insured days), November missing, then full months.
  Month(4, 2025, 12, 2, 0);
  Months(4, 2025, 1, 10, 30, 2);
  Months(6, 2025, 1, 12, 30);  // not in the target
  Month(1, 2024, -1, 1, 360, {{"GELIRVERMAT", db::Decimal{12345678, 2}}});
  Month(1, 2023, -1, 2, 300);
  Month(6, 2024, -1, 1, 360);

  EXPECT_TRUE(Step());
  EXPECT_EQ(ctx.Out.Warnings, Rows{});
  EXPECT_EQ(Carried(), (Rows{"101|2025|12|11|0|30", "101|2025|11|11|0|30", "101|2025|10|11|0|30",
                             "101|2025|9|11|0|30", "102|2025|12|11|0|28", "102|2025|11|11|0|28",
                             "102|2025|10|11|0|28", "102|2025|9|11|0|28", "102|2025|8|11|0|28",
                             "104|2025|12|12|0|0", "104|2025|10|12|0|30", "104|2025|9|12|0|30",
                             "104|2025|8|12|0|30", "104|2025|7|12|0|30"}));
  // Every cumulative row, none built for the new year; no previous workplace's base.
  EXPECT_EQ(Committed("SELECT ID, PERSONELID, YIL, AY, ISYERIID, KIDEMFISID, SIGORTAGUNU, "
                      "GELIRVERMAT FROM PERS_PUANTAJ_AYLIK ORDER BY ID"),
            (Rows{"501|101|2023|-1|12|0|300|0.0000", "502|101|2024|-1|11|0|360|123456.7800"}));
  EXPECT_EQ(Committed("SELECT SUM(ONCEISYERKMAT) FROM PERSONEL"), Rows{"0.0000"});
  EXPECT_EQ(Committed("SELECT YIL, AY, ISYERIID, MUHFISID FROM PERS_PUANTAJ_AYLIK_FIS"),
            Rows{"2024|-1|11|-1"});
}

TEST_F(PayrollTest, AMidYearTransferBuildsTheYearSoFarAndTheBaseReached) {
  ctx.In.TransferDate = {2025, 7, 1};
  // Personnel 1 came with 5 000.00 of base from a previous workplace; the year's running base
  // (KUMVERGIMAT) starts there. In June the wage rises and the workplace changes.
  int64_t running = 500000;
  for (int m = 1; m <= 6; ++m) {
    const int64_t base = 100000 + m * 1000;  // 1 010.00, 1 020.00, ...
    Month(1, 2025, m, m == 6 ? 2 : 1, 30,
          {{"KUMVERGIMAT", db::Decimal{running, 2}},
           {"GELIRVERMAT", db::Decimal{base, 2}},
           {"NORMALGUN", 26},
           {"NORMALSAAT", db::Decimal{m % 2 ? 730 : 845, 2}},  // 7.30 and 8.45 hours.minutes
           {"FAZLAMESAI1", db::Decimal{m == 3 ? 150 : 0, 2}},
           {"BRUTUCRET", db::Decimal{2000001 + m, 4}},
           {"EKODEME20", db::Decimal{10000, 2}},
           {"AYLIKUCRET", db::Decimal{m == 6 ? 250000 : 200000, 2}},
           {"KIDEMHESAP", 1},
           {"EKSIKGUNID", 7},
           {"FISTOPLAM", db::Decimal{99, 0}},
           {"CIKISSEBEPID", m},
           {"GIRISTARIH", db::Date{2025, 1, 1}}});
    running += base;
  }
  Month(1, 2025, 7, 2, 30);  // after the transfer date: not part of the year so far
  Month(1, 2025, -1, 1, 1);  // a stale row of the year: built again from the months
  Month(1, 2024, -1, 1, 360);
  Month(2, 2024, 12, 1, 30);  // nothing this year: no row of the year, no base, and the walk
                              // ends before it reaches December
  Month(2, 2024, -1, 1, 360);

  EXPECT_TRUE(Step());
  EXPECT_EQ(ctx.Out.Warnings, Rows{});
  // 5 000.00 + 1 010.00 + ... + 1 060.00
  EXPECT_EQ(Committed("SELECT ID, ONCEISYERKMAT FROM PERSONEL ORDER BY ID"),
            (Rows{"101|11210.0000", "102|0.0000", "105|0.0000"}));
  const std::string year =
      "SELECT PERSONELID, YIL, AY, ISYERIID, SIGORTAGUNU, NORMALGUN, NORMALSAAT, FAZLAMESAI1, "
      "GELIRVERMAT, KUMVERGIMAT, BRUTUCRET, EKODEME20, AYLIKUCRET, KIDEMHESAP, EKSIKGUNID, "
      "KIDEMFISID, FISTOPLAM, CIKISSEBEPID, GIRISTARIH FROM PERS_PUANTAJ_AYLIK WHERE AY = -1 "
      "ORDER BY PERSONELID, YIL";
  // Hours: 3 x 7.30 + 3 x 8.45 = 48.45; June's running base, wage and leaving reason.
  const Rows expected = {
      "101|2024|-1|11|360|0|0.00|0.00|0.0000|0.0000|0.0000|0.0000|0.0000|0|-1|0|0.0000|-1|<null>",
      "101|2025|-1|12|180|156|48.45|1.50|6210.0000|10150.0000|1200.0027|600.0000|2500.0000|0|"
      "-1|-1|0.0000|6|2025-01-01",
      "102|2024|-1|11|360|0|0.00|0.00|0.0000|0.0000|0.0000|0.0000|0.0000|0|-1|0|0.0000|-1|<null>"};
  EXPECT_EQ(Committed(year), expected);
  EXPECT_EQ(Carried(), (Rows{"101|2025|6|12|0|30", "101|2025|5|11|0|30", "101|2025|4|11|0|30",
                             "101|2025|3|11|0|30"}));

  // A second run replaces the rows; it does not add to them.
  StartNextRun(true);
  ctx.In.TransferDate = {2025, 7, 1};
  for (int p = 1; p <= 5; ++p) ctx.Links.LinkAdd(LinkNo::kPersonnel, p, 100 + p);
  ctx.Links.LinkAdd(LinkNo::kWorkplaces, 1, 11);
  ctx.Links.LinkAdd(LinkNo::kWorkplaces, 2, 12);
  EXPECT_TRUE(Step());
  EXPECT_EQ(Committed(year), expected);
  EXPECT_EQ(Carried().size(), 4u);
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM PERS_PUANTAJ_AYLIK_FIS"), Rows{"1"});
}

// An old database may leave a month's running figures empty: the year's row keeps the month
// before's instead of losing them, and the run's report names the month.
TEST_F(PayrollTest, AnEmptyRunningFigureKeepsTheMonthBefore) {
  ctx.In.TransferDate = {2025, 7, 1};
  for (int m = 1; m <= 6; ++m)
    Month(1, 2025, m, 1, 30,
          {{"KUMVERGIMAT", m == 6 ? db::Value() : db::Value(db::Decimal{100000 * m, 2})},
           {"AYLIKUCRET", m == 6 ? db::Value() : db::Value(db::Decimal{200000, 2})}});
  EXPECT_FALSE(Step());
  EXPECT_EQ(Committed("SELECT KUMVERGIMAT, AYLIKUCRET FROM PERS_PUANTAJ_AYLIK WHERE AY = -1"),
            Rows{"5000.0000|2000.0000"});
  EXPECT_EQ(ctx.Out.ReportLines,
            Rows{"Kümülatif matrahı boş puantaj: PERS_PUANTAJ_AYLIK 6, kart P1: Kümülatif vergi "
                 "matrahı boş: yılın toplamında önceki ayın değeri alınır"});
}

TEST_F(PayrollTest, AFailingPassLeavesNothingOfTheStep) {
  ctx.In.TransferDate = {2026, 1, 1};
  Months(1, 2025, 1, 12, 30);
  Month(1, 2024, -1, 1, 360);
  TargetSql(
      "INSERT INTO PERS_PUANTAJ_AYLIK_DEVIR (ID, PERSONELID, YIL, AY) VALUES (1, 101, 2024, 12);");
  // The target refuses the cumulative rows of the second pass.
  TargetSql(R"(
CREATE EXCEPTION NO_CUMULATIVE 'Kümülatif satır kabul edilmedi';
CREATE TRIGGER PUANTAJ_NO_CUMULATIVE FOR PERS_PUANTAJ_AYLIK ACTIVE BEFORE INSERT POSITION 5 AS
BEGIN
  IF (NEW.AY = -1) THEN EXCEPTION NO_CUMULATIVE;
END;
)");
  EXPECT_FALSE(Step());
  EXPECT_EQ(ctx.Out.ReportLines, Rows{std::string(run_text::kPayrollNotCarried)});
  ASSERT_EQ(ctx.Out.Warnings.size(), 1u);
  EXPECT_NE(ctx.Out.Warnings[0].find("NO_CUMULATIVE"), std::string::npos) << ctx.Out.Warnings[0];
  // The months of the first pass went with it, and the old months are still there.
  EXPECT_EQ(Carried(), Rows{"101|2024|12|-1|-1|0"});
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM PERS_PUANTAJ_AYLIK"), Rows{"0"});
}

}  // namespace
}  // namespace devir::test
