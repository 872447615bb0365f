// Open items of current accounts: document closing writes closing rows into the SOURCE so that
// each open debit item is closed by the open credit items of its currency, then every item that
// ODEMETAHSILAT_SELECT reports open at the transfer date becomes an opening movement of its own
// (amount, due date, instalment and document number kept, rates from the account's balance in
// the item's currency). In a movement run the account's closing rows are then re-pointed to the
// new items.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "balances/current_account_balances.h"
#include "balances/opening_vouchers.h"
#include "engine/commit_points.h"
#include "engine/draw_id.h"
#include "engine/mismatch_list.h"
#include "engine/record_copier.h"
#include "engine/run_report.h"
#include "engine/source_read_ahead.h"

namespace devir {
namespace {

constexpr std::string_view kPart = "Cari Kartları";
constexpr OpeningVoucherKind kCariVouchers{kCariSection, "KOD_CARI_DEVIR_FIS"};
constexpr int kClosingSection = 13200;
constexpr int kClosingRow = 2;  // BA of a closing row

// ---- Document closing ----------------------------------------------------------------------

// An account's items of one side whose document movement lies before the transfer date, grouped
// by currency and oldest first. Only items with something left open: the others take no part in
// a closing (CloseAccount passes them over), and asking first spares their document's look-up.
// A document's date is that of its first dated movement of the item's own account (a document
// such as an opening voucher holds lines of many accounts), else of its first dated movement.
std::string SideItemsSql(int side) {
  const std::string document =
      "from cari_hareket C where C.OWN_BOLUMID=O.OWN_BOLUMID AND C.FISTIPI=O.OWN_FISTIP AND "
      "C.OWNERID=O.FISID AND C.ISLEMTARIHI IS NOT NULL";
  return "SELECT * FROM ODEMETAHSILAT_VIEW(:CARIID, " + std::to_string(side) +
         ") O WHERE COALESCE(O.TUTAR, 0) - COALESCE(O.ODENENTUTAR, 0) > 0 AND COALESCE((select "
         "FIRST 1 C.ISLEMTARIHI " +
         document + " AND C.CARIID=O.CARIID ORDER BY C.ID), (select FIRST 1 C.ISLEMTARIHI " +
         document + " ORDER BY C.ID)) <:TARIH";
}
const std::string kDebitItems = SideItemsSql(0);
const std::string kCreditItems = SideItemsSql(1);

constexpr const char* kClosingInsert =
    "insert into ODEMETAHSILAT  (ID, BA, CARIID, DOVIZID, FISHARID, FISID, ISROUND, KUR_YEREL, "
    "ODENENTUTAR,   OWN_BOLUMID, OWN_FISTIP, OWNERID, SUBOWNERID, TAKSITCSKARTID, TAKSITNO,   "
    "TARIH, TUTAR, TUTAR_RAPOR, TUTAR_YEREL, SUBEID)values  (:ID, :BA, :CARIID, :DOVIZID, "
    ":FISHARID, :FISID, :ISROUND, :KUR_YEREL,   :ODENENTUTAR, :OWN_BOLUMID, :OWN_FISTIP, "
    ":OWNERID, :SUBOWNERID, :TAKSITCSKARTID,   :TAKSITNO, :TARIH, :TUTAR, :TUTAR_RAPOR, "
    ":TUTAR_YEREL, :SUBEID)";

struct SideItem {
  int id;
  db::Decimal amount, paid;  // TUTAR, ODENENTUTAR
  db::Value currency;
  int branch;

