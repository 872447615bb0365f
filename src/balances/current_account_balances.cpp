// Current-account balances: every active target account with a source counterpart gets the
// source's closing balance as opening movements on one "DEVİR-" voucher per target branch, as one
// net movement or a debit and a credit movement per currency and branch. Open instalments in the
// source, or the user's choice, carry the open items instead (open_items.cpp). A balance whose
// transaction, local and reporting amounts disagree in sign is carried with the rates of the
// account's last movement and put on the mismatched-balance list.
#include "balances/current_account_balances.h"

#include <string>

#include "balances/opening_balances.h"
#include "balances/opening_vouchers.h"
#include "engine/commit_points.h"
#include "engine/mismatch_list.h"
#include "engine/old_data.h"
#include "engine/record_copier.h"
#include "engine/run_report.h"
#include "options/option_tree.h"

namespace devir {
namespace {

constexpr std::string_view kPart = "Cari Kartları";
constexpr const char* kCarriedRows = "Cari Bakiyeleri (CARI_HAREKET)";
constexpr OpeningVoucherKind kCariVouchers{kCariSection, "KOD_CARI_DEVIR_FIS"};

constexpr const char* kInstalmentBonds =
    "SELECT O.ID FROM ODEMETAHSILAT O LEFT JOIN ODEMETAHSILAT O1 ON (O1.OWNERID=O.ID) LEFT JOIN "
    "ODEMETAHSILAT O2 ON (O2.ID     =O1.SUBOWNERID) LEFT JOIN CSB_KART      B  ON (B.ID      "
    "=O2.FISID) WHERE O.TAKSITCSKARTID>0 and O.TAKSITNO > 0 AND (O.BA=0) AND ((SELECT TIP FROM "
    "CSKART WHERE ID = O.TAKSITCSKARTID) = 1) AND (B.ISLEMTARIHI < :ISLEMTARIHI)";

constexpr const char* kDeleteOpeningMovements =
    "DELETE FROM CARI_HAREKET WHERE (CARIID=?) AND (OWN_BOLUMID=13100) AND (FISTIPI=10)";

// Every account's totals per currency and branch up to the closing period's last month. Totals
// without a currency or branch count under -1, as the database's own booking puts them.
std::string CariTotalsSql(const LimitMonth& limit) {
  return "SELECT KARTID, COALESCE(DOVIZID, -1), COALESCE(SUBEID, -1), SUM(BORC_TUTAR) BORC_TUTAR, "
         "SUM(ALACAK_TUTAR) ALACAK_TUTAR,SUM(BORC_TUTAR_YEREL) BORC_TUTAR_YEREL, "
         "SUM(ALACAK_TUTAR_YEREL) ALACAK_TUTAR_YEREL,SUM(BORC_TUTAR_RAPOR) BORC_TUTAR_RAPOR, "
         "SUM(ALACAK_TUTAR_RAPOR) ALACAK_TUTAR_RAPOR FROM CARI_AYLIK WHERE " +
         MonthsUpTo(limit) + " GROUP BY 1, 2, 3 ORDER BY 1, 2, 3";
}

// The movement of one side of a debit-and-credit balance.
void WriteSide(TransferContext& ctx, OpeningMovement m, int side, const db::Decimal& amount,
               const db::Decimal& local, const db::Decimal& report) {
  m.side = side;
  m.amount = amount;
  m.localAmount = local;
  m.localRate = LocalRateOf(amount, local);
  m.reportRate = RecordCopier::SafeRatio(report.ToDouble(), local.ToDouble());
  WriteCariMovement(ctx, m);
  ctx.New.CountWritten(kCarriedRows);
}

// One account's groups of totals written on the branches' vouchers.
void CarryAccountTotals(TransferContext& ctx, std::string_view mode, BranchVoucherList& vouchers,
                        CommitPoints& points, int s, int t, const std::string& name,
                        const std::vector<TotalsGroup>& groups) {
  for (const TotalsGroup& g : groups) {
    const int branch = ctx.Links.LinkTarget(LinkNo::kBranches, g.branch);
    const int sourceCurrency = g.currency.AsInt(-1);
    const int currency = ctx.Links.LinkTarget(LinkNo::kCurrencies, sourceCurrency);
    OpeningMovement m;
    m.voucher = BranchVoucher(ctx, vouchers, kCariVouchers, branch, t, name, currency, "");
    m.card = t;
    m.name = name;
    m.currency = currency;
    m.branch = branch;
    m.dueDate = ctx.In.TransferDate;

    const BalanceNets nets = g.Nets();
    const int sTx = SignCode(nets.tx), sLoc = SignCode(nets.loc), sRep = SignCode(nets.rep);
    const db::Decimal tx = Abs(nets.tx);
    db::Decimal loc = Abs(nets.loc);
    double rep = Abs(nets.rep).ToDouble();
    if (sTx != 2) {
      if (!SignsAgree(sTx, sLoc, sRep, ctx.Facts.SingleCurrencyCheck)) {
        const db::Value account[] = {s, sourceCurrency};
        const MovementRates rates = LastMovementBefore(ctx, ctx.SourceDetailQuery, "Cari_Hareket",
                                                       kCariLastMovement, account);
        const CorrectedAmounts c = CorrectWithLastRates(tx, rates);
        loc = c.loc;
        rep = c.rep;
        AddMismatchRow(ctx, kMismatchCari, s, tx.ToDouble(), loc.ToDouble(), rep, sTx,
                       sourceCurrency);
      }
      if (mode == words::kNetBalance) {
        m.side = sTx;
        m.amount = tx;
        m.localAmount = loc;
        m.localRate = LocalRateOf(tx, loc);
        m.reportRate = ReportRateOf(rep, loc);
        WriteCariMovement(ctx, m);
        ctx.New.CountWritten(kCarriedRows);
      } else {
        if (Sign(g.debit) > 0) WriteSide(ctx, m, 0, g.debit, g.debitLocal, g.debitReport);
        if (Sign(g.credit) > 0) WriteSide(ctx, m, 1, g.credit, g.creditLocal, g.creditReport);
      }
    }
    // An error later on takes back nothing before this point.
    points.Point();
  }
}

}  // namespace

bool InstallmentBondsExist(TransferContext& ctx) {
  db::Statement& s = ctx.SourceCountQuery.Prepare(kInstalmentBonds);
  s.Set("ISLEMTARIHI", ctx.In.TransferDate);
  ctx.SourceCountQuery.OpenPrepared();
  const bool found = ctx.SourceCountQuery.Next() && ctx.SourceCountQuery[0].AsInt(0) > 0;
  ctx.SourceCountQuery.Close();
  return found;
}

void CariBalanceFromTotals(TransferContext& ctx, std::string_view mode) {
  RecordCopier copier(ctx);
  // Groups whose movements are committed together; each group's end is a point that an error
  // later does not cross, as the commit after each group used to be.
  CommitPoints points(ctx.New, 300);
  try {
    ctx.RowCount = copier.CountRows(ctx.SourceCountQuery, "CARI", "DURUM=1");
    if (ctx.RowCount == 0) return;
    BranchVoucherList vouchers;
    const CardTotals totals =
        ReadCardTotals(ctx.SourceQuery, CariTotalsSql(MonthBefore(ctx.In.TransferDate)));
    const auto names = ReadCardTexts(ctx.SourceQuery, "CARI", "ADI");
    WorkQuery& accounts = ctx.TargetDetailQuery;
    accounts.Open("Select * From Cari Where Durum = 1");
    ctx.Progress.Report({.part = kPart, .info = kBalancesPart, .totalPosition = ctx.StepCounter});
    int row = 0;
    const auto reading = accounts.Read();
    while (accounts.Next()) {
      const int t = accounts["ID"].AsInt(-1);
      const int s = ctx.Links.LinkSource(LinkNo::kCurrentAccounts, t);
      ctx.Progress.ReportRow(++row, ctx.RowCount);
      if (s < 0) continue;
      const auto name = names.find(s);
      const std::string noName;
      ctx.TargetInsertQuery.Execute(kDeleteOpeningMovements, std::vector<db::Value>{t});
      const auto groups = totals.find(s);
      if (groups == totals.end()) continue;
      CarryAccountTotals(ctx, mode, vouchers, points, s, t,
                         name == names.end() ? noName : name->second, groups->second);
    }
    points.Finish();
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, "Cari Bakiyeleri", e);
    ctx.Out.ReportLines.push_back("Cari Bakiye tanımları aktarılamadı!");
    try {
      points.Undo();
      points.Finish();
    } catch (const std::runtime_error& undoError) {
      NoteIgnoredError(ctx, "Cari Bakiyeleri", undoError);
      if (ctx.New.TransactionActive()) ctx.New.RollbackRetaining();
    }
  }
  ctx.TargetDetailQuery.Close();
}

