// Sales and purchase prices (STK_FIYAT) of the cards linked under "50", once stock, service or
// current-account cards were handled. A price is taken with a price name and no cash-register
// price number, or with a register price number and no price name; one the target has already
// (same card, section, type, name, register number and unit) only takes the source's current
// account, when the current accounts are carried.
#include <stdexcept>
#include <string>

#include "cards/card_copy.h"
#include "cards/card_families.h"
#include "engine/record_copier.h"

namespace devir {

namespace {

constexpr const char* kSamePrice =
    "STOKID=:STOKID AND BOLUMID=:BOLUMID AND TIP=:TIP AND ADIID=:ADIID AND "
    "KASAFIYATNO=:KASAFIYATNO AND BIRIMID=:BIRIMID";
constexpr const char* kSetAccount = "Update STK_FIYAT set CARIID=:CARIID where ID=:ID";
constexpr int kCommitEvery = 300;

}  // namespace

bool CopyPriceLists(TransferContext& ctx) {
  RecordCopier copier(ctx);
  ctx.Progress.Report({.part = "Stok/Cari Kartları", .info = "Fiyat Bilgileri Aktarılıyor"});
  WorkQuery& source = ctx.SourceDetailQuery;
  WorkQuery& target = ctx.TargetDetailQuery;
  const bool inserting = ctx.StockCardsCopied || ctx.ServiceCardsCopied;

  bool ok = true;
  try {
    ctx.RowCount = copier.CountRows(ctx.SourceCountQuery, "STK_FIYAT", "1=1");
    copier.OpenTable(source, "STK_FIYAT", "1=1");
    const std::string insertSql = RecordCopier::BuildInsertSql(source, "STK_FIYAT");
    int number = 0;
    int looked = 0;
    while (source.Next()) {
      ctx.Progress.ReportRow(++number, ctx.RowCount);
      const int name = ctx.Links.LinkTarget("3", source["ADIID"].AsInt(-1));
      const int registerNo = source["KASAFIYATNO"].AsInt(0);
      // A price has either a name or a register price number.
      if (!((name >= 0 && registerNo == 0) || (name < 0 && registerNo >= 1))) continue;
      const int card = ctx.Links.LinkTarget("50", source["STOKID"].AsInt(-1));
      if (card < 0) continue;
      const int unit = ctx.Links.LinkTarget("3", source["BIRIMID"].AsInt(-1));

      const db::Value key[] = {card, source["BOLUMID"], source["TIP"], name, registerNo, unit};
      const int existing =
          copier.LookupId(ctx.TargetLookupQuery, "STK_FIYAT", kSamePrice, "ID", key);
      const int account = ctx.Links.LinkTarget("60", source["CARIID"].AsInt(-1));
      if (existing < 0 && inserting) {
        db::Statement& insert = target.Prepare(insertSql);
        RecordCopier::CopyFieldValues(source, target);
        insert.Set("ID", copier.NextId(ctx.TargetLookupQuery, "STK_FIYAT_ID_GEN"));
        insert.Set("STOKID", card);
        insert.Set("ADIID", name);
        insert.Set("CARIID", account);
        insert.Set("GRUPID", ctx.Links.LinkTarget("3", source["GRUPID"].AsInt(-1)));
        insert.Set("BIRIMID", unit);
        insert.Set("DOVIZID", ctx.Links.LinkTarget("2", source["DOVIZID"].AsInt(-1)));
        insert.Set("OTPLANID", ctx.Links.LinkTarget("9", source["OTPLANID"].AsInt(-1)));
        insert.Set("OZELGRUP1", ctx.Links.LinkTarget("3", source["OZELGRUP1"].AsInt(-1)));
        insert.Set("SATSOZLESMEID", -1);
        target.ExecutePrepared();
      } else if (existing >= 0 && ctx.CariCardsSelected) {
        const db::Value values[] = {account, existing};
        target.Execute(kSetAccount, values);
      }
      if (++looked % kCommitEvery == 0 && ctx.New.TransactionActive()) ctx.New.CommitRetaining();
    }
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, "STK_FIYAT", e);
    ok = false;
  }
  source.Close();
  copier.FinishTable(target, "STK_FIYAT", true, ok);
  return ok;
}

}  // namespace devir