  db::Decimal Open() const { return Minus(amount, paid); }
};

std::vector<SideItem> ReadSide(TransferContext& ctx, const std::string& sql, int account) {
  db::Statement& s = ctx.SourceDetailQuery.Prepare(sql);
  s.Set("CARIID", account);
  s.Set("TARIH", ctx.In.TransferDate);
  ctx.SourceDetailQuery.OpenPrepared();
  std::vector<SideItem> items;
  while (ctx.SourceDetailQuery.Next()) {
    const WorkQuery& q = ctx.SourceDetailQuery;
    items.push_back({q["ID"].AsInt(-1), q["TUTAR"].AsDecimal(), q["ODENENTUTAR"].AsDecimal(),
                     q["DOVIZID"], q["SUBEID"].AsInt(-1)});
  }
  return items;
}

// The closing row of `amount` between debit item a and credit item b, written in the source; the
// account's rows are committed together (CloseMatchingDocuments).
void WriteClosingRow(TransferContext& ctx, int account, const SideItem& a, const SideItem& b,
                     const db::Decimal& amount) {
  const int id = DrawId(ctx.SourceCountQuery, "ODEMETAHSILAT_ID_GEN");
  db::Statement& s = ctx.SourceCountQuery.Prepare(kClosingInsert);
  s.Set("ID", id);
  s.Set("BA", kClosingRow);
  s.Set("CARIID", account);
  s.Set("DOVIZID", a.currency);
  s.Set("FISHARID", -1);
  s.Set("FISID", -1);
  s.Set("ISROUND", 0);
  s.Set("KUR_YEREL", 0);
  s.Set("ODENENTUTAR", 0);
  s.Set("OWN_BOLUMID", kClosingSection);
  s.Set("OWN_FISTIP", -1);
  s.Set("OWNERID", a.id);
  s.Set("SUBOWNERID", b.id);
  s.Set("TAKSITCSKARTID", -1);
  s.Set("TAKSITNO", -1);
  s.Set("TARIH", db::Today());
  s.Set("TUTAR", amount);
  s.Set("TUTAR_RAPOR", 0);
  s.Set("TUTAR_YEREL", 0);
  s.Set("SUBEID", a.branch);
  ctx.SourceCountQuery.ExecutePrepared();
}

// Each open debit item, oldest first, is closed by the open credit items of its currency in
// their order until nothing of it is left. What a closing row takes off both items is what the
// database's own bookkeeping of ODENENTUTAR gives on reading them again.
// `written` counts the closing rows written.
void CloseAccount(TransferContext& ctx, int account, int& written) {
  // Without an open credit item nothing closes: the debit side is not read (most accounts).
  std::vector<SideItem> credits = ReadSide(ctx, kCreditItems, account);
  if (credits.empty()) return;
  std::vector<SideItem> debits = ReadSide(ctx, kDebitItems, account);
  for (SideItem& a : debits) {
    if (Sign(a.Open()) <= 0) continue;
    bool matched = false;
    for (SideItem& b : credits) {
      if (matched && !(b.currency == a.currency)) break;
      const db::Decimal rb = b.Open();
      if (Sign(rb) <= 0 || !(b.currency == a.currency)) continue;
      matched = true;
      const db::Decimal ra = a.Open();
      const db::Decimal amount = Sign(Minus(ra, rb)) > 0 ? rb : ra;
      WriteClosingRow(ctx, account, a, b, amount);
      ++written;
      a.paid = Plus(a.paid, amount);
      b.paid = Plus(b.paid, amount);
      if (Sign(a.Open()) == 0) break;
    }
  }
}

// ---- Open-item carrying --------------------------------------------------------------------

// Balances of every account per currency up to a month: the closing period's sums in one
// query, and the months after it (which only items due after the transfer date reach) apart.
class CariMonthlyBalances {
 public:
  CariMonthlyBalances(TransferContext& ctx, const LimitMonth& limit) : limit_(limit) {
    const std::string sums =
        "SUM(BORC_TUTAR), SUM(ALACAK_TUTAR), SUM(BORC_TUTAR_YEREL), SUM(ALACAK_TUTAR_YEREL), "
        "SUM(BORC_TUTAR_RAPOR), SUM(ALACAK_TUTAR_RAPOR)";
    const std::string y = std::to_string(limit.year), m = std::to_string(limit.month);
    WorkQuery& q = ctx.SourceQuery;
    // Totals without a currency count under -1, as the database's own booking puts them.
    q.Open("SELECT KARTID, COALESCE(DOVIZID, -1), " + sums + " FROM CARI_AYLIK WHERE " +
           MonthsUpTo(limit) + " GROUP BY 1, 2");
    while (q.Next()) upToLimit_[{q[0].AsInt(-1), q[1].AsInt(-1)}] = NetsOf(q, 2);
    q.Open("SELECT KARTID, COALESCE(DOVIZID, -1), YIL, AY, " + sums +
           " FROM CARI_AYLIK WHERE YIL > 0 AND AY > 0 AND (YIL > " + y + " OR (YIL = " + y +
           " AND AY > " + m + ")) GROUP BY 1, 2, 3, 4");
    while (q.Next())
      later_[{q[0].AsInt(-1), q[1].AsInt(-1)}].push_back(
          {LimitMonth{q[2].AsInt(), q[3].AsInt()}, NetsOf(q, 4)});
  }

