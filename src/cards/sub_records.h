// Sub-records that several card families share, keyed by section (BOLUMID) and owning card
// (KARTID): authorised persons (YETKILI), addresses (ADRES) and identity records (NUFUS). A card
// that is carried takes its sub-records with it under new IDs; callers copy the authorised
// persons first, so that the sub-owners of addresses and identity records can be translated.
#pragma once

#include "engine/transfer_context.h"

namespace devir {

// Sections of the card families that own sub-records.
inline constexpr int kDepotSection = 11500;
inline constexpr int kCurrentAccountSection = 11200;
inline constexpr int kPersonnelSection = 14002;

// YETKILI rows of (section, source card) copied to the new card; each pair is recorded under
// link table number "40". Errors propagate: they are errors of the owning card's row.
void CopyAuthorisedPersons(TransferContext& ctx, int section, int sourceCardId, int newCardId);
// ADRES rows: sub-owner through "131" (personnel) or "40", country, city and region through "3".
// An error stops the copy for this card and is otherwise passed over.
void CopyAddresses(TransferContext& ctx, int section, int sourceCardId, int newCardId);
// NUFUS rows: sub-owner as for addresses. An error stops the copy for this card and is
// otherwise passed over.
void CopyIdentityRecords(TransferContext& ctx, int section, int sourceCardId, int newCardId);

}  // namespace devir
