// The small-business ledger's period-start inventory (ISLDEFTER type 12, dated 1 January of the
// transfer year): the period-end inventory entries (type 13) of the closing period's last month
// copied when there are any, otherwise worked out per ledger card from the closing year's monthly
// totals (the value bought, at its average price, of the quantity remaining). Ledger cards and
// groups are translated through the link table ("100", "3"). An error stops the walk at its
// record; what was committed before stays. IDs are drawn without a commit, so that the commits
// come every 300 records and a card's earlier entries never go without its new one.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "balances/opening_balances.h"
#include "engine/draw_id.h"
#include "engine/record_copier.h"
#include "engine/run_report.h"

namespace devir {
namespace {

// TIP 12 is the type written here; the SQL below names TIP 13 and TIP 12 literally.
constexpr int kPeriodStart = 12, kPeriodEnd = 13;
constexpr std::string_view kLabel = "İşletme Defteri Dönem Başı Envanter";
constexpr const char* kCarriedRows = "Dönem Başı Envanter (ISLDEFTER)";

// Only this count chooses between copying the period-end entries and working them out; it is also
// the progress total of the copy.
constexpr const char* kCountEntries =
    "Select Count(*) From ISLDEFTER Where TIP = 13 AND EXTRACT(YEAR FROM TARIH)=:YEAR AND "
    "EXTRACT(MONTH FROM TARIH)=:MONTH";
// Run before copying, so that a repeated transfer replaces January's period-start entries of the
// opening year instead of adding a second set.
constexpr const char* kDeletePeriodStart =
    "Delete From ISLDEFTER Where TIP = 12 AND EXTRACT(YEAR FROM TARIH)=:YEAR AND "
    "EXTRACT(MONTH FROM TARIH)=:MONTH";
constexpr const char* kPeriodEndEntries =
    "Select * from ISLDEFTER Where TIP = 13 AND EXTRACT(YEAR FROM TARIH)=:YEAR AND "
    "EXTRACT(MONTH FROM TARIH)=:MONTH";
// One row of sums per card: the rows with KDVORAN = -1 for months 1 through :AY of :YIL.
constexpr const char* kCardTotals =
    "SELECT SUM(DB_MATRAH) DB_MATRAH,SUM(GDR_MATRAH) GDR_MATRAH,SUM(GLR_IADE_MATRAH) "
    "GLR_IADE_MATRAH,SUM(DB_MIKTAR) DB_MIKTAR,SUM(GDR_MIKTAR) GDR_MIKTAR,SUM(GLR_IADE_MIKTAR) "
    "GLR_IADE_MIKTAR,SUM(KALANMIKTAR) KALANMIKTAR FROM ISLDEF_AYLIK WHERE KARTID = :KARTID AND "
    "KDVORAN = -1 AND YIL = :YIL AND (AY >= 1 AND AY <= :AY)";
constexpr const char* kInsertEntry =
    "INSERT INTO ISLDEFTER (ID,OWN_BOLUMID,OWN_FISTIP,OWNERID,TIP,KAYITNO,KARTID,TARIH,FATNO,"
    "ISFATIADE,ODEMETIPI,MIKTAR,KDVDURUM,KDVORANI,GELIR_GIDER,EMTIA,KDVTUTAR,TOPLAMTUTAR,ACIKLAMA,"
    "OZELGRUP1,OZELGRUP2,OZELALAN1,OZELALAN2)VALUES (:ID,:OWN_BOLUMID,:OWN_FISTIP,:OWNERID,:TIP,"
    ":KAYITNO,:KARTID,:TARIH,:FATNO,:ISFATIADE,:ODEMETIPI,:MIKTAR,:KDVDURUM,:KDVORANI,:GELIR_GIDER,"
    ":EMTIA,:KDVTUTAR,:TOPLAMTUTAR,:ACIKLAMA,:OZELGRUP1,:OZELGRUP2,:OZELALAN1,:OZELALAN2)";

// Adds exactly at the widest scale among the terms and the starting 4, so the result's scale is
// never below 4; e.g. 1.25 (125, scale 2) and 0.00001 (1, scale 5) give 125000 + 1 = 1.25001 at
// scale 5.
db::Decimal Sum(std::initializer_list<db::Decimal> values) {
  db::Decimal total{0, 4};
  for (const db::Decimal& v : values) {
    const int scale = std::max(total.scale, v.scale);
    total = {total.Rescaled(scale).units + v.Rescaled(scale).units, scale};
  }
  return total;
}

class LedgerInventory {
 public:
  // A transfer date in January closes December of the year before; one in March closes February of
  // the same year. Either way the new entries fall on 1 January of the transfer date's year.
  LedgerInventory(TransferContext& ctx, bool commitEvery300)
      : ctx_(ctx), copier_(ctx), commitEvery300_(commitEvery300) {
    // The closing period's last month; the entries open the transfer year.
    const db::Date& d = ctx.In.TransferDate;
    year_ = d.month == 1 ? d.year - 1 : d.year;
    month_ = d.month == 1 ? 12 : d.month - 1;
    opens_ = {d.year, 1, 1};
  }

