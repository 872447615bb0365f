#include "cards/user_settings.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "cards/card_copy.h"
#include "engine/record_copier.h"

namespace devir {

namespace {

void StartStep(TransferContext& ctx, const char* info) {
  ctx.StartStep("Kullanıcı Ayarları", info);
}

// Replaces the target's rows of a table by the source's, users and branches translated. An
// empty source leaves the target as it is. A failing row either ends the copy, which is then
// reported and rolled back (the deleted rows come back), or is passed over.
void CopySettingsRows(TransferContext& ctx, const char* table, const char* deleteSql,
                      std::vector<ForeignKey> foreignKeys, bool skipFailingRows) {
  RecordCopier copier(ctx);
  ctx.RowCount = copier.CountRows(ctx.SourceCountQuery, table, "1=1");
  if (ctx.RowCount == 0) return;
  RowCopy copy;
  copy.table = table;
  copy.source = &ctx.SourceQuery;
  copy.target = &ctx.TargetInsertQuery;
  copy.foreignKeys = std::move(foreignKeys);
  copy.reportRows = true;
  copy.skipFailingRows = skipFailingRows;
  bool ok = true;
  try {
    ctx.TargetInsertQuery.Execute(deleteSql);
    CopyRows(ctx, copy);
  } catch (const std::runtime_error&) {
    ok = false;  // reported by FinishTable
  }
  copier.FinishTable(ctx.TargetInsertQuery, table, true, ok);
}

}  // namespace

void TransferUserSettings(TransferContext& ctx) {
  RecordCopier copier(ctx);

  StartStep(ctx, "Numaralar Aktarılıyor");
  CopySettingsRows(ctx, "NUMARA", "Delete from NUMARA",
                   {{"USERID", LinkNo::kUsers}, {"SUBEID", LinkNo::kBranches}}, false);

  StartStep(ctx, "Grid Ayarları Aktarılıyor");
  copier.CopyTable("GRIDFILTER", "GRIDFILTER", true, true, "GRIDFILTER_ID_GEN", "ID");

  StartStep(ctx, "Raporlar Aktarılıyor");
  copier.CopyTable("RAPOR", "RAPOR", true, true, "RAPOR_ID_GEN", "ID");
  copier.CopyTable("RAPORFILTRE", "RAPORFILTRE", true, true, "RAPORFILTRE_ID_GEN", "ID");

  StartStep(ctx, "Ekran Ayarları Devrediliyor");
  CopySettingsRows(ctx, "FORMSETTINGS", "Delete From FORMSETTINGS", {{"USERID", LinkNo::kUsers}},
                   true);

  StartStep(ctx, "Raporlar Aktarılıyor");
  CopySettingsRows(ctx, "RAPORDEFAULT", "Delete From RAPORDEFAULT", {{"USERID", LinkNo::kUsers}},
                   false);
}

}  // namespace devir
