// The earlier months a personnel's payroll in the new period depends on (PERS_PUANTAJ_AYLIK):
// the last months needed for the insurance-day counts go to PERS_PUANTAJ_AYLIK_DEVIR, the
// cumulative rows of the years (month -1) to PERS_PUANTAJ_AYLIK, and the income-tax base the
// year has reached so far to the personnel card as a previous workplace's base.
//
// Runs in a cards run after the personnel cards (link table numbers 130 and 110). A pass writes
// without committing: the payroll step commits both passes together or rolls them back.
#include <set>
#include <stdexcept>

#include "balances/opening_balances.h"
#include "balances/opening_vouchers.h"
#include "engine/draw_id.h"
#include "engine/old_data.h"
#include "engine/record_copier.h"
#include "engine/run_report.h"

namespace devir {
namespace {

inline constexpr std::string_view kLabel = "Personel Puantaj Bilgileri";
inline constexpr int kDaysNeeded = 120;      // insurance days the day counts look back over
inline constexpr int kEmptyMonthsLimit = 6;  // months in a row without insured days end the walk

// "ID+0": sorted after the personnel index found the month's rows. Ordered by walking the
// primary key instead (the plan the engine takes while the index statistics are those of an
// empty table), each look-up would read past every row of the table.
constexpr const char* kMonthSql =
    "Select * From PERS_PUANTAJ_AYLIK WHERE PERSONELID = :PERSONELID AND AY = :AY AND YIL = :YIL "
    "ORDER BY ID+0";
constexpr const char* kTaxBaseSql =
    "Select FIRST 1 GELIRVERMAT, KUMVERGIMAT from PERS_PUANTAJ_AYLIK where KUMVERGIMAT ="
    "(Select Max(KUMVERGIMAT) From PERS_PUANTAJ_AYLIK P where P.PersonelID=:P1 AND P.YIL =:Y1 "
    "AND P.AY < :M1 AND P.AY > -1) AND PersonelID=:P2 AND YIL =:Y2 AND AY < :M2 AND AY > -1 "
    "order by AY DESC";
constexpr const char* kYearMonthsSql =
    "Select * From PERS_PUANTAJ_AYLIK Where PERSONELID=:PERSONELID AND YIL =:YIL AND AY <:AY AND "
    "AY > -1 order by AY, ID";
constexpr const char* kCumulativeRowsSql =
    "Select * From PERS_PUANTAJ_AYLIK WHERE PERSONELID = :PERSONELID AND AY = -1 ORDER BY YIL, ID";
constexpr const char* kDeleteYearRowSql =
    "Delete From PERS_PUANTAJ_AYLIK Where PERSONELID=:PERSONELID AND YIL =:YIL AND AY = -1 and "
    "isyeriid=:ISYERIID";
constexpr const char* kDeleteCumulativeSql =
    "Delete From PERS_PUANTAJ_AYLIK WHERE PERSONELID = :PERSONELID AND YIL = :YIL AND AY = -1";
constexpr const char* kUpdateBaseSql =
    "Update PERSONEL SET ONCEISYERKMAT = :ONCEISYERKMAT where ID = :ID";
constexpr const char* kInsertVoucherSql =
    "INSERT INTO PERS_PUANTAJ_AYLIK_FIS (ID,YIL,AY,ISYERIID,MUHFISID) VALUES "
    "(:ID,:YIL,:AY,:ISYERIID,:MUHFISID)";

// Columns of the cumulative row that are not summed.
const std::set<std::string, std::less<>> kLastMonthColumns = {
    "KUMVERGIMAT", "AYLIKUCRET", "GUNLUKUCRET", "SAATLIKUCRET", "ASGECIMINDIRIM"};
const std::set<std::string, std::less<>> kZeroColumns = {
    "KIDEMHESAP", "IHBARHESAP",      "KIDEMKONTROL",  "IHBARGUNLUK",
    "FISTOPLAM",  "VERGIIADEMATRAH", "VERIADETOPNET", "VERIADEBAKIYE"};
const std::set<std::string, std::less<>> kNoneColumns = {"EKSIKGUNID", "KIDEMFISID"};
const std::set<std::string, std::less<>> kKeyColumns = {"ID", "PERSONELID", "YIL", "AY",
                                                        "ISYERIID"};

bool IsHoursColumn(std::string_view name) {
  return (name.size() > 4 && name.substr(name.size() - 4) == "SAAT") ||
         name.rfind("FAZLAMESAI", 0) == 0;
}

// Hours written as hours.minutes (7.30 is seven hours thirty minutes) as minutes.
int64_t Minutes(const db::Decimal& hoursMinutes) {
  const int64_t units = hoursMinutes.Rescaled(2).units;
  const int64_t magnitude = units < 0 ? -units : units;
  const int64_t minutes = magnitude / 100 * 60 + magnitude % 100;
  return units < 0 ? -minutes : minutes;
}
db::Decimal HoursMinutes(int64_t minutes) {
  const int64_t magnitude = minutes < 0 ? -minutes : minutes;
  const int64_t units = magnitude / 60 * 100 + magnitude % 60;
  return {minutes < 0 ? -units : units, 2};
}

// The year's cumulative row built from its months, in month order: days and amounts summed,
// hours summed as durations, the running figures of the last month, the rest fixed.
class CumulativeRow {
 public:
  explicit CumulativeRow(const std::vector<db::Column>& columns)
      : columns_(columns), values_(columns.size()), minutes_(columns.size(), 0) {}

