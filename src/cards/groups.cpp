// Coded lists (GRUP: groups, units, price names, countries, cities, banks, ...), matched by kind
// and code. Most list references of later families translate through link "3".
#include "cards/card_copy.h"
#include "cards/mandatory_cards.h"

namespace devir {

bool TransferGroups(TransferContext& ctx) {
  CardFamily family = MandatoryFamily("GRUP", "Gruplar Aktarılıyor");
  family.matchKey = "TIP=:TIP And KOD=:KOD";
  family.generator = "GRUP_ID_GEN";
  family.tableNo = "3";
  family.skipFailingRows = true;
  // An entry without a code has no counterpart: it is inserted in every first run.
  family.match = [](CardRow& row) {
    return row.Source("KOD").AsString().empty() ? -1 : MatchByKey(row);
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