  // Debit minus credit of the account in the currency over every month up to `month`; zero
  // for a currency without totals.
  BalanceNets UpTo(int account, const db::Value& currency, const LimitMonth& month) const {
    BalanceNets n;
    if (currency.IsNull()) return n;
    const Key key{account, currency.AsInt(-1)};
    if (const auto it = upToLimit_.find(key); it != upToLimit_.end()) n = it->second;
    if (!After(month, limit_)) return n;
    if (const auto it = later_.find(key); it != later_.end()) {
      for (const auto& [at, nets] : it->second) {
        if (After(at, month)) continue;
        n = {Plus(n.tx, nets.tx), Plus(n.loc, nets.loc), Plus(n.rep, nets.rep)};
      }
    }
    return n;
  }

 private:
  using Key = std::pair<int, int>;
  static bool After(const LimitMonth& a, const LimitMonth& b) {
    return a.year > b.year || (a.year == b.year && a.month > b.month);
  }
  static BalanceNets NetsOf(const WorkQuery& q, size_t first) {
    return {Minus(q[first].AsDecimal(), q[first + 1].AsDecimal()),
            Minus(q[first + 2].AsDecimal(), q[first + 3].AsDecimal()),
            Minus(q[first + 4].AsDecimal(), q[first + 5].AsDecimal())};
  }

