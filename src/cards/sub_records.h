// Sub-records that several card families share, keyed by section (BOLUMID) and owning card
// (KARTID): authorised persons (YETKILI), addresses (ADRES), identity records (NUFUS) and attached
// media (MEDIA). A card that is carried takes its sub-records with it; callers copy the
// authorised persons first, so that the sub-owners of addresses and identity records can be
// translated.
#pragma once

#include "engine/transfer_context.h"

namespace devir {

// Sections of the card families that own sub-records.
inline constexpr int kStockSection = 11000;
inline constexpr int kCurrentAccountSection = 11200;
inline constexpr int kDepotSection = 11500;
inline constexpr int kFixedAssetSection = 13500;
inline constexpr int kPersonnelManagerSection = 14000;
inline constexpr int kWorkplaceSection = 14001;
inline constexpr int kPersonnelSection = 14002;
inline constexpr int kSalesmanSection = 15200;

// YETKILI rows of (section, source card) copied to the new card under new IDs; each pair is
// recorded under link table number "40". Errors propagate: they are errors of the owning card's
// row.
void CopyAuthorisedPersons(TransferContext& ctx, int section, int sourceCardId, int newCardId);
// ADRES rows under new IDs: sub-owner through "131" (personnel) or "40", country, city and
// region through "3". An error stops the copy for this card and is otherwise passed over.
void CopyAddresses(TransferContext& ctx, int section, int sourceCardId, int newCardId);
// NUFUS rows under new IDs: sub-owner as for addresses. An error stops the copy for this card
// and is otherwise passed over.
void CopyIdentityRecords(TransferContext& ctx, int section, int sourceCardId, int newCardId);
// MEDIA rows of (section, source card, sub-type) copied to the new card, keeping their IDs (a
// row whose ID the target already uses takes one from MEDIA_ID_GEN). Errors propagate: they are
// errors of the owning card's row.
void CopyMedia(TransferContext& ctx, int section, int sourceCardId, int subType, int newCardId);

}  // namespace devir
