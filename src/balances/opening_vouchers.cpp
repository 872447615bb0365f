/*
 * Implements what the current-account, cash and bank opening phases share: exact scaled-integer
 * arithmetic on balances, reading every card's monthly totals and names in one query each, finding
 * a card's last movement before the transfer date, and writing opening ("DEVİR-") vouchers with
 * their movements. A phase gets or creates a branch's voucher through BranchVoucher. That records
 * it in a BranchVoucherList with the target's commit count, so a rollback can drop it. The phase
 * then writes each movement on that voucher with WriteCariMovement or WriteTreasuryMovement.
 * EarlierOpeningVouchers is built before those writes and RemoveEmptied is called after them, so
 * it can compare which vouchers held movements before and after.
 */
#include "balances/opening_vouchers.h"

#include <algorithm>
#include <stdexcept>

#include "engine/record_copier.h"
#include "engine/run_report.h"

namespace devir {
namespace {

// 10 to the n-th by repeated multiplication, and 1 for any n of 0 or less. Times calls it with the
// difference of two scales.
int64_t Pow10(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

db::Decimal AtScale(const db::Decimal& a, int scale) { return a.Rescaled(scale); }

// The INSERT of a voucher header: every column bound to the parameter of its own name.
constexpr const char* kVoucherInsert =
    "INSERT INTO CARI_FIS (ID,OWN_BOLUMID,OWN_FISTIP,OWNERID,BOLUMID,FISTIP,FISNO,FISTAR,KARTID,"
    "ADI,TUTAR,DOVIZID,KUR_YEREL,YEREL_TUTAR,KUR_RAPOR,CI_KARTID,CI_ADI,CI_TUTAR,CI_DOVIZID,"
    "CI_KUR_YEREL,CI_YEREL_TUTAR,POSAKTARFISID,MUHFISID,BASIMYAPILDI,KDV_MATRAHI,KDV_TUTARI,"
    "KDVORANI,KKISLEMTAR,KKVADE,OZELGRUP1,OZELGRUP2,OZELALAN1,OZELALAN2,IZAH,NOTLAR,VF_TOPLAMI,"
    "VF_TAHSIL_EDILEN,VF_TAHSIL_EDILEN_YT,SUBEID,CI_SUBEID,YETKIKODID,GENELGRUP1,GENELGRUP2) "
    "VALUES (:ID,:OWN_BOLUMID,:OWN_FISTIP,:OWNERID,:BOLUMID,:FISTIP,:FISNO,:FISTAR,:KARTID,:ADI,"
    ":TUTAR,:DOVIZID,:KUR_YEREL,:YEREL_TUTAR,:KUR_RAPOR,:CI_KARTID,:CI_ADI,:CI_TUTAR,:CI_DOVIZID,"
    ":CI_KUR_YEREL,:CI_YEREL_TUTAR,:POSAKTARFISID,:MUHFISID,:BASIMYAPILDI,:KDV_MATRAHI,"
    ":KDV_TUTARI,:KDVORANI,:KKISLEMTAR,:KKVADE,:OZELGRUP1,:OZELGRUP2,:OZELALAN1,:OZELALAN2,:IZAH,"
    ":NOTLAR,:VF_TOPLAMI,:VF_TAHSIL_EDILEN,:VF_TAHSIL_EDILEN_YT,:SUBEID,:CI_SUBEID,:YETKIKODID,"
    ":GENELGRUP1,:GENELGRUP2)";

// WriteCariMovement and WriteTreasuryMovement prepare these procedure calls on TargetProc and bind
// each parameter by its name. The cash and bank calls differ only in the card parameter, KASAID or
// HESAPID.
constexpr const char* kCariMovement =
    "EXECUTE PROCEDURE CARI_HAREKET_INSUPD(:INSUPD, :OWN_BOLUMID, :OWNERID, :FISTIPI, :CARIID, "
    ":CARIADI, :EVRAKNO, :ISLEMTARIHI, :ISLEMTIPI, :TUTAR, :DOVIZID, :KUR_YEREL, :YEREL_TUTAR, "
    ":KUR_RAPOR, :IZAH, :OZELGRUP1, :OZELGRUP2, :OZELGRUP3, :OZELGRUP4, :OZELGRUP5, :OZELALAN1, "
    ":OZELALAN2, :OZELALAN3, :OZELALAN4, :OZELALAN5, :TARIH, :TAKSITNO, :SUBEID, :YETKIKODID)";

constexpr const char* kCashMovement =
    "EXECUTE PROCEDURE KASA_HAREKET_INSUPD(:INSUPD, :OWN_BOLUMID, :OWNERID, :FISTIPI, :KASAID, "
    ":EVRAKNO, :ISLEMTARIHI, :ISLEMTIPI, :TUTAR, :DOVIZID, :KUR_YEREL, :YEREL_TUTAR, :KUR_RAPOR, "
    ":IZAH, :OZELGRUP1, :OZELGRUP2, :OZELALAN1, :OZELALAN2, :SUBEID, :YETKIKODID)";

constexpr const char* kBankMovement =
    "EXECUTE PROCEDURE BANKA_HAREKET_INSUPD(:INSUPD, :OWN_BOLUMID, :OWNERID, :FISTIPI, :HESAPID, "
    ":EVRAKNO, :ISLEMTARIHI, :ISLEMTIPI, :TUTAR, :DOVIZID, :KUR_YEREL, :YEREL_TUTAR, :KUR_RAPOR, "
    ":IZAH, :OZELGRUP1, :OZELGRUP2, :OZELALAN1, :OZELALAN2, :SUBEID, :YETKIKODID)";

// The movement's document number (EVRAKNO): its own number when one is set, otherwise the number
// of the voucher it sits on.
const std::string& NumberOf(const OpeningMovement& m) {
  return m.number.empty() ? m.voucher.number : m.number;
}

}  // namespace

std::string_view VoucherHeaderInsertSql() { return kVoucherInsert; }

// Both operands are first brought to the larger scale, so their units can be subtracted directly.
// For example 1.5 (15 at scale 1) minus 0.25 (25 at scale 2) becomes 150 − 25 = 125 at scale 2,
// that is 1.25.
db::Decimal Minus(const db::Decimal& a, const db::Decimal& b) {
  const int scale = std::max(a.scale, b.scale);
  return {AtScale(a, scale).units - AtScale(b, scale).units, scale};
}

// Same alignment as Minus, with the units added instead.
db::Decimal Plus(const db::Decimal& a, const db::Decimal& b) {
  const int scale = std::max(a.scale, b.scale);
  return {AtScale(a, scale).units + AtScale(b, scale).units, scale};
}

// Negates the units and keeps the scale, so the result is exact.
db::Decimal Abs(const db::Decimal& a) { return {a.units < 0 ? -a.units : a.units, a.scale}; }

int Sign(const db::Decimal& a) { return a.units > 0 ? 1 : a.units < 0 ? -1 : 0; }

// The product of the units is formed in 128 bits at the sum of the two scales. Reaching a larger
// scale only multiplies. A smaller scale divides, then moves one unit away from zero when twice
// the remainder's size reaches the divisor. Example: 1.2345 × 10.05 is 12345 × 1005 = 12406725 at
// scale 6. To scale 4 the divisor is 100, giving q = 124067 and r = 25; since 50 < 100 the result
// is 12.4067.
db::Decimal Times(const db::Decimal& a, const db::Decimal& b, int scale) {
  const __int128 product = static_cast<__int128>(a.units) * b.units;
  const int productScale = a.scale + b.scale;
  if (scale >= productScale)
    return {static_cast<int64_t>(product * Pow10(scale - productScale)), scale};
  const __int128 divisor = Pow10(productScale - scale);
  __int128 q = product / divisor;
  const __int128 r = product % divisor;
  // C++ division truncates toward zero and the remainder takes the product's sign, hence the
  // absolute value and the sign-dependent step. An exact half, where twice r equals the divisor,
  // rounds away from zero.
  if (2 * (r < 0 ? -r : r) >= divisor) q += product < 0 ? -1 : 1;
  return {static_cast<int64_t>(q), scale};
}

// Sign 1 maps to 0, −1 to 1 and 0 to 2.
int SignCode(const db::Decimal& net) {
  switch (Sign(net)) {
    case 1:
      return 0;
    case -1:
      return 1;
    default:
      return 2;
  }
}

// Example: transaction and local codes both 0 with a reporting code of 1 agree only when
// singleCurrencyCheck is true.
bool SignsAgree(int sTx, int sLoc, int sRep, bool singleCurrencyCheck) {
  return sTx == sLoc && (singleCurrencyCheck || sTx == sRep);
}

// Each net is debit minus credit within its own pair, so a positive net gets SignCode 0.
BalanceNets TotalsGroup::Nets() const {
  return {Minus(debit, credit), Minus(debitLocal, creditLocal), Minus(debitReport, creditReport)};
}

// Columns are read by position 0 to 8, so the query must list them in that order. Groups are
// appended as rows arrive, keeping the query's ordering within each card. The currency stays a raw
// value, while the card ID and branch are read with AsInt(-1).
CardTotals ReadCardTotals(WorkQuery& ds, const std::string& sql) {
  CardTotals totals;
  ds.Open(sql);
  while (ds.Next()) {
    TotalsGroup g;
    g.currency = ds[1];
    g.branch = ds[2].AsInt(-1);
    g.debit = ds[3].AsDecimal();
    g.credit = ds[4].AsDecimal();
    g.debitLocal = ds[5].AsDecimal();
    g.creditLocal = ds[6].AsDecimal();
    g.debitReport = ds[7].AsDecimal();
    g.creditReport = ds[8].AsDecimal();
    totals[ds[0].AsInt(-1)].push_back(std::move(g));
  }
  return totals;
}

// The table and column names are pasted into the SQL text. Through emplace, a repeated ID keeps
// its first text.
std::unordered_map<int, std::string> ReadCardTexts(WorkQuery& ds, std::string_view table,
                                                   std::string_view column) {
  std::unordered_map<int, std::string> texts;
  ds.Open("SELECT ID, " + std::string(column) + " FROM " + std::string(table));
  while (ds.Next()) texts.emplace(ds[0].AsInt(-1), ds[1].AsString());
  return texts;
}

// Only January crosses a year boundary, giving December of the previous year; any other month
// gives the month before in the same year.
LimitMonth MonthBefore(const db::Date& date) {
  return date.month == 1 ? LimitMonth{date.year - 1, 12} : LimitMonth{date.year, date.month - 1};
}

// Example for a limit of month 3: every month of earlier positive years plus months 1 to 3 of the
// limit year. Later years, and rows with year or month 0, are excluded.
std::string MonthsUpTo(const LimitMonth& limit) {
  const std::string y = std::to_string(limit.year), m = std::to_string(limit.month);
  return "(YIL > 0 AND YIL <=" + y + ") AND " + "(AY > 0 AND (YIL < " + y + " OR " + "(YIL = " + y +
         " AND AY <= " + m + ")))";
}

// ds is closed first so it can be prepared again, and closed at the end so the next caller finds
// it free. Parameter 0 is the transfer date and `more` fills positions 1 onward, so `condition`
// must place its placeholders in that order.
MovementRates LastMovementBefore(TransferContext& ctx, WorkQuery& ds, std::string_view table,
                                 std::string_view condition, std::span<const db::Value> more) {
  ds.Close();
  db::Statement& s = ds.Prepare("select first 1 * from " + std::string(table) + " where " +
                                std::string(condition) + " order by IslemTarihi desc");
  s.Set(size_t{0}, ctx.In.TransferDate);
  for (size_t i = 0; i < more.size(); ++i) s.Set(i + 1, more[i]);
  ds.OpenPrepared();
  MovementRates rates;
  // Only the newest row by IslemTarihi is read. With no row, the rates keep their default-built
  // values.
  if (ds.Next()) {
    rates.local = ds["KUR_YEREL"].AsDecimal();
    rates.reporting = ds["KUR_RAPOR"].AsDecimal();
  }
  ds.Close();
  return rates;
}

// The local amount is the local rate times the transaction amount at 4 decimals through Times, so
// it is rounded half away from zero. The reporting value comes from RecordCopier::SafeRatio given
// the reporting rate and that local amount.
CorrectedAmounts CorrectWithLastRates(const db::Decimal& tx, const MovementRates& rates) {
  CorrectedAmounts c;
  c.loc = Times(rates.local, tx, 4);
  c.rep = RecordCopier::SafeRatio(rates.reporting.ToDouble(), c.loc.ToDouble());
  return c;
}

// DOVIZID takes the currency while CI_DOVIZID is 0. The counter card repeats the card and its
// name. KKISLEMTAR and KKVADE are timestamps on the transfer date with a default-built time.
VoucherHeader::VoucherHeader(const TransferContext& ctx, int id, int section,
                             std::string_view number, int card, std::string_view name, int currency,
                             std::string_view note, int branch) {
  const db::Value zero = 0;
  const db::Value none = -1;
  const db::Value date = ctx.In.TransferDate;
  const db::Value at = db::Timestamp{ctx.In.TransferDate, {}};
  columns_ = {{"ID", id},
              {"OWN_BOLUMID", none},
              {"OWN_FISTIP", none},
              {"OWNERID", none},
              {"BOLUMID", section},
              {"FISTIP", kOpeningType},
              {"FISNO", std::string(number)},
              {"FISTAR", date},
              {"KARTID", card},
              {"ADI", std::string(name)},
              {"TUTAR", zero},
              {"DOVIZID", currency},
              {"KUR_YEREL", zero},
              {"YEREL_TUTAR", zero},
              {"KUR_RAPOR", zero},
              {"CI_KARTID", card},
              {"CI_ADI", std::string(name)},
              {"CI_TUTAR", zero},
              {"CI_DOVIZID", zero},
              {"CI_KUR_YEREL", zero},
              {"CI_YEREL_TUTAR", zero},
              {"POSAKTARFISID", none},
              {"MUHFISID", none},
              {"BASIMYAPILDI", zero},
              {"KDV_MATRAHI", zero},
              {"KDV_TUTARI", zero},
              {"KDVORANI", zero},
              {"KKISLEMTAR", at},
              {"KKVADE", at},
              {"OZELGRUP1", none},
              {"OZELGRUP2", none},
              {"OZELALAN1", ""},
              {"OZELALAN2", ""},
              {"IZAH", std::string(note)},
              {"NOTLAR", ""},
              {"VF_TOPLAMI", zero},
              {"VF_TAHSIL_EDILEN", zero},
              {"VF_TAHSIL_EDILEN_YT", zero},
              {"SUBEID", branch},
              {"CI_SUBEID", none},
              {"YETKIKODID", none},
              {"GENELGRUP1", none},
              {"GENELGRUP2", none}};
}

// A linear search over the existing columns, so the header never gains a column that the INSERT
// has no parameter for. A misspelt name throws instead of being ignored.
void VoucherHeader::Set(std::string_view column, db::Value value) {
  for (auto& [name, v] : columns_) {
    if (name == column) {
      v = std::move(value);
      return;
    }
  }
  throw std::logic_error("CARI_FIS has no column " + std::string(column) + " in the header");
}

// Prepares the INSERT on every call, then binds each header column to the parameter of the same
// name before executing it on `ds`.
void InsertVoucherHeader(WorkQuery& ds, const VoucherHeader& header) {
  db::Statement& s = ds.Prepare(kVoucherInsert);
  for (const auto& [column, value] : header.Columns()) s.Set(column, value);
  ds.ExecutePrepared();
}

// The pointer refers into the map and stays valid until that entry is erased; BranchVoucher copies
// the value at once.
const OpeningVoucher* BranchVoucherList::Find(int branch) const {
  const auto it = entries_.find(branch);
  return it == entries_.end() ? nullptr : &it->second.voucher;
}

// Entry's fields are voucher, addedAt and number, so commitCount becomes addedAt and the
// incremented counter becomes the entry's place. An Add for a branch already present overwrites
// that entry. added_ only grows, even after forgetting.
void BranchVoucherList::Add(int branch, OpeningVoucher voucher, uint64_t commitCount) {
  entries_[branch] = {std::move(voucher), commitCount, ++added_};
}

// Example: after five adds and a mark of 3, the entries numbered 4 and 5 are dropped and those
// numbered 1 to 3 stay.
void BranchVoucherList::ForgetAddedAfter(uint64_t mark) {
  std::erase_if(entries_, [&](const auto& e) { return e.second.number > mark; });
}

// Matches addedAt exactly, so only vouchers added while the commit count had this value are
// dropped.
void BranchVoucherList::ForgetUncommitted(uint64_t commitCount) {
  std::erase_if(entries_, [&](const auto& e) { return e.second.addedAt == commitCount; });
}

// The number is drawn from the kind's generator before the ID is drawn from CARI_FIS_ID_GEN. The
// voucher is returned only after its header is inserted.
OpeningVoucher CreateOpeningVoucher(TransferContext& ctx, const OpeningVoucherKind& kind, int card,
                                    std::string_view name, int currency, std::string_view note,
                                    int branch) {
  RecordCopier copier(ctx);
  const int k = copier.NextId(ctx.TargetLookupQuery, kind.numberGenerator);
  OpeningVoucher v;
  v.id = copier.NextId(ctx.TargetLookupQuery, "CARI_FIS_ID_GEN");
  v.number = std::string(kOpeningNumberPrefix) + std::to_string(k);
  InsertVoucherHeader(ctx.TargetInsertQuery, VoucherHeader(ctx, v.id, kind.section, v.number, card,
                                                           name, currency, note, branch));
  return v;
}

// Returns a copy, which stays usable even if the list later forgets the entry. The voucher is
// recorded with the commit count read after its creation, and that is the value ForgetUncommitted
// needs to drop it.
OpeningVoucher BranchVoucher(TransferContext& ctx, BranchVoucherList& list,
                             const OpeningVoucherKind& kind, int branch, int card,
                             std::string_view name, int currency, std::string_view note) {
  if (const OpeningVoucher* v = list.Find(branch)) return *v;
  OpeningVoucher v = CreateOpeningVoucher(ctx, kind, card, name, currency, note, branch);
  list.Add(branch, v, ctx.New.CommitCount());
  return v;
}

// `voucher` must hold at least four values, in the order ID, OWN_BOLUMID, OWNERID, MUHFISID. The
// fifth parameter, 1, is passed as IS_DEL_MUHFIS.
void DeleteOpeningVoucher(TransferContext& ctx, std::span<const db::Value> voucher) {
  const std::vector<db::Value> params{voucher[0], voucher[1], voucher[2], voucher[3], 1};
  ctx.TargetProc.Execute(
      "EXECUTE PROCEDURE CARI_FIS_DEL(:ID, :OWN_BOLUMID, :OWNERID, :MUHFISID, :IS_DEL_MUHFIS)",
      params);
}

namespace {

// An opening voucher of the section (not a carried POS voucher) with at least one opening
// movement of the section on it.
std::string VouchersWithMovements(std::string_view movements) {
  // FISTIP=10 equals kOpeningType and OWN_BOLUMID=-1 is what VoucherHeader writes. The movement
  // must also be an opening one (FISTIPI=10) of the voucher's section.
  return "SELECT F.ID FROM CARI_FIS F WHERE F.BOLUMID=? AND F.FISTIP=10 AND F.OWN_BOLUMID=-1 AND "
         "EXISTS (SELECT 1 FROM " +
         std::string(movements) +
         " H WHERE H.OWNERID=F.ID AND H.OWN_BOLUMID=F.BOLUMID AND H.FISTIPI=10)";
}

}  // namespace

// RemoveEmptied compares against the snapshot taken here, so the object is built before the phase
// writes its movements.
EarlierOpeningVouchers::EarlierOpeningVouchers(TransferContext& ctx, int section,
                                               std::string_view movements)
    : ctx_(ctx), section_(section), movements_(movements) {
  WorkQuery& q = ctx.TargetLookupQuery;
  q.Open(VouchersWithMovements(movements_), std::vector<db::Value>{section});
  while (q.Next()) ids_.push_back(q[0].AsInt(-1));
  q.Close();
}

// Reruns the same query and deletes each snapshot voucher that no longer holds an opening
// movement, skipping any no longer found in CARI_FIS. The deletions are committed together. On a
// runtime_error the warning is noted and the work since the last commit is rolled back. The
// snapshot is cleared either way, so a second call does nothing.
void EarlierOpeningVouchers::RemoveEmptied() {
  WorkQuery& q = ctx_.TargetLookupQuery;
  try {
    std::vector<int> keep;
    q.Open(VouchersWithMovements(movements_), std::vector<db::Value>{section_});
    while (q.Next()) keep.push_back(q[0].AsInt(-1));
    q.Close();
    for (const int id : ids_) {
      if (std::find(keep.begin(), keep.end(), id) != keep.end()) continue;
      q.Open("SELECT ID, OWN_BOLUMID, OWNERID, MUHFISID FROM CARI_FIS WHERE ID=?",
             std::vector<db::Value>{id});
      if (!q.Next()) {
        q.Close();
        continue;
      }
      const std::vector<db::Value> voucher{q[0], q[1], q[2], q[3]};
      // The look-up is closed before the deletion so q can be opened again for the next ID.
      q.Close();
      DeleteOpeningVoucher(ctx_, voucher);
    }
    if (ctx_.New.TransactionActive()) ctx_.New.CommitRetaining();
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx_, "Boşalan devir fişleri", e);
    if (ctx_.New.TransactionActive()) ctx_.New.RollbackRetaining();
  }
  ids_.clear();
}

// Every parameter is bound by name on each call. The name is copied into a std::string, EVRAKNO
// comes from NumberOf, and ISLEMTARIHI is the transfer date. The special groups take −1 and the
// special fields empty text.
void WriteCariMovement(TransferContext& ctx, const OpeningMovement& m) {
  db::Statement& s = ctx.TargetProc.Prepare(kCariMovement);
  s.Set("INSUPD", 1);
  s.Set("OWN_BOLUMID", kCariSection);
  s.Set("OWNERID", m.voucher.id);
  s.Set("FISTIPI", kOpeningType);
  s.Set("CARIID", m.card);
  s.Set("CARIADI", std::string(m.name));
  s.Set("EVRAKNO", NumberOf(m));
  s.Set("ISLEMTARIHI", ctx.In.TransferDate);
  s.Set("ISLEMTIPI", m.side);
  s.Set("TUTAR", m.amount);
  s.Set("DOVIZID", m.currency);
  s.Set("KUR_YEREL", m.localRate);
  s.Set("YEREL_TUTAR", m.localAmount);
  s.Set("KUR_RAPOR", m.reportRate);
  s.Set("IZAH", std::string(kOpeningNote));
  for (const char* group : {"OZELGRUP1", "OZELGRUP2", "OZELGRUP3", "OZELGRUP4", "OZELGRUP5"})
    s.Set(group, -1);
  for (const char* field : {"OZELALAN1", "OZELALAN2", "OZELALAN3", "OZELALAN4", "OZELALAN5"})
    s.Set(field, "");
  s.Set("TARIH", m.dueDate);
  s.Set("TAKSITNO", m.instalment);
  s.Set("SUBEID", m.branch);
  s.Set("YETKIKODID", -1);
  ctx.TargetProc.ExecutePrepared();
}

// Binds like WriteCariMovement, but the section and card parameter follow `kind`. There is no
// name, due date or instalment, and only two special groups and fields.
void WriteTreasuryMovement(TransferContext& ctx, TreasuryKind kind, const OpeningMovement& m) {
  const bool cash = kind == TreasuryKind::kCash;
  db::Statement& s = ctx.TargetProc.Prepare(cash ? kCashMovement : kBankMovement);
  s.Set("INSUPD", 1);
  s.Set("OWN_BOLUMID", cash ? kCashSection : kBankSection);
  s.Set("OWNERID", m.voucher.id);
  s.Set("FISTIPI", kOpeningType);
  s.Set(cash ? "KASAID" : "HESAPID", m.card);
  s.Set("EVRAKNO", NumberOf(m));
  s.Set("ISLEMTARIHI", ctx.In.TransferDate);
  s.Set("ISLEMTIPI", m.side);
  s.Set("TUTAR", m.amount);
  s.Set("DOVIZID", m.currency);
  s.Set("KUR_YEREL", m.localRate);
  s.Set("YEREL_TUTAR", m.localAmount);
  s.Set("KUR_RAPOR", m.reportRate);
  s.Set("IZAH", std::string(kOpeningNote));
  s.Set("OZELGRUP1", -1);
  s.Set("OZELGRUP2", -1);
  s.Set("OZELALAN1", "");
  s.Set("OZELALAN2", "");
  s.Set("SUBEID", m.branch);
  s.Set("YETKIKODID", -1);
  ctx.TargetProc.ExecutePrepared();
}

// Passes the transaction and local amounts, as doubles, straight to RecordCopier::SafeRatio;
// ReportRateOf does the same with the reporting value and the local amount.
double LocalRateOf(const db::Decimal& tx, const db::Decimal& loc) {
  return RecordCopier::SafeRatio(tx.ToDouble(), loc.ToDouble());
}

double ReportRateOf(double rep, const db::Decimal& loc) {
  return RecordCopier::SafeRatio(rep, loc.ToDouble());
}

}  // namespace devir
