// The findings of the pre-flight check, each one query over the closing period; and the counts
// behind the estimate. Nothing here writes: the caller's transactions are read-only snapshots.
#include "tieout/preflight.h"

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>

#include "balances/current_account_balances.h"
#include "balances/run_tables.h"
#include "db/charset.h"
#include "engine/old_data.h"
#include "engine/table_shape.h"
#include "options/option_editing.h"
#include "options/option_tree.h"
#include "post/known_schema.h"
#include "post/totals_booking.h"
#include "shell/company_parameters.h"
#include "shell/server_account.h"
#include "tieout/relied_routines.h"
#include "tieout/tie_out.h"

namespace devir {
namespace {

std::string Text(const db::Value& v) { return v.IsNull() ? std::string() : v.AsString(); }

// An amount or quantity as the report prints it: 2 decimals when the rest are zeros, else 4.
std::string Amount(const db::Value& v) {
  const db::Decimal four = v.IsNull() ? db::Decimal{0, 4} : v.AsDecimal().Rescaled(4);
  if (four.units % 100 == 0) return db::Decimal{four.units / 100, 2}.ToString();
  return four.ToString();
}

class Checker {
 public:
  Checker(db::Transaction& source, db::Transaction* target, const CheckSettings& s)
      : source_(source), target_(target), options_(s.options), date_(s.transferDate) {
    report_.transferDate = date_;
    report_.movementRun = options_.MovementRun();
  }

  CheckReport Run() {
    UnbalancedVouchers();
    PassiveCardsWithBalance();
    SignMismatches();
    NegativeStock();
    CurrenciesWithoutRate();
    Papers();
    OpenItems();
    OldDataNulls();
    if (!report_.movementRun) {
      LaterMovements();
      if (target_) CodeClashes();
    }
    if (report_.movementRun || target_) CompanyTables();
    TotalsRebuild();
    SwitchedTriggers();
    CalledProcedures();
    Counts();
    return std::move(report_);
  }

 private:
  void Add(CheckSeverity s, std::string kind, std::string code, std::string name,
           std::string detail, std::string text) {
    report_.findings.push_back(
        {s, std::move(kind), std::move(code), std::move(name), std::move(detail), std::move(text)});
  }
  std::string Value(std::string_view path) {
    const OptionNode* row = FindRowByPath(options_.ActiveTree(), path);
    return row ? RowValue(*row) : std::string();
  }
  int Days(std::string_view path) {
    const OptionNode* row = FindRowByPath(options_.ActiveTree(), path);
    return row ? DayCount(*row) : 0;
  }
  db::Date YearStart() const { return {date_.AddDays(-1).year, 1, 1}; }

  // Accounting vouchers of the closing year whose lines do not balance.
  void UnbalancedVouchers() {
    for (const auto& r : db::QueryAll(
             source_,
             "SELECT F.FISNO, F.FISTAR, SUM(H.BORC), SUM(H.ALACAK) FROM MUH_FIS F JOIN MUH_HAREKET "
             "H ON H.FISID = F.ID WHERE F.FISTAR >= ? AND F.FISTAR < ? GROUP BY F.ID, F.FISNO, "
             "F.FISTAR HAVING SUM(H.BORC) <> SUM(H.ALACAK)",
             {YearStart(), date_}))
      Add(CheckSeverity::kWarning, "Dengesiz fiş", Text(r[0]), "", r[1].AsDate().ToString(),
          "Borç " + Amount(r[2]) + ", alacak " + Amount(r[3]) + ": açılış fişi dengesiz olur");
  }

  struct MoneyCard {
    const char* label;
    const char* movements;
    const char* card;
    const char* code;
    const char* name;
    const char* column;
  };
  static constexpr MoneyCard kMoney[] = {
      {"Cari", "CARI_HAREKET", "CARI", "KOD", "ADI", "CARIID"},
      {"Kasa", "KASA_HAREKET", "KASA", "KOD", "ADI", "KASAID"},
      {"Banka", "BANKA_HAREKET", "BANKA_HESAP", "HESNO", "BANKAADI", "HESAPID"},
  };

