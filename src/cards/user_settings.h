// Users' personal settings (document numbering, grid filters, reports and their filters,
// screen layouts, default reports) carried as the last step of a cards run when
// "Kullanıcıya Özel Ayarlar Aktarılsın" is checked. The target's tables are replaced by the
// source's; users and branches are translated through link table numbers "1" and "213".
#pragma once

#include "engine/transfer_context.h"

namespace devir {

// Errors of the whole-table copies (GRIDFILTER, RAPOR, RAPORFILTRE) propagate to the run; the
// row copies report a failed table and go on.
void TransferUserSettings(TransferContext& ctx);

}  // namespace devir
