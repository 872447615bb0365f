// The parameter step's pieces: the translation of one section's "name=value" text, and the
// tables some sections bring along. The copies of those tables guard their own rows: an error
// stops the copy, goes to the run's warnings and is otherwise passed over.
#pragma once

#include <string>
#include <string_view>

#include "engine/transfer_context.h"

namespace devir {

// The section's text with its card keys translated through the link table (cards/parameters.cpp
// lists them per section). Carries the section's own tables on the way; throws on a user part of
// a per-user default that is not a number.
std::string TranslateParameterText(TransferContext& ctx, int section, std::string_view text);

// Section 10200: KUR_BAGLANTI1 (linked under "2_1") and KUR_BAGLANTI2 replace the target's.
void CopyExchangeRateLinks(TransferContext& ctx);
// Section 12700: TEVKIFAT replaces the target's, its four accounts translated.
void CopyWithholding(TransferContext& ctx);
// Section 14002: PERS_EKODEME_KESINTI emptied and refilled, rows keeping their IDs.
void CopyPersonnelExtraPayments(TransferContext& ctx);
// Section 11000: the target's KOD_OTOMATIK_BARKOD takes the source's value.
void CopyBarcodeCounter(TransferContext& ctx);

}  // namespace devir