  std::string BalanceSql(const MoneyCard& m, const char* having) {
    const std::string sign = "IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 1, -1)";
    return std::string("SELECT K.") + m.code + ", MAX(K." + m.name + "), D.ADI, SUM(" + sign +
           " * H.TUTAR), SUM(" + sign + " * H.YEREL_TUTAR), SUM(" + sign +
           " * CAST(BDIV(H.YEREL_TUTAR, H.KUR_RAPOR) AS NUMERIC(15,4))) FROM " + m.movements +
           " H JOIN " + m.card + " K ON K.ID = H." + m.column +
           " LEFT JOIN DOVIZ D ON D.ID = H.DOVIZID WHERE H.ISLEMTARIHI < ? AND " + having +
           " GROUP BY K." + m.code + ", D.ADI HAVING SUM(" + sign + " * H.TUTAR) <> 0";
  }

  void PassiveCardsWithBalance() {
    for (const MoneyCard& m : kMoney)
      // A card without a state (DURUM NULL) is not active: the run leaves it out too.
      for (const auto& r :
           db::QueryAll(source_, BalanceSql(m, "COALESCE(K.DURUM, 0) <> 1"), {date_}))
        Add(CheckSeverity::kDataLoss, "Pasif kartta bakiye", Text(r[0]), Text(r[1]),
            std::string(m.label) + " / " + Text(r[2]), "Bakiye " + Amount(r[3]) + " aktarılmaz");
  }

  void SignMismatches() {
    for (const MoneyCard& m : kMoney)
      for (const auto& r : db::QueryAll(source_, BalanceSql(m, "K.DURUM = 1"), {date_})) {
        auto sign = [](const db::Value& v) {
          const int64_t u = v.AsDecimal().units;
          return u > 0 ? 1 : u < 0 ? -1 : 0;
        };
        if (sign(r[3]) == sign(r[4]) && sign(r[3]) == sign(r[5])) continue;
        Add(CheckSeverity::kWarning, "Bakiye işaretleri uyumsuz", Text(r[0]), Text(r[1]),
            std::string(m.label) + " / " + Text(r[2]),
            "Tutar " + Amount(r[3]) + ", yerel " + Amount(r[4]) +
                ": yerel tutar son kurdan yeniden hesaplanır, uyumsuz bakiye listesine girer");
      }
  }

  void NegativeStock() {
    const bool carried = Value("Stok Kartları/Eksi Bakiyeler") == words::kTransfer;
    for (const auto& r : db::QueryAll(
             source_,
             "SELECT S.KOD, MAX(S.ADI), D.KOD, SUM(IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 1, -1) * "
             "H.MIKTAR * "
             "H.BIRIM1KATSAYI) FROM STK_FIS_HAR H JOIN STOK S ON S.ID = H.KARTID JOIN DEPO D ON "
             "D.ID = H.DEPOID WHERE H.KARTTIPI = 'S' AND H.FISTAR < ? AND H.IPTAL = 0 AND "
             "H.USETRG = 1 AND NOT (H.BOLUMID = 12700 AND H.FISTIP = 50) GROUP BY S.KOD, D.KOD "
             "HAVING SUM(IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 1, -1) * H.MIKTAR * H.BIRIM1KATSAYI) < "
             "0",
             {date_}))
      Add(carried ? CheckSeverity::kWarning : CheckSeverity::kDataLoss, "Eksi stok", Text(r[0]),
          Text(r[1]), "Depo " + Text(r[2]),
          "Miktar " + Amount(r[3]) +
              (carried ? ": 'Eksi Bakiyeler' Aktarılacak, değersiz çıkış satırı yazılır"
                       : ": 'Eksi Bakiyeler' Aktarılmayacak, yeni dönemde sıfırdan başlar"));
  }

  // Foreign currencies moved in the closing period without a rate on or before the cut-off.
  void CurrenciesWithoutRate() {
    const int local = ParamInt(source_, "36", -1);
    for (const auto& r : db::QueryAll(
             source_,
             "SELECT D.ADI, D.ID FROM DOVIZ D WHERE D.ID <> ? AND (EXISTS (SELECT 1 FROM "
             "CARI_HAREKET H WHERE H.DOVIZID = D.ID AND H.ISLEMTARIHI < ?) OR EXISTS (SELECT 1 "
             "FROM KASA_HAREKET H WHERE H.DOVIZID = D.ID AND H.ISLEMTARIHI < ?) OR EXISTS (SELECT "
             "1 FROM BANKA_HAREKET H WHERE H.DOVIZID = D.ID AND H.ISLEMTARIHI < ?)) AND NOT EXISTS "
             "(SELECT 1 FROM KURGIRIS K WHERE K.DOVIZID = D.ID AND K.TARIH < ?)",
             {local, date_, date_, date_, date_}))
      Add(CheckSeverity::kWarning, "Kuru olmayan döviz", Text(r[0]), "", "",
          "Devir tarihinden önce kur girişi yok: açılış tutarları kursuz kalır");
  }

