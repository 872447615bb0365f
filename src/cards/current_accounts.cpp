// Current accounts (CARI), active ones only, matched by code and linked under "60". A new account
// takes its authorised persons, addresses, identity records, bank list and media; an account the
// target already has only takes the source's two ledger accounts, salesman and authorization
// code, and the target's cheques, bonds and personnel records that a run does not carry follow it.
#include <stdexcept>
#include <string>
#include <vector>

#include "cards/card_copy.h"
#include "cards/card_families.h"
#include "cards/sub_records.h"
#include "options/option_tree.h"

namespace devir {

namespace {

constexpr const char* kCardsOption = "Cari Kartları";
constexpr const char* kRiskLimitsOption = "Cari Kartları/Cari Risk Limitleri";

constexpr const char* kUpdateCounterpart =
    "Update CARI Set MUHHES_ALIS=:MUHHES_ALIS,MUHHES_SATIS=:MUHHES_SATIS,PLASIYERID=:PLASIYERID,"
    "YETKIKODID=:YETKIKODID Where ID=:ID";
constexpr const char* kSourcePapers =
    "Select PORTFOYNO, CARIID from CSKART where TIP=:TIP And CARIID=:CARIID";
constexpr const char* kMovePaper = "Update CSKART Set CARIID=:CARIID Where PORTFOYNO=:PORTFOYNO";
constexpr const char* kSourcePersonnel = "Select Kod, CARIID from PERSONEL where CARIID=:CARIID";
constexpr const char* kMovePersonnel = "Update PERSONEL Set CARIID=:CARIID Where Kod=:KOD";

// Cheque and bond kinds (CSKART.TIP) with the row that carries them, in the order they are
// repaired.
struct PaperKind {
  const char* kind;
  const char* option;
};
constexpr PaperKind kPaperKinds[] = {{"0", "Müşteri Çek Kartları"},
                                     {"2", "Firma Çek Kartları"},
                                     {"1", "Müşteri Senet Kartları"},
                                     {"3", "Firma Senet Kartları"}};

// The account's bank list (CARI_BANKA) under new IDs. An error stops it for this account and is
// otherwise passed over.
void CopyBankList(TransferContext& ctx, int sourceId, int newId) {
  RowCopy copy;
  copy.table = "CARI_BANKA";
  copy.where = "CARIID=:CARIID";
  copy.params = {sourceId};
  copy.generator = "CARI_BANKA_ID_GEN";
  copy.ownerColumn = "CARIID";
  copy.ownerId = newId;
  copy.foreignKeys = {{"BANKAID", LinkNo::kGroups}, {"DOVIZID", LinkNo::kCurrencies}};
  try {
    CopyRows(ctx, copy);
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, "CARI_BANKA", e);
  }
}

// Target rows keyed by a text value of the source rows that belong to the source account: each
// takes the counterpart as its account.
void FollowAccount(TransferContext& ctx, const char* sourceRows, std::vector<db::Value> params,
                   const char* move, int counterpartId) {
  WorkQuery& source = ctx.SourceCountQuery;
  source.Open(sourceRows, params);
  const auto reading = source.Read();
  while (source.Next()) {
    const db::Value values[] = {counterpartId, source[0]};
    ctx.TargetLookupQuery.Execute(move, values);
  }
}

// The cheques and bonds a run does not carry (their row is not "Aktarılacak") and the personnel
// records (when "Personel Sicil Kartları" is not "Aktarılacak") stay in the target: those of the
// source account follow its counterpart, by portfolio number and by personnel code.
struct Repairs {
  std::vector<const char*> paperKinds;
  bool personnel = false;
};

Repairs RepairsOf(TransferContext& ctx) {
  Repairs r;
  for (const PaperKind& p : kPaperKinds)
    if (!TransferOn(CardOption(ctx, p.option))) r.paperKinds.push_back(p.kind);
  r.personnel = !TransferOn(CardOption(ctx, "Personel Sicil Kartları"));
  return r;
}

void MendCounterpart(CardRow& row, const Repairs& repairs) {
  TransferContext& ctx = row.ctx;
  const db::Value values[] = {row.Translated("MUHHES_ALIS"), row.Translated("MUHHES_SATIS"),
                              row.Translated("PLASIYERID"), row.Translated("YETKIKODID"),
                              row.targetId};
  ctx.TargetLookupQuery.Execute(kUpdateCounterpart, values);
  for (const char* kind : repairs.paperKinds)
    FollowAccount(ctx, kSourcePapers, {kind, row.sourceId}, kMovePaper, row.targetId);
  if (repairs.personnel)
    FollowAccount(ctx, kSourcePersonnel, {row.sourceId}, kMovePersonnel, row.targetId);
}

void CopySubRecords(CardRow& row) {
  TransferContext& ctx = row.ctx;
  CopyAuthorisedPersons(ctx, kCurrentAccountSection, row.sourceId, row.targetId);
  CopyAddresses(ctx, kCurrentAccountSection, row.sourceId, row.targetId);
  CopyIdentityRecords(ctx, kCurrentAccountSection, row.sourceId, row.targetId);
  CopyBankList(ctx, row.sourceId, row.targetId);
  CopyMedia(ctx, kCurrentAccountSection, row.sourceId, 0, row.targetId);
}

}  // namespace