  LimitMonth limit_;
  std::map<Key, BalanceNets> upToLimit_;
  std::map<Key, std::vector<std::pair<LimitMonth, BalanceNets>>> later_;
};

// One open item as ODEMETAHSILAT_SELECT reports it.
struct OpenItem {
  int id, ownSection, ownType, document, line, instalment, branch, side;
  db::Date date;
  db::Decimal amount;
  db::Value currency;
};

constexpr const char* kOpenItems = "select * from ODEMETAHSILAT_Select(?,:DEVIRTARIHI)";

std::vector<OpenItem> ReadOpenItems(db::Statement& s, int account, const db::Date& transferDate) {
  s.Set(size_t{0}, account);
  s.Set(size_t{1}, transferDate);
  db::Cursor q = s.Open();
  std::vector<OpenItem> items;
  while (q.Next()) {
    if (q["ID"].IsNull()) break;
    // An item without a date takes its document's date, else the day before the transfer date.
    const db::Value& date = !q["TARIH"].IsNull() ? q["TARIH"] : q["FISTARIHI"];
    // An item without a currency counts under -1, where the database books its totals.
    const db::Value currency = q["DOVIZID"].IsNull() ? db::Value(-1) : q["DOVIZID"];
    // An item without an amount counts 0; its siblings go on (the report names it).
    items.push_back({q["ID"].AsInt(), q["OWN_BOLUMID"].AsInt(-1), q["OWN_FISTIP"].AsInt(-1),
                     q["FISID"].AsInt(-1), q["FISHARID"].AsInt(-1), q["TAKSITNO"].AsInt(-1),
                     q["SUBEID"].AsInt(-1), q["BA"].AsInt(0),
                     date.IsNull() ? transferDate.AddDays(-1) : date.AsDate(),
                     q["TUTAR"].AsDecimal(), currency});
  }
  return items;
}

SourceReadAhead<std::vector<OpenItem>>::Reader OpenItemsReader(db::Transaction& tr,
                                                               db::Date transferDate) {
  auto select = std::make_shared<db::Statement>(tr, kOpenItems);
  return
      [select, transferDate](int account) { return ReadOpenItems(*select, account, transferDate); };
}

// Accounts read ahead of their writing at most this many: what waits in memory stays bounded.
constexpr size_t kAccountsAhead = 256;

// The document number of an instalment: its current-account line's, or its instalment plan's;
// the voucher's number when neither is found.
std::string InstalmentNumber(TransferContext& ctx, const OpenItem& i, const std::string& voucher) {
  WorkQuery& q = ctx.SourceCountQuery;
  if (i.ownType == kOpeningType) {
    q.Open("SELECT ID, EVRAKNO FROM CARI_HAREKET WHERE ID = :FISHARID",
           std::vector<db::Value>{i.line});
  } else {
    q.Open(
        "SELECT ID, FISNO FROM TAKSIT_FIS WHERE (OWN_BOLUMID = :OWN_BOLUMID) AND (OWN_FISTIP = "
        ":OWN_FISTIP) AND (OWNERID = :FISID)",
        std::vector<db::Value>{i.ownSection, i.ownType, i.document});
  }
  std::string number = q.Next() ? q[1].AsString() : voucher;
  q.Close();
  return number;
}

// A rate rounded to the run's rate decimals, as the column takes it.
db::Decimal RoundedRate(const TransferContext& ctx, double ratio) {
  return db::Decimal::FromDouble(RecordCopier::RoundDecimals(ctx.Facts.RateDecimals, ratio),
                                 ctx.Facts.RateDecimals);
}

// Accounts whose work is committed together. Each account's end is a point (a savepoint) that a
// later account's rollback does not cross, as the commit after each account used to be.
constexpr int kAccountsPerCommit = 300;

struct CarryState {
  TransferContext& ctx;
  BranchVoucherList vouchers;
  CariMonthlyBalances balances;
  std::unordered_map<int, std::string> names;
  LimitMonth limit;
  CommitPoints& points;
  uint64_t mark = 0;  // vouchers added up to the last point
};

// The account's work so far stays, whatever a later rollback does.
void KeepAccountWork(CarryState& st) {
  st.points.Point();
  st.mark = st.vouchers.Added();
}

// Back to the last point; the vouchers opened since then are gone with it.
void UndoAccountWork(CarryState& st) {
  const uint64_t commits = st.ctx.New.CommitCount();
  st.points.Undo();
  if (st.points.UndidToSavepoint())
    st.vouchers.ForgetAddedAfter(st.mark);
  else
    st.vouchers.ForgetUncommitted(commits);
}

// The account's closing rows re-pointed to the items created for the ones they paired.
void RepointClosingRows(CarryState& st, int s, int t) {
  TransferContext& ctx = st.ctx;
  RecordCopier copier(ctx);
  std::vector<std::vector<db::Value>> rows;
  std::vector<std::string> columns;
  {
    WorkQuery& q = ctx.SourceDetailQuery;
    q.Open("select * from ODEMETAHSILAT where CariID=? AND BA=2", std::vector<db::Value>{s});
    for (const db::Column& c : q.Columns()) columns.push_back(c.name);
    while (q.Next()) rows.push_back(q.Row());
  }
  auto col = [&](const std::vector<db::Value>& row, std::string_view name) -> const db::Value& {
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == name) return row[i];
    throw std::logic_error("ODEMETAHSILAT has no column " + std::string(name));
  };
  int written = 0;
  for (const auto& r : rows) {
    const int owner = col(r, "OWNERID").AsInt(-1), subOwner = col(r, "SUBOWNERID").AsInt(-1);
    int o = ctx.Links.LinkTarget(LinkNo::kPaymentsAndCollections, owner, true);
    int u = ctx.Links.LinkTarget(LinkNo::kPaymentsAndCollections, subOwner, true);
    if (o == -1 && u == -1) continue;
    int found = -1;
    if (o == -1) {
      o = copier.LookupId(ctx.TargetLookupQuery, "ODEMETAHSILAT", "ID=:ID", "ID",
                          std::vector<db::Value>{owner});
      if (o >= 0) found = o;
    }
    if (u == -1) {
      u = copier.LookupId(ctx.TargetLookupQuery, "ODEMETAHSILAT", "ID=:ID", "ID",
                          std::vector<db::Value>{subOwner});
      if (u >= 0) found = u;
    }
    if (o < 0 || u < 0) continue;
    db::Statement& p = ctx.TargetProc.Prepare(
        "EXECUTE PROCEDURE ODEMETAHSILAT_INSUPD(:INSUPD, :ID, :OWN_BOLUMID, :OWN_FISTIP, "
        ":CARIID, :FISID, :FISHARID, :TARIH, :OWNERID, :SUBOWNERID, :BA, :TUTAR, :KUR_YEREL, "
        ":TUTAR_YEREL, :TUTAR_RAPOR, :ODENENTUTAR, :TAKSITNO, :DOVIZID, :TAKSITCSKARTID, "
        ":SUBEID)");
    p.Set("INSUPD", 1);
    p.Set("ID", -1);
    p.Set("OWN_BOLUMID", col(r, "OWN_BOLUMID"));
    p.Set("OWN_FISTIP", col(r, "OWN_FISTIP"));
    p.Set("CARIID", t);
    p.Set("FISID", -1);
    p.Set("FISHARID", -1);
    p.Set("TARIH", col(r, "TARIH"));
    p.Set("OWNERID", o);
    p.Set("SUBOWNERID", u);
    p.Set("BA", kClosingRow);
    for (const char* c : {"KUR_YEREL", "TUTAR_YEREL", "TUTAR_RAPOR", "ODENENTUTAR", "TAKSITNO"})
      p.Set(c, col(r, c));
    // A closing row without an amount closes 0.
    const db::Value amount = col(r, "TUTAR").IsNull() ? db::Value(0) : col(r, "TUTAR");
    p.Set("TUTAR", amount);
    p.Set("DOVIZID", ctx.Links.LinkTarget(LinkNo::kCurrencies, col(r, "DOVIZID").AsInt(-1)));
    p.Set("TAKSITCSKARTID",
          ctx.Links.LinkTarget(LinkNo::kChequesAndBonds, col(r, "TAKSITCSKARTID").AsInt(-1)));
    p.Set("SUBEID", ctx.Links.LinkTarget(LinkNo::kBranches, col(r, "SUBEID").AsInt(-1)));
    ctx.TargetProc.ExecutePrepared();
    ctx.New.CountWritten("Açık Kalemler (ODEMETAHSILAT)");
    ++written;
    if (found < 0) continue;
    // The old pair's row still in the copy goes (its amount comes off both items through the
    // database's bookkeeping); without one, the amount is taken off the surviving item by hand.
    const std::vector<db::Value> pair{owner, subOwner};
    ctx.TargetLookupQuery.Open(
        "Select Count(*) From OdemeTahsilat Where OwnerID=:OwnerID and SubOwnerID=:SubOwnerID",
        pair);
    const int c = ctx.TargetLookupQuery.Next() ? ctx.TargetLookupQuery[0].AsInt(0) : 0;
    ctx.TargetLookupQuery.Close();
    if (c < 1) {
      ctx.TargetInsertQuery.Execute(
          "Update OdemeTahsilat Set OdenenTutar=OdenenTutar-:Tutar Where ID = ?",
          std::vector<db::Value>{amount, found});
    } else {
      ctx.TargetInsertQuery.Execute(
          "Delete From OdemeTahsilat Where OwnerID=:OwnerID and SubOwnerID=:SubOwnerID", pair);
    }
  }
  if (written >= 1) KeepAccountWork(st);
}

// One account's open items: its earlier opening movements replaced by one per open item.
void CarryAccount(CarryState& st, SourceReadAhead<std::vector<OpenItem>>& reader, int s, int t) {
  TransferContext& ctx = st.ctx;
  RecordCopier copier(ctx);
  const auto found = st.names.find(s);
  const std::string name = found == st.names.end() ? std::string() : found->second;
  ctx.TargetInsertQuery.Execute(
      "DELETE FROM CARI_HAREKET WHERE (CARIID=?) AND (OWN_BOLUMID=13100) AND (FISTIPI=10)",
      std::vector<db::Value>{t});
  const std::vector<OpenItem> items = reader.Of(s);
  if (items.empty()) return;

  int carried = 0;
  for (const OpenItem& i : items) {
    // Partial collections of cheques stay with their cheque. Tested before the branch's voucher
    // is looked for, so that such an item alone opens no voucher.
    if (i.ownSection == 13050 && i.ownType == 360) continue;
    const int branch = ctx.Links.LinkTarget(LinkNo::kBranches, i.branch);
    const OpeningVoucher v =
        BranchVoucher(ctx, st.vouchers, kCariVouchers, branch, t, name, -1, kOpeningNote);
    const LimitMonth limit = i.date > ctx.In.TransferDate && i.instalment == -1
                                 ? LimitMonth{i.date.year, i.date.month}
                                 : st.limit;
    ++carried;
    const BalanceNets nets = st.balances.UpTo(s, i.currency, limit);
    if (Sign(nets.tx) == 0) continue;

    db::Decimal loc = nets.loc;
    double rep = nets.rep.ToDouble();
    const int sTx = SignCode(nets.tx);
    if (!SignsAgree(sTx, SignCode(nets.loc), SignCode(nets.rep), ctx.Facts.SingleCurrencyCheck)) {
      const int sourceCurrency = i.currency.AsInt(-1);
      const db::Value account[] = {s, sourceCurrency};
      const MovementRates rates =
          LastMovementBefore(ctx, ctx.SourceCountQuery, "Cari_Hareket", kCariLastMovement, account);
      const CorrectedAmounts c = CorrectWithLastRates(nets.tx, rates);
      loc = c.loc;
      rep = c.rep;
      AddMismatchRow(ctx, kMismatchCari, s, nets.tx.ToDouble(), loc.ToDouble(), rep, i.side,
                     sourceCurrency);
    }
    const db::Decimal tx = Abs(nets.tx);
    loc = Abs(loc);
    rep = rep < 0 ? -rep : rep;
    // The item keeps its own amount; only its rates come from the account's balance.
    const db::Decimal rate = RoundedRate(ctx, LocalRateOf(tx, loc));

    OpeningMovement m;
    m.voucher = v;
    m.card = t;
    m.name = name;
    m.side = i.side;
    m.amount = i.amount;
    m.currency = ctx.Links.LinkTarget(LinkNo::kCurrencies, i.currency.AsInt(-1));
    m.localRate = rate;
    m.localAmount = Times(i.amount, rate, ctx.Facts.LocalAmountDecimals);
    m.reportRate = RoundedRate(ctx, ReportRateOf(rep, loc));
    m.branch = branch;
    m.dueDate = i.date;
    if (i.instalment > -1) {
      m.instalment = i.instalment;
      m.number = InstalmentNumber(ctx, i, v.number);
    }
    const int64_t before = copier.GetGenerator(ctx.TargetLookupQuery, "ODEMETAHSILAT_ID_GEN");
    WriteCariMovement(ctx, m);
    ctx.New.CountWritten("Açık Kalemler (CARI_HAREKET)");
    // The movement's own open item is the generator's next value.
    ctx.Links.LinkAdd(LinkNo::kPaymentsAndCollections, i.id, static_cast<int>(before + 1));
  }

  if (carried >= 1) {
    KeepAccountWork(st);
    if (!ctx.In.CardsMode) RepointClosingRows(st, s, t);
  } else {
    UndoAccountWork(st);
  }
}

}  // namespace

