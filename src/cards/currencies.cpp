// Currencies (DOVIZ), matched by symbol. Carried in every run, first or repeat.
#include "cards/card_copy.h"
#include "cards/mandatory_cards.h"

namespace devir {

bool TransferCurrencies(TransferContext& ctx) {
  CardFamily family = MandatoryFamily("DOVIZ", "Dövizler Aktarılıyor");
  family.matchKey = "SEMBOL=:SEMBOL";
  family.generator = "DOVIZ_ID_GEN";
  family.linkNo = LinkNo::kCurrencies;
  family.writesOnRepeatRun = true;
  family.finishesOnRepeatRun = true;
  // A new currency whose name the target already uses under another symbol is named
  // "<name>_<symbol>", cut to the 30 characters the name may hold.
  family.beforeInsert = [](CardRow& row) {
    const db::Value name[] = {row.Source("ADI")};
    if (row.copier.LookupId(row.ctx.TargetLookupQuery, "DOVIZ", "ADI=:ADI", "ID", name) > 0)
      row.Set("ADI", Utf8Left(name[0].AsString() + "_" + row.Source("SEMBOL").AsString(), 30));
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