  // Papers in play at the date that the overdue day counts leave behind.
  void Papers() {
    struct Family {
      const char* tip;
      const char* top;
      const char* days;
      const char* endorsedDays;
    };
    const Family families[] = {
        {"0", "Müşteri Çek Kartları",
         "Müşteri Çek Kartları/Vadesi Geçmiş Eldeki Çeklerin Gün Sayısı",
         "Müşteri Çek Kartları/Vadesi Geçmiş Ciro Çeklerinin Gün Sayısı"},
        {"1", "Müşteri Senet Kartları",
         "Müşteri Senet Kartları/Vadesi Geçmiş Eldeki Senetlerin Gün Sayısı",
         "Müşteri Senet Kartları/Vadesi Geçmiş Ciro Senetlerinin Gün Sayısı"},
        {"2", "Firma Çek Kartları", "Firma Çek Kartları/Vadesi Geçmiş Çeklerin Gün Sayısı",
         nullptr},
        {"3", "Firma Senet Kartları", "Firma Senet Kartları/Vadesi Geçmiş Senetlerin Gün Sayısı",
         nullptr},
    };
    for (const Family& f : families) {
      const bool customer = f.tip[0] == '0' || f.tip[0] == '1';
      const int days = Days(f.days), endorsedDays = f.endorsedDays ? Days(f.endorsedDays) : days;
      // Position at the date from the last move before it; endorsed papers have their own limit.
      for (const auto& r : db::QueryAll(
               source_,
               "SELECT C.PORTFOYNO, COALESCE(K.KOD, ''), C.VADETARIHI, C.TUTAR, P.POZISYON FROM "
               "CSKART C LEFT JOIN CARI K ON K.ID = C.CARIID LEFT JOIN CSB_HAREKET P ON P.ID = "
               "(SELECT FIRST 1 H.ID FROM CSB_HAREKET H WHERE H.CSKARTID = C.ID AND "
               "H.BORDROTARIHI < ? ORDER BY H.BORDROTARIHI DESC, H.ID DESC) WHERE C.TIP = ? AND "
               "C.VADETARIHI IS NOT NULL",
               {date_, std::string(f.tip)})) {
        const int q = r[4].IsNull() ? 0 : r[4].AsInt();
        const bool inPlay =
            customer ? (q == 10 || q == 20 || q == 30 || q == 40 || q == 70 || q == 90 || q == 110)
                     : q == 50;
        if (!inPlay) continue;
        const int limit = q == 40 ? endorsedDays : days;
        if (r[2].AsDate() > date_.AddDays(-limit)) continue;
        Add(CheckSeverity::kDataLoss, "Vadesi geçmiş evrak", Text(r[0]), f.top,
            "Cari " + Text(r[1]) + ", vade " + r[2].AsDate().ToString(),
            "Tutar " + Amount(r[3]) + ": vadesi " + std::to_string(limit) +
                " günden fazla geçmiş, aktarılmaz");
      }
    }
  }

  // Open items whose paid and remaining parts do not add up to the item (the closings the open
  // item phase follows would then carry a wrong remainder).
  void OpenItems() {
    for (const auto& r : db::QueryAll(
             source_,
             "SELECT C.KOD, C.ADI, O.ID, O.TUTAR, O.ODENENTUTAR, O.KALANTUTAR FROM ODEMETAHSILAT "
             "O JOIN CARI C ON C.ID = O.CARIID WHERE O.BA IN (0, 1) AND O.TARIH < ? AND "
             "(O.ODENENTUTAR < 0 OR O.KALANTUTAR < 0 OR O.ODENENTUTAR > O.TUTAR OR "
             "(O.ODENENTUTAR + O.KALANTUTAR <> O.TUTAR AND (O.ODENENTUTAR <> 0 OR O.KALANTUTAR <> "
             "0)))",
             {date_}))
      Add(CheckSeverity::kWarning, "Kapatması tutmayan vade", Text(r[0]), Text(r[1]),
          "Kayıt " + Text(r[2]),
          "Tutar " + Amount(r[3]) + ", ödenen " + Amount(r[4]) + ", kalan " + Amount(r[5]));
  }

