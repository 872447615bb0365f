// The accounting opening voucher ("Açılış Fişi", type 10) of the new period: the source's closing
// voucher (type 50 in the closing period's last month) reversed line by line, or else the trial
// balance of the leaf accounts over the closing year netted to one line per account. An earlier
// opening voucher of the target goes first, so that a repeated run replaces it.
//
// The voucher is written in one transaction: IDs are drawn from the generators without the
// commit NextId makes, so a failure leaves the target as it was (the earlier voucher included)
// instead of half a voucher. Amounts stay exact (scaled integers) from the source to the target.
#include <algorithm>
#include <string>

#include "balances/opening_balances.h"
#include "engine/draw_id.h"
#include "engine/record_copier.h"
#include "engine/run_report.h"
#include "shell/company_parameters.h"

namespace devir {
namespace {

constexpr int16_t kOpeningVoucherType = 10;
constexpr int kAccountingVouchersSection = 10304;
constexpr std::string_view kOpeningText = "Açılış Fişi";
constexpr std::string_view kNumberPrefixKey = "052";

constexpr const char* kClosingVoucher =
    "SELECT ID FROM MUH_FIS WHERE FISTIP=50 AND EXTRACT(YEAR FROM FISTAR)=:YIL AND "
    "EXTRACT(MONTH FROM FISTAR)=:AY";
constexpr const char* kClosingLines =
    "SELECT HESID, HESKODU, IZAH, BORC, ALACAK, OZELALAN1, OZELGRUP1 FROM MUH_HAREKET WHERE "
    "(FISID=:FISID) AND (MUHHARID=-1)";
// Leaf accounts (no other account's parent) whose debit and credit over months 1 to the closing
// month of the closing year differ. The join names MH.ID: MUH_AYLIK has an ID too, and the
// server refuses the ambiguous name.
constexpr const char* kTrialBalance =
    "SELECT KARTID, MH.KOD, SUM(BORC_TUTAR) BORC, SUM(ALACAK_TUTAR) ALACAK FROM MUH_AYLIK LEFT "
    "JOIN MUH_HESAP MH ON (KARTID = MH.ID) WHERE NOT (MH.KOD IS NULL) AND (YIL=:YIL AND AY > 0 AND "
    "AY<=:AY) AND Not EXISTS (SELECT ID FROM MUH_HESAP WHERE MUHHES_OWNERID=MH.ID) GROUP BY "
    "KARTID, MH.KOD HAVING SUM(BORC_TUTAR) <> SUM(ALACAK_TUTAR)";
constexpr const char* kInsertHeader =
    "INSERT INTO MUH_FIS (ID,OWN_BOLUMID,OWN_FISTIP,OWNERID,FISTIP,FISNO,FISTAR,YEVMIYENO,BORC,"
    "ALACAK,BASIMYAPILDI,IZAH,OZELGRUP1,OZELGRUP2,OZELGRUP3,SUBEID,YETKIKODID,GENELGRUP1,"
    "GENELGRUP2) VALUES (:ID,:OWN_BOLUMID,:OWN_FISTIP,:OWNERID,:FISTIP,:FISNO,:FISTAR,:YEVMIYENO,"
    ":BORC,:ALACAK,:BASIMYAPILDI,:IZAH,:OZELGRUP1,:OZELGRUP2,:OZELGRUP3,:SUBEID,:YETKIKODID,"
    ":GENELGRUP1,:GENELGRUP2)";
constexpr const char* kInsertLine =
    "INSERT INTO MUH_HAREKET (ID,FISID,FISTIP,FISTAR,MUHHARID,HESID,HESKODU,BORC,ALACAK,IZAH,"
    "OZELALAN1,OZELGRUP1,SUBEID,YETKIKODID) VALUES (:ID,:FISID,:FISTIP,:FISTAR,:MUHHARID,:HESID,"
    ":HESKODU,:BORC,:ALACAK,:IZAH,:OZELALAN1,:OZELGRUP1,:SUBEID,:YETKIKODID)";
constexpr const char* kUpdateTotals =
    "UPDATE MUH_FIS SET BORC = :BORC, ALACAK = :ALACAK WHERE ID = :OLD_ID";

db::Decimal Plus(const db::Decimal& a, const db::Decimal& b) {
  const int scale = std::max(a.scale, b.scale);
  return {a.Rescaled(scale).units + b.Rescaled(scale).units, scale};
}
db::Decimal Minus(const db::Decimal& a, const db::Decimal& b) {
  return Plus(a, {-b.units, b.scale});
}
int Sign(const db::Decimal& d) { return d.units > 0 ? 1 : d.units < 0 ? -1 : 0; }

// An amount in its plain form, without trailing zeros ("1100", "1100.5").
std::string AmountText(const db::Decimal& d) {
  std::string text = d.ToString();
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// The year and month of the closing period's last month (the day before the transfer date).
std::vector<db::Value> ClosingMonth(const TransferContext& ctx) {
  const db::Date last = ctx.In.TransferDate.AddDays(-1);
  return {last.year, last.month};
}

int ClosingVoucherId(TransferContext& ctx) {
  WorkQuery& q = ctx.SourceCountQuery;
  q.Open(kClosingVoucher, ClosingMonth(ctx));
  const int id = q.Next() && !q[0].IsNull() ? q[0].AsInt() : -1;
  q.Close();
  return id;
}

// The first opening voucher of the target goes with its lines (MUH_FIS_DEL). The trial-balance
// way names the owner fields as well.
void DeleteEarlierOpeningVoucher(TransferContext& ctx, bool withOwner) {
  WorkQuery& q = ctx.TargetLookupQuery;
  q.Open("SELECT ID FROM MUH_FIS WHERE FISTIP=10");
  const int id = q.Next() && !q[0].IsNull() ? q[0].AsInt() : -1;
  q.Close();
  if (id < 0) return;
  if (withOwner) {
    const db::Value params[] = {id, 1, -1, -1, -1};
    ctx.TargetProc.Execute(
        "EXECUTE PROCEDURE MUH_FIS_DEL(:ID, :IS_FIS_DEL, :OWN_BOLUMID, :OWN_FISTIP, :OWNERID)",
        params);
  } else {
    const db::Value params[] = {id, 1};
    ctx.TargetProc.Execute("EXECUTE PROCEDURE MUH_FIS_DEL(:ID, :IS_FIS_DEL)", params);
  }
}

// The header with zero totals; its ID.
int InsertHeader(TransferContext& ctx, int branch, const db::Date& date) {
  const int id = DrawId(ctx.TargetLookupQuery, "MUH_FIS_ID_GEN");
  const std::string number =
      ReadTransferMark(ctx.New.Transaction(), kNumberPrefixKey) +
      RecordCopier(ctx).NextDocumentNumber(ctx.TargetProc, ctx.In.TargetUserId,
                                           kAccountingVouchersSection, kOpeningVoucherType, branch);
  const db::Decimal zero{0, 4};
  const db::Value params[] = {id,
                              -1,
                              -1,
                              -1,
                              int{kOpeningVoucherType},
                              number,
                              date,
                              0,
                              zero,
                              zero,
                              0,
                              std::string(kOpeningText),
                              -1,
                              -1,
                              -1,
                              branch,
                              -1,
                              -1,
                              -1};
  ctx.TargetInsertQuery.Execute(kInsertHeader, params);
  return id;
}

struct Line {
  int account = -1;
  std::string code;
  db::Decimal debit, credit;
  std::string text;
  db::Value note;  // OZELALAN1; NULL when not given
  int group = -1;
};

void InsertLine(TransferContext& ctx, int voucher, int branch, const Line& line) {
  const db::Value params[] = {DrawId(ctx.TargetLookupQuery, "MUH_HAREKET_ID_GEN"),
                              voucher,
                              int{kOpeningVoucherType},
                              ctx.In.TransferDate,
                              -1,
                              line.account,
                              line.code,
                              line.debit,
                              line.credit,
                              line.text,
                              line.note,
                              line.group,
                              branch,
                              -1};
  ctx.TargetDetailQuery.Execute(kInsertLine, params);
  ctx.New.CountWritten("Muhasebe Açılış Fişi (MUH_HAREKET)");
}

void UpdateTotals(TransferContext& ctx, int voucher, const db::Decimal& debit,
                  const db::Decimal& credit) {
  const db::Value params[] = {debit, credit, voucher};
  ctx.TargetLookupQuery.Execute(kUpdateTotals, params);
}

// Runs one way of building the voucher; a failure rolls the target back and is reported.
template <typename Build>
void Guarded(TransferContext& ctx, std::string_view failureLine, Build build) {
  try {
    build();
  } catch (const std::exception& e) {
    if (ctx.New.TransactionActive()) ctx.New.RollbackRetaining();
    NoteIgnoredError(ctx, kOpeningText, e);
    ctx.Out.ReportLines.emplace_back(failureLine);
  }
}

}  // namespace

std::string_view AccountingVoucherInsertSql() { return kInsertHeader; }
std::string_view AccountingLineInsertSql() { return kInsertLine; }

int DefaultBranch(TransferContext& ctx) {
  WorkQuery& q = ctx.TargetLookupQuery;
  q.Open("SELECT FIRST 1 SUBEID FROM SUBE_KULLANICI_YETKI WHERE VARSAYILAN_SUBEMI=1 ORDER BY ID");
  const int branch = q.Next() ? q[0].AsInt(-1) : -1;
  q.Close();
  return branch > 0 ? branch : 1;
}

bool ClosingVoucherExists(TransferContext& ctx) { return ClosingVoucherId(ctx) >= 0; }

void OpeningVoucherFromClosing(TransferContext& ctx) {
  ctx.Progress.Report({.part = kOpeningText, .info = "Kapanış Fişinden Oluşturuluyor.."});
  Guarded(ctx, "Kapanış Fişinden, Açılış Fişi Oluşturulamadı!", [&] {
    const int branch = DefaultBranch(ctx);
    DeleteEarlierOpeningVoucher(ctx, false);
    const int closing = ClosingVoucherId(ctx);
    WorkQuery& lines = ctx.SourceQuery;
    if (closing >= 0) {
      const db::Value params[] = {closing};
      lines.Open(kClosingLines, params);
    }
    if (closing < 0 || !lines.Next() || lines["HESID"].IsNull()) {
      lines.Close();
      ctx.New.CommitRetaining();
      return;
    }
    const int voucher = InsertHeader(ctx, branch, ctx.In.TransferDate);
    db::Decimal debit{0, 4}, credit{0, 4};
    do {
      // Debit and credit change sides: what the closing voucher took out comes back in.
      Line line;
      line.account = ctx.Links.LinkTarget(LinkNo::kLedgerAccounts, lines["HESID"].AsInt(-1));
      line.code = lines["HESKODU"].AsString();
      line.debit = lines["ALACAK"].AsDecimal();
      line.credit = lines["BORC"].AsDecimal();
      line.text = lines["IZAH"].AsString();
      line.note = lines["OZELALAN1"];
      line.group = ctx.Links.LinkTarget(LinkNo::kGroups, lines["OZELGRUP1"].AsInt(-1));
      InsertLine(ctx, voucher, branch, line);
      // The header adds up its own lines (the closing voucher's sides exchanged), so that it
      // agrees with them even when the closing voucher did not balance.
      debit = Plus(debit, line.debit);
      credit = Plus(credit, line.credit);
    } while (lines.Next());
    UpdateTotals(ctx, voucher, debit, credit);
    ctx.New.CommitRetaining();
  });
}

void OpeningVoucherFromTrialBalance(TransferContext& ctx) {
  ctx.Progress.Report({.part = kOpeningText, .info = "Mizandan Oluşturuluyor.."});
  Guarded(ctx, "Mizandan, Açılış Fişi Oluşturulamadı!", [&] {
    const int branch = DefaultBranch(ctx);
    DeleteEarlierOpeningVoucher(ctx, true);
    WorkQuery& balances = ctx.SourceQuery;
    balances.Open(kTrialBalance, ClosingMonth(ctx));
    if (!balances.Next()) {
      ctx.Out.EndMessage2 = "Mizanda bakiyesi olan uygun kayıt bulunamadı!";
      ctx.New.CommitRetaining();  // the earlier voucher stays deleted
      return;
    }
    // The header opens the year: dated in January of the transfer year.
    const db::Date opens{ctx.In.TransferDate.year, 1, ctx.In.TransferDate.day};
    const int voucher = InsertHeader(ctx, branch, opens);
    db::Decimal debit{0, 4}, credit{0, 4};
    do {
      const db::Decimal net = Minus(balances["BORC"].AsDecimal(), balances["ALACAK"].AsDecimal());
      if (Sign(net) == 0) continue;
      Line line;
      line.account = ctx.Links.LinkTarget(LinkNo::kLedgerAccounts, balances["KARTID"].AsInt(-1));
      line.code = balances["KOD"].AsString();
      line.debit = Sign(net) > 0 ? net : db::Decimal{0, net.scale};
      line.credit = Sign(net) < 0 ? db::Decimal{-net.units, net.scale} : db::Decimal{0, net.scale};
      line.text = std::string(kOpeningText);
      InsertLine(ctx, voucher, branch, line);
      debit = Plus(debit, line.debit);
      credit = Plus(credit, line.credit);
    } while (balances.Next());
    UpdateTotals(ctx, voucher, debit, credit);
    ctx.New.CommitRetaining();
    const std::string debitText = AmountText(debit), creditText = AmountText(credit);
    if (debitText != creditText) {
      ctx.Out.EndMessage1 =
          "Açılış fişinin Borç/Alacak toplamları eşit değil!\nBORÇ   : " + debitText +
          "\nALACAK : " + creditText + "\nAçılış fişi dengesiz kayıt edildi!";
    }
  });
}

void CreateAccountingOpeningVoucher(TransferContext& ctx) {
  if (ClosingVoucherExists(ctx))
    OpeningVoucherFromClosing(ctx);
  else
    OpeningVoucherFromTrialBalance(ctx);
}

}  // namespace devir