  void Add(const std::vector<db::Value>& row) {
    for (size_t i = 0; i < columns_.size(); ++i) {
      const std::string& name = columns_[i].name;
      const db::Value& v = row[i];
      if (IsHoursColumn(name)) {
        minutes_[i] += Minutes(v.AsDecimal());
      } else if (kLastMonthColumns.count(name)) {
        // A running figure left empty in a month keeps the month before's.
        if (!v.IsNull()) values_[i] = v;
      } else if (!Summed(name, v)) {
        values_[i] = v;
      } else if (v.GetKind() == db::Value::Kind::Decimal) {
        const db::Decimal soFar =
            values_[i].IsNull() ? db::Decimal{0, v.AsDecimal().scale} : values_[i].AsDecimal();
        values_[i] = Plus(soFar, v.AsDecimal());
      } else if (v.GetKind() == db::Value::Kind::Integer) {
        values_[i] = values_[i].AsInt64(0) + v.AsInt64();
      }
    }
  }

  // Binds the row to the prepared INSERT over the same columns.
  void Bind(db::Statement& s, int id, int personnel, int year, int workplace) const {
    for (size_t i = 0; i < columns_.size(); ++i) {
      const std::string& name = columns_[i].name;
      if (columns_[i].readOnly) continue;
      db::Value v = values_[i];
      if (IsHoursColumn(name))
        v = HoursMinutes(minutes_[i]);
      else if (kZeroColumns.count(name))
        v = 0;
      else if (kNoneColumns.count(name))
        v = -1;
      s.Set(name, v);
    }
    s.Set("ID", id);
    s.Set("PERSONELID", personnel);
    s.Set("YIL", year);
    s.Set("AY", -1);
    s.Set("ISYERIID", workplace);
  }

 private:
  // Days and amounts are summed; keys, references and dates take the last month's value.
  static bool Summed(std::string_view name, const db::Value& v) {
    if (kKeyColumns.count(name) || kZeroColumns.count(name) || kNoneColumns.count(name))
      return false;
    if (name.size() > 2 && name.substr(name.size() - 2) == "ID") return false;
    const auto kind = v.GetKind();
    return kind == db::Value::Kind::Decimal || kind == db::Value::Kind::Integer ||
           kind == db::Value::Kind::Null;
  }

  const std::vector<db::Column>& columns_;
  std::vector<db::Value> values_;
  std::vector<int64_t> minutes_;
};

class PayrollPass {
 public:
  PayrollPass(TransferContext& ctx, bool mainPass)
      : ctx_(ctx),
        main_(mainPass),
        table_(mainPass ? "PERS_PUANTAJ_AYLIK" : "PERS_PUANTAJ_AYLIK_DEVIR"),
        generator_(mainPass ? "PERS_PUANTAJ_AYLIK_ID_GEN" : "PERS_PUANTAJ_AYLIK_DEVIR_ID_GEN"),
        year_(ctx.In.TransferDate.year),
        month_(ctx.In.TransferDate.month) {}

