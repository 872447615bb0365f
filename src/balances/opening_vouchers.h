// What the current-account, cash and bank balance phases share: the months a closing balance is
// summed over, exact arithmetic on its three amounts with their sign codes and agreement test,
// the opening ("DEVİR-") voucher header with the per-branch voucher list, the opening movements,
// and the look-up of a card's last movement before the transfer date. Amounts stay scaled
// integers; only rates, which are ratios, are computed in floating point.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/value.h"
#include "engine/transfer_context.h"

namespace devir {

// Sections (BOLUMID, OWN_BOLUMID of movements) and the opening voucher type.
inline constexpr int kCariSection = 13100;
inline constexpr int kCashSection = 13130;
inline constexpr int kBankSection = 13160;
inline constexpr int kOpeningType = 10;
inline constexpr std::string_view kOpeningNote = "Devir İşlemi";
inline constexpr std::string_view kOpeningNumberPrefix = "DEVİR-";
inline constexpr std::string_view kBalancesPart = "Bakiyeler Devrediliyor";

// ---- Amounts -------------------------------------------------------------------------------

// a - b and a + b, exact, at the larger of the two scales.
db::Decimal Minus(const db::Decimal& a, const db::Decimal& b);
db::Decimal Plus(const db::Decimal& a, const db::Decimal& b);
db::Decimal Abs(const db::Decimal& a);
// -1, 0 or 1.
int Sign(const db::Decimal& a);
// a × b rounded half away from zero to `scale` decimals, exact.
db::Decimal Times(const db::Decimal& a, const db::Decimal& b, int scale);

// Sign code of a net amount: 0 above zero (debit), 1 below zero (credit), 2 exactly zero.
int SignCode(const db::Decimal& net);

// Whether a balance's sign codes agree: transaction and local currency always, the reporting
// currency too unless the run checks a single currency.
bool SignsAgree(int sTx, int sLoc, int sRep, bool singleCurrencyCheck);

// The three nets of a balance, debit minus credit, as the monthly totals give them.
struct BalanceNets {
  db::Decimal tx, loc, rep;
};

// One group of a card's monthly totals: a currency, and a branch where the table keeps them.
struct TotalsGroup {
  db::Value currency;  // DOVIZID as read
  int branch = -1;
  db::Decimal debit, credit, debitLocal, creditLocal, debitReport, creditReport;

  BalanceNets Nets() const;
};
// Every card's groups by card ID, in currency then branch order.
using CardTotals = std::unordered_map<int, std::vector<TotalsGroup>>;
// Reads `sql` on `ds`: its columns are the card ID, the currency, the branch (a constant where
// the table has none) and the six sums debit, credit, local debit, local credit, reporting
// debit, reporting credit, ordered by card, currency and branch. One query for every card
// instead of one per card.
CardTotals ReadCardTotals(WorkQuery& ds, const std::string& sql);
// A text column of every row of a table (the cards' names) by ID.
std::unordered_map<int, std::string> ReadCardTexts(WorkQuery& ds, std::string_view table,
                                                   std::string_view column);

// ---- Months --------------------------------------------------------------------------------

// A year and month up to which (inclusive) monthly totals are summed.
struct LimitMonth {
  int year = 0, month = 0;
};
// The month before the date's month: the closing period's last month for a transfer date.
LimitMonth MonthBefore(const db::Date& date);
// "(YIL > 0 AND YIL <=Y) AND (AY > 0 AND (YIL < Y OR (YIL = Y AND AY <= M)))": every month up to
// and including the limit over all earlier years; the running rows (year or month 0) never.
std::string MonthsUpTo(const LimitMonth& limit);

// ---- Last movement -------------------------------------------------------------------------

// KUR_YEREL and KUR_RAPOR of a card's last movement; both 0 when it has none.
struct MovementRates {
  db::Decimal local, reporting;
};
// "select first 1 * from <table> where <condition> order by IslemTarihi desc" on `ds`, its first
// parameter (:ISLEMTARIHI in every call) bound to the transfer date and the next ones to `more`.
// A condition that takes the card and currency as parameters is prepared once for all cards.
MovementRates LastMovementBefore(TransferContext& ctx, WorkQuery& ds, std::string_view table,
                                 std::string_view condition, std::span<const db::Value> more = {});

// A balance whose signs disagree is carried with the rates of the card's last movement in its
// currency: the local amount is that movement's local rate × the transaction amount (to the
// local amount column's 4 decimals), the reporting amount the local one over its reporting rate.
struct CorrectedAmounts {
  db::Decimal loc;
  double rep = 0;
};
CorrectedAmounts CorrectWithLastRates(const db::Decimal& tx, const MovementRates& rates);

// ---- Opening vouchers ----------------------------------------------------------------------

// The CARI_FIS columns of a voucher header with their values, in the INSERT's column order.
class VoucherHeader {
 public:
  // An opening voucher of `section` dated on the transfer date, its card and counter card
  // `card`/`name`, in `currency`, on `branch`, every amount 0 and every other reference -1.
  VoucherHeader(const TransferContext& ctx, int id, int section, std::string_view number, int card,
                std::string_view name, int currency, std::string_view note, int branch);
  // Replaces the value of a column; throws std::logic_error for a column the header lacks.
  void Set(std::string_view column, db::Value value);
  const std::vector<std::pair<std::string_view, db::Value>>& Columns() const { return columns_; }