bool CloseMatchingDocuments(TransferContext& ctx, const std::vector<int>& sourceAccounts) {
  ctx.Progress.Report({.part = kPart, .info = "Evrak Kapama", .totalPosition = ctx.StepCounter});
  // One commit per batch of accounts instead of two per closing row: the source is the closing
  // company, whose forced writes make every commit a wait for the disk. A failing statement
  // leaves nothing behind, so after an error the account's closings written before it stay and
  // are committed with the batch, as they would have stayed committed one by one.
  auto commit = [&ctx] {
    try {
      ctx.Old.CommitRetaining();
    } catch (const std::runtime_error& commitError) {
      NoteIgnoredError(ctx, "Evrak Kapama", commitError);
      ctx.Old.RollbackRetaining();
    }
  };
  int n = 1;
  int pending = 0;  // accounts with closings not yet committed
  for (const int s : sourceAccounts) {
    ctx.Progress.ReportRow(n, ctx.RowCount);
    int written = 0;
    try {
      CloseAccount(ctx, s, written);
    } catch (const std::runtime_error& e) {
      NoteIgnoredError(ctx, "Evrak Kapama", e);
    }
    ctx.SourceDetailQuery.Close();
    if (written > 0 && ++pending >= kAccountsPerCommit) {
      commit();
      pending = 0;
    }
    ++n;
  }
  if (pending > 0) commit();
  return true;
}