  void Run() {
    RecordCopier copier(ctx_);
    ctx_.StartStep(kLabel, main_ ? "Kümülatif Bilgiler Aktarılıyor" : "Devir Ayları Aktarılıyor");
    ctx_.RowCount = copier.CountRows(ctx_.SourceCountQuery, "PERSONEL");
    copier.OpenSelect(ctx_.SourceQuery, "Select ID From PERSONEL ORDER BY ID");
    int number = 0;
    const auto reading = ctx_.SourceQuery.Read();
    while (ctx_.SourceQuery.Next()) {
      ctx_.Progress.ReportRow(++number, ctx_.RowCount);
      const int id = ctx_.SourceQuery[0].AsInt(-1);
      // Payroll of personnel that the target does not hold would belong to nobody there.
      const int personnel = ctx_.Links.LinkTarget(LinkNo::kPersonnel, id);
      if (personnel < 0) continue;
      if (main_) {
        CumulativeRows(id, personnel);
      } else {
        CarriedMonths(id, personnel);
        if (month_ >= 2) {
          PreviousWorkplaceBase(id, personnel);
          YearSoFar(id, personnel);
        }
      }
    }
  }

 private:
  // Copies the current row of SourceDetailQuery into the pass's table; its workplace's target.
  int CopyRow(int personnel) {
    const WorkQuery& from = ctx_.SourceDetailQuery;
    WorkQuery& to = ctx_.TargetInsertQuery;
    const int id = DrawId(ctx_.TargetLookupQuery, generator_);
    to.Prepare(InsertSql(from));
    RecordCopier::CopyFieldValues(from, to, true);
    const int workplace = ctx_.Links.LinkTarget(LinkNo::kWorkplaces, from["ISYERIID"].AsInt(-1));
    db::Statement& s = to.Statement();
    s.Set("ID", id);
    s.Set("PERSONELID", personnel);
    s.Set("ISYERIID", workplace);
    s.Set("KIDEMFISID", 0);
    to.ExecutePrepared();
    CountWritten(table_);
    return workplace;
  }

  // A row of `table` written: carried once the step commits.
  void CountWritten(std::string_view table) {
    ctx_.New.CountWritten(std::string(kLabel) + " (" + std::string(table) + ")");
  }

  const std::string& InsertSql(const WorkQuery& from) {
    if (insertSql_.empty()) insertSql_ = RecordCopier(ctx_).InsertSqlFor(from, table_);
    return insertSql_;
  }

  // Back from the last closed month until the months read hold 120 insured days, or six months
  // in a row hold none.
  void CarriedMonths(int id, int personnel) {
    int m = month_ - 1, y = year_;
    int days = 0, emptyInARow = 0;
    while (days < kDaysNeeded) {
      if (m < 1) {
        m = 12;
        --y;
      }
      const db::Value params[] = {id, m, y};
      WorkQuery& rows = ctx_.SourceDetailQuery;
      rows.Open(kMonthSql, params);
      int monthDays = 0;
      const auto reading = rows.Read();
      while (rows.Next()) {
        CopyRow(personnel);
        monthDays += rows["SIGORTAGUNU"].AsInt(0);
      }
      --m;
      days += monthDays > 0 ? monthDays : 0;
      emptyInARow = monthDays > 0 ? 0 : emptyInARow + 1;
      if (emptyInARow >= kEmptyMonthsLimit) break;
    }
  }

  // The income-tax base the year reached before the new period: the largest running base of
  // the year's months plus that month's own base.
  void PreviousWorkplaceBase(int id, int personnel) {
    const db::Value params[] = {id, year_, month_, id, year_, month_};
    WorkQuery& q = ctx_.SourceCountQuery;
    q.Open(kTaxBaseSql, params);
    if (!q.Next()) return;
    const db::Decimal base = Plus(q[1].AsDecimal(), q[0].AsDecimal());
    q.Close();
    if (Sign(base) <= 0) return;
    const db::Value update[] = {base, personnel};
    ctx_.TargetLookupQuery.Execute(kUpdateBaseSql, update);
  }

