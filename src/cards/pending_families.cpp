// Card families not built yet. Each leaves a line in the run's report naming the cards it did
// not carry or link, so that a run never claims them; a family's own file replaces its entry
// here when it is built.
#include <string>
#include <string_view>

#include "cards/card_families.h"
#include "engine/run_report.h"

namespace devir {
namespace {

bool NotBuilt(TransferContext& ctx, std::string_view caption) {
  NoteNotBuilt(ctx, caption);
  return false;
}

}  // namespace

bool CopyExciseCards(TransferContext& c, bool) { return NotBuilt(c, "ÖTV Kartları"); }
bool CopySalesmanCards(TransferContext& c, bool) { return NotBuilt(c, "Plasiyer Kartları"); }
bool CopyProductionRecipes(TransferContext& c, bool) { return NotBuilt(c, "Üretim Reçeteleri"); }
bool CopyLedgerAccountCards(TransferContext& c, bool) {
  return NotBuilt(c, "İşletme Hesap Kartları");
}
bool CopyPersonnelManagerCards(TransferContext& c, bool) {
  return NotBuilt(c, "Personel Yönetici Kartları");
}
bool CopyPersonnelWorkplaceCards(TransferContext& c, bool) {
  return NotBuilt(c, "Personel İşyeri Kartı");
}
bool CopyPersonnelCards(TransferContext& c, bool) { return NotBuilt(c, "Personel Sicil Kartları"); }
bool CopyPosSettings(TransferContext& c, bool) { return NotBuilt(c, "POS Ayarları"); }
bool CopyPosCreditDefinitions(TransferContext& c, bool) {
  return NotBuilt(c, "POS Kredi Tanımları");
}
bool CopyPosTillCards(TransferContext& c, bool) { return NotBuilt(c, "POS Kasa Kartı"); }
bool CopyPosCashierCards(TransferContext& c, bool) { return NotBuilt(c, "POS Kasiyer Kartı"); }
bool CopyCashRegisterCards(TransferContext& c, bool) { return NotBuilt(c, "Yazarkasa Kartları"); }
bool CopyParameters(TransferContext& c, int section) {
  return NotBuilt(c, section == kAllParameterSections
                         ? std::string("Parametreler")
                         : "Parametreler (" + std::to_string(section) + ")");
}
bool CopyFaultDefinitions(TransferContext& c) { return NotBuilt(c, "Arıza Kartları"); }
bool CopyServiceSerialCards(TransferContext& c) { return NotBuilt(c, "Servis Seri Kartları"); }
bool CopyMaintenanceAgreements(TransferContext& c) { return NotBuilt(c, "Bakim Anlaşmaları"); }
bool CopyHandTerminalRights(TransferContext& c, bool) {
  return NotBuilt(c, "El Terminali Yetkileri");
}
bool CopyRouteCards(TransferContext& c, bool) { return NotBuilt(c, "Rota Kartları"); }

}  // namespace devir
