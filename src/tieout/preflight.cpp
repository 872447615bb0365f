// The findings of the pre-flight check, each one query over the closing period; and the counts
// behind the estimate. Nothing here writes: the caller's transactions are read-only snapshots.
#include "tieout/preflight.h"

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>

#include "balances/run_tables.h"
#include "db/charset.h"
#include "engine/table_shape.h"
#include "options/option_editing.h"
#include "options/option_tree.h"
#include "shell/company_parameters.h"
#include "shell/server_account.h"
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
    if (!report_.movementRun) {
      LaterMovements();
      if (target_) CodeClashes();
    }
    if (report_.movementRun || target_) CompanyTables();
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
           " JOIN DOVIZ D ON D.ID = H.DOVIZID WHERE H.ISLEMTARIHI < ? AND " + having +
           " GROUP BY K." + m.code + ", D.ADI HAVING SUM(" + sign + " * H.TUTAR) <> 0";
  }

  void PassiveCardsWithBalance() {
    for (const MoneyCard& m : kMoney)
      for (const auto& r : db::QueryAll(source_, BalanceSql(m, "K.DURUM <> 1"), {date_}))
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
             "SELECT S.KOD, MAX(S.ADI), D.KOD, SUM(IIF(H.ISLEMTIPI = 0, 1, -1) * H.MIKTAR * "
             "H.BIRIM1KATSAYI) FROM STK_FIS_HAR H JOIN STOK S ON S.ID = H.KARTID JOIN DEPO D ON "
             "D.ID = H.DEPOID WHERE H.KARTTIPI = 'S' AND H.FISTAR < ? AND H.IPTAL = 0 AND "
             "H.USETRG = 1 AND NOT (H.BOLUMID = 12700 AND H.FISTIP = 50) GROUP BY S.KOD, D.KOD "
             "HAVING SUM(IIF(H.ISLEMTIPI = 0, 1, -1) * H.MIKTAR * H.BIRIM1KATSAYI) < 0",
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

std::string CsvField(const std::string& text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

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
  }  // read-only: nothing to commit
  if (target) target->Close();
  source.Close();
  return report;
}

std::string CheckText(const CheckReport& r) {
  std::ostringstream out;
  out << "Devir Ön Kontrolü (" << r.transferDate.ToString() << ", "
      << (r.movementRun ? "hareketli devir" : "kart/bakiye devri") << ")\n\n";
  if (r.findings.empty()) out << "Bulgu yok.\n";
  for (const CheckFinding& f : r.findings) {
    out << CheckSeverityLabel(f.severity) << " | " << f.kind;
    if (!f.code.empty()) out << " | " << f.code;
    if (!f.name.empty()) out << " " << f.name;
    if (!f.detail.empty()) out << " | " << f.detail;
    out << " | " << f.text << "\n";
  }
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
  return db::Utf8ToWin1254(out.str());
}

}  // namespace devir
