#include "post/rebuild_totals.h"

#include "db/script.h"
#include "engine/helper_procedures.h"
#include "engine/run_report.h"
#include "engine/run_stop.h"
#include "engine/transfer_context.h"
#include "engine/trigger_switch.h"
#include "post/totals_booking.h"
#include "shell/embedded_files.h"

namespace devir {

namespace {

// A section of the rebuild failed and the run goes on: what it did is rolled back, the
// procedures its scripts created and could not drop go too (each script commits its CREATE before
// its EXECUTE), the box says which section failed, with the database's message, and the run's
// warnings keep it. The report keeps it too, with what it leaves wrong, so that the run does not
// end as if nothing was missing. (A stop asked for by the user is no std::exception: it goes on
// up.)
void SectionFailed(TransferContext& ctx, std::string_view text, std::string_view leftWrong,
                   const std::exception& e, std::initializer_list<std::string_view> scriptNames) {
  // A page the engine could not write (a full disk) ends the run as failed here: it leaves the
  // transaction invalid, so nothing after it would be written (the new company's period start
  // among it) while the run went on to "completed". Any other error is noted as the section's.
  NoteIgnoredError(ctx, text, e);
  ctx.New.RollbackRetaining();
  for (std::string_view name : scriptNames)
    for (const std::string& procedure : CreatedProcedures(EmbeddedFileText(name)))
      if (ProcedureExists(ctx.New.Transaction(), procedure))
        TryExecute(ctx.New.Transaction(), "DROP PROCEDURE " + procedure, ctx.Out.Warnings);
  ctx.Progress.ShowMessageBox("Hata", std::string(text) + "\r\n" + e.what());
  // A failed section goes into the report; the run goes on.
  ctx.Out.ReportLines.push_back(DescribeError(std::string(text) + " " + std::string(leftWrong), e));
}

// Risk of open waybills (not yet invoiced): an output waybill raises the account's risk by its
// value with VAT, an input waybill lowers it; then the cheque and bond risks.
void RebuildRisks(TransferContext& ctx) {
  ctx.StartStep("", "Cari risk değerleri yeniden düzenleniyor..");
  try {
    ctx.TargetInsertQuery.Execute("delete from CARI_RISK");
    WorkQuery& waybills = ctx.TargetInsertQuery;
    waybills.Open(
        "Select CARIID, IslemTipi, Sum(KDVMatrahi + KDVTutari) Tutar From stk_fis_har Where "
        "FatFisID = -1 And CariID > -1 And BolumID=12600 Group By CariID, IslemTipi");
    ctx.TargetProc.Prepare(
        "EXECUTE PROCEDURE CARI_RISK_INSUPD(:CARIID,:IRSALIYE_RISK,:CEK_RISK,:SENET_RISK)");
    const auto reading = waybills.Read();
    while (waybills.Next()) {
      db::Decimal amount = waybills[2].IsNull() ? db::Decimal{} : waybills[2].AsDecimal();
      if (waybills[1].AsInt() == 0) amount.units = -amount.units;
      db::Statement& call = ctx.TargetProc.Statement();
      call.Set(0, waybills[0]).Set(1, amount).Set(2, 0).Set(3, 0);
      ctx.TargetProc.ExecutePrepared();
    }
    ctx.New.CommitRetaining();
    db::Transaction& tr = ctx.New.Transaction();
    db::RunScript(tr, GuardProcedureDrops(tr, EmbeddedFileText(scripts::kCekSenetRisk)));
    ctx.New.CommitRetaining();
    ctx.Out.Notes.push_back(TotalsRebuildText(OwnProcedureTotals(tr)[1], true));
  } catch (const std::exception& e) {
    ctx.TargetInsertQuery.Close();
    SectionFailed(ctx, "Cari risk değerleri yeniden oluşurken hata oluştu!",
                  "Cari riskler eksik ya da eski kalmış olabilir", e, {scripts::kCekSenetRisk});
  }
}

// Monthly totals, each table the way the company's booking procedures allow, then the order
// lines' delivered quantities (cards run) and the pending order quantities in the stock totals,
// with the order-line triggers off meanwhile. The report names the way of each table.
void RebuildMonthlyTotals(TransferContext& ctx) {
  ctx.StartStep("", "Aylıklar yeniden düzenleniyor..");
  // Switches them on again when it goes out of scope, also after an error.
  TriggerSwitch orders(ctx.Out.Warnings);
  db::Transaction& tr = ctx.New.Transaction();
  try {
    // The order lines' triggers (SIP_HAR_BU and SIP_HAR_AU in the suite's schema) book their
    // quantities into the stock totals: every trigger of the table is off while the scripts work,
    // so that one of the company's own does not book them a second time, and a name the company
    // lacks does not stop the rebuild.
    const std::vector<std::string> orderTriggers = TableTriggers(tr, "SIP_HAR");
    std::vector<TotalsRebuild> ways = OwnProcedureTotals(tr);
    ways.resize(1);  // the bank's
    for (TotalsRebuild& way : PlanTotalsRebuild(tr)) ways.push_back(std::move(way));
    for (const TotalsRebuild& way : ways)
      db::RunScript(tr, GuardProcedureDrops(tr, EmbeddedFileText(way.script)));
    ctx.New.CommitRetaining();
    for (const TotalsRebuild& way : ways) ctx.Out.Notes.push_back(TotalsRebuildText(way, true));
    if (ctx.In.CardsMode) {
      orders.SwitchOff(ctx.New, orderTriggers);
      db::RunScript(tr, GuardProcedureDrops(tr, EmbeddedFileText(scripts::kAylik2_1)));
      ctx.New.CommitRetaining();
      orders.Restore();
    }
    orders.SwitchOff(ctx.New, orderTriggers);
    db::RunScript(tr, GuardProcedureDrops(tr, EmbeddedFileText(scripts::kAylik2_2)));
    ctx.New.CommitRetaining();
    orders.Restore();
  } catch (const std::exception& e) {
    SectionFailed(
        ctx, "Aylık dosyaları yeniden oluşurken hata oluştu!",
        "Aylık toplamlar hareketlerle uyuşmayabilir (devir mutabakatı farkları listeler)", e,
        {scripts::kAylik, scripts::kAylikCari, scripts::kAylikCariToplu, scripts::kAylikKasa,
         scripts::kAylikKasaToplu, scripts::kAylikMuh, scripts::kAylikMuhToplu, scripts::kAylikStk,
         scripts::kAylikStkToplu, scripts::kAylik2_1, scripts::kAylik2_2});
  }
}

}  // namespace

void RebuildTotalsAndRisks(TransferContext& ctx) {
  RebuildRisks(ctx);
  RebuildMonthlyTotals(ctx);
}

std::string GuardProcedureDrops(db::Transaction& target, std::string_view script) {
  std::string drops;
  for (const std::string& name : CreatedProcedures(script))
    if (ProcedureExists(target, name))  // each in front of those before it
      drops = "DROP PROCEDURE " + name + ";\n" + drops;
  return drops + std::string(script);
}

}  // namespace devir
