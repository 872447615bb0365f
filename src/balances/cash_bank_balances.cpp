// Cash and bank balances: every active target cash box gets its source box's closing balance per
// currency as net opening movements on one "DEVİR-" voucher of its own; every active target bank
// account gets its source account's cash balance per currency and branch as net opening
// movements on one "DEVİR-" voucher per target branch. The sign test and the last-movement rates
// are those of the current-account balances.
#include <string>

#include "balances/opening_balances.h"
#include "balances/opening_vouchers.h"
#include "engine/mismatch_list.h"
#include "engine/old_data.h"
#include "engine/record_copier.h"
#include "engine/run_report.h"

namespace devir {
namespace {

constexpr OpeningVoucherKind kCashVouchers{kCashSection, "KOD_KASA_DEVIR_FIS"};
constexpr OpeningVoucherKind kBankVouchers{kBankSection, "KOD_BANKA_DEVIR_FIS"};

// Totals without a currency or branch count under -1, as the database's own booking puts them.
std::string CashTotalsSql(const LimitMonth& limit) {
  return "SELECT KARTID, COALESCE(DOVIZID, -1), -1, SUM(BORC_TUTAR) BORC_TUTAR, SUM(ALACAK_TUTAR) "
         "ALACAK_TUTAR,SUM(BORC_TUTAR_YEREL) BORC_TUTAR_YEREL, SUM(ALACAK_TUTAR_YEREL) "
         "ALACAK_TUTAR_YEREL,SUM(BORC_TUTAR_RAPOR) BORC_TUTAR_RAPOR, SUM(ALACAK_TUTAR_RAPOR) "
         "ALACAK_TUTAR_RAPOR FROM KASA_AYLIK WHERE " +
         MonthsUpTo(limit) + " GROUP BY 1, 2 ORDER BY 1, 2";
}

std::string BankTotalsSql(const LimitMonth& limit) {
  return "SELECT KARTID, COALESCE(DOVIZID, -1), COALESCE(SUBEID, -1), SUM(AKTIF_NAKIT_BORC) "
         "AKTIF_NAKIT_BORC, SUM(AKTIF_NAKIT_ALACAK) AKTIF_NAKIT_ALACAK,SUM(AKTIF_NAKIT_BORC_YEREL) "
         "AKTIF_NAKIT_BORC_YEREL, SUM(AKTIF_NAKIT_ALACAK_YEREL) AKTIF_NAKIT_ALACAK_YEREL,"
         "SUM(AKTIF_NAKIT_BORC_RAPOR) AKTIF_NAKIT_BORC_RAPOR, SUM(AKTIF_NAKIT_ALACAK_RAPOR) "
         "AKTIF_NAKIT_ALACAK_RAPOR FROM BANKA_AYLIK WHERE " +
         MonthsUpTo(limit) + " GROUP BY 1, 2, 3 ORDER BY 1, 2, 3";
}

// What differs between the cash and the bank phase.
struct TreasuryPhase {
  TreasuryKind kind;
  const char* part;        // progress part text
  const char* table;       // the target's cards
  LinkNo linkNo;           // link table number of the cards
  const char* nameColumn;  // name written with the entries
  const char* movements;   // last-movement table
  const char* cardColumn;  // the card's column there
  char mismatchKind;
  const char* failureLine;
  NullPhase nulls;  // the NULLs of its movements and totals the report names
};

constexpr TreasuryPhase kCash{TreasuryKind::kCash,
                              "Kasa Kartları",
                              "KASA",
                              LinkNo::kCashBoxes,
                              "ADI",
                              "Kasa_Hareket",
                              "KASAID",
                              kMismatchKasa,
                              "Kasa Bakiye tanımları aktarılamadı!",
                              NullPhase::kCash};
constexpr TreasuryPhase kBank{TreasuryKind::kBank,
                              "Banka Kartları",
                              "BANKA_HESAP",
                              LinkNo::kBankAccounts,
                              "BankaADI",
                              "BANKA_HAREKET",
                              "HESAPID",
                              kMismatchBanka,
                              "Banka Bakiye tanımları aktarılamadı!",
                              NullPhase::kBank};

// One group of totals as a net opening movement on `voucher`; nothing for a zero transaction
// amount. A group whose signs disagree takes the rates of the card's last movement in its
// currency and goes on the mismatched-balance list.
void WriteNetMovement(TransferContext& ctx, const TreasuryPhase& phase, int s, int t,
                      const TotalsGroup& g, const OpeningVoucher& voucher, int branch) {
  const BalanceNets nets = g.Nets();
  const int sTx = SignCode(nets.tx), sLoc = SignCode(nets.loc), sRep = SignCode(nets.rep);
  if (sTx == 2) return;
  const int sourceCurrency = g.currency.AsInt(-1);
  const db::Decimal tx = Abs(nets.tx);
  db::Decimal loc = Abs(nets.loc);
  double rep = Abs(nets.rep).ToDouble();
  if (!SignsAgree(sTx, sLoc, sRep, ctx.Facts.SingleCurrencyCheck)) {
    const MovementRates rates = LastMovementBefore(
        ctx, ctx.SourceDetailQuery, phase.movements,
        std::string(phase.cardColumn) + "=" + std::to_string(s) + " AND " +
            "ISLEMTARIHI<:ISLEMTARIHI AND " + "DOVIZID=" + std::to_string(sourceCurrency));
    const CorrectedAmounts c = CorrectWithLastRates(tx, rates);
    loc = c.loc;
    rep = c.rep;
    AddMismatchRow(ctx, phase.mismatchKind, s, tx.ToDouble(), loc.ToDouble(), rep, sTx,
                   sourceCurrency);
  }
  OpeningMovement m;
  m.voucher = voucher;
  m.card = t;
  m.side = sTx;
  m.amount = tx;
  m.currency = ctx.Links.LinkTarget(LinkNo::kCurrencies, sourceCurrency);
  m.localRate = LocalRateOf(tx, loc);
  m.localAmount = loc;
  m.reportRate = ReportRateOf(rep, loc);
  m.branch = branch;
  WriteTreasuryMovement(ctx, phase.kind, m);
  ctx.New.CountWritten(phase.kind == TreasuryKind::kCash ? "Kasa Bakiyeleri (KASA_HAREKET)"
                                                         : "Banka Bakiyeleri (BANKA_HAREKET)");
}

// The box's first earlier opening voucher goes, with its movements and accounting voucher.
void RemoveEarlierCashVoucher(TransferContext& ctx, int box) {
  WorkQuery& q = ctx.TargetLookupQuery;
  q.Open("SELECT * FROM CARI_FIS WHERE (KARTID=?) AND (BOLUMID=13130) AND (FISTIP=10)",
         std::vector<db::Value>{box});
  if (!q.Next() || q["ID"].IsNull()) {
    q.Close();
    return;
  }
  const std::vector<db::Value> voucher{q["ID"], q["OWN_BOLUMID"], q["OWNERID"], q["MUHFISID"]};
  q.Close();
  DeleteOpeningVoucher(ctx, voucher);
}

// The walk both phases share: each active target card with a source counterpart, its earlier
// opening entries removed, then its totals written through `carry`.
template <typename Carry>
void WalkCards(TransferContext& ctx, const TreasuryPhase& phase, const std::string& totalsSql,
               Carry carry) {
  ++ctx.StepCounter;
  RecordCopier copier(ctx);
  ReportNulls(ctx, phase.nulls);
  try {
    const CardTotals totals = ReadCardTotals(ctx.SourceQuery, totalsSql);
    const auto names = ReadCardTexts(ctx.SourceQuery, phase.table, phase.nameColumn);
    ctx.RowCount = copier.CountRows(ctx.TargetLookupQuery, phase.table, "Durum = 1");
    WorkQuery& cards = ctx.TargetDetailQuery;
    cards.Open("Select * From " + std::string(phase.table) + " Where Durum = 1");
    ctx.Progress.Report(
        {.part = phase.part, .info = kBalancesPart, .totalPosition = ctx.StepCounter});
    int row = 0;
    const auto reading = cards.Read();
    while (cards.Next()) {
      const int t = cards["ID"].AsInt(-1);
      const int s = ctx.Links.LinkSource(phase.linkNo, t);
      // A cash box's entries go on its own branch; bank accounts keep none.
      const int ownBranch = phase.kind == TreasuryKind::kCash ? cards["SUBEID"].AsInt(-1) : -1;
      ctx.Progress.ReportRow(++row, ctx.RowCount);
      if (s < 0) continue;
      const auto found = names.find(s);
      const std::string name = found == names.end() ? std::string() : found->second;
      if (phase.kind == TreasuryKind::kCash)
        RemoveEarlierCashVoucher(ctx, t);
      else
        ctx.TargetInsertQuery.Execute(
            "DELETE FROM BANKA_HAREKET WHERE (HESAPID=?) AND (OWN_BOLUMID=13160) AND (FISTIPI=10)",
            std::vector<db::Value>{t});
      const auto groups = totals.find(s);
      if (groups == totals.end()) continue;
      carry(s, t, name, ownBranch, groups->second);
    }
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, phase.part, e);
    ctx.Out.ReportLines.push_back(phase.failureLine);
    if (ctx.New.TransactionActive()) ctx.New.RollbackRetaining();
  }
  ctx.TargetDetailQuery.Close();
}

}  // namespace

