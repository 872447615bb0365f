// Suite users (USERS), matched by user name. In a first run a matched user takes the source
// user's name, password, rights and personal settings, all bound as parameters.
#include "cards/card_copy.h"
#include "cards/mandatory_cards.h"

namespace devir {

namespace {
constexpr const char* kOverwriteUser =
    "Update USERS Set NAMESURNAME=:NAMESURNAME,PASWORD=:PASWORD,ACCESS=:ACCESS,"
    "PARAMETRE=:PARAMETRE,NAVBAR_ICON=:NAVBAR_ICON,WALLPAPER=:WALLPAPER,SHORTMENU=:SHORTMENU "
    "Where ID=:ID";
}  // namespace

bool TransferUsers(TransferContext& ctx) {
  CardFamily family = MandatoryFamily("USERS", "Kullanıcılar Aktarılıyor");
  family.matchKey = "USERNAME=:USERNAME";
  family.generator = "USERS_ID_GEN";
  family.linkNo = LinkNo::kUsers;
  family.onCounterpart = [](CardRow& row) {
    if (!row.writing) return;  // a repeat run leaves the target's users as they are
    const db::Value values[] = {row.Source("NAMESURNAME").AsString(),
                                row.Source("PASWORD").AsString(),
                                row.Source("ACCESS"),
                                row.Source("PARAMETRE"),
                                row.Source("NAVBAR_ICON"),
                                row.Source("WALLPAPER"),
                                row.Source("SHORTMENU"),
                                row.targetId};
    row.ctx.TargetLookupQuery.Execute(kOverwriteUser, values);
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