  // ---- NULLs of an old database ----------------------------------------------------------------

  // Each NULL the run carries by a rule (a warning) or leaves out (data loss), row by row, as the
  // run's report will name it; a kind the database cannot be asked about is said as such.
  void OldDataNulls() {
    // Open items count only when the current accounts carry them.
    std::vector<NullPhase> phases;
    const bool openItems = CarriesOpenItems(source_, Value("Cari Kartları/Bakiye Aktarım Şekli"));
    for (const NullKind& k : NullKinds())
      if ((openItems || k.phase != NullPhase::kOpenItems) &&
          std::find(phases.begin(), phases.end(), k.phase) == phases.end())
        phases.push_back(k.phase);
    const NullScan scan = FindNulls(source_, date_, phases);
    for (const NullRow& r : scan.rows) {
      std::string detail = std::string(r.kind->table) + " " + std::to_string(r.id);
      if (!r.detail.empty()) detail += ", " + r.detail;
      Add(r.kind->leftOut ? CheckSeverity::kDataLoss : CheckSeverity::kWarning,
          std::string(r.kind->kind), r.code, r.name, detail, std::string(r.kind->rule));
    }
    for (const NullScanFailure& f : scan.failures)
      Add(CheckSeverity::kWarning, "Boş değerler taranamadı", "", std::string(f.kind->kind),
          std::string(f.kind->table), f.message);
  }

  // ------------------------------------------------------------------------------------------------

  // A cards run carries balances up to the date; what is dated on or after it stays behind.
  void LaterMovements() {
    struct Table {
      const char* label;
      const char* table;
      const char* date;
    };
    const Table tables[] = {{"Cari Hareketleri", "CARI_HAREKET", "ISLEMTARIHI"},
                            {"Kasa Hareketleri", "KASA_HAREKET", "ISLEMTARIHI"},
                            {"Banka Hareketleri", "BANKA_HAREKET", "ISLEMTARIHI"},
                            {"Stok Hareketleri", "STK_FIS_HAR", "FISTAR"},
                            {"Muhasebe Hareketleri", "MUH_HAREKET", "FISTAR"}};
    for (const Table& t : tables) {
      const int64_t n = source_
                            .QueryValue(std::string("SELECT COUNT(*) FROM ") + t.table + " WHERE " +
                                            t.date + " >= ?",
                                        {date_})
                            .AsInt64();
      if (n > 0)
        Add(CheckSeverity::kWarning, "Devir tarihinden sonraki hareket", "", t.label,
            std::to_string(n) + " satır",
            "Kart/bakiye devri bu hareketleri taşımaz: yeni dönemde ayrıca girilmeli");
    }
  }

  // Cards whose code the target already holds for a card of another name: the run would match
  // them and carry the balance onto the target's card.
  void CodeClashes() {
    struct Cards {
      const char* label;
      const char* table;
      const char* code;
      const char* name;
    };
    const Cards cards[] = {{"Cari", "CARI", "KOD", "ADI"},
                           {"Stok", "STOK", "KOD", "ADI"},
                           {"Kasa", "KASA", "KOD", "ADI"},
                           {"Banka", "BANKA_HESAP", "HESNO", "BANKAADI"},
                           {"Muhasebe", "MUH_HESAP", "KOD", "ADI"}};
    for (const Cards& c : cards) {
      std::map<std::string, std::string> names;
      for (const auto& r : db::QueryAll(
               *target_, std::string("SELECT ") + c.code + ", " + c.name + " FROM " + c.table))
        names[Text(r[0])] = Text(r[1]);
      for (const auto& r : db::QueryAll(
               source_, std::string("SELECT ") + c.code + ", " + c.name + " FROM " + c.table)) {
        const auto t = names.find(Text(r[0]));
        if (t == names.end() || t->second == Text(r[1])) continue;
        Add(CheckSeverity::kWarning, "Kod çakışması", Text(r[0]), Text(r[1]),
            std::string(c.label) + " / hedefte: " + t->second,
            "Hedefteki başka bir kartla eşleşir; bakiyesi o karta yazılır");
      }
    }
  }

