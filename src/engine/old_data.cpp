/*
 * Builds, once per process, the list of NULL findings a run reports. Each kind carries a phase, a
 * flag saying whether its rows are left out, a table, a rule text and a query. FindNulls runs the
 * queries of the requested phases on a source transaction, binding the transfer date where a query
 * asks for it, and collects rows and per-kind failures. ReportNulls adds one phase's rows to the
 * run's report lines and its failures to the warnings, each text once. Every row points back at
 * its kind in the static list.
 */
#include "engine/old_data.h"

#include <algorithm>

#include "db/error.h"
#include "engine/run_report.h"

namespace devir {
namespace {

// A card ledger whose opening balance comes from monthly totals.
struct MoneyLedger {
  NullPhase phase;
  const char* movements;
  const char* totals;
  const char* card;
  const char* code;
  const char* name;
  // Column of the movements table that holds the card's ID; the totals table always joins the card
  // through KARTID instead.
  const char* cardColumn;
};

// Each ledger yields four kinds in BuildKinds, so this order fixes the first twelve entries of
// NullKinds.
constexpr MoneyLedger kMoneyLedgers[] = {
    {NullPhase::kCurrentAccounts, "CARI_HAREKET", "CARI_AYLIK", "CARI", "KOD", "ADI", "CARIID"},
    {NullPhase::kCash, "KASA_HAREKET", "KASA_AYLIK", "KASA", "KOD", "ADI", "KASAID"},
    {NullPhase::kBank, "BANKA_HAREKET", "BANKA_AYLIK", "BANKA_HESAP", "HESNO", "BANKAADI",
     "HESAPID"},
};

// "SELECT <id>, K.<code>, K.<name>, <detail> FROM <from> WHERE <where>".
std::string Rows(const std::string& id, const std::string& code, const std::string& name,
                 const std::string& detail, const std::string& from, const std::string& where) {
  // FindNulls reads column 0 as the ID and the other three as strings, so every query keeps this
  // order; code and name always come from alias K, so every FROM clause must name its card table
  // K.
  return "SELECT " + id + ", K." + code + ", K." + name + ", " + detail + " FROM " + from +
         " WHERE " + where;
}

std::vector<NullKind> BuildKinds() {
  std::vector<NullKind> kinds;
  for (const MoneyLedger& m : kMoneyLedgers) {
    // Only cards with DURUM = 1 join, so movements of cards with any other DURUM are never listed.
    const std::string lines = std::string(m.movements) + " H JOIN " + m.card + " K ON K.ID = H." +
                              m.cardColumn + " AND K.DURUM = 1";
    const std::string totals =
        std::string(m.totals) + " A JOIN " + m.card + " K ON K.ID = A.KARTID AND K.DURUM = 1";
    // This query has no :D, so undated movements are listed whatever the transfer date; the next
    // three kinds compare dates with < :D, which a NULL date never passes.
    kinds.push_back({m.phase, "Tarihsiz hareket", true, m.movements,
                     "Tarihi yok: aylık toplamlarda hiçbir aya girmez, açılış bakiyesine katılmaz",
                     Rows("H.ID", m.code, m.name, "H.TUTAR", lines, "H.ISLEMTARIHI IS NULL")});
    kinds.push_back({m.phase, "Tutarsız hareket", false, m.movements,
                     "Tutarı boş: açılış bakiyesi aylık toplamlardan alınır, bu satırın payı "
                     "bilinmez; satırı kontrol edin",
                     Rows("H.ID", m.code, m.name, "H.ISLEMTARIHI", lines,
                          "H.ISLEMTARIHI < :D AND (H.TUTAR IS NULL OR H.YEREL_TUTAR IS NULL)")});
    kinds.push_back({m.phase, "Dövizsiz hareket", false, m.movements,
                     "Dövizi boş: aylık toplamlardaki gibi -1 dövizinde (dövizsiz) aktarılır",
                     Rows("H.ID", m.code, m.name, "H.TUTAR", lines,
                          "H.ISLEMTARIHI < :D AND H.DOVIZID IS NULL")});
    // The detail joins year and month, so a row with YIL 7 and AY 3 reads "7/3".
    kinds.push_back({m.phase, "Dövizsiz bakiye", false, m.totals,
                     "Aylık toplamın dövizi boş: -1 dövizinde (dövizsiz) aktarılır",
                     Rows("A.ID", m.code, m.name, "A.YIL || '/' || A.AY", totals,
                          "A.DOVIZID IS NULL AND A.YIL > 0 AND A.AY > 0")});
  }

  const std::string items = "ODEMETAHSILAT O JOIN CARI K ON K.ID = O.CARIID AND K.DURUM = 1";
  auto item = [&](std::string_view kind, bool leftOut, std::string_view rule,
                  const std::string& detail, const std::string& where) {
    kinds.push_back({NullPhase::kOpenItems, kind, leftOut, "ODEMETAHSILAT", rule,
                     Rows("O.ID", "KOD", "ADI", detail, items, where)});
  };
  // The first three kinds ask for BA 0 or 1 and the closing kind for BA 2; a NULL BA passes
  // neither test, so such a row appears only under the direction-less kind. A row with several
  // NULLs, such as no date and no amount, is listed once for each kind it matches.
  item("Tarihsiz açık kalem", false,
       "Tarihi yok: belgesinin tarihi, o da yoksa devir tarihinden önceki gün alınır", "O.TUTAR",
       "O.TARIH IS NULL AND O.BA IN (0, 1)");
  item("Tutarsız açık kalem", false, "Tutarı boş: 0 sayılır, kardeş kalemler aktarılır", "O.TARIH",
       "O.TUTAR IS NULL AND O.BA IN (0, 1)");
  item("Dövizsiz açık kalem", true,
       "Dövizi boş: -1 dövizinde (dövizsiz) sayılır; o dövizde bakiyesi yoksa aktarılmaz",
       "O.TUTAR", "O.DOVIZID IS NULL AND O.BA IN (0, 1)");
  item("Yönsüz açık kalem", true, "Borç/alacak yönü (BA) boş: aktarılmaz", "O.TUTAR",
       "O.BA IS NULL");
  item("Tutarsız kapama", false, "Kapama tutarı boş: 0 sayılır", "O.TARIH",
       "O.TUTAR IS NULL AND O.BA = 2");

  const std::string collections =
      "CARI_FIS C JOIN BANKA_HESAP K ON K.ID = C.KARTID AND C.BOLUMID = 13160 AND C.FISTIP IN "
      "(18, 21)";
  // A NULL FISTAR fails the < :D test, so an undated collection is listed only by the next kind,
  // not by both.
  kinds.push_back({NullPhase::kPosPending, "Aktarımı boş POS tahsilatı", false, "CARI_FIS",
                   "Bankaya aktarım fişi (POSAKTARFISID) boş: aktarılmamış sayılır, POS'ta "
                   "bekleyen olarak aktarılır",
                   Rows("C.ID", "HESNO", "BANKAADI", "C.TUTAR", collections,
                        "C.POSAKTARFISID IS NULL AND C.FISTAR < :D")});
  kinds.push_back({NullPhase::kPosPending, "Tarihsiz POS tahsilatı", true, "CARI_FIS",
                   "Tarihi yok: POS'ta bekleyen tahsilatlara katılmaz",
                   Rows("C.ID", "HESNO", "BANKAADI", "C.TUTAR", collections, "C.FISTAR IS NULL")});

  // Lines of stock and service cards (fixed assets, card type "A", are no stock).
  const std::string stock =
      "STK_FIS_HAR H JOIN STOK K ON K.ID = H.KARTID AND COALESCE(H.KARTTIPI, '') <> 'A'";
  auto line = [&](std::string_view kind, bool leftOut, std::string_view rule,
                  const std::string& where) {
    kinds.push_back({NullPhase::kStock, kind, leftOut, "STK_FIS_HAR", rule,
                     Rows("H.ID", "KOD", "ADI", "H.FISTAR", stock, where)});
  };
  line("Tarihsiz stok hareketi", true, "Tarihi yok: açılış stoğuna ve maliyetine katılmaz",
       "H.FISTAR IS NULL");
  line("Deposuz stok hareketi", true, "Deposu yok: hiçbir deponun açılış miktarına girmez",
       "H.FISTAR < :D AND H.DEPOID IS NULL");
  // The join's COALESCE keeps lines whose KARTTIPI is NULL, which is what lets this kind find
  // them; lines of card type A never reach any stock kind.
  line("Durumu boş stok hareketi", true,
       "İptal, stok etkisi (USETRG) ya da kart tipi boş: açılış stoğuna katılmaz",
       "H.FISTAR < :D AND (H.IPTAL IS NULL OR H.USETRG IS NULL OR H.KARTTIPI IS NULL)");
  line("Miktarı boş stok hareketi", false, "Miktarı ya da birim katsayısı boş: miktarı 0 sayılır",
       "H.FISTAR < :D AND (H.MIKTAR IS NULL OR H.BIRIM1KATSAYI IS NULL)");
  line("Yönü boş stok hareketi", false,
       "Giriş/çıkış yönü (ISLEMTIPI) boş: veri tabanının kayıt yordamı gibi giriş sayılır",
       "H.FISTAR < :D AND H.ISLEMTIPI IS NULL");
  line("Fiyatı boş stok hareketi", false,
       "Fiyatı, bir iskontosu ya da raporlama kuru boş: 0 sayılır",
       "H.FISTAR < :D AND (H.FIYAT IS NULL OR H.KUR_RAPOR IS NULL OR H.ISKONTO1TUTAR IS NULL OR "
       "H.ISKONTO2TUTAR IS NULL OR H.ISKONTO3TUTAR IS NULL OR H.ISKONTO4TUTAR IS NULL OR "
       "H.ISKONTO5TUTAR IS NULL OR H.FISISK1TUTAR IS NULL OR H.FISISK2TUTAR IS NULL)");

  // A movement of a payroll without its own date takes the payroll's date before the cheque
  // phases (UpdateChequeMovementDates); the rest stay without one.
  const std::string papers = "CSB_HAREKET H JOIN CSKART K ON K.ID = H.CSKARTID";
  // The NOT clause drops the movements that take their payroll's date: OWN_BOLUMID and OWN_FISTIP
  // -1, a BORDROID other than -1 and -2, and a CSB_KART row that has a date.
  kinds.push_back(
      {NullPhase::kCheques, "Tarihsiz çek/senet hareketi", true, "CSB_HAREKET",
       "Tarihi yok: çekin/senedin devir günündeki yeri belirlenirken sayılmaz",
       Rows("H.ID", "PORTFOYNO", "CARIADI", "H.POZISYON", papers,
            "H.BORDROTARIHI IS NULL AND NOT (H.OWN_BOLUMID = -1 AND H.OWN_FISTIP = -1 AND "
            "H.BORDROID NOT IN (-1, -2) AND EXISTS (SELECT 1 FROM CSB_KART B WHERE B.ID = "
            "H.BORDROID AND B.ISLEMTARIHI IS NOT NULL))")});
  kinds.push_back({NullPhase::kCheques, "Pozisyonsuz çek/senet hareketi", true, "CSB_HAREKET",
                   "Pozisyonu boş: bu hareket çekin/senedin son yeri olursa aktarılmaz",
                   Rows("H.ID", "PORTFOYNO", "CARIADI", "H.BORDROTARIHI", papers,
                        "H.POZISYON IS NULL AND H.BORDROTARIHI < :D")});
  kinds.push_back(
      {NullPhase::kCheques, "Tutarsız çek/senet", false, "CSKART", "Tutarı boş: 0 sayılır",
       Rows("K.ID", "PORTFOYNO", "CARIADI", "K.VADETARIHI", "CSKART K", "K.TUTAR IS NULL")});
  // Limited to TIP '1' and '3', the characters phase_routines.h gives for bonds.
  kinds.push_back({NullPhase::kCheques, "Kalanı boş senet", false, "CSKART",
                   "Kalan tutarı (TUTAR_KALAN) boş: tutarından tahsilatları (110 hareketleri) "
                   "düşülerek bulunur",
                   Rows("K.ID", "PORTFOYNO", "CARIADI", "K.TUTAR", "CSKART K",
                        "K.TUTAR_KALAN IS NULL AND K.TIP IN ('1', '3')")});

  kinds.push_back({NullPhase::kPayroll, "Kümülatif matrahı boş puantaj", false,
                   "PERS_PUANTAJ_AYLIK",
                   "Kümülatif vergi matrahı boş: yılın toplamında önceki ayın değeri alınır",
                   Rows("P.ID", "KOD", "ADI", "P.YIL || '/' || P.AY",
                        "PERS_PUANTAJ_AYLIK P JOIN PERSONEL K ON K.ID = P.PERSONELID",
                        "P.KUMVERGIMAT IS NULL AND P.AY > 0")});
  kinds.push_back({NullPhase::kFixedAssets, "Tarihsiz amortisman", false, "SBT_KIYMET_AMORTISMAN",
                   "Amortisman tarihi yok: yeni döneme ait sayılır, fiş bağları korunur",
                   Rows("A.ID", "KOD", "ADI", "A.TUTAR",
                        "SBT_KIYMET_AMORTISMAN A JOIN SBT_KIYMET K ON K.ID = A.KARTID",
                        "A.AMORTISMAN_TARIHI IS NULL")});
  return kinds;
}

}  // namespace

// Built on the first call and kept for the life of the process, so the span and every
// NullRow::kind pointer into it stay valid; C++ runs this initialisation once even when threads
// make the first call together.
std::span<const NullKind> NullKinds() {
  static const std::vector<NullKind> kinds = BuildKinds();
  return kinds;
}

NullScan FindNulls(db::Transaction& source, const db::Date& transferDate,
                   std::span<const NullPhase> phases) {
  NullScan scan;
  for (const NullKind& k : NullKinds()) {
    if (!phases.empty() && std::find(phases.begin(), phases.end(), k.phase) == phases.end())
      continue;
    // A DbError from one query, such as a missing column, becomes a failure for that kind and the
    // scan goes on to the next kind; other exceptions leave the function.
    try {
      db::Statement s(source, k.sql);
      // Only queries that contain :D get the transfer date bound; the undated kinds have none.
      if (s.HasParameter("D")) s.Set("D", transferDate);
      db::Cursor c = s.Open();
      while (c.Next())
        scan.rows.push_back(
            {&k, c[0].AsInt64(-1), c[1].AsString(), c[2].AsString(), c[3].AsString()});
    } catch (const db::DbError& e) {
      scan.failures.push_back({&k, DescribeError(std::string(k.kind), e)});
    }
  }
  return scan;
}

// Row 42 of an undated stock line on card S01 gives "Tarihsiz stok hareketi: STK_FIS_HAR 42, kart
// S01: " followed by the rule; name and detail are not part of the line.
std::string NullReportLine(const NullRow& row) {
  return std::string(row.kind->kind) + ": " + std::string(row.kind->table) + " " +
         std::to_string(row.id) + ", kart " + row.code + ": " + std::string(row.kind->rule);
}

void ReportNulls(TransferContext& ctx, NullPhase phase) {
  const NullPhase phases[] = {phase};
  const NullScan scan = FindNulls(ctx.Old.Transaction(), ctx.In.TransferDate, phases);
  // A line already present, for example from an earlier call for the same phase, is not added
  // again; the check is a linear search of every line so far.
  for (const NullRow& row : scan.rows) {
    std::string line = NullReportLine(row);
    if (std::find(ctx.Out.ReportLines.begin(), ctx.Out.ReportLines.end(), line) ==
        ctx.Out.ReportLines.end())
      ctx.Out.ReportLines.push_back(std::move(line));
  }
  for (const NullScanFailure& f : scan.failures)
    if (std::find(ctx.Out.Warnings.begin(), ctx.Out.Warnings.end(), f.message) ==
        ctx.Out.Warnings.end())
      ctx.Out.Warnings.push_back(f.message);
}

}  // namespace devir
