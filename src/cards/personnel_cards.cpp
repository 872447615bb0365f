// The personnel cards, in the order they refer to each other: managers and employers
// (PERS_YONETICI, "120"), workplaces (PERS_ISYERI, "110") and personnel records (PERSONEL,
// "130"), all matched by code. A new card takes its sub-records of its section; a personnel
// record takes its family members first (linked under "131"), since its addresses and identity
// records name them.
#include <string>

#include "cards/card_copy.h"
#include "cards/card_families.h"
#include "cards/sub_records.h"

namespace devir {

namespace {

CardFamily PersonnelFamily(TransferContext& ctx, const char* table, const char* caption,
                           const char* part) {
  CardFamily family;
  family.table = table;
  family.part = part;
  family.info = "Kartlar Devrediliyor";
  family.option = CardOption(ctx, caption);
  family.matchKey = "Kod=:KOD";
  family.generator = std::string(table) + "_ID_GEN";
  return family;
}

// The family members of a new personnel record. An error stops them for this record and is
// otherwise passed over; the addresses that named a member not copied then name none.
void CopyFamilyMembers(CardRow& row) {
  RowCopy members;
  members.table = "PERSONEL_AILE";
  members.where = "BOLUMID=14002 AND KARTID=:KARTID";
  members.params = {row.sourceId};
  members.generator = "PERSONEL_AILE_ID_GEN";
  members.ownerColumn = "KARTID";
  members.ownerId = row.targetId;
  members.foreignKeys = {{"UYRUKID", LinkNo::kGroups}};
  members.linkNo = LinkNo::kPersonnelFamily;
  CopyRowsGuarded(row.ctx, members);
}

}  // namespace

bool CopyPersonnelManagerCards(TransferContext& ctx) {
  CardFamily family = PersonnelFamily(ctx, "PERS_YONETICI", "Personel Yönetici Kartları",
                                      "Personel Yönetici Kartları");
  family.matchKey = "KOD=:KOD";
  family.linkNo = LinkNo::kManagers;
  family.auditId = 1028;
  family.foreignKeys = {{"UYRUKID", LinkNo::kGroups}, {"YETKIKODID", LinkNo::kAuthorizationCodes}};
  family.afterInsert = [](CardRow& row) {
    CopyAddresses(row.ctx, kPersonnelManagerSection, row.sourceId, row.targetId);
    CopyIdentityRecords(row.ctx, kPersonnelManagerSection, row.sourceId, row.targetId);
  };
  return CopyCards(ctx, family);
}

bool CopyPersonnelWorkplaceCards(TransferContext& ctx) {
  CardFamily family =
      PersonnelFamily(ctx, "PERS_ISYERI", "Personel İşyeri Kartı", "Personel İşyeri Kartları");
  family.linkNo = LinkNo::kWorkplaces;
  family.auditId = 1029;
  for (const char* column : {"ISVERENID", "ORTAK1ID", "ORTAK2ID", "YONETICI1ID", "YONETICI2ID",
                             "DEVIRALANID", "TASORANID", "VEKILID", "IHALEID"})
    family.foreignKeys.push_back({column, LinkNo::kManagers});
  family.foreignKeys.push_back({"YETKIKODID", LinkNo::kAuthorizationCodes});
  family.afterInsert = [](CardRow& row) {
    CopyAddresses(row.ctx, kWorkplaceSection, row.sourceId, row.targetId);
  };
  return CopyCards(ctx, family);
}

bool CopyPersonnelCards(TransferContext& ctx) {
  CardFamily family =
      PersonnelFamily(ctx, "PERSONEL", "Personel Sicil Kartları", "Personel Sicil Kartları");
  family.linkNo = LinkNo::kPersonnel;
  family.auditId = 1030;
  family.foreignKeys = {
      {"ISYERIID", LinkNo::kWorkplaces}, {"CARIID", LinkNo::kCurrentAccounts},
      {"GOREVID", LinkNo::kGroups},      {"DEPARTMANID", LinkNo::kGroups},
      {"UYRUKID", LinkNo::kGroups},      {"CIKISSEBEPID", LinkNo::kGroups},
      {"KANUNNOID", LinkNo::kGroups},    {"YETKIKODID", LinkNo::kAuthorizationCodes}};
  family.afterInsert = [](CardRow& row) {
    CopyFamilyMembers(row);
    CopyAddresses(row.ctx, kPersonnelSection, row.sourceId, row.targetId);
    CopyIdentityRecords(row.ctx, kPersonnelSection, row.sourceId, row.targetId);
    CopyMedia(row.ctx, kPersonnelSection, row.sourceId, 0, row.targetId);
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
