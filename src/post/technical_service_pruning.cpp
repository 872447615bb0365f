// Technical-service part records at the cut: the source's records are judged one by one (their
// state decides which date counts) and those done with go from the target, then the documents,
// repair work and faults left without a part. A failure in the walk stops it and is reported;
// the clean-up of what is left without a part still runs.
#include <string>

#include "engine/record_copier.h"
#include "engine/run_report.h"
#include "options/option_tree.h"
#include "post/pruning.h"
#include "post/pruning_statements.h"

namespace devir {
namespace {

constexpr int kTechnicalServiceRow = 9;  // "Teknik Servis Kartları" of HareketFilterTree
constexpr int kRepairDaysChild = 1;      // "Tamirde Bekleyenlerin Gün Sayısı"
constexpr std::string_view kTable = "TEKSER_FIS_PARCA";

std::optional<db::Date> DateColumn(const WorkQuery& row, std::string_view column) {
  const db::Value& v = row[column];
  if (v.IsNull()) return std::nullopt;
  return v.AsDate();
}

bool Flag(const WorkQuery& row, std::string_view column) { return row[column].AsInt() == 1; }

ServicePart ReadPart(const WorkQuery& row) {
  ServicePart p;
  p.cancelled = Flag(row, "IPTAL");
  p.delivered = Flag(row, "TESLIM_EDILDI");
  p.repaired = Flag(row, "TAMIR_BITTI");
  p.atWarranty = Flag(row, "GARANTIDE");
  p.backFromWarranty = Flag(row, "GARANTIDEN_GELDI");
  p.sentToWarrantyOn = DateColumn(row, "GRN_GON_TARIH");
  p.backFromWarrantyOn = DateColumn(row, "GRN_AL_TARIH");
  p.deliveredOn = DateColumn(row, "TESLIM_TARIH");
  p.repairedOn = DateColumn(row, "TAMIR_TARIH");
  p.invoiceId = row["FATURAID"].AsInt(-1);
  return p;
}

// A document's date in the target; empty when the document is not there or has no date.
std::optional<db::Date> TargetDate(WorkQuery& ds, const std::string& select, int id) {
  if (id < 0) return std::nullopt;
  const db::Value params[] = {id};
  ds.Open(select, params);
  std::optional<db::Date> date;
  if (ds.Next() && !ds[0].IsNull()) date = ds[0].AsDate();
  ds.Close();
  return date;
}

}  // namespace

bool ServicePartGoes(const ServicePart& part, const db::Date& transferDate,
                     const db::Date& waitLimit,
                     const std::function<std::optional<db::Date>()>& invoiceDate,
                     const std::function<std::optional<db::Date>()>& documentDate) {
  auto before = [](const std::optional<db::Date>& date, const db::Date& limit) {
    return !date || *date < limit;
  };
  if (part.cancelled) {
    const bool allBefore = before(part.sentToWarrantyOn, transferDate) &&
                           before(part.backFromWarrantyOn, transferDate) &&
                           before(part.deliveredOn, transferDate) &&
                           before(part.repairedOn, transferDate);
    if (!allBefore) return false;
    if (part.invoiceId <= 0) return true;
    // Invoiced: only when the invoice itself belongs to the closing period.
    const std::optional<db::Date> invoiced = invoiceDate();
    return invoiced && *invoiced < transferDate;
  }
  if (part.delivered) return before(part.deliveredOn, transferDate);
  if (part.repaired) return before(part.repairedOn, transferDate);
  const std::optional<db::Date> waitingSince = part.backFromWarranty ? part.backFromWarrantyOn
                                               : part.atWarranty     ? part.sentToWarrantyOn
                                                                     : documentDate();
  return before(waitingSince, waitLimit);
}

bool PruneTechnicalService(TransferContext& ctx) {
  RecordCopier copier(ctx);
  const int count = copier.CountRows(ctx.SourceCountQuery, kTable);
  if (count <= 0) return true;

  PruneStatements prune(ctx);
  const db::Date& d = prune.TransferDate();
  const OptionTree& tree = ctx.In.Options.Trees().movements;
  const db::Date waitLimit = d.AddDays(-DayCount(tree.Row(kTechnicalServiceRow, kRepairDaysChild)));
  ctx.StartStep("Teknik Servis Fişleri", "Kontrol Ediliyor");

  bool ok = true;
  try {
    WorkQuery& parts = ctx.SourceQuery;
    parts.Open("Select * from TEKSER_FIS_PARCA");
    int row = 0;
    const auto reading = parts.Read();
    while (parts.Next()) {
      ++row;
      ctx.Progress.ReportRow(row, count);
      const ServicePart part = ReadPart(parts);
      auto invoiceDate = [&] {
        return TargetDate(ctx.TargetInsertQuery, "Select FISTAR From FATURA Where ID=:ID",
                          part.invoiceId);
      };
      auto documentDate = [&] {
        return TargetDate(ctx.TargetInsertQuery,
                          "Select FISTARIH From TEKNIK_SERVIS_FIS Where ID=:ID",
                          parts["FISID"].AsInt(-1));
      };
      if (ServicePartGoes(part, d, waitLimit, invoiceDate, documentDate)) {
        const db::Value id[] = {parts["ID"]};
        ctx.TargetLookupQuery.Execute("Delete From TEKSER_FIS_PARCA Where ID=:ID", id);
      }
      if (row % 300 == 0) ctx.New.CommitRetaining();
    }
  } catch (const std::exception& e) {
    NoteIgnoredError(ctx, kTable, e);
    ok = false;
  }
  ctx.SourceQuery.Close();

  prune.Delete("Teknik_Servis_Fis F",
               "Not Exists (Select * From Tekser_Fis_Parca P Where P.FISID = F.ID)",
               "Teknik Servis Fişleri");
  prune.Delete("Teknik_Servis_Hareket H",
               "Not Exists (Select * From Tekser_Fis_Parca P Where P.ID = H.ParcaID)",
               "Teknik Servis Tamir İşlemleri");
  prune.Delete("TEKSER_FIS_PARCA_ARIZA A",
               "Not Exists (Select * From Tekser_Fis_Parca P Where P.ID = A.PARCAID)",
               "Teknik Servis Ürün Arıza Bilgileri");
  copier.FinishTable(ctx.TargetLookupQuery, kTable, true, ok);
  return ok;
}

}  // namespace devir
