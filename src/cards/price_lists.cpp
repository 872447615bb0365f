// Sales and purchase prices (STK_FIYAT) of the cards linked under "50", once stock, service or
// current-account cards were handled. A price is taken with a price name and no cash-register
// price number, or with a register price number and no price name; one the target has already
// (same card, section, type, name, register number and unit) only takes the source's current
// account, when the current accounts are carried.
#include <array>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "cards/card_copy.h"
#include "cards/card_families.h"
#include "engine/commit_points.h"
#include "engine/draw_id.h"
#include "engine/record_copier.h"

namespace devir {

namespace {

constexpr const char* kTargetPrices =
    "Select ID, STOKID, BOLUMID, TIP, ADIID, KASAFIYATNO, BIRIMID From STK_FIYAT";
constexpr const char* kSetAccount = "Update STK_FIYAT set CARIID=:CARIID where ID=:ID";
constexpr int kCommitEvery = 300;

// What makes two prices the same: card, section, type, name, register number and unit.
using PriceKey = std::array<int64_t, 6>;
struct PriceKeyHash {
  size_t operator()(const PriceKey& k) const noexcept {
    size_t h = 0;
    for (const int64_t v : k) h = h * 1000003u ^ std::hash<int64_t>{}(v);
    return h;
  }
};

// The target's prices by their key: read once instead of a look-up per source price, and kept
// up to date with the prices the step writes. The first price of a key answers, as the look-up
// by key did.
class TargetPrices {
 public:
  explicit TargetPrices(WorkQuery& q) {
    q.Open(kTargetPrices);
    while (q.Next()) {
      PriceKey key;
      bool complete = true;
      for (size_t i = 0; i < key.size(); ++i) {
        complete = complete && !q[i + 1].IsNull();
        key[i] = q[i + 1].AsInt64(0);
      }
      if (complete) ids_.try_emplace(key, q[0].AsInt());
    }
  }
  int Find(const PriceKey& key) const {
    const auto it = ids_.find(key);
    return it == ids_.end() ? -1 : it->second;
  }
  void Add(const PriceKey& key, int id) { ids_.try_emplace(key, id); }

 private:
  std::unordered_map<PriceKey, int, PriceKeyHash> ids_;
};

}  // namespace

bool CopyPriceLists(TransferContext& ctx) {
  RecordCopier copier(ctx);
  ctx.Progress.Report({.part = "Stok/Cari Kartları", .info = "Fiyat Bilgileri Aktarılıyor"});
  WorkQuery& source = ctx.SourceDetailQuery;
  WorkQuery& target = ctx.TargetDetailQuery;
  const bool inserting = ctx.Facts.StockCardsCopied || ctx.Facts.ServiceCardsCopied;

  // A point per price keeps the prices before it, whatever a failing price undoes; the
  // transaction is committed every so many points (a commit per price would write its pages).
  CommitPoints points(ctx.New, kCommitEvery);
  bool ok = true;
  try {
    ctx.RowCount = copier.CountRows(ctx.SourceCountQuery, "STK_FIYAT", "1=1");
    copier.OpenTable(source, "STK_FIYAT", "1=1");
    const std::string insertSql = copier.InsertSqlFor(source, "STK_FIYAT");
    TargetPrices prices(ctx.TargetLookupQuery);
    int number = 0;
    const auto reading = source.Read();
    while (source.Next()) {
      ctx.Progress.ReportRow(++number, ctx.RowCount);
      const int name = ctx.Links.LinkTarget(LinkNo::kGroups, source["ADIID"].AsInt(-1));
      const int registerNo = source["KASAFIYATNO"].AsInt(0);
      // A price has either a name or a register price number.
      if (!((name >= 0 && registerNo == 0) || (name < 0 && registerNo >= 1))) continue;
      const int card = ctx.Links.LinkTarget(LinkNo::kStockCards, source["STOKID"].AsInt(-1));
      if (card < 0) continue;
      const int unit = ctx.Links.LinkTarget(LinkNo::kGroups, source["BIRIMID"].AsInt(-1));

      // A section or type without a value matches no price.
      const bool keyed = !source["BOLUMID"].IsNull() && !source["TIP"].IsNull();
      const PriceKey key{
          card, source["BOLUMID"].AsInt64(0), source["TIP"].AsInt64(0), name, registerNo, unit};
      const int existing = keyed ? prices.Find(key) : -1;
      const int account =
          ctx.Links.LinkTarget(LinkNo::kCurrentAccounts, source["CARIID"].AsInt(-1));
      if ((existing < 0 && inserting) || (existing >= 0 && ctx.Facts.CariCardsSelected))
        points.Point();
      if (existing < 0 && inserting) {
        db::Statement& insert = target.Prepare(insertSql);
        RecordCopier::CopyFieldValues(source, target, true);
        const int id = DrawId(ctx.TargetLookupQuery, "STK_FIYAT_ID_GEN");
        insert.Set("ID", id);
        insert.Set("STOKID", card);
        insert.Set("ADIID", name);
        insert.Set("CARIID", account);
        insert.Set("GRUPID", ctx.Links.LinkTarget(LinkNo::kGroups, source["GRUPID"].AsInt(-1)));
        insert.Set("BIRIMID", unit);
        insert.Set("DOVIZID",
                   ctx.Links.LinkTarget(LinkNo::kCurrencies, source["DOVIZID"].AsInt(-1)));
        insert.Set("OTPLANID",
                   ctx.Links.LinkTarget(LinkNo::kPaymentPlans, source["OTPLANID"].AsInt(-1)));
        insert.Set("OZELGRUP1",
                   ctx.Links.LinkTarget(LinkNo::kGroups, source["OZELGRUP1"].AsInt(-1)));
        insert.Set("SATSOZLESMEID", -1);
        target.ExecutePrepared();
        if (keyed) prices.Add(key, id);
      } else if (existing >= 0 && ctx.Facts.CariCardsSelected) {
        const db::Value values[] = {account, existing};
        target.Execute(kSetAccount, values);
      }
    }
    points.Finish();
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, "STK_FIYAT", e);
    ok = false;
    // The failing price goes; those before it stay, as their own commits kept them.
    try {
      points.Undo();
      points.Finish();
    } catch (const std::runtime_error& undoError) {
      NoteIgnoredError(ctx, "STK_FIYAT", undoError);
    }
  }
  source.Close();
  copier.FinishTable(target, "STK_FIYAT", true, ok);
  return ok;
}

}  // namespace devir