void TransferCashBalances(TransferContext& ctx) {
  WalkCards(ctx, kCash, CashTotalsSql(MonthBefore(ctx.In.TransferDate)),
            [&](int s, int t, const std::string& name, int branch,
                const std::vector<TotalsGroup>& groups) {
              // One voucher per box, in the currency of its first balance; also when every
              // balance turns out to be zero.
              const OpeningVoucher voucher = CreateOpeningVoucher(
                  ctx, kCashVouchers, t, name,
                  ctx.Links.LinkTarget(LinkNo::kCurrencies, groups.front().currency.AsInt(-1)),
                  kOpeningNote, branch);
              for (const TotalsGroup& g : groups) {
                WriteNetMovement(ctx, kCash, s, t, g, voucher, branch);
                if (ctx.New.TransactionActive()) ctx.New.CommitRetaining();
              }
            });
}

void TransferBankBalances(TransferContext& ctx) {
  EarlierOpeningVouchers earlier(ctx, kBankSection, "BANKA_HAREKET");
  BranchVoucherList vouchers;
  WalkCards(
      ctx, kBank, BankTotalsSql(MonthBefore(ctx.In.TransferDate)),
      [&](int s, int t, const std::string& name, int, const std::vector<TotalsGroup>& groups) {
        for (const TotalsGroup& g : groups) {
          const int branch = ctx.Links.LinkTarget(LinkNo::kBranches, g.branch);
          const OpeningVoucher voucher = BranchVoucher(
              ctx, vouchers, kBankVouchers, branch, t, name,
              ctx.Links.LinkTarget(LinkNo::kCurrencies, g.currency.AsInt(-1)), kOpeningNote);
          WriteNetMovement(ctx, kBank, s, t, g, voucher, branch);
          if (ctx.New.TransactionActive()) ctx.New.CommitRetaining();
        }
      });
  earlier.RemoveEmptied();
}

}  // namespace devir
