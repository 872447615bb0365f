// The pruning of a movement run, in its fixed order: serial numbers, invoices and stock documents
// (waybill lines invoiced on or after the transfer date become lines of that invoice), orders,
// stock totals and point-of-sale data, production, the current-account, cash, bank, cheque,
// ledger, tax-return and rate tables, depreciation, technical service, maintenance contracts.
// Invoices go before the waybill lines are re-dated, since the re-dating keeps only lines whose
// invoice survives; orders go before stock lines are unlinked from missing orders; depreciation
// lines are detached before the depreciation vouchers are looked at.
#include "post/pruning.h"

#include "db/sql_text.h"
#include "options/option_tree.h"
#include "post/pruning_statements.h"

namespace devir {
namespace {

constexpr std::string_view kPhase = "Devir tarihinden önceki";

// Rows of HareketFilterTree the pruning reads.
constexpr int kOrdersRow = 3;             // "Sipariş"
constexpr int kOpenOrdersChild = 1;       // "Kapanmayan Sipariş Fişleri"
constexpr int kOrderDaysChild = 2;        // "Kapanmamış Sipariş Fişlerinin Gün sayısı"
constexpr int kPlannedProductionRow = 4;  // "Üretim Planlama Fişleri"
constexpr int kPlannedDaysChild = 1;      // "Planlanmış Üretim Fişlerinin Gün Sayısı"
constexpr int kTechnicalServiceRow = 9;   // "Teknik Servis Kartları"

// Serial numbers sold or returned to the supplier (state 1 or 3) that no movement on or after
// the transfer date uses any more.
constexpr const char* kSerialsDone =
    "Durum in (1,3) and (select Count(*) from stk_serihar, stk_fis_har where stk_serihar.SeriID = "
    "stk_seri.ID and stk_fis_har.ID = stk_serihar.fisharid and stk_fis_har.FISTAR >= :FISTAR) =0 ";

struct Statement {
  const char* table;
  const char* where;
  const char* label;
};

// Step 7: current accounts, cash, bank, cheques, ledger, tax returns and rates. The first row
// removes card collections dated on or after the transfer date whose transfer to the bank lies
// before it.
constexpr Statement kLedgerTables[] = {
    {"CARI_FIS C",
     "(C.BOLUMID = 13160 AND (C.FISTIP in (18,21)) AND C.FISTAR >= :FISTAR) AND (C.POSAKTARFISID > "
     "-1 AND (select FISTAR from cari_fis where ID=C.POSAKTARFISID) < :FISTAR)",
     "Kredi Kartı Tahsilat Fişleri"},
    {"CARI_FIS", "FISTAR<:FISTAR", "Cari Fişleri"},
    {"CARI_HAREKET", "ISLEMTARIHI<:ISLEMTARIHI", "Cari Hareketleri"},
    {"CARI_COKLU_OT", "FISTARIH<:FISTARIH", "Cari Çoklu Ödeme/Tahsilat Fişleri"},
    {"BANKA_HAREKET", "ISLEMTARIHI<:ISLEMTARIHI", "Banka Hareketleri"},
    {"BANKA_AYLIK", "(YIL<:YIL OR (YIL=:YIL AND AY<=:AY))", "Banka Aylık Bilgileri"},
    {"KASA_HAREKET", "ISLEMTARIHI<:ISLEMTARIHI", "Kasa Hareketleri"},
    {"KASA_AYLIK", "(YIL<:YIL OR (YIL=:YIL AND AY<=:AY))", "Kasa Aylık Bilgileri"},
    {"TAKSIT_FIS", "FISTAR<:FISTAR", "Taksit Fişleri"},
    {"CSB_KART", "ISLEMTARIHI<:ISLEMTARIHI", "Bordro Fişleri"},
    {"CSB_HAREKET", "BORDROTARIHI IS NULL OR BORDROTARIHI<:BORDROTARIHI",
     "Çek / Senet Hareketleri"},
    {"CSKART C", "not exists (select * from csb_hareket where csKartID=C.ID)",
     "Çek / Senet Kartları"},
    {"MUH_FIS", "FISTAR<:FISTAR", "Muhasebe Fişleri"},
    {"MUH_HAREKET", "FISTAR<:FISTAR", "Muhasebe Hareketleri"},
    {"MUH_AYLIK", "(YIL<:YIL OR (YIL=:YIL AND AY<=:AY))", "Muhasebe Aylık Bilgileri"},
    {"BYN_KDV1", "(YILI<:YILI OR (YILI=:YILI AND DONEMI<=:DONEMI))", "1.KDV Beyannamesi"},
    {"BYN_KDV2", "(YILI<:YILI OR (YILI=:YILI AND DONEMI<=:DONEMI))", "2.KDV Beyannamesi"},
    {"BYN_MUHTASAR", "(YILI<:YILI OR (YILI=:YILI AND DONEMI<=:DONEMI))", "Muhtasar Beyannamesi"},
    {"ISLDEFTER", "TARIH<:TARIH", "İşletme Defteri Bilgileri"},
    {"ISLDEF_AYLIK", "(YIL<:YIL OR (YIL=:YIL AND AY<=:AY))", "İşletme Defteri Aylık Bilgileri"},
    {"KURGIRIS", "TARIH<:TARIH", "Kur Bilgileri"},
    {"KUR_BAGLANTI1", "TARIH<:TARIH", "Kur Bağlantı Bilgileri"},
};

// Step 10: maintenance contracts ended before the transfer date and the service requests
// outside any contract from before it, with what hangs on them.
constexpr Statement kMaintenanceTables[] = {
    {"CRM_BAKIM_FIS", "SOZLESME_BITTARIH<:SOZLESME_BITTARIH", "Bakım Sözleşmesi Bilgileri"},
    {"CRM_BAKIM_HIZMET C", "not exists (select * from CRM_BAKIM_FIS F where F.ID=C.FISID)",
     "Bakım Kapsamındaki Arızalar"},
    {"CRM_BAKIM_SERVIS C", "not exists (select * from CRM_BAKIM_FIS F where F.ID=C.FISID)",
     "Bakım Servisleri"},
    {"CRM_SERVIS_FIS C",
     "(C.CrmBakimID > -1 and not exists (select * from crm_bakim_fis F where F.ID = "
     "C.CrmBakimID)) or (C.CrmBakimID = -1 and C.FisTarih<:FisTarih)",
     "Görüşme Takip Formu"},
    {"CRM_SERVIS_ISTEK C", "not exists (select * from CRM_SERVIS_FIS F where F.ID=C.FISID)",
     "Görüşme Takip Formu Hareketleri"},
};

void PruneSerialNumbers(TransferContext& ctx, PruneStatements& prune) {
  ctx.StartStep("Seriler siliniyor..", "");
  const std::vector<db::Value> date = prune.Bind(kSerialsDone, prune.TransferDate());
  ctx.TargetInsertQuery.Open(std::string("select Count(id) from stk_seri where ") + kSerialsDone,
                             date);
  const int count = ctx.TargetInsertQuery.Next() ? ctx.TargetInsertQuery[0].AsInt() : 0;
  ctx.TargetInsertQuery.Close();
  if (count > 0) {
    // One pass over the table instead of a delete per serial number.
    ctx.TargetInsertQuery.Execute(std::string("DELETE FROM STK_SERI WHERE ") + kSerialsDone, date);
    ctx.Progress.ReportRow(count, count);
    ctx.New.CommitRetaining();
  }
  prune.Delete("Stk_SeriHar",
               "NOT EXISTS (select ID FROM Stk_Seri WHERE Stk_SeriHar.SeriID=Stk_Seri.ID)",
               "Seri Hareketleri");
}

void PruneInvoicesAndStockDocuments(PruneStatements& prune) {
  prune.Delete("FATURA", "FISTAR<:FISTAR", "Faturalar");
  prune.Delete("STK_FIS", "FISTAR<:FISTAR", "İrsaliye ve Stok Fişleri");
  // Waybill lines from before the transfer date whose invoice lies on or after it become lines
  // of that invoice, dated on the invoice date.
  prune.Update(
      "stk_fis_har S",
      "BolumID=12700,FisTip=FatFisTip,StkFisID=-1,Fistar=(select fistar from fatura where "
      "ID=s.FatFisID)",
      "FatFisID > -1 and BolumID=12600 and FisTar < :FisTar and (select fistar from fatura "
      "where ID=s.FatFisID) >= :FisTar",
      "Stok Hareketleri");
  // Lines of fixed assets (section 13500, card type "A") stay.
  prune.Delete("STK_FIS_HAR", "FISTAR<:FISTAR AND (BOLUMID<>13500 AND KARTTIPI <> 'A')",
               "Stok Hareketleri");
}

void PruneOrders(const OptionTree& tree, PruneStatements& prune) {
  const db::Date& d = prune.TransferDate();
  if (RowValue(tree.Row(kOrdersRow, kOpenOrdersChild)) == words::kNoTransfer) {
    prune.Delete("SIPARIS", "FISTAR<:FISTAR", "Sipariş");
    prune.Delete("SIP_HAR", "FISTAR<:FISTAR", "Sipariş Hareketleri");
  } else {
    // Orders of the last N days stay while some line is not delivered, moved onto D.
    const db::Date oldest = d.AddDays(-DayCount(tree.Row(kOrdersRow, kOrderDaysChild)));
    prune.Delete("SIPARIS", "FISTAR<:FISTAR", "Sipariş", oldest);
    prune.Delete("SIP_HAR", "FISTAR<:FISTAR", "Sipariş Hareketleri", oldest);
    prune.Delete("SIPARIS",
                 "FISTAR<:FISTAR AND (select COUNT(*) FROM SIP_HAR WHERE SIP_HAR.FISID=siparis.ID "
                 "AND SIP_HAR.TESLIMEDILDI=1)=(select COUNT(*) FROM SIP_HAR WHERE "
                 "SIP_HAR.FISID=siparis.ID)",
                 "Kapanmış Siparişler");
    prune.Delete("SIP_HAR", "NOT EXISTS (select ID FROM SIPARIS WHERE SIP_HAR.FISID=SIPARIS.ID)",
                 "Kapanmış Sipariş Hareketleri");
    prune.Update("SIPARIS", "FISTAR=:FISTAR", "FISTAR<:FISTAR", "Sipariş Fişleri");
    prune.Update("SIP_HAR", "FISTAR=:FISTAR", "FISTAR<:FISTAR", "Sipariş Hareketleri");
  }
  prune.Update("STK_FIS_HAR S", "SipFisID=-1,SipHarID=-1",
               "s.SipFisID > -1 and not exists(select ID from siparis where ID=s.SipFisID)",
               "Stok Hareketleri");
}

void PruneStockTotalsAndPos(PruneStatements& prune) {
  prune.Delete("STK_AYLIK", "(YIL<:YIL OR (YIL=:YIL AND AY<=:AY))", "Stok Aylık Bilgileri");
  prune.Delete("POSAKTAR", "TARIH<:TARIH", "POS Aktarım Bilgileri");
  prune.Delete("POSKASIYER_HAR", "TARIH<:TARIH", "POS Kasiyer Hareketleri");
}

// Planned production (status 0 or 3) older than the kept days goes and the rest moves onto D;
// production finished before D goes, production begun before D and finished on or after it
// moves onto D.
void PruneProduction(const OptionTree& tree, PruneStatements& prune) {
  const db::Date& d = prune.TransferDate();
  const OptionNode& planned = tree.Row(kPlannedProductionRow);
  const db::Date oldestPlanned =
      RowValue(planned) == words::kTransfer
          ? d.AddDays(-DayCount(tree.Row(kPlannedProductionRow, kPlannedDaysChild)))
          : d;
  prune.Delete("URTFIS", "STATUS IN (0,3) AND FISTAR<:FISTAR", "Üretim Planlama", oldestPlanned);
  prune.Update("URTFIS", "FISTAR=:FISTAR", "STATUS IN (0,3) AND FISTAR<:FISTAR", "Üretim Fişleri");
  prune.Update("URTFIS", "URTTAR=:URTTAR", "STATUS IN (0,3) AND URTTAR<:URTTAR", "Üretim Fişleri");
  prune.Delete("URTFIS", "NOT (STATUS IN (0,3)) AND URTTAR<:URTTAR", "Üretim Fişleri");
  // Finished on D itself belongs to the new period as much as finished after it.
  prune.Update("URTFIS", "FISTAR=:FISTAR",
               "NOT(STATUS IN (0,3)) AND FISTAR<:FISTAR AND URTTAR>=:FISTAR", "Üretim Fişleri");
  prune.Delete("URTFISHAR", "NOT EXISTS (select ID FROM URTFIS WHERE URTFISHAR.URTFISID=URTFIS.ID)",
               "Üretim Fiş Hareketleri");
}

}  // namespace

PruneStatements::PruneStatements(TransferContext& ctx)
    : ctx_(ctx), copier_(ctx), transferDate_(ctx.In.TransferDate) {
  const db::Date lastDay = transferDate_.AddDays(-1);
  closingYear_ = lastDay.year;
  closingMonth_ = lastDay.month;
}

std::vector<db::Value> PruneStatements::Bind(std::string_view sql, const db::Date& date) const {
  std::vector<db::Value> values;
  for (const std::string& name : db::ParseParameters(sql).names) {
    if (name == "YIL" || name == "YILI")
      values.emplace_back(closingYear_);
    else if (name == "AY" || name == "DONEMI")
      values.emplace_back(closingMonth_);
    else
      values.emplace_back(date);
  }
  return values;
}

void PruneStatements::Delete(std::string_view table, std::string_view where, std::string_view label,
                             const db::Date& date, bool countAsStep) {
  copier_.DeleteWithProgress(ctx_.TargetLookupQuery, table, where, countAsStep, label,
                             Bind(where, date));
}

void PruneStatements::Update(std::string_view table, std::string_view setClause,
                             std::string_view where, std::string_view label, const db::Date& date) {
  const std::string statement = std::string(setClause) + " Where " + std::string(where);
  copier_.UpdateWithProgress(ctx_.TargetLookupQuery, table, setClause, label, Bind(statement, date),
                             where);
}

void PruneMovements(TransferContext& ctx) {
  const OptionTree& tree = ctx.In.Options.Trees().movements;
  PruneStatements prune(ctx);

  // Three more steps when open orders stay.
  const int moreSteps =
      RowValue(tree.Row(kOrdersRow, kOpenOrdersChild)) == words::kTransfer ? 3 : 0;
  ctx.Progress.Report(
      {.part = kPhase, .totalMaximum = ctx.Progress.State().totalMaximum + moreSteps});

  PruneSerialNumbers(ctx, prune);
  PruneInvoicesAndStockDocuments(prune);
  PruneOrders(tree, prune);
  PruneStockTotalsAndPos(prune);
  PruneProduction(tree, prune);
  for (const Statement& s : kLedgerTables) prune.Delete(s.table, s.where, s.label);
  // Depreciation lines before D stay with their assets, detached from their vouchers.
  prune.Update("SBT_KIYMET_AMORTISMAN", "SBTFISID=-2, MUHFISID=-2",
               "AMORTISMAN_TARIHI<:AMORTISMAN_TARIHI", "Sabit Kıymet Hareketleri");

  PruneAssetDepreciation(ctx);
  if (RowValue(tree.Row(kTechnicalServiceRow)) == words::kTransfer) PruneTechnicalService(ctx);
  for (const Statement& s : kMaintenanceTables) prune.Delete(s.table, s.where, s.label);
}

}  // namespace devir
