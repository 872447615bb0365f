/*
 * Builds the monthly totals the slow way, as a reference for tests to compare a rebuild against.
 * RebuildTotalsPerLine first runs the embedded kAylik script. It then passes each entry of
 * kPerLineBookings to BookEveryLine, which empties that table and calls the company's procedure
 * once for every movement line. After that it switches off two order-line triggers and runs the
 * order scripts. ReadTotalsTables turns each query in kTotalsTableQueries into rows of "a|b|c"
 * text, so two databases can be compared row by row.
 */
#include "support/totals_reference.h"

#include "db/script.h"
#include "engine/helper_procedures.h"
#include "engine/trigger_switch.h"
#include "shell/embedded_files.h"

namespace devir::test {

namespace {

// A total and how the client books it: the table emptied, then for every movement line the
// SELECT reads, one call of the company's procedure with that line's values, in column order.
struct PerLineBooking {
  const char* table;
  // The columns of this SELECT are bound by position to the placeholders of `call`, so their
  // counts must match. For example, STK_AYLIK has 12 columns and 12 placeholders.
  const char* lines;
  const char* call;
};

// The stock lines count only when not cancelled and not a combined product's component
// (USETRG 0); value-only invoice lines (12700, types 50 and 51) add value but no quantity.
constexpr PerLineBooking kPerLineBookings[] = {
    {"CARI_AYLIK",
     "SELECT OWN_BOLUMID, FISTIPI, CARIID, ISLEMTARIHI, DOVIZID, TUTAR, YEREL_TUTAR, KUR_RAPOR, "
     "ISLEMTIPI, SUBEID FROM CARI_HAREKET",
     "EXECUTE PROCEDURE CARI_AYLIK_INSUPD(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"},
    {"KASA_AYLIK",
     "SELECT OWN_BOLUMID, FISTIPI, KASAID, ISLEMTARIHI, DOVIZID, TUTAR, YEREL_TUTAR, KUR_RAPOR, "
     "ISLEMTIPI FROM KASA_HAREKET",
     "EXECUTE PROCEDURE KASA_AYLIK_INSUPD(?, ?, ?, ?, ?, ?, ?, ?, ?)"},
    {"MUH_AYLIK", "SELECT 1, HESID, FISTAR, BORC, ALACAK, SUBEID FROM MUH_HAREKET",
     "EXECUTE PROCEDURE MUH_AYLIK_INSUPD(?, ?, ?, ?, ?, ?)"},
    {"STK_AYLIK",
     "SELECT BOLUMID, FISTIP, KARTID, DEPOID, FISTAR, CASE WHEN BOLUMID = 12700 AND FISTIP IN "
     "(50, 51) THEN 0 ELSE CAST(MIKTAR * BIRIM1KATSAYI AS NUMERIC(15, 4)) END, 0, KDVMATRAHI, "
     "BDIV(KDVMATRAHI, "
     "KUR_RAPOR), ISLEMTIPI, 1, 0 FROM STK_FIS_HAR WHERE IPTAL = 0 AND USETRG = 1",
     "EXECUTE PROCEDURE STK_AYLIK_INSUPD(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"},
};

void BookEveryLine(db::Transaction& tr, const PerLineBooking& booking) {
  // The table is emptied first so the totals come only from the calls below.
  tr.Execute(std::string("DELETE FROM ") + booking.table);
  // The statement is prepared once and reused for every line.
  db::Statement call(tr, booking.call);
  for (const std::vector<db::Value>& line : db::QueryAll(tr, booking.lines)) {
    // Column i goes to parameter i. For example, CARI_HAREKET's tenth column, SUBEID, fills the
    // tenth placeholder of CARI_AYLIK_INSUPD.
    for (size_t i = 0; i < line.size(); ++i) call.Set(i, line[i]);
    call.Execute();
  }
}

}  // namespace

// Every table the rebuild writes, each row but its ID, in key order.
const char* const kTotalsTableQueries[6] = {
    "SELECT KARTID, DOVIZID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR, BORC_TUTAR_YEREL, "
    "ALACAK_TUTAR_YEREL, BORC_TUTAR_RAPOR, ALACAK_TUTAR_RAPOR FROM CARI_AYLIK ORDER BY 1, 2, 3, "
    "4, 5",
    "SELECT KARTID, DOVIZID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR, BORC_TUTAR_YEREL, "
    "ALACAK_TUTAR_YEREL, BORC_TUTAR_RAPOR, ALACAK_TUTAR_RAPOR FROM KASA_AYLIK ORDER BY 1, 2, 3, 4",
    "SELECT KARTID, DOVIZID, SUBEID, YIL, AY, AKTIF_NAKIT_BORC, AKTIF_NAKIT_ALACAK, "
    "AKTIF_NAKIT_BORC_YEREL, AKTIF_NAKIT_ALACAK_YEREL, AKTIF_NAKIT_BORC_RAPOR, "
    "AKTIF_NAKIT_ALACAK_RAPOR, KESILEN_CEK, KESILEN_CEK_YEREL, KESILEN_CEK_RAPOR, POS_BEKLEYEN, "
    "POS_BEKLEYEN_YEREL, POS_BEKLEYEN_RAPOR FROM BANKA_AYLIK ORDER BY 1, 2, 3, 4, 5",
    "SELECT KARTID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR FROM MUH_AYLIK ORDER BY 1, 2, 3, 4",
    "SELECT KARTID, DEPOID, YIL, AY, GIREN_MIKTAR, CIKAN_MIKTAR, MEVCUT, GIREN_TUTAR, "
    "CIKAN_TUTAR, GIREN_TUTAR_RAPOR, CIKAN_TUTAR_RAPOR, ALINAN_SIPARIS, VERILEN_SIPARIS, "
    "SIP_TESLIM_EDILEN FROM STK_AYLIK ORDER BY 1, 2, 3, 4",
    "SELECT ID, TESLIM_ED_MIKTAR, TESLIMEDILDI FROM SIP_HAR ORDER BY ID",
};

TotalsTables ReadTotalsTables(db::Transaction& tr) {
  TotalsTables tables;
  for (const char* sql : kTotalsTableQueries) {
    std::vector<std::string> rows;
    for (const auto& row : db::QueryAll(tr, sql)) {
      std::string line;
      // Values are joined with "|" and no leading separator. For example, a row of 5, 1 and 2025
      // becomes "5|1|2025".
      for (size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + row[i].Display();
      rows.push_back(std::move(line));
    }
    // The tables keep the order of kTotalsTableQueries, so the same index refers to the same table
    // in both results.
    tables.push_back(std::move(rows));
  }
  return tables;
}

void RebuildTotalsPerLine(TransferContext& ctx) {
  db::Transaction& tr = ctx.New.Transaction();
  db::RunScript(tr, EmbeddedFileText(scripts::kAylik));
  for (const PerLineBooking& booking : kPerLineBookings) BookEveryLine(tr, booking);
  // CommitRetaining keeps `tr` usable, so the order scripts below run on the same transaction
  // after the bookings are saved.
  ctx.New.CommitRetaining();
  TriggerSwitch orders(ctx.Out.Warnings);
  // Both order-line triggers stay off through both order scripts and the commit. Restore comes
  // only after that commit.
  orders.SwitchOff(ctx.New, {"SIP_HAR_BU", "SIP_HAR_AU"});
  // The kAylik2_1 script runs only in cards mode. kAylik2_2 runs for every kind of run.
  if (ctx.In.CardsMode) db::RunScript(tr, EmbeddedFileText(scripts::kAylik2_1));
  db::RunScript(tr, EmbeddedFileText(scripts::kAylik2_2));
  ctx.New.CommitRetaining();
  orders.Restore();
}

}  // namespace devir::test
