// Rights that join users with branches, depots and authorization codes. Their keys are
// translated before the match; a right is inserted in a first run only, when its first key
// (branch or authorization code) has a counterpart and no equal right exists. No links.
#include "cards/card_copy.h"
#include "cards/mandatory_cards.h"

namespace devir {

namespace {

CardFamily RightsFamily(const char* table, const char* info) {
  CardFamily family = MandatoryFamily(table, info);
  family.matchTranslated = true;
  family.generator = std::string(table) + "_ID_GEN";
  return family;
}

}  // namespace

bool TransferBranchDepotUsers(TransferContext& ctx) {
  CardFamily family =
      RightsFamily("SUBE_DEPO_KULLANICI", "Şube-Depo-Kullanıcı Bilgileri Aktarılıyor");
  family.matchKey = "USERSID=:USERSID AND SUBEID=:SUBEID AND DEPOID=:DEPOID";
  family.foreignKeys = {
      {"SUBEID", LinkNo::kBranches}, {"DEPOID", LinkNo::kDepots}, {"USERSID", LinkNo::kUsers}};
  family.requiredKey = "SUBEID";
  return CopyCards(ctx, family);
}

bool TransferBranchUserRights(TransferContext& ctx) {
  CardFamily family =
      RightsFamily("SUBE_KULLANICI_YETKI", "Şube-Kullanıcı Yetki Bilgileri Aktarılıyor");
  family.matchKey = "USERSID=:USERSID AND SUBEID=:SUBEID";
  family.foreignKeys = {{"SUBEID", LinkNo::kBranches}, {"USERSID", LinkNo::kUsers}};
  family.requiredKey = "SUBEID";
  return CopyCards(ctx, family);
}

bool TransferUserAuthorizationCodes(TransferContext& ctx) {
  CardFamily family = RightsFamily("USERS_YETKIKODU", "Kullanıcı Yetki Bilgileri Aktarılıyor");
  family.matchKey =
      "USERSID=:USERSID AND BOLUMID=:BOLUMID AND FISTIP=:FISTIP AND YETKIKODUID=:YETKIKODUID";
  family.foreignKeys = {{"YETKIKODUID", LinkNo::kAuthorizationCodes}, {"USERSID", LinkNo::kUsers}};
  family.requiredKey = "YETKIKODUID";
  return CopyCards(ctx, family);
}

}  // namespace devir