bool CarriesOpenItems(db::Transaction& source, std::string_view mode) {
  return mode == words::kDueDates || source.QueryValue(kOpenInstalments).AsInt64() > 0;
}

namespace {

void CarryCariBalances(TransferContext& ctx, std::string_view mode) {
  int openInstalments = 0;
  if (mode != words::kDueDates) {
    ctx.SourceCountQuery.Open(kOpenInstalments);
    openInstalments = ctx.SourceCountQuery.Next() ? ctx.SourceCountQuery[0].AsInt(0) : 0;
    ctx.SourceCountQuery.Close();
    if (openInstalments > 0) ctx.Facts.InstallmentBondsFound = InstallmentBondsExist(ctx);
  }
  if (mode != words::kDueDates && openInstalments <= 0) {
    CariBalanceFromTotals(ctx, mode);
    return;
  }

  // Open items: the user asked for them, or open instalments in the source need them.
  ReportNulls(ctx, NullPhase::kOpenItems);
  ctx.RowCount = RecordCopier(ctx).CountRows(ctx.SourceCountQuery, "CARI", "DURUM=1");
  if (ctx.RowCount <= 0) return;
  std::vector<int> accounts;
  ctx.SourceQuery.Open("Select ID from CARI Where DURUM=1");
  while (ctx.SourceQuery.Next()) accounts.push_back(ctx.SourceQuery[0].AsInt(-1));
  const bool closed = CloseMatchingDocuments(ctx, accounts);
  const bool carried = closed && CarryOpenItems(ctx, accounts);
  if (!carried) ctx.Out.ReportLines.push_back("Vadeler/Taksitler Aktarılsın Aktarılamadı");
}

}  // namespace

void TransferCariBalances(TransferContext& ctx, std::string_view mode) {
  ++ctx.StepCounter;
  ReportNulls(ctx, NullPhase::kCurrentAccounts);
  EarlierOpeningVouchers earlier(ctx, kCariSection, "CARI_HAREKET");
  CarryCariBalances(ctx, mode);
  earlier.RemoveEmptied();
}

}  // namespace devir
