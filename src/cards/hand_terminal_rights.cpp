// Hand-terminal rights (YETKI, a table a company database may lack): carried once, into a
// target whose table is still empty, rows keeping their IDs and their users translated. No
// option row and no links.
#include <stdexcept>

#include "cards/card_copy.h"
#include "cards/card_families.h"

namespace devir {

bool CopyHandTerminalRights(TransferContext& ctx) {
  RecordCopier copier(ctx);
  WorkQuery& q = ctx.SourceCountQuery;
  q.Open("select COUNT(*) from rdb$relations where rdb$relation_name='YETKI'");
  const bool present = q.Next() && q[0].AsInt() > 0;
  q.Close();
  if (!present) return false;

  bool ok = true;
  try {
    if (copier.CountRows(ctx.SourceCountQuery, "Yetki") == 0 ||
        copier.CountRows(ctx.TargetLookupQuery, "Yetki") > 0)
      return true;
    ctx.StartStep("El Terminali Yetki Kartları", "Kartlar Devrediliyor");
    ctx.RowCount = copier.CountRows(ctx.SourceCountQuery, "Yetki");
    RowCopy rights;
    rights.table = "YETKI";
    rights.source = &ctx.SourceQuery;
    rights.target = &ctx.TargetInsertQuery;
    rights.foreignKeys = {{"USERID", LinkNo::kUsers}};
    rights.reportRows = true;
    int number = 0;
    rights.rowHook = [&](const WorkQuery&, db::Statement&) {
      if (++number % 300 == 0 && ctx.New.TransactionActive()) ctx.New.CommitRetaining();
      return true;
    };
    CopyRows(ctx, rights);
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, "Yetki", e);
    ok = false;
  }
  copier.FinishTable(ctx.TargetInsertQuery, "Yetki", true, ok);
  return ok;
}

}  // namespace devir