bool CopyCurrentAccountCards(TransferContext& ctx) {
  const OptionNode* option = CardOption(ctx, kCardsOption);
  ctx.Facts.CariCardsSelected = TransferOn(option);

  CardFamily family;
  family.table = "CARI";
  family.filter = "Durum=1";
  family.label = "Cari";
  family.part = kCardsOption;
  family.info = "Kartlar Devrediliyor";
  family.option = option;
  family.matchKey = "Kod=:KOD";
  family.generator = "CARI_ID_GEN";
  family.linkNo = LinkNo::kCurrentAccounts;
  family.auditId = 1002;
  family.foreignKeys = {{"ALIS_OT_PLANID", LinkNo::kPaymentPlans},
                        {"SATIS_OT_PLANID", LinkNo::kPaymentPlans},
                        {"ALISKURYERIID", LinkNo::kGroups},
                        {"SATISKURYERIID", LinkNo::kGroups},
                        {"DOVIZID", LinkNo::kCurrencies},
                        {"ALIS_GRUPID", LinkNo::kGroups},
                        {"SATIS_GRUPID", LinkNo::kGroups},
                        {"MUHHES_ALIS", LinkNo::kLedgerAccounts},
                        {"MUHHES_SATIS", LinkNo::kLedgerAccounts},
                        {"PLASIYERID", LinkNo::kSalesmen},
                        {"OZELGRUP1", LinkNo::kGroups},
                        {"OZELGRUP2", LinkNo::kGroups},
                        {"OZELGRUP3", LinkNo::kGroups},
                        {"OZELGRUP4", LinkNo::kGroups},
                        {"OZELGRUP5", LinkNo::kGroups},
                        {"YETKIKODID", LinkNo::kAuthorizationCodes}};

  const bool limits = TransferOn(CardOption(ctx, kRiskLimitsOption));
  const Repairs repairs = RepairsOf(ctx);
  family.beforeInsert = [limits](CardRow& row) {
    if (limits) return;
    row.Set("ACIK_HES_LIMIT", db::Decimal{0, 4});
    row.Set("ACIK_HES_LIMIT_TIPI", 0);
    row.Set("CEK_SENET_LIMIT", db::Decimal{0, 4});
    row.Set("CEK_SENET_LIMIT_TIPI", 0);
  };
  family.afterInsert = CopySubRecords;
  family.onCounterpart = [&repairs](CardRow& row) {
    if (row.writing) MendCounterpart(row, repairs);
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
