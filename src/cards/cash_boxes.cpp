// Cash boxes (KASA), active ones only, matched by code and linked under "70". A new box takes its
// users' rights. A box the target already has takes the source's currency while it has no
// movements in the target, and -1 ("none") once it has some; in transfer mode also the source's
// ledger account, branch and authorization code.
#include <stdexcept>
#include <string>

#include "cards/card_copy.h"
#include "cards/card_families.h"
#include "engine/record_copier.h"

namespace devir {

namespace {

constexpr const char* kUpdateCounterpart =
    "Update KASA Set DOVIZID=:DOVIZID,MUHHES_KASA=:MUHHES_KASA,SUBEID=:SUBEID,"
    "YETKIKODID=:YETKIKODID Where ID=:ID";
constexpr const char* kUpdateCurrency = "Update KASA Set DOVIZID=:DOVIZID Where ID=:ID";

// The currency a matched box takes: the source's, unless the box has movements in the target.
int CounterpartCurrency(CardRow& row) {
  const db::Value box[] = {row.targetId};
  const int movements = row.copier.LookupId(row.ctx.TargetLookupQuery, "KASA_HAREKET",
                                            "KASAID=:KASAID", "Count(*)", box);
  return movements > 0 ? -1 : row.Translated("DOVIZID");
}

// The users' rights of a new box (KASA_USERYET), keeping their IDs. An error stops them for this
// box and is otherwise passed over.
void CopyUserRights(CardRow& row) {
  RowCopy rights;
  rights.table = "KASA_USERYET";
  rights.where = "KASAID=:KASAID";
  rights.params = {row.sourceId};
  rights.clashGenerator = "KASA_USERYET_ID_GEN";
  rights.ownerColumn = "KASAID";
  rights.ownerId = row.targetId;
  rights.foreignKeys = {{"USERID", LinkNo::kUsers}};
  try {
    CopyRows(row.ctx, rights);
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(row.ctx, "KASA_USERYET", e);
  }
}

}  // namespace

bool CopyCashCards(TransferContext& ctx) {
  CardFamily family;
  family.table = "KASA";
  family.filter = "Durum=1";
  family.label = "Kasa";
  family.part = "Kasa Kartları";
  family.info = "Kartlar Devrediliyor";
  family.option = CardOption(ctx, "Kasa Kartları");
  family.matchKey = "Kod=:KOD";
  family.generator = "KASA_ID_GEN";
  family.linkNo = LinkNo::kCashBoxes;
  family.auditId = 1008;
  family.foreignKeys = {
      {"DOVIZID", LinkNo::kCurrencies}, {"MUHHES_KASA", LinkNo::kLedgerAccounts},
      {"OZELGRUP1", LinkNo::kGroups},   {"OZELGRUP2", LinkNo::kGroups},
      {"SUBEID", LinkNo::kBranches},    {"YETKIKODID", LinkNo::kAuthorizationCodes}};
  family.afterInsert = CopyUserRights;
  family.mendsInLinkOnlyMode = true;
  family.onCounterpart = [](CardRow& row) {
    const int currency = CounterpartCurrency(row);
    if (row.writing) {
      const db::Value values[] = {currency, row.Translated("MUHHES_KASA"), row.Translated("SUBEID"),
                                  row.Translated("YETKIKODID"), row.targetId};
      row.ctx.TargetLookupQuery.Execute(kUpdateCounterpart, values);
    } else {
      const db::Value values[] = {currency, row.targetId};
      row.ctx.TargetLookupQuery.Execute(kUpdateCurrency, values);
    }
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
