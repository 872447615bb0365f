/*
 * Holds both option trees and the check-box states that the window shows. A click acts only when
 * its box is enabled and writes only to the cards tree, while SetMovementRun changes only the
 * boxes and the tree that ActiveTree returns.
 */
#include "options/transfer_options.h"

namespace devir {

TransferOptions::TransferOptions() : trees_(BuildOptionTrees()) {}

void TransferOptions::ClickUserSettings(bool checked) {
  // A click on a disabled box is ignored.
  if (userSettings_.enabled) userSettings_.checked = checked;
}

void TransferOptions::ClickCards(bool checked) {
  if (!cards_.enabled) return;
  cards_.checked = checked;
  const std::string_view word = checked ? words::kTransfer : words::kNoTransfer;
  // Only top-level rows are rewritten; their children keep their values.
  for (OptionNode& row : trees_.cards.rows) row.value = word;
}

void TransferOptions::ClickBalances(bool checked) {
  if (!balances_.enabled) return;
  balances_.checked = checked;
  OptionTree& tree = trees_.cards;
  const std::string_view create = checked ? words::kCreate : words::kNoCreate;
  const std::string_view transfer = checked ? words::kTransfer : words::kNoTransfer;
  // The row numbers follow kCardRows: 1 Muhasebe, 16 İşletme Hesap, 2 Stok, 5 Cari, 6 Kasa, 7
  // Banka. A top-level row inserted earlier in that table shifts them.
  tree.Row(1, 1).value = create;    // Açılış Fişi
  tree.Row(16, 1).value = create;   // Dönem Başı Envanter
  tree.Row(2, 1).value = transfer;  // Stok Bakiyeleri
  tree.Row(5, 1).value = transfer;  // Cari Bakiyeleri
  tree.Row(6, 1).value = transfer;  // Kasa Bakiyeleri
  tree.Row(7, 1).value = transfer;  // Banka Kartı Bakiyeleri
}

void TransferOptions::SetMovementRun(bool movementRun) {
  movementRun_ = movementRun;
  for (CheckBoxState* box : {&userSettings_, &cards_, &balances_}) {
    // After a movement run all three boxes stay checked when the cards run enables them again.
    box->enabled = !movementRun;
    if (movementRun) box->checked = true;
  }
}

std::string_view TransferOptions::ActiveTreeLabel() const {
  return movementRun_ ? "Hareketler" : "Kart/Bakiye";
}

std::string_view TransferOptions::NewCompanyLabel() const {
  return movementRun_ ? "Yeni Çalışılacak Firma Kodu" : "Yeni Çalışılacak Firma";
}

}  // namespace devir
