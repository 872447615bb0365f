// Stock cards (STOK, KARTTIPI 'S') and service / expense cards ('H'), active ones only, matched by
// code whatever their kind and linked under "50". A new card takes its units, and a new stock
// card its depot settings, colour-size combinations and media; every stock card carried or
// matched gains the barcodes it lacks. A card the target already has takes the source's ledger
// accounts. After the stock cards come the equivalents and the main cards of colour-size
// variants.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cards/card_copy.h"
#include "cards/card_families.h"
#include "cards/sub_records.h"

namespace devir {

namespace {

// The ledger accounts of a stock card: the eight purchase and sales accounts a matched card
// takes, and the five others a stock card holds.
constexpr const char* kSalesAccounts[] = {
    "MUHHES_YI_ALIS",  "MUHHES_YI_ALISIADE",  "MUHHES_YI_SATIS",   "MUHHES_YI_SATISIADE",
    "MUHHES_YD_SATIS", "MUHHES_YD_SATISIADE", "MUHHES_FFARK_ALIS", "MUHHES_FFARK_SATIS"};
constexpr const char* kOtherAccounts[] = {"MUHHES_SAIR_GIRISLER", "MUHHES_SAIR_CIKISLAR",
                                          "MUHHES_FIRE", "MUHHES_SARF", "MUHHES_URETIMDEN_GIRIS"};
// What a service card never holds.
constexpr const char* kStockOnlyAccounts[] = {"MUHHES_YI_ALISIADE", "MUHHES_YI_SATISIADE",
                                              "MUHHES_YD_SATIS",    "MUHHES_YD_SATISIADE",
                                              "MUHHES_FFARK_ALIS",  "MUHHES_FFARK_SATIS"};

constexpr const char* kSourceBankAccounts =
    "Select HESNO, MASRAFID from BANKA_HESAP where MASRAFID=:MASRAFID";
constexpr const char* kSetBankExpenseCard =
    "Update BANKA_HESAP Set MASRAFID=:MASRAFID Where HESNO=:HESNO";
constexpr const char* kSetOwner = "Update STOK Set OWNER_STOK_ID=:OWNER_STOK_ID Where ID=:ID";

std::vector<ForeignKey> CardKeys(char kind) {
  std::vector<ForeignKey> keys = {{"KDVID", LinkNo::kVatRates},
                                  {"KDVIDPERAKENDE", LinkNo::kVatRates},
                                  {"MUHHES_YI_ALIS", LinkNo::kLedgerAccounts},
                                  {"MUHHES_YI_SATIS", LinkNo::kLedgerAccounts},
                                  {"OTVID", LinkNo::kExcise},
                                  {"DEPOID", LinkNo::kDepots},
                                  {"DEPARTMANID", LinkNo::kDepartments},
                                  {"YETKIKODID", LinkNo::kAuthorizationCodes}};
  if (kind == 'S')
    for (const char* column : kStockOnlyAccounts) keys.push_back({column, LinkNo::kLedgerAccounts});
  for (const char* column : kOtherAccounts) keys.push_back({column, LinkNo::kLedgerAccounts});
  for (int i = 1; i <= 10; ++i) keys.push_back({"OZELGRUP" + std::to_string(i), LinkNo::kGroups});
  return keys;
}

// "Update STOK Set <column>=:<column>,... Where ID=:ID" over the accounts a matched card takes.
std::string AccountUpdate(bool withOthers) {
  std::string set;
  for (const char* column : kSalesAccounts)
    set += std::string(set.empty() ? "" : ",") + column + "=:" + column;
  if (withOthers)
    for (const char* column : kOtherAccounts) set += std::string(",") + column + "=:" + column;
  return "Update STOK Set " + set + " Where ID=:ID";
}

// A sub-record copy of the card: rows "STOKID=" the source card, given to the new card.
RowCopy CardRows(const char* table, const CardRow& row, int ownerId) {
  RowCopy copy;
  copy.table = table;
  copy.where = "STOKID=:STOKID";
  copy.params = {row.sourceId};
  copy.ownerColumn = "STOKID";
  copy.ownerId = ownerId;
  return copy;
}

// A copy that guards its own rows: an error ends it for this card and is otherwise passed over.
void CopyGuarded(TransferContext& ctx, const RowCopy& copy) {
  try {
    CopyRows(ctx, copy);
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, copy.table, e);
  }
}

void CopyUnits(CardRow& row) {
  RowCopy units = CardRows("STK_BIRIM", row, row.targetId);
  units.clashGenerator = "STK_BIRIM_ID_GEN";
  units.foreignKeys = {{"BIRIMID", LinkNo::kGroups}};
  CopyGuarded(row.ctx, units);
}

void CopyDepotSettings(CardRow& row) {
  RowCopy settings = CardRows("STK_DEPOBILGI", row, row.targetId);
  settings.clashGenerator = "STK_DEPOBILGI_ID_GEN";
  settings.foreignKeys = {{"RAFID", LinkNo::kGroups}, {"URETICIID", LinkNo::kGroups}};
  TransferContext& ctx = row.ctx;
  settings.rowHook = [&ctx](const WorkQuery& source, db::Statement& insert) {
    // -2 holds the settings for all depots.
    const int depot = source["DEPOID"].AsInt(-1);
    insert.Set("DEPOID", depot == -2 ? -2 : ctx.Links.LinkTarget(LinkNo::kDepots, depot));
    return true;
  };
  CopyGuarded(ctx, settings);
}

void CopyCombinations(CardRow& row) {
  RowCopy combinations = CardRows("STK_KOMBINI", row, row.targetId);
  combinations.clashGenerator = "STK_KOMBINI_ID_GEN";
  combinations.foreignKeys = {{"BOYUT01ID", LinkNo::kGroups},
                              {"BOYUT02ID", LinkNo::kGroups},
                              {"BOYUT03ID", LinkNo::kGroups}};
  CopyGuarded(row.ctx, combinations);
}

// The card's barcodes: a new card takes them all; a matched card those it does not have,
// numbered after its highest SIRANO.
void CopyBarcodes(CardRow& row) {
  TransferContext& ctx = row.ctx;
  RowCopy barcodes = CardRows("STK_BARKOD", row, row.targetId);
  barcodes.generator = "STK_BARKOD_ID_GEN";
  barcodes.foreignKeys = {{"BIRIMID", LinkNo::kGroups}};
  const bool matched = !row.inserted;
  const int cardId = row.targetId;
  RecordCopier& copier = row.copier;
  barcodes.rowHook = [&ctx, &copier, matched, cardId](const WorkQuery& source,
                                                      db::Statement& insert) {
    const int layout = source["BARKODTIPI"].AsInt(0);
    if (layout > 0) insert.Set("BARKODTIPI", ctx.Links.LinkTarget(LinkNo::kBarcodePlu, layout));
    if (!matched) return true;
    const db::Value key[] = {cardId, source["BARKOD"]};
    if (copier.LookupId(ctx.TargetLookupQuery, "STK_BARKOD", "STOKID=:STOKID AND BARKOD=:BARKOD",
                        "ID", key) >= 0)
      return false;
    const db::Value card[] = {cardId};
    ctx.TargetLookupQuery.Open("Select max (SIRANO) from STK_BARKOD where STOKID=:STOKID", card);
    const int highest = ctx.TargetLookupQuery.Next() ? ctx.TargetLookupQuery[0].AsInt(0) : 0;
    ctx.TargetLookupQuery.Close();
    insert.Set("SIRANO", highest + 1);
    return true;
  };
  CopyGuarded(ctx, barcodes);
}

// A matched service card: the target's bank accounts whose source namesakes book their charges
// to this card do so to the counterpart, when the bank accounts are not carried.
void FollowBankExpenseCard(CardRow& row) {
  TransferContext& ctx = row.ctx;
  const db::Value card[] = {row.sourceId};
  ctx.SourceCountQuery.Open(kSourceBankAccounts, card);
  const auto reading = ctx.SourceCountQuery.Read();
  while (ctx.SourceCountQuery.Next()) {
    const db::Value values[] = {row.targetId, ctx.SourceCountQuery[0].AsString()};
    ctx.TargetLookupQuery.Execute(kSetBankExpenseCard, values);
  }
}

// The equivalents (STK_MUADIL) of the cards carried or matched, each pair once.
void CopyEquivalents(TransferContext& ctx) {
  RecordCopier copier(ctx);
  ctx.Progress.Report({.info = "Muadiller Aktarılıyor"});
  try {
    ctx.RowCount = copier.CountRows(ctx.SourceDetailQuery, "STK_MUADIL", "1=1");
    RowCopy equivalents;
    equivalents.table = "STK_MUADIL";
    equivalents.clashGenerator = "STK_MUADIL_ID_GEN";
    equivalents.foreignKeys = {{"MAINSTOKID", LinkNo::kStockCards},
                               {"SUBSTOKID", LinkNo::kStockCards}};
    equivalents.reportRows = true;
    equivalents.rowHook = [&ctx, &copier](const WorkQuery& source, db::Statement&) {
      const db::Value pair[] = {
          ctx.Links.LinkTarget(LinkNo::kStockCards, source["MAINSTOKID"].AsInt(-1)),
          ctx.Links.LinkTarget(LinkNo::kStockCards, source["SUBSTOKID"].AsInt(-1))};
      if (pair[0].AsInt() < 0 || pair[1].AsInt() < 0) return false;
      return copier.LookupId(ctx.TargetLookupQuery, "STK_MUADIL",
                             "MAINSTOKID=:MAINSTOKID AND SUBSTOKID=:SUBSTOKID", "Count(*)",
                             pair) == 0;
    };
    CopyRows(ctx, equivalents);
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, "STK_MUADIL", e);
    ctx.Out.ReportLines.emplace_back("Muadil tanımları aktarılamadı!");
  }
}