  // The totals are rebuilt in the database the run writes: a cards run's target, a movement run's
  // copy of the source. A booking procedure the rebuild cannot call leaves its totals wrong.
  void TotalsRebuild() {
    db::Transaction* written = report_.movementRun ? &source_ : target_;
    if (!written) return;
    std::vector<devir::TotalsRebuild> ways = PlanTotalsRebuild(*written);
    for (devir::TotalsRebuild& way : OwnProcedureTotals(*written)) ways.push_back(std::move(way));
    for (const devir::TotalsRebuild& way : ways) {
      report_.rebuild.push_back(TotalsRebuildText(way, false));
      if (!way.problem.empty())
        Add(CheckSeverity::kWarning, "Aylık toplamlar", way.table, way.procedure, way.problem,
            "Yeniden hesaplama bu tabloda hata verir: toplamlar hareketlerle uyuşmaz");
    }
  }

  // Triggers the run switches off while it writes a table (docs/company-database.md): what one
  // of the company's own does, such as writing a table of its own, is not done for those rows.
  void SwitchedTriggers() {
    // A cards run: the card families carried, the tables copied whole, the ledger lines while a
    // chart is copied, and the order lines in the rebuild, all in the target.
    static const char* const kCardsRun[] = {"OTV",
                                            "PLASIYER",
                                            "STOK",
                                            "CARI",
                                            "KASA",
                                            "BANKA_HESAP",
                                            "SBT_KIYMET",
                                            "URTREC",
                                            "ISLDEF_HIZMAS",
                                            "PERS_YONETICI",
                                            "PERS_ISYERI",
                                            "PERSONEL",
                                            "POSKASA",
                                            "POSKASIYER",
                                            "YAZARKASA",
                                            "TEKSER_ARIZA_TANIM",
                                            "TEKNIK_SERVIS_SERI",
                                            "CRM_BAKIM_FIS",
                                            "ROTA",
                                            "PERS_SSK_KESINTI",
                                            "PERS_EKODEME_KESINTI",
                                            "GRIDFILTER",
                                            "RAPOR",
                                            "RAPORFILTRE",
                                            "MUH_HAREKET",
                                            "SIP_HAR"};
    // A movement run: the tables its pruning deletes from and updates, the open items removed
    // with their movements, and the order lines in the rebuild, all in the copy of the source.
    static const char* const kMovementRun[] = {"STK_SERIHAR",
                                               "FATURA",
                                               "STK_FIS",
                                               "STK_FIS_HAR",
                                               "SIPARIS",
                                               "SIP_HAR",
                                               "STK_AYLIK",
                                               "POSAKTAR",
                                               "POSKASIYER_HAR",
                                               "URTFIS",
                                               "URTFISHAR",
                                               "CARI_FIS",
                                               "CARI_HAREKET",
                                               "CARI_COKLU_OT",
                                               "BANKA_HAREKET",
                                               "BANKA_AYLIK",
                                               "KASA_HAREKET",
                                               "KASA_AYLIK",
                                               "TAKSIT_FIS",
                                               "CSB_KART",
                                               "CSB_HAREKET",
                                               "CSKART",
                                               "MUH_FIS",
                                               "MUH_HAREKET",
                                               "MUH_AYLIK",
                                               "BYN_KDV1",
                                               "BYN_KDV2",
                                               "BYN_MUHTASAR",
                                               "ISLDEFTER",
                                               "ISLDEF_AYLIK",
                                               "KURGIRIS",
                                               "KUR_BAGLANTI1",
                                               "SBT_KIYMET_AMORTISMAN",
                                               "SBT_KIYMET_AMORT_FIS",
                                               "TEKNIK_SERVIS_FIS",
                                               "TEKNIK_SERVIS_HAREKET",
                                               "TEKSER_FIS_PARCA_ARIZA",
                                               "CRM_BAKIM_FIS",
                                               "CRM_BAKIM_HIZMET",
                                               "CRM_BAKIM_SERVIS",
                                               "CRM_SERVIS_FIS",
                                               "CRM_SERVIS_ISTEK",
                                               "ODEMETAHSILAT"};
    auto check = [&](db::Transaction& tr, const char* table, const char* where) {
      for (const std::string& trigger : UnknownTriggers(tr, table))
        Add(CheckSeverity::kWarning, "Kapatılan tetikleyici", table, trigger, where,
            "Devir sırasında kapatılır: yazılan kayıtlar için yaptığı iş yapılmaz");
    };
    // Both runs set the dates of the source's cheque movements with their triggers off.
    check(source_, "CSB_HAREKET", "Kaynak firma");
    if (report_.movementRun) {
      for (const char* table : kMovementRun)
        if (std::string_view(table) != "CSB_HAREKET") check(source_, table, "Yeni firma");
    } else if (target_) {
      for (const char* table : kCardsRun) check(*target_, table, "Hedef firma");
    }
  }

