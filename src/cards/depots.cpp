// Depots (DEPO), matched by code or name. Source depot 1, the main depot, always lands on target
// depot 1, which is then refreshed from it in every run; new depots are inserted in repeat runs
// too. New and refreshed depots take their authorised persons and addresses.
#include "cards/card_copy.h"
#include "cards/mandatory_cards.h"
#include "cards/sub_records.h"

namespace devir {

namespace {

constexpr int kMainDepot = 1;
constexpr const char* kClearMainDepotPersons =
    "DELETE FROM YETKILI WHERE BOLUMID=11500 AND KARTID=1";
constexpr const char* kClearMainDepotAddresses =
    "DELETE FROM ADRES WHERE BOLUMID=11500 AND KARTID=1";
constexpr const char* kRefreshMainDepot =
    "UPDATE DEPO SET KOD = :KOD,ADI = :ADI,DURUM = :DURUM,OZELGRUP1 = :OZELGRUP1,"
    "OZELGRUP2 = :OZELGRUP2,OZELALAN1 = :OZELALAN1,OZELALAN2 = :OZELALAN2,SUBEID    = :SUBEID,"
    "YETKIKODID= :YETKIKODID,NOTLAR = :NOTLAR WHERE ID = 1";

void CopyDepotSubRecords(CardRow& row) {
  CopyAuthorisedPersons(row.ctx, kDepotSection, row.sourceId, row.targetId);
  CopyAddresses(row.ctx, kDepotSection, row.sourceId, row.targetId);
}

void RefreshMainDepot(CardRow& row) {
  WorkQuery& q = row.ctx.TargetLookupQuery;
  q.Execute(kClearMainDepotPersons);
  q.Execute(kClearMainDepotAddresses);
  const db::Value values[] = {
      row.Source("KOD"),           row.Source("ADI"),           row.Source("DURUM").AsInt(),
      row.Translated("OZELGRUP1"), row.Translated("OZELGRUP2"), row.Source("OZELALAN1"),
      row.Source("OZELALAN2"),     row.Translated("SUBEID"),    row.Translated("YETKIKODID"),
      row.Source("NOTLAR")};
  q.Execute(kRefreshMainDepot, values);
  CopyDepotSubRecords(row);
}

}  // namespace

bool TransferDepots(TransferContext& ctx) {
  CardFamily family = MandatoryFamily("DEPO", "Depolar Aktarılıyor");
  family.matchKey = "KOD=:KOD OR ADI=:ADI";
  family.generator = "DEPO_ID_GEN";
  family.linkNo = LinkNo::kDepots;
  family.foreignKeys = {{"OZELGRUP1", LinkNo::kGroups},
                        {"OZELGRUP2", LinkNo::kGroups},
                        {"SUBEID", LinkNo::kBranches},
                        {"YETKIKODID", LinkNo::kAuthorizationCodes}};
  family.writesOnRepeatRun = true;
  family.match = [](CardRow& row) {
    return row.sourceId == kMainDepot ? kMainDepot : MatchByKey(row);
  };
  family.afterInsert = CopyDepotSubRecords;
  family.onCounterpart = [](CardRow& row) {
    if (row.writing && row.targetId == kMainDepot) RefreshMainDepot(row);
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
