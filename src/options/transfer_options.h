// The options of a transfer as the window holds them: both option trees and the four check
// boxes of " Devir Seçenekleri ". A user's click on "Kartlar Aktarılsın" or "Bakiyeler
// Aktarılsın" sets groups of rows; a change the program makes (a movement run) does not.
#pragma once

#include <string_view>

#include "options/option_tree.h"

namespace devir {

struct CheckBoxState {
  bool checked = false;
  bool enabled = true;
};

class TransferOptions {
 public:
  TransferOptions();

  OptionTrees& Trees() { return trees_; }
  const OptionTrees& Trees() const { return trees_; }

  const CheckBoxState& UserSettings() const { return userSettings_; }  // cbKullaniciAyar
  const CheckBoxState& Cards() const { return cards_; }                // cbKartlar
  const CheckBoxState& Balances() const { return balances_; }          // cbBakiyeler
  bool MovementRun() const { return movementRun_; }                    // cbHareketler

  // A user's clicks; a click on a disabled box changes nothing.
  void ClickUserSettings(bool checked);
  // Every top-level FilterTree row becomes "Aktarılacak" or "Aktarılmayacak".
  void ClickCards(bool checked);
  // "Açılış Fişi" and "Dönem Başı Envanter" become "Oluşturulacak"/"Oluşturulmayacak"; the first
  // child of Stok, Cari, Kasa and Banka "Aktarılacak"/"Aktarılmayacak".
  void ClickBalances(bool checked);

  // Chooses the kind of run. A movement run checks and disables the other three boxes; a cards
  // run enables them and leaves their states. Tree values are never touched.
  void SetMovementRun(bool movementRun);

  // The tree in force and the texts that follow the kind of run.
  OptionTree& ActiveTree() { return movementRun_ ? trees_.movements : trees_.cards; }
  const OptionTree& ActiveTree() const { return movementRun_ ? trees_.movements : trees_.cards; }
  std::string_view ActiveTreeLabel() const;  // "Hareketler" / "Kart/Bakiye"
  std::string_view NewCompanyLabel() const;  // label over the new-company field or selector

 private:
  OptionTrees trees_;
  CheckBoxState userSettings_{true, true};
  CheckBoxState cards_{true, true};
  CheckBoxState balances_{true, true};
  bool movementRun_ = false;
};

}  // namespace devir
