// VAT rates (KDV), matched by rate, with their four accounts translated through link "5" (the
// chart of accounts runs before them). In a first run a matched rate takes the source's accounts,
// and so it does in a repeat run that copied the chart again: the copy reset them to -1.
#include "cards/card_copy.h"
#include "cards/mandatory_cards.h"

namespace devir {

namespace {
constexpr const char* kSetAccounts =
    "Update KDV Set MUHHES_ALIS=:MUHHES_ALIS,MUHHES_ALISIADE=:MUHHES_ALISIADE,"
    "MUHHES_SATIS=:MUHHES_SATIS,MUHHES_SATISIADE=:MUHHES_SATISIADE Where ID=:ID";
}  // namespace

bool TransferVatRates(TransferContext& ctx) {
  CardFamily family = MandatoryFamily("KDV", "KDV ler Aktarılıyor");
  family.matchKey = "ORAN=:ORAN";
  family.generator = "KDV_ID_GEN";
  family.linkNo = LinkNo::kVatRates;
  family.foreignKeys = {{"MUHHES_ALIS", LinkNo::kLedgerAccounts},
                        {"MUHHES_ALISIADE", LinkNo::kLedgerAccounts},
                        {"MUHHES_SATIS", LinkNo::kLedgerAccounts},
                        {"MUHHES_SATISIADE", LinkNo::kLedgerAccounts}};
  family.onCounterpart = [](CardRow& row) {
    // In a repeat run only after the chart was copied again, which reset these accounts.
    if (!row.writing && !row.ctx.Facts.ChartCopied) return;
    const db::Value values[] = {row.Translated("MUHHES_ALIS"), row.Translated("MUHHES_ALISIADE"),
                                row.Translated("MUHHES_SATIS"), row.Translated("MUHHES_SATISIADE"),
                                row.targetId};
    row.ctx.TargetLookupQuery.Execute(kSetAccounts, values);
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