  // Period-end entries of the closing month win whenever at least one exists; the cards' monthly
  // totals are read only when none do.
  void Run() {
    const db::Value month[] = {year_, month_};
    ctx_.SourceCountQuery.Open(kCountEntries, month);
    const int entries = ctx_.SourceCountQuery.Next() ? ctx_.SourceCountQuery[0].AsInt() : 0;
    ctx_.SourceCountQuery.Close();
    if (entries >= 1)
      CopyPeriodEndEntries(entries);
    else
      WorkOutFromTotals();
  }

 private:
  // Commits after rows 300, 600 and so on; rows after the last multiple are left to whatever
  // follows the walk.
  void CommitEvery300(int row) {
    if (commitEvery300_ && row % 300 == 0) ctx_.New.CommitRetaining();
  }

  // Each entry keeps the copied field values except those set after CopyFieldValues: a new ID,
  // owner fields of -1, type 12, the opening date, and card and groups translated through the link
  // table.
  void CopyPeriodEndEntries(int entries) {
    const db::Value january[] = {opens_.year, 1};
    ctx_.TargetLookupQuery.Execute(kDeletePeriodStart, january);
    WorkQuery& source = ctx_.SourceQuery;
    const db::Value month[] = {year_, month_};
    source.Open(kPeriodEndEntries, month);
    db::Statement& insert =
        ctx_.TargetInsertQuery.Prepare(RecordCopier(ctx_).InsertSqlFor(source, "ISLDEFTER"));
    int row = 0;
    const auto reading = source.Read();
    while (source.Next()) {
      ++row;
      ctx_.Progress.ReportRow(row, entries);
      // Must come before the Set calls, which overwrite the copied ID, type, date, card and
      // groups.
      RecordCopier::CopyFieldValues(source, ctx_.TargetInsertQuery, true);
      insert.Set("ID", DrawId(ctx_.TargetLookupQuery, "ISLDEFTER_ID_GEN"));
      insert.Set("OWN_BOLUMID", -1).Set("OWN_FISTIP", -1).Set("OWNERID", -1);
      insert.Set("TIP", kPeriodStart).Set("TARIH", opens_);
      insert.Set("KARTID", ctx_.Links.LinkTarget(LinkNo::kLedgerCards, source["KARTID"].AsInt(-1)));
      insert.Set("OZELGRUP1",
                 ctx_.Links.LinkTarget(LinkNo::kGroups, source["OZELGRUP1"].AsInt(-1)));
      insert.Set("OZELGRUP2",
                 ctx_.Links.LinkTarget(LinkNo::kGroups, source["OZELGRUP2"].AsInt(-1)));
      ctx_.TargetInsertQuery.ExecutePrepared();
      ctx_.New.CountWritten(kCarriedRows);
      CommitEvery300(row);
    }
  }

  // Walks every ledger card, not only cards with totals. A card without a link target is skipped,
  // and its row number still counts, so a commit happens only when an inserted card's row is a
  // multiple of 300.
  void WorkOutFromTotals() {
    const int cards = copier_.CountRows(ctx_.SourceCountQuery, "ISLDEF_HIZMAS", "1=1");
    if (cards <= 0) return;
    WorkQuery& source = ctx_.SourceQuery;
    copier_.OpenTable(source, "ISLDEF_HIZMAS", "1=1");
    int row = 0;
    const auto reading = source.Read();
    while (source.Next()) {
      ++row;
      ctx_.Progress.ReportRow(row, cards);
      const int card = source["ID"].AsInt(-1);
      WorkQuery& totals = ctx_.SourceCountQuery;
      const db::Value params[] = {card, year_, month_};
      totals.Open(kCardTotals, params);
      // Thrown out of Run, this ends the walk at this card; TransferLedgerInventory notes it.
      if (!totals.Next()) throw std::runtime_error("ISLDEF_AYLIK gave no sums");
      const db::Decimal value =
          Sum({totals["DB_MATRAH"].AsDecimal(), totals["GDR_MATRAH"].AsDecimal(),
               totals["GLR_IADE_MATRAH"].AsDecimal()});
      const db::Decimal bought =
          Sum({totals["DB_MIKTAR"].AsDecimal(), totals["GDR_MIKTAR"].AsDecimal(),
               totals["GLR_IADE_MIKTAR"].AsDecimal()});
      const db::Decimal remaining = Sum({totals["KALANMIKTAR"].AsDecimal()});
      totals.Close();

      // The delete comes before the value checks, so a card whose value or remaining quantity is
      // not positive loses its earlier period-start entries and gets no new one.
      const int target = ctx_.Links.LinkTarget(LinkNo::kLedgerCards, card);
      if (target < 0) continue;
      const db::Value targetCard[] = {target};
      ctx_.TargetLookupQuery.Execute("Delete from ISLDEFTER where TIP=12 and KARTID=:KARTID",
                                     targetCard);
      // Bought quantity 0 with something remaining stops the walk; a negative bought quantity
      // writes nothing for the card and goes on.
      if (value.units > 0 && remaining.units > 0) {
        if (bought.units == 0)
          throw std::domain_error("ISLDEF_AYLIK: kart " + std::to_string(card) +
                                  " için kalan var, alınan miktar 0 (sıfıra bölme)");
        // v / n' > 0: the average price of what was bought is positive.
        if (bought.units > 0) {
          InsertEntry(target, remaining, RemainingValue(value, bought, remaining));
          CommitEvery300(row);
        }
      }
    }
  }

