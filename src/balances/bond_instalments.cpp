// The instalments a customer bond pays, written again in the target when the bond is carried.
// In the source the instalments are debit items of a current account (ODEMETAHSILAT, BA 0) tied
// to the bond by TAKSITCSKARTID; what of each is already closed by the bond (closing rows with
// TAKSITNO -2) stays behind. In the target each instalment's rest becomes a new item, and one
// credit item standing for the bond closes them all.
#include "balances/opening_vouchers.h"
#include "balances/portfolio.h"
#include "engine/draw_id.h"
#include "engine/record_copier.h"

namespace devir {
namespace {

constexpr const char* kInstalmentsSql =
    "SELECT * FROM ODEMETAHSILAT WHERE (TAKSITCSKARTID=:TAKSITCSKARTID) AND (BA=0)";
constexpr const char* kPaidSql =
    "SELECT SUM(TUTAR) FROM ODEMETAHSILAT WHERE (OWNERID=:OWNERID) AND (TAKSITNO = -2) AND (BA=2)";
constexpr const char* kInsertSql =
    "insert into ODEMETAHSILAT  (ID, BA, CARIID, DOVIZID, FISHARID, FISID, ISROUND, KUR_YEREL, "
    "ODENENTUTAR,   OWN_BOLUMID, OWN_FISTIP, OWNERID, SUBOWNERID, TAKSITCSKARTID, TAKSITNO,   "
    "TARIH, TUTAR, TUTAR_RAPOR, TUTAR_YEREL, SUBEID)values  (:ID, :BA, :CARIID, :DOVIZID, "
    ":FISHARID, :FISID, :ISROUND, :KUR_YEREL,   :ODENENTUTAR, :OWN_BOLUMID, :OWN_FISTIP, "
    ":OWNERID, :SUBOWNERID, :TAKSITCSKARTID,   :TAKSITNO, :TARIH, :TUTAR, :TUTAR_RAPOR, "
    ":TUTAR_YEREL, :SUBEID)";
constexpr const char* kUpdateHeaderSql =
    "UPDATE ODEMETAHSILAT SET  BA = :BA, CARIID = :CARIID, DOVIZID = :DOVIZID, FISHARID = "
    ":FISHARID, FISID = :FISID, ISROUND = :ISROUND, KUR_YEREL = :KUR_YEREL,  OWN_BOLUMID = "
    ":OWN_BOLUMID, OWN_FISTIP = :OWN_FISTIP, OWNERID = :OWNERID, SUBOWNERID = :SUBOWNERID, "
    "TAKSITCSKARTID = :TAKSITCSKARTID, TAKSITNO = :TAKSITNO, TARIH = :TARIH, TUTAR = :TUTAR, "
    "TUTAR_RAPOR = :TUTAR_RAPOR, TUTAR_YEREL = :TUTAR_YEREL, SUBEID = :SUBEID WHERE ID = :ID";

inline constexpr int kAmountScale = 4;

// amount × numerator / denominator rounded half away from zero to `scale` decimals, exact; 0 when
// the denominator is not above 0 (a ratio of nothing is nothing, as SafeRatio has it).
db::Decimal Proportion(const db::Decimal& amount, const db::Decimal& numerator,
                       const db::Decimal& denominator, int scale) {
  if (denominator.units <= 0) return {0, scale};
  // amount.units·10^-as × numerator.units·10^-ns / (denominator.units·10^-ds) at 10^-scale.
  __int128 top = static_cast<__int128>(amount.units) * numerator.units;
  __int128 bottom = denominator.units;
  for (int shift = scale + denominator.scale - amount.scale - numerator.scale; shift != 0;) {
    if (shift > 0) {
      top *= 10;
      --shift;
    } else {
      bottom *= 10;
      ++shift;
    }
  }
  __int128 q = top / bottom;
  const __int128 r = top % bottom;
  if (2 * (r < 0 ? -r : r) >= bottom) q += top < 0 ? -1 : 1;
  return {static_cast<int64_t>(q), scale};
}

// One row of ODEMETAHSILAT as written here.
struct Item {
  int ba = 0, account = -1, currency = -1, lineId = -1, ownSection = -1, ownType = -1;
  int owner = -1, subOwner = -1, isRound = 0, instalment = -1, bond = -1, branch = -1;
  db::Value rate = db::Decimal{0, 6};
  db::Value date;
  db::Decimal amount{0, kAmountScale}, local{0, kAmountScale}, report{0, kAmountScale};
};

void Bind(db::Statement& s, const Item& item) {
  s.Set("BA", item.ba);
  s.Set("CARIID", item.account);
  s.Set("DOVIZID", item.currency);
  s.Set("FISHARID", item.lineId);
  s.Set("FISID", -1);
  s.Set("ISROUND", item.isRound);
  s.Set("KUR_YEREL", item.rate);
  s.Set("OWN_BOLUMID", item.ownSection);
  s.Set("OWN_FISTIP", item.ownType);
  s.Set("OWNERID", item.owner);
  s.Set("SUBOWNERID", item.subOwner);
  s.Set("TAKSITCSKARTID", item.bond);
  s.Set("TAKSITNO", item.instalment);
  s.Set("TARIH", item.date);
  s.Set("TUTAR_RAPOR", item.report);
  s.Set("TUTAR_YEREL", item.local);
  s.Set("SUBEID", item.branch);
}

// A new row; an item's amount is never written as 0 or below (it would be closed at once).
int Insert(TransferContext& ctx, const std::string& family, const Item& item) {
  const int id = DrawId(ctx.TargetLookupQuery, "ODEMETAHSILAT_ID_GEN");
  db::Statement& s = ctx.TargetDetailQuery.Prepare(kInsertSql);
  Bind(s, item);
  s.Set("ID", id);
  s.Set("ODENENTUTAR", db::Decimal{0, kAmountScale});
  s.Set("TUTAR", Sign(item.amount) > 0 ? item.amount : db::Decimal{1, 0});
  ctx.TargetDetailQuery.ExecutePrepared();
  ctx.New.CountWritten(family);
  return id;
}

}  // namespace

void BondInstalments(TransferContext& ctx, std::string_view family, int sourceCard, int targetCard,
                     const db::Value& bondDue, int& counter) {
  const std::string carried = std::string(family) + " (ODEMETAHSILAT)";
  WorkQuery& instalments = ctx.SourceDetailQuery;
  const db::Value params[] = {sourceCard};
  instalments.Open(kInstalmentsSql, params);
  const auto reading = instalments.Read();
  if (!instalments.Next()) return;
  const int account =
      ctx.Links.LinkTarget(LinkNo::kCurrentAccounts, instalments["CARIID"].AsInt(-1));
  const int branch = ctx.Links.LinkTarget(LinkNo::kBranches, instalments["SUBEID"].AsInt(-1));
  if (account < 0) {
    instalments.Close();
    return;
  }

  int header = -1;
  db::Decimal total{0, kAmountScale};
  Item last;  // the last instalment written: the bond's item takes its currency and rates
  db::Decimal lastTutar, lastReport;
  do {
    const db::Value owner[] = {instalments["ID"]};
    const db::Decimal paid = ctx.SourceCountQuery.Execute(kPaidSql, owner)[0].AsDecimal();
    const db::Decimal tutar = instalments["TUTAR"].AsDecimal();
    const db::Decimal rest = Minus(tutar, paid).Rescaled(kAmountScale);
    if (Sign(rest) <= 0) continue;
    total = Plus(total, rest);
    counter += 3;

    Item item;
    item.ownSection = instalments["OWN_BOLUMID"].AsInt(-1);
    item.ownType = instalments["OWN_FISTIP"].AsInt(-1);
    item.isRound = instalments["ISROUND"].AsInt(0);
    item.instalment = instalments["TAKSITNO"].AsInt(-1);
    item.account = account;
    item.lineId = -counter;
    item.currency = ctx.Links.LinkTarget(LinkNo::kCurrencies, instalments["DOVIZID"].AsInt(-1));
    item.bond = targetCard;
    item.amount = rest;
    item.rate = instalments["KUR_YEREL"];
    item.local = Times(item.rate.AsDecimal(), rest, kAmountScale);
    // The reporting amount keeps the instalment's own ratio of reporting to transaction amount.
    lastTutar = tutar;
    lastReport = instalments["TUTAR_RAPOR"].AsDecimal();
    item.report = Proportion(rest, lastReport, lastTutar, kAmountScale);
    item.date = instalments["TARIH"];
    item.branch = branch;
    item.ba = 0;
    const int itemId = Insert(ctx, carried, item);

    if (header < 0) {
      Item bond;
      bond.ba = 1;
      bond.amount = {1, 0};
      bond.date = db::Today();
      bond.branch = branch;
      header = Insert(ctx, carried, bond);
    }

    Item closing = item;
    closing.lineId = -1;
    closing.owner = itemId;
    closing.subOwner = header;
    closing.isRound = -1;
    closing.instalment = -1;
    closing.ba = 2;
    Insert(ctx, carried, closing);

    last = item;
    last.owner = instalments["OWNERID"].AsInt(-1);
    last.subOwner = instalments["SUBOWNERID"].AsInt(-1);
  } while (instalments.Next());

  if (Sign(total) <= 0) return;
  Item bond = last;
  bond.ownSection = 13050;
  bond.ownType = 210;
  bond.lineId = -(header + 1);
  bond.instalment = -1;
  bond.amount = total;
  bond.local = Times(last.rate.AsDecimal(), total, kAmountScale);
  bond.report = Proportion(total, lastReport, lastTutar, kAmountScale);
  bond.ba = 1;
  bond.date = bondDue;
  db::Statement& s = ctx.TargetDetailQuery.Prepare(kUpdateHeaderSql);
  Bind(s, bond);
  s.Set("TUTAR", bond.amount);
  s.Set("ID", header);
  ctx.TargetDetailQuery.ExecutePrepared();
}

}  // namespace devir
