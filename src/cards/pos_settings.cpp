// POS settings (POSAYAR, matched by code, linked under "140") and POS credit definitions
// (POSKREDI, matched by number, no links): the settings the POS cash desks point to. Like the
// mandatory cards they insert only in a first run; a repeat run matches and links.
#include <string>

#include "cards/card_copy.h"
#include "cards/card_families.h"
#include "shell/name_value.h"

namespace devir {

namespace {

// The quick keys "4" to "45" of a settings text hold stock cards; -1 (none) stays.
std::string TranslateQuickKeys(TransferContext& ctx, std::string_view text) {
  NameValueLines lines = SplitLines(text);
  for (int key = 4; key <= 45; ++key) {
    const std::string name = std::to_string(key);
    const int card = ParamInt(lines, name, -1);
    if (card >= 0)
      SetLineValue(lines, name, std::to_string(ctx.Links.LinkTarget(LinkNo::kStockCards, card)));
  }
  return JoinLines(lines);
}

CardFamily PosFamily(const char* table, const char* part) {
  CardFamily family;
  family.table = table;
  family.part = part;
  family.info = "Aktarılıyor";
  family.mandatory = true;  // inserts in a first run only, whatever the option trees say
  family.generator = std::string(table) + "_ID_GEN";
  return family;
}

}  // namespace

bool CopyPosSettings(TransferContext& ctx) {
  CardFamily family = PosFamily("POSAYAR", "POS Ayarları");
  family.matchKey = "KOD=:KOD";
  family.linkNo = LinkNo::kPosSettings;
  family.beforeInsert = [](CardRow& row) {
    row.Set("MSG", TranslateQuickKeys(row.ctx, row.Source("MSG").AsString()));
  };
  return CopyCards(ctx, family);
}

bool CopyPosCreditDefinitions(TransferContext& ctx) {
  CardFamily family = PosFamily("POSKREDI", "POS Kredi Bilgileri");
  family.matchKey = "NUMARA=:NUMARA";
  family.foreignKeys = {{"AYARID", LinkNo::kPosSettings}};
  // The account a payment of this kind goes to: a bank account, or (kind 0) a current account.
  family.beforeInsert = [](CardRow& row) {
    const LinkNo account =
        row.Source("HESTIP").AsInt(0) != 0 ? LinkNo::kBankAccounts : LinkNo::kCurrentAccounts;
    row.Set("HESID", row.ctx.Links.LinkTarget(account, row.Source("HESID").AsInt(-1)));
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