// Colour-size variants inserted before their main card was linked: their main card now.
void TranslateOwners(TransferContext& ctx, const std::vector<std::pair<int, int>>& pending) {
  ctx.Progress.Report({.info = "Renk-Beden Stok Bilgileri Aktarılıyor"});
  try {
    for (const auto& [cardId, sourceOwner] : pending) {
      const db::Value values[] = {ctx.Links.LinkTarget(LinkNo::kStockCards, sourceOwner), cardId};
      ctx.TargetLookupQuery.Execute(kSetOwner, values);
    }
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, "STOK", e);
    ctx.Out.ReportLines.emplace_back("Renk-Beden Stok Bilgileri tanımları aktarılamadı!");
  }
}

}  // namespace

bool CopyStockCards(TransferContext& ctx, char cardType) {
  const bool stock = cardType == 'S';
  const char* caption = stock ? "Stok Kartları" : "Hizmet / Masraf Kartları";

  CardFamily family;
  family.table = "STOK";
  family.filter = std::string("KARTTIPI='") + cardType + "' And Durum=1";
  family.label = "Stok";
  family.part = caption;
  family.info = "Kartlar Devrediliyor";
  family.option = CardOption(ctx, caption);
  family.matchKey = "Kod=:KOD";
  family.generator = "STOK_ID_GEN";
  family.linkNo = LinkNo::kStockCards;
  family.auditId = 1001;
  family.foreignKeys = CardKeys(cardType);

  // A variant's main card is linked before it when the source lists it first (as the suite
  // writes them); the others are translated once every card is linked. A card never keeps a
  // source ID.
  std::vector<std::pair<int, int>> pendingOwners;  // (new card, source main card)
  int pendingOwner = -1;
  family.beforeInsert = [&, stock](CardRow& row) {
    if (row.Translated("KDVIDPERAKENDE") < 0) row.Set("KDVIDPERAKENDE", row.Translated("KDVID"));
    if (!stock)
      for (const char* column : kStockOnlyAccounts) row.Set(column, -1);
    const int owner = row.Source("OWNER_STOK_ID").AsInt(-1);
    const int linked = owner >= 0 ? ctx.Links.LinkTarget(LinkNo::kStockCards, owner) : -1;
    pendingOwner = owner >= 0 && linked < 0 ? owner : -1;
    row.Set("OWNER_STOK_ID", owner >= 0 ? linked : owner);
  };
  family.afterInsert = [&, stock](CardRow& row) {
    if (pendingOwner >= 0) pendingOwners.emplace_back(row.targetId, pendingOwner);
    CopyUnits(row);
    if (!stock) return;
    CopyDepotSettings(row);
    CopyCombinations(row);
    CopyMedia(ctx, kStockSection, row.sourceId, 0, row.targetId);
    CopyBarcodes(row);
  };

  // The chart copy of this run reset every account of the target's cards: a matched card then
  // takes all of them from the source, not only the eight it always takes.
  const std::string accountUpdate = AccountUpdate(ctx.Facts.ChartCopied);
  const bool banksStay = !stock && !TransferOn(CardOption(ctx, "Banka Kartları"));
  family.onCounterpart = [&, stock, banksStay](CardRow& row) {
    if (!row.writing) return;
    db::Statement& update = ctx.TargetLookupQuery.Prepare(accountUpdate);
    for (const char* column : kSalesAccounts)
      update.Set(column,
                 ctx.Links.LinkTarget(LinkNo::kLedgerAccounts, row.Source(column).AsInt(-1)));
    if (ctx.Facts.ChartCopied)
      for (const char* column : kOtherAccounts)
        update.Set(column,
                   ctx.Links.LinkTarget(LinkNo::kLedgerAccounts, row.Source(column).AsInt(-1)));
    update.Set("ID", row.targetId);
    ctx.TargetLookupQuery.ExecutePrepared();
    if (banksStay) FollowBankExpenseCard(row);
    if (stock) CopyBarcodes(row);
  };

  family.finish = [&, stock](bool ok) {
    if (!ok) return;
    if (!stock) {
      ctx.Facts.ServiceCardsCopied = true;
      return;
    }
    ctx.Facts.StockCardsCopied = true;
    CopyEquivalents(ctx);
    TranslateOwners(ctx, pendingOwners);
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