bool CarryOpenItems(TransferContext& ctx, const std::vector<int>& sourceAccounts) {
  ctx.Progress.Report({.part = kPart, .info = "Ödeme Tahsilat", .totalPosition = ctx.StepCounter});
  CommitPoints points(ctx.New, kAccountsPerCommit);
  try {
    if (ctx.New.TransactionActive()) ctx.New.CommitRetaining();
    const LimitMonth limit = MonthBefore(ctx.In.TransferDate);
    CarryState st{ctx,
                  {},
                  CariMonthlyBalances(ctx, limit),
                  ReadCardTexts(ctx.SourceQuery, "CARI", "ADI"),
                  limit,
                  points};
    std::vector<int> targets, linked;
    for (const int s : sourceAccounts) {
      targets.push_back(ctx.Links.LinkTarget(LinkNo::kCurrentAccounts, s));
      if (targets.back() >= 0) linked.push_back(s);
    }
    // The source is not written meanwhile: document closing has committed.
    SourceReadAhead<std::vector<OpenItem>> reader(
        ctx.Old, std::move(linked), kAccountsAhead,
        [date = ctx.In.TransferDate](db::Transaction& tr) { return OpenItemsReader(tr, date); });
    for (size_t n = 0; n < sourceAccounts.size(); ++n) {
      const int s = sourceAccounts[n], t = targets[n];
      ctx.Progress.ReportRow(static_cast<int>(n + 1), ctx.RowCount);
      if (t < 0) continue;
      try {
        CarryAccount(st, reader, s, t);
      } catch (const std::runtime_error& e) {
        NoteIgnoredError(ctx, "Ödeme Tahsilat", e);
        UndoAccountWork(st);
      }
    }
    points.Finish();
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, "Ödeme Tahsilat", e);
    // What the accounts before kept stays, as their commits kept it.
    try {
      points.Undo();
      points.Finish();
    } catch (const std::runtime_error& undoError) {
      NoteIgnoredError(ctx, "Ödeme Tahsilat", undoError);
      if (ctx.New.TransactionActive()) ctx.New.RollbackRetaining();
    }
    return false;
  }
  return true;
}

}  // namespace devir
