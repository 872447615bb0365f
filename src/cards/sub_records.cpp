/*
 * Copies a card's sub-records from the source to the target. SubRecordCopy builds a RowCopy that
 * selects one section's rows of the source card and writes them under the new card's KARTID, and
 * CopyRows carries them out. Authorised persons record their ID pairs under the contacts link;
 * addresses and identity records read those pairs to translate their SUBID. Address and identity
 * failures are noted and dropped, while failures in the other two copies reach the caller.
 */
#include "cards/sub_records.h"

#include <stdexcept>
#include <string>

#include "cards/card_copy.h"

namespace devir {

namespace {

// The two parameters bind the placeholders in order, section first. For example, section 11200,
// source card 57 and new card 903 select BOLUMID=11200 AND KARTID=57 and write those rows with
// KARTID=903.
RowCopy SubRecordCopy(std::string table, std::string generator, int section, int sourceCardId,
                      int newCardId) {
  RowCopy copy;
  copy.table = std::move(table);
  copy.where = "BOLUMID=:BOLUMID AND KARTID=:KARTID";
  copy.params = {section, sourceCardId};
  copy.generator = std::move(generator);
  copy.ownerColumn = "KARTID";
  copy.ownerId = newCardId;
  return copy;
}

// The sub-owner of an address or identity record: a family member of a personnel record, else
// an authorised person of the card.
ForeignKey SubOwner(int section) {
  // Every section other than kPersonnelSection translates SUBID through the contacts link. Those
  // are the pairs CopyAuthorisedPersons recorded.
  return {"SUBID", section == kPersonnelSection ? LinkNo::kPersonnelFamily : LinkNo::kContacts};
}

}  // namespace

void CopyAuthorisedPersons(TransferContext& ctx, int section, int sourceCardId, int newCardId) {
  RowCopy copy = SubRecordCopy("YETKILI", "YETKILI_ID_GEN", section, sourceCardId, newCardId);
  // Without this link number no pairs are recorded, and SubOwner's kContacts translation of the
  // later address and identity copies finds nothing.
  copy.linkNo = LinkNo::kContacts;
  CopyRows(ctx, copy);
}

void CopyAddresses(TransferContext& ctx, int section, int sourceCardId, int newCardId) {
  RowCopy copy = SubRecordCopy("ADRES", "ADRES_ID_GEN", section, sourceCardId, newCardId);
  copy.foreignKeys = {SubOwner(section),
                      {"ULKEID", LinkNo::kGroups},
                      {"SEHIRID", LinkNo::kGroups},
                      {"BOLGEKODUID", LinkNo::kGroups}};
  try {
    CopyRows(ctx, copy);
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, "ADRES", e);
  }
}

void CopyIdentityRecords(TransferContext& ctx, int section, int sourceCardId, int newCardId) {
  RowCopy copy = SubRecordCopy("NUFUS", "NUFUS_ID_GEN", section, sourceCardId, newCardId);
  copy.foreignKeys = {SubOwner(section)};
  try {
    CopyRows(ctx, copy);
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, "NUFUS", e);
  }
}

void CopyMedia(TransferContext& ctx, int section, int sourceCardId, int subType, int newCardId) {
  RowCopy copy = SubRecordCopy("MEDIA", "", section, sourceCardId, newCardId);
  // The appended placeholder comes third, so the sub-type is pushed after the section and source
  // card that SubRecordCopy already bound.
  copy.where += " AND SUBTIP=:SUBTIP";
  copy.params.emplace_back(subType);
  // The generator stays empty, so rows keep their IDs; MEDIA_ID_GEN is used only when a copied ID
  // is already taken.
  copy.clashGenerator = "MEDIA_ID_GEN";
  CopyRows(ctx, copy);
}

}  // namespace devir