  // The cumulative row of the months of the transfer date's year before it.
  void YearSoFar(int id, int personnel) {
    const db::Value params[] = {id, year_, month_};
    WorkQuery& rows = ctx_.SourceDetailQuery;
    rows.Open(kYearMonthsSql, params);
    const auto reading = rows.Read();
    if (!rows.Next()) return;
    CumulativeRow sum(rows.Columns());
    int workplace = -1;
    do {
      sum.Add(rows.Row());
      workplace = rows["ISYERIID"].AsInt(-1);
    } while (rows.Next());
    const int targetWorkplace = ctx_.Links.LinkTarget(LinkNo::kWorkplaces, workplace);

    const db::Value key[] = {personnel, year_, targetWorkplace};
    ctx_.TargetLookupQuery.Execute(kDeleteYearRowSql, key);
    const int newId = DrawId(ctx_.TargetLookupQuery, "PERS_PUANTAJ_AYLIK_ID_GEN");
    // The months' cursor is past its end; its statement still describes the columns.
    db::Statement& s =
        ctx_.TargetDetailQuery.Prepare(RecordCopier::BuildInsertSql(rows, "PERS_PUANTAJ_AYLIK"));
    sum.Bind(s, newId, personnel, year_, targetWorkplace);
    ctx_.TargetDetailQuery.ExecutePrepared();
    CountWritten("PERS_PUANTAJ_AYLIK");
  }

  // The years' cumulative rows, each replacing the target's row of that personnel and year;
  // the year of the transfer date is built from its months instead (unless that is January).
  void CumulativeRows(int id, int personnel) {
    const db::Value params[] = {id};
    WorkQuery& rows = ctx_.SourceDetailQuery;
    rows.Open(kCumulativeRowsSql, params);
    int lastYear = 0, lastWorkplace = -1;
    const auto reading = rows.Read();
    while (rows.Next()) {
      const int year = rows["YIL"].AsInt(0);
      if (month_ != 1 && year == year_) continue;
      const db::Value key[] = {personnel, year};
      ctx_.TargetLookupQuery.Execute(kDeleteCumulativeSql, key);
      lastWorkplace = CopyRow(personnel);
      lastYear = year;
    }
    if (lastYear > 0) EnsureVoucher(lastYear, lastWorkplace);
  }

  // A payroll voucher header for the year's cumulative row, so that the suite finds the row.
  void EnsureVoucher(int year, int workplace) {
    try {
      RecordCopier copier(ctx_);
      const db::Value key[] = {year, -1, workplace};
      if (copier.LookupId(ctx_.TargetLookupQuery, "PERS_PUANTAJ_AYLIK_FIS",
                          "YIL=:YIL AND AY=:AY AND ISYERIID=:ISYERIID", "ID", key) >= 0)
        return;
      const db::Value row[] = {DrawId(ctx_.TargetLookupQuery, "PERS_PUANTAJ_AYLIK_FIS_ID_GEN"),
                               year, -1, workplace, -1};
      ctx_.TargetLookupQuery.Execute(kInsertVoucherSql, row);
      CountWritten("PERS_PUANTAJ_AYLIK_FIS");
    } catch (const std::runtime_error& e) {
      NoteIgnoredError(ctx_, "PERS_PUANTAJ_AYLIK_FIS", e);
    }
  }

  TransferContext& ctx_;
  const bool main_;
  const std::string table_, generator_;
  const int year_, month_;
  std::string insertSql_;
};

}  // namespace

std::string_view PayrollVoucherInsertSql() { return kInsertVoucherSql; }

bool CarryPayroll(TransferContext& ctx, bool mainPass) {
  ReportNulls(ctx, NullPhase::kPayroll);
  try {
    PayrollPass(ctx, mainPass).Run();
    return true;
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, kLabel, e);
    ctx.New.RollbackRetaining();
    return false;
  }
}

}  // namespace devir
