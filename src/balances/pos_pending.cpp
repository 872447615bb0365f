// Credit-card collections still waiting at the POS on the transfer date (not yet moved to their
// bank account, or moved only on or after that date) are copied into the target as vouchers of
// their own, marked as carried (OWN_BOLUMID 11700, OWN_FISTIP 99), so that their later transfer
// to the bank can still be recorded. A run first removes the POS vouchers an earlier run carried.
#include <string>

#include "balances/opening_balances.h"
#include "balances/opening_vouchers.h"
#include "engine/old_data.h"
#include "engine/record_copier.h"
#include "engine/run_report.h"

namespace devir {
namespace {

constexpr std::string_view kPart = "Banka Hesap Kartları";
constexpr std::string_view kLabel = "Banka POS Devir Fişi";
constexpr int kCarriedSection = 11700;
constexpr int kCarriedType = 99;

// Collections dated before the transfer date, not transferred, or transferred on or after it.
// A collection without a transfer voucher (POSAKTARFISID NULL) has not been transferred.
constexpr const char* kPendingTable = "CARI_FIS C";
constexpr const char* kPending =
    "(C.BOLUMID = 13160 AND (C.FISTIP in (18,21))) AND (C.FISTAR < :FISTAR) AND "
    "((COALESCE(C.POSAKTARFISID, -1) = -1) OR (C.POSAKTARFISID > -1 AND (select FISTAR from "
    "cari_fis where ID=C.POSAKTARFISID) >= :FISTAR))";

void OpenPending(TransferContext& ctx, WorkQuery& q, const char* what) {
  db::Statement& s = q.Prepare(std::string(what) + " from " + kPendingTable + " Where " + kPending);
  s.Set("FISTAR", ctx.In.TransferDate);
  q.OpenPrepared();
}

// Removes, for every source bank account with a target counterpart, the POS vouchers an earlier
// run carried there.
void RemoveCarriedVouchers(TransferContext& ctx) {
  RecordCopier copier(ctx);
  const int accounts = copier.CountRows(ctx.SourceCountQuery, "BANKA_HESAP", "1=1");
  ++ctx.StepCounter;
  ctx.Progress.Report({.part = kPart,
                       .info = "Yeni Firmadaki POS Devirleri Kontrol Ediliyor!",
                       .totalPosition = ctx.StepCounter});
  ctx.SourceQuery.Open("SELECT ID FROM BANKA_HESAP");
  int n = 0;
  const auto reading = ctx.SourceQuery.Read();
  while (ctx.SourceQuery.Next()) {
    ctx.Progress.ReportRow(++n, accounts);
    const int b = ctx.Links.LinkTarget(LinkNo::kBankAccounts, ctx.SourceQuery[0].AsInt(-1));
    if (b < 0) continue;
    std::vector<std::vector<db::Value>> carried;
    WorkQuery& q = ctx.TargetLookupQuery;
    q.Open(
        "SELECT ID,OWN_BOLUMID,OWNERID,MUHFISID FROM CARI_FIS WHERE (KARTID=?) AND "
        "(OWN_BOLUMID=11700) AND (OWN_FISTIP=99)",
        std::vector<db::Value>{b});
    while (q.Next()) carried.push_back({q[0], q[1], q[2], q[3], 1});
    for (const auto& v : carried)
      ctx.TargetProc.Execute(
          "EXECUTE PROCEDURE CARI_FIS_DEL(:ID, :OWN_BOLUMID, :OWNERID, :MUHFISID, "
          ":IS_DEL_MUHFIS)",
          v);
    if (ctx.New.TransactionActive()) ctx.New.CommitRetaining();
  }
}

// The copy of pending voucher `v` (the current row of `v`) under a new ID and number.
void CarryVoucher(TransferContext& ctx, const WorkQuery& v) {
  RecordCopier copier(ctx);
  IdLinkMap& links = ctx.Links;
  const int k = copier.NextId(ctx.TargetLookupQuery, "KOD_BANKA_DEVIR_FIS");
  const int id = copier.NextId(ctx.TargetLookupQuery, "CARI_FIS_ID_GEN");
  const int account = links.LinkTarget(LinkNo::kBankAccounts, v["KARTID"].AsInt(-1));
  const std::string bankName =
      copier.SelectField(ctx.TargetLookupQuery, "BANKA_HESAP", "BANKAADI", account);
  const int currency = links.LinkTarget(LinkNo::kCurrencies, v["DOVIZID"].AsInt(-1));
  VoucherHeader h(ctx, id, kBankSection, std::string(kOpeningNumberPrefix) + std::to_string(k),
                  account, bankName, currency, v["IZAH"].AsString(),
                  links.LinkTarget(LinkNo::kBranches, v["SUBEID"].AsInt(-1)));
  h.Set("OWN_BOLUMID", kCarriedSection);
  h.Set("OWN_FISTIP", kCarriedType);
  h.Set("FISTIP", v["FISTIP"]);
  const int counter = v["CI_KARTID"].AsInt(-1);
  if (counter < 0) {
    h.Set("CI_KARTID", -1);
    h.Set("CI_ADI", v["CI_ADI"]);
  } else {
    const int target = links.LinkTarget(LinkNo::kCurrentAccounts, counter);
    h.Set("CI_KARTID", target);
    h.Set("CI_ADI", copier.SelectField(ctx.TargetLookupQuery, "CARI", "ADI", target));
  }
  h.Set("CI_DOVIZID", links.LinkTarget(LinkNo::kCurrencies, v["CI_DOVIZID"].AsInt(-1)));
  h.Set("POSAKTARFISID", ctx.In.CardsMode ? db::Value(-1) : v["POSAKTARFISID"]);
  // Amounts, card dates and texts as the collection has them; the VAT columns keep their
  // decimals.
  for (const char* c : {"TUTAR",       "KUR_YEREL",    "YEREL_TUTAR",      "KUR_RAPOR",
                        "CI_TUTAR",    "CI_KUR_YEREL", "CI_YEREL_TUTAR",   "BASIMYAPILDI",
                        "KDV_MATRAHI", "KDV_TUTARI",   "KDVORANI",         "KKISLEMTAR",
                        "KKVADE",      "OZELALAN1",    "OZELALAN2",        "IZAH",
                        "NOTLAR",      "VF_TOPLAMI",   "VF_TAHSIL_EDILEN", "VF_TAHSIL_EDILEN_YT"})
    h.Set(c, v[c]);
  h.Set("OZELGRUP1", links.LinkTarget(LinkNo::kGroups, v["OZELGRUP1"].AsInt(-1)));
  h.Set("OZELGRUP2", links.LinkTarget(LinkNo::kGroups, v["OZELGRUP2"].AsInt(-1)));
  h.Set("YETKIKODID", links.LinkTarget(LinkNo::kAuthorizationCodes, v["YETKIKODID"].AsInt(-1)));
  InsertVoucherHeader(ctx.TargetInsertQuery, h);
  ctx.New.CountWritten("POS'ta Bekleyen Kredi Kartı Tahsilatları (CARI_FIS)");
}

}  // namespace

bool TransferPosPending(TransferContext& ctx) {
  ReportNulls(ctx, NullPhase::kPosPending);
  OpenPending(ctx, ctx.SourceCountQuery, "Select Count(*)");
  const int pending = ctx.SourceCountQuery.Next() ? ctx.SourceCountQuery[0].AsInt(0) : 0;
  ctx.SourceCountQuery.Close();
  bool ok = true;
  if (pending > 0) {
    try {
      RemoveCarriedVouchers(ctx);
      ctx.Progress.Report({.part = kPart,
                           .info = "POS Devir Fişleri Aktarılıyor!",
                           .totalPosition = ctx.StepCounter});
      OpenPending(ctx, ctx.SourceQuery, "Select *");
      int n = 0;
      const auto reading = ctx.SourceQuery.Read();
      while (ctx.SourceQuery.Next()) {
        ctx.Progress.ReportRow(++n, pending);
        CarryVoucher(ctx, ctx.SourceQuery);
      }
    } catch (const std::runtime_error& e) {
      NoteIgnoredError(ctx, kLabel, e);
      ok = false;
    }
    ctx.SourceQuery.Close();
  }
  RecordCopier(ctx).FinishTable(ctx.TargetInsertQuery, kLabel, true, ok);
  return ok;
}

}  // namespace devir