  // The database's own procedures a run calls with its arguments by position.
  void CalledProcedures() {
    db::Transaction& written = target_ ? *target_ : source_;
    for (const RoutineFinding& f : ReliedRoutineFindings(source_, written, report_.movementRun))
      Add(CheckSeverity::kWarning, "Veri tabanı yordamı", f.procedure, "", f.database, f.text);
  }

  // ---- The databases' own tables against what the run writes there --------------------------

  // What the run's checks refuse, values of columns only the source has, and the cards a target
  // column cannot hold (each is left out of the run and named in its report).
  void CompanyTables() {
    db::Transaction& target = target_ ? *target_ : source_;
    const bool mandatoryDone = !report_.movementRun && ReadTransferMark(target, "1000") == "1";
    const std::vector<RunTable> tables = RunTables(options_, mandatoryDone);
    for (const ShapeFinding& f : CompareShapes(source_, target, tables)) {
      const bool refused = f.kind == ShapeFinding::Kind::kRefusal;
      Add(CheckSeverity::kDataLoss, refused ? "Devir reddedilir" : "Aktarılmayan alan",
          f.column.empty() ? f.table : f.table + "." + f.column, "", "",
          refused ? f.text + ": devir başlamadan durur, hiçbir şey yazılmaz" : f.text);
    }
    if (report_.movementRun) return;
    for (const RunTable& t : tables)
      for (const RowMisfit& r : RowsThatDoNotFit(source_, target, t))
        Add(CheckSeverity::kDataLoss, "Hedefe sığmayan kayıt", r.key, t.table, r.why,
            "Yeni kayıt olarak aktarılamaz: devir bu kaydı atlar ve raporda adıyla bildirir");
  }

  void Counts() {
    struct Family {
      const char* label;
      const char* sql;
      // Rows a run gets through per second, set so that the demo at scale 1 comes out at the
      // 18 to 20 seconds its runs took on a loaded two-core machine; a rough guide, not a promise.
      double perSecond;
    };
    const Family families[] = {
        {"Muhasebe Hesap Kartları", "SELECT COUNT(*) FROM MUH_HESAP", 300},
        {"Stok Kartları", "SELECT COUNT(*) FROM STOK", 300},
        {"Cari Kartları", "SELECT COUNT(*) FROM CARI", 300},
        {"Kasa Kartları", "SELECT COUNT(*) FROM KASA", 300},
        {"Banka Kartları", "SELECT COUNT(*) FROM BANKA_HESAP", 300},
        {"Çek / Senet Kartları", "SELECT COUNT(*) FROM CSKART", 200},
        {"Muhasebe Hareketleri", "SELECT COUNT(*) FROM MUH_HAREKET", 5000},
        {"Stok Hareketleri", "SELECT COUNT(*) FROM STK_FIS_HAR", 800},
        {"Cari Hareketleri", "SELECT COUNT(*) FROM CARI_HAREKET", 3000},
        {"Kasa Hareketleri", "SELECT COUNT(*) FROM KASA_HAREKET", 5000},
        {"Banka Hareketleri", "SELECT COUNT(*) FROM BANKA_HAREKET", 5000},
        {"Vade Kayıtları", "SELECT COUNT(*) FROM ODEMETAHSILAT", 2000},
    };
    double seconds = 8;  // connections, checks, the file copy and the rebuild's fixed part
    for (const Family& f : families) {
      const int64_t n = source_.QueryValue(f.sql).AsInt64();
      report_.counts.push_back({f.label, n});
      seconds += static_cast<double>(n) / f.perSecond;
    }
    report_.estimatedSeconds = static_cast<int>(seconds + 0.5);
  }

