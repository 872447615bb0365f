// Settings of a demo company: the parameter sections (with the card IDs their keys hold), the
// tables that belong to sections (exchange-rate links, withholding), and the users' numbering,
// grid, report and screen settings.
#include <cstdio>

#include "demo/generator.h"
#include "demo/postings.h"

namespace devir::demo {
namespace {

std::string key3(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

class Lines {
 public:
  Lines& set(const std::string& name, const std::string& value) {
    text_ += name + "=" + value + "\r\n";
    return *this;
  }
  Lines& set(const std::string& name, int value) { return set(name, std::to_string(value)); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

void writeSection(Gen& g, int number, const Lines& lines) {
  g.w.insert("PARAMETRE",
             {{"ID", g.w.nextId("PARAMETRE")}, {"BOLUMID", number}, {"PARAMETRE", lines.text()}});
}

}  // namespace

void writeParameters(Gen& g) {
  Rng rng = g.rng(16);
  const Refs& r = g.r;
  writeSection(g, section::kGeneral,
               Lines()
                   .set("22", "1")
                   .set("44", "T")
                   .set("33", 2)
                   .set("34", 2)
                   .set("48", 6)
                   .set("36", r.tl.id)
                   .set("35", r.usd.id)
                   .set("50", r.eur.id)
                   .set("23", g.group(kStockGroup)[0])
                   .set("37", g.group(kCurrentGroup)[0])
                   .set("38", g.group(kRegion)[0])
                   .set("81", r.managers[0])
                   .set("82", r.managers[1])
                   .set("87", r.workplaces[0])
                   .set("FIRMAUNVANI", "DEMO TİCARET A.Ş."));
  writeSection(g, section::kRateLinks,
               Lines().set("KURTIPI", 1).set("KURYERI", g.group(kRatePlace)[0]));
  // Accounting: the account keys hold accounts; the rest are plain settings.
  Lines accounting;
  const int accountKeys[] = {1,  2,  4,  5,  6,  9,  11, 12, 13, 15, 17, 18, 19, 20, 25,
                             26, 27, 28, 29, 31, 32, 33, 34, 35, 36, 38, 39, 71, 72, 73,
                             74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87};
  for (int k : accountKeys) accounting.set(key3(k), rng.pick(r.ledger.leaves));
  accounting.set("003", "1").set("010", "MUHASEBE");
  writeSection(g, section::kAccounting, accounting);
  writeSection(g, section::kAccountingNumbers, Lines().set("01", 1).set("02", "YEVMİYE"));
  writeSection(g, section::kAccountingVouchers, Lines().set("ONEK", "M").set("UZUNLUK", 8));
  writeSection(g, section::kStock,
               Lines()
                   .set("002", r.vats.back().id)
                   .set("003", g.group(kUnit)[0])
                   .set("006", 1)
                   .set("074", r.departments.front())
                   .set("080", g.group(kShelf)[0])
                   .set("081", -2)
                   .set("100", "ORTALAMA"));
  writeSection(g, section::kService,
               Lines().set("002", r.vats.back().id).set("003", g.group(kUnit)[0]));
  writeSection(g, section::kCurrent,
               Lines()
                   .set("03", g.group(kCurrentGroup)[1])
                   .set("04", g.group(kCurrentGroup)[2])
                   .set("05", g.group(kRegion)[1])
                   .set("06", g.group(kCourier)[0])
                   .set("10", "VADE"));
  writeSection(g, section::kDepot,
               Lines()
                   .set("DEF_DEPO_-1", r.depots.front().id)
                   .set("DEF_DEPO_" + std::to_string(r.adminUser), r.depots[1].id)
                   .set("DEF_DEPO_" + std::to_string(r.users[2]), r.depots[2].id));
  int posBank = -1;
  for (const BankAccount& a : r.bankAccounts) {
    if (a.pos && posBank < 0) posBank = a.id;
  }
  writeSection(g, section::kPos, Lines().set("003", posBank).set("010", "1"));
  writeSection(g, section::kCash,
               Lines()
                   .set("DEF_KASA_-1", r.cashBoxes.front().id)
                   .set("DEF_KASA_" + std::to_string(r.adminUser), r.cashBoxes[1].id));
  writeSection(g, section::kOrders, Lines().set("01", 1).set("02", 30));
  writeSection(g, section::kInvoices,
               Lines()
                   .set("48", g.group(kSalesGroup)[0])
                   .set("49", g.group(kPurchaseGroup)[0])
                   .set("50", g.group(kDocumentGroup)[0])
                   .set("60", "E-FATURA"));
  writeSection(g, section::kLedgerParams,
               Lines().set("01", r.vats[2].id).set("02", g.group(kGeneralGroup)[0]));
  Lines ledgerAccounts;
  for (int k = 1; k <= 33; ++k)
    ledgerAccounts.set(key3(k), r.ledgerCards[static_cast<size_t>(k) % r.ledgerCards.size()]);
  writeSection(g, section::kLedgerAccounts, ledgerAccounts);
  writeSection(g, section::kAssets,
               Lines().set("01", r.vats.back().id).set("02", g.group(kAssetDepartment)[0]));
  writeSection(g, section::kPersonnel, Lines().set("30", g.group(kDuty)[0]).set("31", "BRÜT"));

  // The counter behind automatically numbered barcodes.
  g.w.execute(
      "SELECT GEN_ID(KOD_OTOMATIK_BARKOD, 2000 - GEN_ID(KOD_OTOMATIK_BARKOD, 0)) "
      "FROM RDB$DATABASE");

  for (int i = 0; i < 3; ++i) {
    const int header = g.w.nextId("KUR_BAGLANTI1");
    g.w.insert("KUR_BAGLANTI1", {{"ID", header},
                                 {"TARIH", g.day(120 * i)},
                                 {"KOD", "KB" + std::to_string(i + 1)},
                                 {"ADI", "KUR BAĞLANTISI " + std::to_string(i + 1)}});
    for (const Currency* c : {&r.usd, &r.eur, &r.gbp}) {
      g.w.insert("KUR_BAGLANTI2", {{"ID", g.w.nextId("KUR_BAGLANTI2")},
                                   {"KURBAG1ID", header},
                                   {"DOVIZID", c->id},
                                   {"KURYERIID", g.group(kRatePlace)[static_cast<size_t>(i % 2)]},
                                   {"KURTIPI", i},
                                   {"CARPAN", rate(1000000)}});
    }
  }
  const int withholding[][2] = {{2, 10}, {5, 10}, {9, 10}};
  for (const auto& w : withholding) {
    g.w.insert("TEVKIFAT",
               {{"ID", g.w.nextId("TEVKIFAT")},
                {"KOD", "T" + std::to_string(w[0])},
                {"ADI", std::to_string(w[0]) + "/" + std::to_string(w[1]) + " TEVKİFAT"},
                {"ORAN_PAY", w[0]},
                {"ORAN_PAYDA", w[1]},
                {"MUHHES_KDV_ALIS", r.ledger.vatIn},
                {"MUHHES_TEVKDV_ALIS", r.ledger.vatIn},
                {"MUHHES_KDV_SATIS", r.ledger.vatOut},
                {"MUHHES_TEVKDV_SATIS", r.ledger.taxDue},
                {"DURUM", 1}});
  }
}

void writeSettings(Gen& g) {
  const Refs& r = g.r;
  struct Numbering {
    int section, type;
    const char* prefix;
  };
  const Numbering numbering[] = {{section::kInvoices, doc::kSale, "SF"},
                                 {section::kInvoices, doc::kPurchase, "AF"},
                                 {section::kWaybills, doc::kSale, "SI"},
                                 {section::kCashVouchers, doc::kCollection, "KT"},
                                 {section::kAccountingVouchers, 10, "AÇ"}};
  for (const Numbering& n : numbering) {
    g.w.insert("NUMARA", {{"ID", g.w.nextId("NUMARA")},
                          {"USERID", -1},
                          {"SUBEID", -1},
                          {"BOLUMID", n.section},
                          {"FISTIPI", n.type},
                          {"ONEK", n.prefix},
                          {"DEGER", 1000},
                          {"UZUNLUK", 8},
                          {"OTOMATIK", 1},
                          {"ACIKLAMA", std::string(n.prefix) + " NUMARALARI"}});
  }
  for (size_t b = 0; b < r.branches.size(); ++b) {
    g.w.insert("NUMARA", {{"ID", g.w.nextId("NUMARA")},
                          {"USERID", r.users[b % r.users.size()]},
                          {"SUBEID", r.branches[b]},
                          {"BOLUMID", section::kInvoices},
                          {"FISTIPI", doc::kSale},
                          {"ONEK", "S" + std::to_string(b + 1)},
                          {"DEGER", 500 * static_cast<int>(b + 1)},
                          {"UZUNLUK", 8}});
  }
  const char* grids[][3] = {{"TFRMSTOKLISTE", "GRDSTOK", "AKTİF STOKLAR"},
                            {"TFRMCARILISTE", "GRDCARI", "BORÇLU CARİLER"},
                            {"TFRMFATURALISTE", "GRDFATURA", "BU AYIN FATURALARI"}};
  for (const auto& gr : grids) {
    g.w.insert("GRIDFILTER", {{"ID", g.w.nextId("GRIDFILTER")},
                              {"FORMADI", gr[0]},
                              {"GRIDADI", gr[1]},
                              {"ADI", gr[2]},
                              {"FILTRE", "DURUM=1"},
                              {"VARSAYILAN", 0},
                              {"KULLANICI_ADI", "ADMIN"}});
  }
  std::vector<int> reports;
  const char* reportDefs[][2] = {{"SATIŞ FATURASI", "SELECT * FROM FATURA WHERE ID=:ID"},
                                 {"CARİ EKSTRE", "SELECT * FROM CARI_HAREKET WHERE CARIID=:ID"},
                                 {"STOK DURUMU", "SELECT * FROM STK_AYLIK WHERE YIL=0"}};
  int n = 0;
  for (const auto& rd : reportDefs) {
    const int id = g.w.nextId("RAPOR");
    g.w.insert("RAPOR", {{"ID", id},
                         {"BOLUMID", n == 0 ? section::kInvoices : -1},
                         {"FISTIP", n == 0 ? doc::kSale : -1},
                         {"ADI", rd[0]},
                         {"DOSYA", db::Bytes{"<report name=\"" + std::string(rd[0]) + "\"/>"}},
                         {"SQLTEXT", rd[1]},
                         {"SISTEM", n == 0 ? 1 : 0},
                         {"KULLANICI_ADI", "ADMIN"}});
    if (n++ > 0) {
      g.w.insert("RAPORFILTRE", {{"ID", g.w.nextId("RAPORFILTRE")},
                                 {"RAPORID", id},
                                 {"ADI", "SON AY"},
                                 {"FILTRE", "TARIH>=AYBASI"},
                                 {"KULLANICI_ADI", "ADMIN"}});
    }
    reports.push_back(id);
  }
  for (int user : r.users) {
    for (const char* form : {"TFRMSTOK", "TFRMCARI", "TFRMFATURA"}) {
      g.w.insert("FORMSETTINGS", {{"ID", g.w.nextId("FORMSETTINGS")},
                                  {"USERID", user},
                                  {"FORMADI", form},
                                  {"AYARLAR", "[Pos]\r\nLeft=100\r\nTop=80\r\nWidth=900"}});
    }
    g.w.insert("RAPORDEFAULT", {{"ID", g.w.nextId("RAPORDEFAULT")},
                                {"USERID", user},
                                {"BOLUMID", section::kInvoices},
                                {"FISTIP", doc::kSale},
                                {"RAPORID", reports.front()},
                                {"KOPYA", 1},
                                {"YAZICI", "VARSAYILAN"}});
  }
}

}  // namespace devir::demo
