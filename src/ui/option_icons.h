// The icons of the option trees, drawn here so that the program ships no image files. Indexed by
// the icon numbers the option rows carry (0 stock, 3 current accounts, 4 banks, ...).
#pragma once

#include <QIcon>
#include <QList>

namespace devir::ui {

// The icon of an icon number; a null icon for a number without a picture (or -1).
QIcon OptionIcon(int imageIndex);

// The icon numbers that have a picture.
QList<int> OptionIconNumbers();

}  // namespace devir::ui
