// Settings of a demo company: the parameter sections (with the card IDs their keys hold), the
// tables that belong to sections (exchange-rate links, withholding), and the users' numbering,
// grid, report and screen settings.
#include <cstdio>

#include "demo/generator.h"
#include "demo/postings.h"

namespace devir::demo {
namespace {

// Writes a demo company's parameter sections as PARAMETRE rows, the exchange-rate link and
// withholding tables, and then the numbering, grid filter, report, form and default-report rows.
// Each section row holds one section number and a block of name=value lines, which Lines builds
// and WriteSection inserts under the next PARAMETRE ID. Key3 zero-pads a key to three digits, so 9
// becomes "009". WriteParameters takes card IDs from the references in g.r and from group lists,
// so these must already be filled. WriteSettings writes the reports before the RAPORDEFAULT rows
// that point at the first of them.
std::string Key3(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

// Gathers one section's text; Set returns *this so calls chain, and the int overload converts with
// std::to_string, so Set("33", 2) appends "33=2\r\n".
class Lines {
 public:
  Lines& Set(const std::string& name, const std::string& value) {
    text_ += name + "=" + value + "\r\n";
    return *this;
  }
  Lines& Set(const std::string& name, int value) { return Set(name, std::to_string(value)); }
  const std::string& Text() const { return text_; }

 private:
  // Empty until the first Set, then one CRLF-ended line per call in call order; a repeated name is
  // appended again, not replaced.
  std::string text_;
};

// One PARAMETRE row per call, with BOLUMID the section number and PARAMETRE the whole text;
// calling it twice for one section writes two rows.
void WriteSection(Gen& g, int number, const Lines& lines) {
  g.w.Insert("PARAMETRE",
             {{"ID", g.w.NextId("PARAMETRE")}, {"BOLUMID", number}, {"PARAMETRE", lines.Text()}});
}

}  // namespace

// The random stream is consumed only by the accounting keys; every other value is a fixed element
// of a reference or group list, mostly the first one.
void WriteParameters(Gen& g) {
  Rng rng = g.Rng(16);
  const Refs& r = g.r;
  // Mixes fixed text, small numbers and IDs: three currencies, the first entry of several groups
  // and the first two managers, so r.managers needs at least two entries.
  WriteSection(g, section::kGeneral,
               Lines()
                   .Set("22", "1")
                   .Set("44", "T")
                   .Set("33", 2)
                   .Set("34", 2)
                   .Set("48", 6)
                   .Set("36", r.tl.id)
                   .Set("35", r.usd.id)
                   .Set("50", r.eur.id)
                   .Set("23", g.Group(kStockGroup)[0])
                   .Set("37", g.Group(kCurrentGroup)[0])
                   .Set("38", g.Group(kRegion)[0])
                   .Set("81", r.managers[0])
                   .Set("82", r.managers[1])
                   .Set("87", r.workplaces[0])
                   .Set("FIRMAUNVANI", "DEMO TİCARET A.Ş."));
  // KURYERI takes the first rate place; the KUR_BAGLANTI2 lines below use the first two rate
  // places.
  WriteSection(g, section::kRateLinks,
               Lines().Set("KURTIPI", 1).Set("KURYERI", g.Group(kRatePlace)[0]));
  // Accounting: the account keys hold accounts; the rest are plain settings.
  Lines accounting;
  // Key numbers whose values are accounts, each written through Key3; numbers not listed here are
  // not written, apart from 003 and 010 below.
  const int accountKeys[] = {1,  2,  4,  5,  6,  9,  11, 12, 13, 15, 17, 18, 19, 20, 25,
                             26, 27, 28, 29, 31, 32, 33, 34, 35, 36, 38, 39, 71, 72, 73,
                             74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87};
  // Each key gets a ledger leaf drawn at random in array order, so two keys may hold the same
  // account.
  for (int k : accountKeys) accounting.Set(Key3(k), rng.Pick(r.ledger.leaves));
  // 003 and 010 are outside the account list, so they hold plain values.
  accounting.Set("003", "1").Set("010", "MUHASEBE");
  WriteSection(g, section::kAccounting, accounting);
  WriteSection(g, section::kAccountingNumbers, Lines().Set("01", 1).Set("02", "YEVMİYE"));
  WriteSection(g, section::kAccountingVouchers, Lines().Set("ONEK", "M").Set("UZUNLUK", 8));
  // Takes the last VAT entry, the first unit, shelf and department; -2 goes through the int
  // overload as "081=-2".
  WriteSection(g, section::kStock,
               Lines()
                   .Set("002", r.vats.back().id)
                   .Set("003", g.Group(kUnit)[0])
                   .Set("006", 1)
                   .Set("074", r.departments.front())
                   .Set("080", g.Group(kShelf)[0])
                   .Set("081", -2)
                   .Set("100", "ORTALAMA"));
  WriteSection(g, section::kService,
               Lines().Set("002", r.vats.back().id).Set("003", g.Group(kUnit)[0]));
  WriteSection(g, section::kCurrent,
               Lines()
                   .Set("03", g.Group(kCurrentGroup)[1])
                   .Set("04", g.Group(kCurrentGroup)[2])
                   .Set("05", g.Group(kRegion)[1])
                   .Set("06", g.Group(kCourier)[0])
                   .Set("10", "VADE"));
  // Default depots per user key: suffix -1, the admin user and the third user each map to a
  // different depot, so at least three depots and three users are needed.
  WriteSection(g, section::kDepot,
               Lines()
                   .Set("DEF_DEPO_-1", r.depots.front().id)
                   .Set("DEF_DEPO_" + std::to_string(r.adminUser), r.depots[1].id)
                   .Set("DEF_DEPO_" + std::to_string(r.users[2]), r.depots[2].id)
                   // A user deleted since: the line goes.
                   .Set("DEF_DEPO_9999", r.depots[1].id));
  // The first bank account flagged pos; with none posBank stays -1 and the section holds "003=-1".
  int posBank = -1;
  for (const BankAccount& a : r.bankAccounts) {
    if (a.pos && posBank < 0) posBank = a.id;
  }
  WriteSection(g, section::kPos, Lines().Set("003", posBank).Set("010", "1"));
  // Needs two cash boxes; the admin user's default is the second one.
  WriteSection(g, section::kCash,
               Lines()
                   .Set("DEF_KASA_-1", r.cashBoxes.front().id)
                   .Set("DEF_KASA_" + std::to_string(r.adminUser), r.cashBoxes[1].id));
  WriteSection(g, section::kOrders, Lines().Set("01", 1).Set("02", 30));
  WriteSection(g, section::kInvoices,
               Lines()
                   .Set("48", g.Group(kSalesGroup)[0])
                   .Set("49", g.Group(kPurchaseGroup)[0])
                   .Set("50", g.Group(kDocumentGroup)[0])
                   .Set("60", "E-FATURA"));
  // r.vats[2] needs at least three VAT entries.
  WriteSection(g, section::kLedgerParams,
               Lines().Set("01", r.vats[2].id).Set("02", g.Group(kGeneralGroup)[0]));
  Lines ledgerAccounts;
  // Keys 001 to 033 cycle through the ledger cards by k modulo their count: with 10 cards key 001
  // gets card 1, key 010 card 0 and key 011 card 1 again; ledgerCards must not be empty.
  for (int k = 1; k <= 33; ++k)
    ledgerAccounts.Set(Key3(k), r.ledgerCards[static_cast<size_t>(k) % r.ledgerCards.size()]);
  WriteSection(g, section::kLedgerAccounts, ledgerAccounts);
  WriteSection(g, section::kAssets,
               Lines().Set("01", r.vats.back().id).Set("02", g.Group(kAssetDepartment)[0]));
  WriteSection(g, section::kPersonnel, Lines().Set("30", g.Group(kDuty)[0]).Set("31", "BRÜT"));

  // The counter behind automatically numbered barcodes.
  g.w.Execute(
      "SELECT GEN_ID(KOD_OTOMATIK_BARKOD, 2000 - GEN_ID(KOD_OTOMATIK_BARKOD, 0)) "
      "FROM RDB$DATABASE");

  // Three headers KB1 to KB3, dated 120 days apart from g.Day(0); header i uses rate type i and
  // rate place i % 2, so KB1 and KB3 share the first place.
  for (int i = 0; i < 3; ++i) {
    const int header = g.w.NextId("KUR_BAGLANTI1");
    g.w.Insert("KUR_BAGLANTI1", {{"ID", header},
                                 {"TARIH", g.Day(120 * i)},
                                 {"KOD", "KB" + std::to_string(i + 1)},
                                 {"ADI", "KUR BAĞLANTISI " + std::to_string(i + 1)}});
    // Each header gets one line for USD, EUR and GBP, tied to it through KURBAG1ID, the header ID
    // taken before the header insert.
    for (const Currency* c : {&r.usd, &r.eur, &r.gbp}) {
      g.w.Insert("KUR_BAGLANTI2", {{"ID", g.w.NextId("KUR_BAGLANTI2")},
                                   {"KURBAG1ID", header},
                                   {"DOVIZID", c->id},
                                   {"KURYERIID", g.Group(kRatePlace)[static_cast<size_t>(i % 2)]},
                                   {"KURTIPI", i},
                                   {"CARPAN", Rate(1000000)}});
    }
  }
  // Each pair is numerator and denominator: {2, 10} gives code T2, name "2/10 TEVKİFAT", ORAN_PAY
  // 2 and ORAN_PAYDA 10.
  const int withholding[][2] = {{2, 10}, {5, 10}, {9, 10}};
  for (const auto& w : withholding) {
    // On purchases both the plain and the withheld VAT go to the input VAT account; on sales the
    // withheld part goes to taxDue instead of vatOut.
    g.w.Insert("TEVKIFAT",
               {{"ID", g.w.NextId("TEVKIFAT")},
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

// r.users must not be empty when there are branches, since the branch numbering takes b modulo its
// size.
void WriteSettings(Gen& g) {
  const Refs& r = g.r;
  struct Numbering {
    int section, type;
    const char* prefix;
  };
  // Company-wide numbering rows (USERID and SUBEID -1) starting at DEGER 1000 with length 8; the
  // accounting voucher row gives its type as the literal 10.
  const Numbering numbering[] = {{section::kInvoices, doc::kSale, "SF"},
                                 {section::kInvoices, doc::kPurchase, "AF"},
                                 {section::kWaybills, doc::kSale, "SI"},
                                 {section::kCashVouchers, doc::kCollection, "KT"},
                                 {section::kAccountingVouchers, 10, "AÇ"}};
  for (const Numbering& n : numbering) {
    g.w.Insert("NUMARA", {{"ID", g.w.NextId("NUMARA")},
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
  // One sales-invoice numbering per branch, given to users in turn: with 3 branches and 2 users,
  // branches 0 and 2 go to user 0 and branch 1 to user 1, with prefixes S1 to S3 and start values
  // 500, 1000 and 1500; these rows leave OTOMATIK and ACIKLAMA unset.
  for (size_t b = 0; b < r.branches.size(); ++b) {
    g.w.Insert("NUMARA", {{"ID", g.w.NextId("NUMARA")},
                          {"USERID", r.users[b % r.users.size()]},
                          {"SUBEID", r.branches[b]},
                          {"BOLUMID", section::kInvoices},
                          {"FISTIPI", doc::kSale},
                          {"ONEK", "S" + std::to_string(b + 1)},
                          {"DEGER", 500 * static_cast<int>(b + 1)},
                          {"UZUNLUK", 8}});
  }
  // Three saved grid filters for ADMIN, none of them marked default, all with the same filter
  // text.
  const char* grids[][3] = {{"TFRMSTOKLISTE", "GRDSTOK", "AKTİF STOKLAR"},
                            {"TFRMCARILISTE", "GRDCARI", "BORÇLU CARİLER"},
                            {"TFRMFATURALISTE", "GRDFATURA", "BU AYIN FATURALARI"}};
  for (const auto& gr : grids) {
    g.w.Insert("GRIDFILTER", {{"ID", g.w.NextId("GRIDFILTER")},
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
  // n counts the reports written so far: report 0 is the system report bound to sales invoices,
  // while the others have -1 as section and type.
  int n = 0;
  for (const auto& rd : reportDefs) {
    const int id = g.w.NextId("RAPOR");
    // DOSYA is written as bytes holding a one-element report tag that carries the report's name.
    g.w.Insert("RAPOR", {{"ID", id},
                         {"BOLUMID", n == 0 ? section::kInvoices : -1},
                         {"FISTIP", n == 0 ? doc::kSale : -1},
                         {"ADI", rd[0]},
                         {"DOSYA", db::Bytes{"<report name=\"" + std::string(rd[0]) + "\"/>"}},
                         {"SQLTEXT", rd[1]},
                         {"SISTEM", n == 0 ? 1 : 0},
                         {"KULLANICI_ADI", "ADMIN"}});
    // The post-increment compares the old n, so the first report gets no filter and the second and
    // third each get one.
    if (n++ > 0) {
      g.w.Insert("RAPORFILTRE", {{"ID", g.w.NextId("RAPORFILTRE")},
                                 {"RAPORID", id},
                                 {"ADI", "SON AY"},
                                 {"FILTRE", "TARIH>=AYBASI"},
                                 {"KULLANICI_ADI", "ADMIN"}});
    }
    // IDs are kept in writing order, but only the first is used below, as every user's default
    // sales-invoice report.
    reports.push_back(id);
  }
  // Per user: three FORMSETTINGS rows with the same window position text, then one RAPORDEFAULT
  // row pointing at the system report.
  for (int user : r.users) {
    for (const char* form : {"TFRMSTOK", "TFRMCARI", "TFRMFATURA"}) {
      g.w.Insert("FORMSETTINGS", {{"ID", g.w.NextId("FORMSETTINGS")},
                                  {"USERID", user},
                                  {"FORMADI", form},
                                  {"AYARLAR", "[Pos]\r\nLeft=100\r\nTop=80\r\nWidth=900"}});
    }
    g.w.Insert("RAPORDEFAULT", {{"ID", g.w.NextId("RAPORDEFAULT")},
                                {"USERID", user},
                                {"BOLUMID", section::kInvoices},
                                {"FISTIP", doc::kSale},
                                {"RAPORID", reports.front()},
                                {"KOPYA", 1},
                                {"YAZICI", "VARSAYILAN"}});
  }
}

}  // namespace devir::demo