 private:
  std::vector<std::pair<std::string_view, db::Value>> columns_;
};
// The INSERT INTO CARI_FIS of the header on `ds`, every column bound to its own parameter.
void InsertVoucherHeader(WorkQuery& ds, const VoucherHeader& header);
// That INSERT's text (the run's checks compare its columns with the target's table).
std::string_view VoucherHeaderInsertSql();

// A voucher's ID and number.
struct OpeningVoucher {
  int id = -1;
  std::string number;
};

// The vouchers one run of a phase has opened, one per target branch. An entry made since the
// target's last commit is forgotten when the phase rolls back, so that no later card is put on
// a voucher that the rollback took away.
class BranchVoucherList {
 public:
  const OpeningVoucher* Find(int branch) const;
  void Add(int branch, OpeningVoucher voucher, uint64_t commitCount);
  // Forgets the vouchers added while the target's commit count was `commitCount`.
  void ForgetUncommitted(uint64_t commitCount);
  // How many vouchers were added so far; ForgetAddedAfter forgets those added after such a mark
  // (what a rollback to a savepoint set at the mark took away).
  uint64_t Added() const { return added_; }
  void ForgetAddedAfter(uint64_t mark);

 private:
  struct Entry {
    OpeningVoucher voucher;
    uint64_t addedAt;
    uint64_t number = 0;  // its place among the vouchers added, from 1
  };
  std::unordered_map<int, Entry> entries_;
  uint64_t added_ = 0;
};

// Which opening vouchers a phase writes: their section and the generator of their numbers.
struct OpeningVoucherKind {
  int section;
  std::string_view numberGenerator;  // KOD_CARI_DEVIR_FIS, KOD_KASA_DEVIR_FIS, ...
};

// A new opening voucher: its number "DEVİR-" + the next value of the kind's generator, its ID
// from CARI_FIS_ID_GEN (both commit the target), the header inserted on TargetInsertQuery.
OpeningVoucher CreateOpeningVoucher(TransferContext& ctx, const OpeningVoucherKind& kind, int card,
                                    std::string_view name, int currency, std::string_view note,
                                    int branch);
// The branch's voucher from the list, or a new one added to it. The header names the card that
// first needed it.
OpeningVoucher BranchVoucher(TransferContext& ctx, BranchVoucherList& list,
                             const OpeningVoucherKind& kind, int branch, int card,
                             std::string_view name, int currency, std::string_view note);

// CARI_FIS_DEL of a voucher given as its ID, OWN_BOLUMID, OWNERID and MUHFISID: the voucher goes
// with its movements and its accounting voucher.
void DeleteOpeningVoucher(TransferContext& ctx, std::span<const db::Value> voucher);

// The opening vouchers of a section that hold opening movements before a phase writes its own
// (an earlier run's, or the target's own). The phase replaces the movements of every card it
// reaches on new vouchers; RemoveEmptied then removes the earlier vouchers it left without any
// movement (through CARI_FIS_DEL), so a repeat run leaves no empty "DEVİR-" voucher behind.
class EarlierOpeningVouchers {
 public:
  // `movements` is the section's movement table (CARI_HAREKET, BANKA_HAREKET).
  EarlierOpeningVouchers(TransferContext& ctx, int section, std::string_view movements);
  // Failures go to the run's warnings: the vouchers then stay, empty.
  void RemoveEmptied();

 private:
  TransferContext& ctx_;
  int section_;
  std::string movements_;
  std::vector<int> ids_;
};

// ---- Opening movements ---------------------------------------------------------------------

// One opening movement of a card on its voucher.
struct OpeningMovement {
  OpeningVoucher voucher;
  int card = -1;
  std::string_view name;  // current accounts only
  int side = 0;           // ISLEMTIPI: 0 debit, 1 credit
  db::Decimal amount;
  int currency = -1;
  db::Value localRate;  // KUR_YEREL
  db::Decimal localAmount;
  db::Value reportRate;  // KUR_RAPOR
  int branch = -1;
  db::Date dueDate;     // current accounts: TARIH
  int instalment = -1;  // current accounts: TAKSITNO
  std::string number;   // EVRAKNO when not the voucher's number
};

// CARI_HAREKET_INSUPD (INSUPD 1) on TargetProc.
void WriteCariMovement(TransferContext& ctx, const OpeningMovement& m);
// KASA_HAREKET_INSUPD (KASAID) or BANKA_HAREKET_INSUPD (HESAPID) on TargetProc.
enum class TreasuryKind { kCash, kBank };
void WriteTreasuryMovement(TransferContext& ctx, TreasuryKind kind, const OpeningMovement& m);

// The rates of a net balance movement: KUR_YEREL = loc / tx, KUR_RAPOR = loc / rep, each 0 when
// its divisor is not above 0, as computed (the column keeps its own decimals).
double LocalRateOf(const db::Decimal& tx, const db::Decimal& loc);
double ReportRateOf(double rep, const db::Decimal& loc);

}  // namespace devir
