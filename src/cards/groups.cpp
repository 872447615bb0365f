// Coded lists (GRUP: groups, units, price names, countries, cities, banks, ...), matched by kind
// and code. Most list references of later families translate through link "3".
//
// An entry without a code has no counterpart, so a first run inserts it. A first run that ended
// before the transfer mark was written (killed, stopped, failed) may already have inserted some:
// the mark "1000_GRUP" holds the generator's value from before the first of them, and a later
// first run takes those rows as the counterparts of equal source entries instead of inserting
// them again.
#include <charconv>

#include "cards/card_copy.h"
#include "cards/mandatory_cards.h"
#include "shell/company_parameters.h"

namespace devir {

bool TransferGroups(TransferContext& ctx) {
  // Code-less entries above this ID were inserted by an earlier first run that did not finish;
  // -1 when there was none.
  int insertedAbove = -1;
  if (!ctx.Facts.MandatoryDone) {
    db::Transaction& target = ctx.New.Transaction();
    const std::string earlier = ReadTransferMark(target, kFirstRunGroupsMark);
    const auto [end, ec] =
        std::from_chars(earlier.data(), earlier.data() + earlier.size(), insertedAbove);
    if (earlier.empty() || ec != std::errc{} || end != earlier.data() + earlier.size() ||
        insertedAbove < 0) {
      insertedAbove = -1;
      const int64_t now =
          target.QueryValue("SELECT GEN_ID(GRUP_ID_GEN, 0) FROM RDB$DATABASE").AsInt64();
      WriteTransferMark(target, kFirstRunGroupsMark, std::to_string(now));
    }
  }

  CardFamily family = MandatoryFamily("GRUP", "Gruplar Aktarılıyor");
  family.matchKey = "TIP=:TIP And KOD=:KOD";
  family.generator = "GRUP_ID_GEN";
  family.linkNo = LinkNo::kGroups;
  family.skipFailingRows = true;
  family.match = [insertedAbove](CardRow& row) {
    if (!row.Source("KOD").AsString().empty()) return MatchByKey(row);
    if (insertedAbove < 0) return -1;
    // An equal entry the unfinished run inserted and this run has not matched yet.
    const db::Value values[] = {row.Source("TIP"),
                                row.Source("ADI"),
                                row.Source("ACIKLAMA"),
                                row.Source("SIRANO"),
                                row.Source("DURUM"),
                                insertedAbove,
                                std::string(LinkTableNo(LinkNo::kGroups))};
    return row.copier.LookupId(
        row.ctx.TargetLookupQuery, "GRUP G",
        "G.TIP = ? AND COALESCE(G.KOD, '') = '' AND G.ADI IS NOT DISTINCT FROM ? AND "
        "G.ACIKLAMA IS NOT DISTINCT FROM ? AND G.SIRANO IS NOT DISTINCT FROM ? AND "
        "G.DURUM IS NOT DISTINCT FROM ? AND G.ID > ? AND NOT EXISTS (SELECT 1 FROM LINKTABLE L "
        "WHERE L.TBLNO = ? AND L.HEDEFID = G.ID) ORDER BY G.ID",
        "G.ID", values);
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