  db::Transaction& source_;
  db::Transaction* target_;
  TransferOptions options_;
  db::Date date_;
  CheckReport report_;
};

}  // namespace

const char* CheckSeverityLabel(CheckSeverity s) {
  return s == CheckSeverity::kDataLoss ? "Veri kaybı" : "Uyarı";
}

int CheckReport::Status() const {
  int status = 0;
  for (const CheckFinding& f : findings)
    status = std::max(status, f.severity == CheckSeverity::kDataLoss ? 2 : 1);
  return status;
}

CheckReport CheckTransfer(db::Transaction& source, db::Transaction* target,
                          const CheckSettings& settings) {
  return Checker(source, target, settings).Run();
}

CheckReport CheckDatabases(const std::string& sourcePath, const std::string& targetPath,
                           const CheckSettings& settings) {
  db::Attachment source = db::Attachment::Open(sourcePath, ReaderAccount());
  std::optional<db::Attachment> target;
  if (!targetPath.empty()) target = db::Attachment::Open(targetPath, ReaderAccount());
  CheckReport report;
  {
    db::Transaction s(source, db::Transaction::Access::kReadOnlySnapshot);
    std::optional<db::Transaction> t;
    if (target) t.emplace(*target, db::Transaction::Access::kReadOnlySnapshot);
    report = CheckTransfer(s, t ? &*t : nullptr, settings);
    // What a run that did not finish left comes first: the run would refuse the database.
    std::vector<CheckFinding> leftovers;
    for (const auto& [tr, name] :
         {std::pair{&s, "Kaynak firma (" + sourcePath + ")"},
          std::pair{t ? &*t : nullptr, "Hedef firma (" + targetPath + ")"}})
      if (tr != nullptr)
        if (std::string line = RunLeftovers(*tr, name); !line.empty())
          leftovers.push_back({CheckSeverity::kDataLoss, "Yarıda kalmış devir", "", "", "", line});
    report.findings.insert(report.findings.begin(), leftovers.begin(), leftovers.end());
  }  // read-only: nothing to commit
  if (target) target->Close();
  source.Close();
  return report;
}

std::string CheckText(const CheckReport& r) {
  std::ostringstream out;
  out << "Devir Ön Kontrolü (" << r.transferDate.ToString() << ", "
      << (r.movementRun ? "hareket devri" : "kart/bakiye devri") << ")\n\n";
  if (r.findings.empty()) out << "Bulgu yok.\n";
  for (const CheckFinding& f : r.findings) {
    out << CheckSeverityLabel(f.severity) << " | " << f.kind;
    if (!f.code.empty()) out << " | " << f.code;
    if (!f.name.empty()) out << " " << f.name;
    if (!f.detail.empty()) out << " | " << f.detail;
    out << " | " << f.text << "\n";
  }
  if (!r.rebuild.empty()) out << "\nAylık toplamlar\n";
  for (const std::string& line : r.rebuild) out << "  " << line << "\n";
  out << "\nKayıt sayıları\n";
  for (const CheckCount& c : r.counts) out << "  " << c.family << ": " << c.rows << "\n";
  out << "Tahmini süre: " << r.estimatedSeconds / 60 << " dk " << r.estimatedSeconds % 60
      << " sn\n";
  return out.str();
}

std::string CheckCsv(const CheckReport& r) {
  std::ostringstream out;
  out << "Önem;Bulgu;Kod;Adı;Ayrıntı;Açıklama\r\n";
  for (const CheckFinding& f : r.findings)
    out << CheckSeverityLabel(f.severity) << ";" << CsvField(f.kind) << ";" << CsvField(f.code)
        << ";" << CsvField(f.name) << ";" << CsvField(f.detail) << ";" << CsvField(f.text)
        << "\r\n";
  return db::Utf8ToWin1254(WithSubjectColumns(out.str(), r.subject));
}

}  // namespace devir