  // value / bought * remaining, worked out exactly and rounded once, half away from zero, to the
  // four decimals of the column.
  static db::Decimal RemainingValue(const db::Decimal& value, const db::Decimal& bought,
                                    const db::Decimal& remaining) {
    // Products of two four-decimal unit counts carry eight decimals; dividing by the four-decimal
    // bought quantity brings the result back to four. E.g. value 100 (1000000), bought 3 (30000),
    // remaining 1 (10000): (10000000000 + 15000) / 30000 = 333333, i.e. 33.3333.
    const db::Decimal v = value.Rescaled(4), n = bought.Rescaled(4), q = remaining.Rescaled(4);
    const __int128 numerator = static_cast<__int128>(v.units) * q.units;
    const __int128 half = n.units / 2;
    // Integer division truncates toward zero, so adding half the divisor with the numerator's sign
    // rounds half away from zero; the caller only calls this with bought > 0.
    const __int128 units = (numerator >= 0 ? numerator + half : numerator - half) / n.units;
    return {static_cast<int64_t>(units), 4};
  }

  // The values are bound by position, so their order must follow kInsertEntry's column list. EMTIA
  // and TOPLAMTUTAR both take the worked-out value, and KDVTUTAR takes zero.
  void InsertEntry(int card, const db::Decimal& quantity, const db::Decimal& worth) {
    const db::Decimal zero{0, 4};
    const db::Value params[] = {DrawId(ctx_.TargetLookupQuery, "ISLDEFTER_ID_GEN"),
                                -1,
                                -1,
                                -1,
                                kPeriodStart,
                                db::Value(),  // KAYITNO
                                card,
                                opens_,
                                "DEVİR",
                                0,
                                db::Value(),  // ODEMETIPI
                                quantity,
                                0,
                                0,
                                zero,
                                worth,
                                zero,
                                worth,
                                "DEVİR İŞLEMİ",
                                -1,
                                -1,
                                db::Value(),   // OZELALAN1
                                db::Value()};  // OZELALAN2
    ctx_.TargetInsertQuery.Execute(kInsertEntry, params);
    ctx_.New.CountWritten(kCarriedRows);
  }

  TransferContext& ctx_;
  RecordCopier copier_;
  bool commitEvery300_;
  // The closing month read by both paths, set once in the constructor.
  int year_, month_;
  // 1 January of the transfer year: the TARIH of every written entry, and the year whose January
  // the copy path clears.
  db::Date opens_;
};

}  // namespace

// The insert text of this step, for use outside this file.
std::string_view LedgerEntryInsertSql() { return kInsertEntry; }

// Returns false after any std::exception, which is noted, not rethrown. SourceQuery is closed and
// FinishTable called on both outcomes, with the result passed on.
bool TransferLedgerInventory(TransferContext& ctx, bool commitEvery300) {
  ctx.Progress.Report({.part = "İşletme Hesap Kartı",
                       .info = "Dönem Sonu Envanter Devrediliyor",
                       .totalPosition = ctx.StepCounter});
  bool ok = true;
  try {
    LedgerInventory(ctx, commitEvery300).Run();
  } catch (const std::exception& e) {
    NoteIgnoredError(ctx, kLabel, e);
    ok = false;
  }
  ctx.SourceQuery.Close();
  RecordCopier(ctx).FinishTable(ctx.TargetLookupQuery, kLabel, commitEvery300, ok);
  return ok;
}

}  // namespace devir
