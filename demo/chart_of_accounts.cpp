// The chart of accounts of a demo company (three levels, postings on the third), with the
// balance-sheet and income-statement layouts, voucher templates and declaration lines.
#include <cstdio>

#include "demo/generator.h"

namespace devir::demo {
namespace {

// One third-level posting account. The parent second-level account is the first six characters of
// its code, so "100.01.001" hangs under "100.01". When a slot is set, WriteChartOfAccounts stores
// the new account's ID in that member of the Ledger.
struct LeafDef {
  const char* code;
  const char* name;
  int Ledger::*slot;  // nullptr: an account nothing posts to
};

// One first-level account. Its balance side is passed unchanged to every middle and leaf account
// created under it.
struct TopDef {
  const char* code;
  const char* name;
  int balanceSide;  // 0 debit, 1 credit
  std::vector<LeafDef> leaves;
};

// Builds a fresh list on each call. The order of entries fixes the order of IDs that NextId hands
// out in WriteChartOfAccounts. The 590 and 690 leaves have null slots, so no Ledger field ever
// receives their IDs.
std::vector<TopDef> Chart() {
  return {
      {"100",
       "KASA",
       0,
       {{"100.01.001", "MERKEZ KASA TL", &Ledger::cash},
        {"100.01.002", "DÖVİZ KASASI", &Ledger::foreignCash}}},
      {"101", "ALINAN ÇEKLER", 0, {{"101.01.001", "PORTFÖYDEKİ ÇEKLER", &Ledger::chequesIn}}},
      {"102", "BANKALAR", 0, {{"102.01.001", "VADESİZ MEVDUAT", &Ledger::banks}}},
      {"103",
       "VERİLEN ÇEKLER VE ÖDEME EMİRLERİ",
       1,
       {{"103.01.001", "VERİLEN ÇEKLER", &Ledger::chequesOut}}},
      {"108",
       "DİĞER HAZIR DEĞERLER",
       0,
       {{"108.01.001", "POS ALACAKLARI", &Ledger::posReceivables}}},
      {"120", "ALICILAR", 0, {{"120.01.001", "YURTİÇİ ALICILAR", &Ledger::customers}}},
      {"121", "ALACAK SENETLERİ", 0, {{"121.01.001", "PORTFÖYDEKİ SENETLER", &Ledger::notesIn}}},
      {"153", "TİCARİ MALLAR", 0, {{"153.01.001", "TİCARİ MALLAR", &Ledger::goods}}},
      {"191", "İNDİRİLECEK KDV", 0, {{"191.01.001", "İNDİRİLECEK KDV", &Ledger::vatIn}}},
      {"254", "TAŞITLAR", 0, {{"254.01.001", "BİNEK OTOLAR", &Ledger::vehicles}}},
      {"255", "DEMİRBAŞLAR", 0, {{"255.01.001", "BÜRO DEMİRBAŞLARI", &Ledger::fixtures}}},
      {"257",
       "BİRİKMİŞ AMORTİSMANLAR",
       1,
       {{"257.01.001", "BİRİKMİŞ AMORTİSMANLAR", &Ledger::depreciation}}},
      {"320", "SATICILAR", 1, {{"320.01.001", "YURTİÇİ SATICILAR", &Ledger::suppliers}}},
      {"321", "BORÇ SENETLERİ", 1, {{"321.01.001", "BORÇ SENETLERİ", &Ledger::notesOut}}},
      {"335", "PERSONELE BORÇLAR", 1, {{"335.01.001", "ÖDENECEK ÜCRETLER", &Ledger::personnelDue}}},
      {"360",
       "ÖDENECEK VERGİ VE FONLAR",
       1,
       {{"360.01.001", "GELİR VERGİSİ STOPAJI", &Ledger::taxDue},
        {"360.01.002", "ÖDENECEK ÖTV", &Ledger::exciseDue}}},
      {"361",
       "ÖDENECEK SOSYAL GÜVENLİK KESİNTİLERİ",
       1,
       {{"361.01.001", "SGK PRİMLERİ", &Ledger::socialDue}}},
      {"391", "HESAPLANAN KDV", 1, {{"391.01.001", "HESAPLANAN KDV", &Ledger::vatOut}}},
      {"500", "SERMAYE", 1, {{"500.01.001", "ÖDENMİŞ SERMAYE", &Ledger::capital}}},
      {"590", "DÖNEM NET KARI", 1, {{"590.01.001", "DÖNEM NET KARI", nullptr}}},
      {"600", "YURTİÇİ SATIŞLAR", 1, {{"600.01.001", "YURTİÇİ SATIŞLAR", &Ledger::sales}}},
      {"610", "SATIŞTAN İADELER", 0, {{"610.01.001", "SATIŞTAN İADELER", &Ledger::salesReturns}}},
      {"621",
       "SATILAN TİCARİ MALLAR MALİYETİ",
       0,
       {{"621.01.001", "SATILAN TİCARİ MALLAR MALİYETİ", &Ledger::costOfSales}}},
      {"690", "DÖNEM KARI VEYA ZARARI", 1, {{"690.01.001", "DÖNEM KARI VEYA ZARARI", nullptr}}},
      {"770",
       "GENEL YÖNETİM GİDERLERİ",
       0,
       {{"770.01.001", "GENEL GİDERLER", &Ledger::generalExpenses},
        {"770.01.002", "AMORTİSMAN GİDERLERİ", &Ledger::depreciationExpense},
        {"770.01.003", "PERSONEL ÜCRET GİDERLERİ", &Ledger::wages}}},
      {"780", "FİNANSMAN GİDERLERİ", 0, {{"780.01.001", "BANKA MASRAFLARI", &Ledger::bankCharges}}},
  };
}

// Inserts one MUH_HESAP row and returns its new ID. A parent of -1 marks a first-level account.
// HESAPTIPI is 1 only for leaves. DOVIZLI uses rfind at position 0 as a prefix test, so only
// "100.01.002" is flagged; its middle "100.01" is too short to match.
int AddAccount(Gen& g, const std::string& code, const std::string& name, int parent, int level,
               int side, bool leaf) {
  const int id = g.w.NextId("MUH_HESAP");
  // Only level-1 accounts get the first group of kGeneralGroup. Only codes starting with '5' (500
  // and 590 and their children) get authCodes[1]. Every other account gets -1 in both fields.
  g.w.Insert("MUH_HESAP", {{"ID", id},
                           {"KOD", code},
                           {"ADI", name},
                           {"MUHHES_OWNERID", parent},
                           {"SEVIYE", level},
                           {"HESAPTIPI", leaf ? 1 : 0},
                           {"BAKIYETIPI", side},
                           {"DOVIZLI", code.rfind("100.01.002", 0) == 0 ? 1 : 0},
                           {"DURUM", 1},
                           {"OZELGRUP1", level == 1 ? g.Group(kGeneralGroup)[0] : -1},
                           {"YETKIKODID", code[0] == '5' ? g.r.authCodes[1] : -1}});
  // Keeps an ID-to-code map so later writers can turn account IDs back into codes.
  g.r.accountCodes[id] = code;
  // Collects every posting account in creation order, including the large-customer accounts added
  // under 120.02.
  if (leaf) g.r.ledger.leaves.push_back(id);
  return id;
}

// Writes the balance-sheet and income-statement layouts, the voucher templates and the declaration
// lines. It reads Ledger slots, so it must run after the chart is built.
void AddLayouts(Gen& g) {
  // Each row holds the layout code, the printed title and the account-code range it sums.
  const char* sheet[][3] = {{"A", "I. DÖNEN VARLIKLAR", "100-199"},
                            {"A.A", "A. HAZIR DEĞERLER", "100-109"},
                            {"A.C", "C. TİCARİ ALACAKLAR", "120-129"},
                            {"A.E", "E. STOKLAR", "150-159"},
                            {"B", "II. DURAN VARLIKLAR", "200-299"},
                            {"C", "III. KISA VADELİ YABANCI KAYNAKLAR", "300-399"},
                            {"E", "V. ÖZKAYNAKLAR", "500-599"}};
  // The row counter is shared by both layout loops and reset before the second, so each table
  // numbers its rows from 1.
  int n = 0;
  for (const auto& s : sheet) {
    // The side is taken from the first letter: A and B (assets) give 0, C and E give 1. SEVIYE is
    // 0 for single-letter codes and 1 for dotted ones like "A.A". Only single-letter rows are
    // bold.
    g.w.Insert("MUH_BILANCO", {{"ID", g.w.NextId("MUH_BILANCO")},
                               {"TARAF", s[0][0] <= 'B' ? 0 : 1},
                               {"SIRANO", ++n},
                               {"KOD", s[0]},
                               {"ADI", s[1]},
                               {"SEVIYE", static_cast<int>(std::string(s[0]).size() > 1)},
                               {"HESAPKODLARI", s[2]},
                               {"BAKIYETIPI", s[0][0] <= 'B' ? 0 : 1},
                               {"KALIN", std::string(s[0]).size() == 1 ? 1 : 0}});
  }
  const char* income[][3] = {{"A", "A. BRÜT SATIŞLAR", "600-602"},
                             {"B", "B. SATIŞ İNDİRİMLERİ (-)", "610-612"},
                             {"C", "C. NET SATIŞLAR", "=A-B"},
                             {"D", "D. SATIŞLARIN MALİYETİ (-)", "620-623"},
                             {"E", "E. FAALİYET GİDERLERİ (-)", "760-770"},
                             {"F", "F. FİNANSMAN GİDERLERİ (-)", "780"}};
  n = 0;
  for (const auto& s : income) {
    // A range beginning with '=' is a formula row. For example, "=A-B" leaves HESAPKODLARI empty,
    // stores "A-B" in FORMUL (s[2] + 1 skips the '='), and prints the row bold.
    const bool formula = s[2][0] == '=';
    g.w.Insert("GELIR_TABLO", {{"ID", g.w.NextId("GELIR_TABLO")},
                               {"SIRANO", ++n},
                               {"KOD", s[0]},
                               {"ADI", s[1]},
                               {"HESAPKODLARI", formula ? "" : s[2]},
                               {"FORMUL", formula ? s[2] + 1 : ""},
                               {"KALIN", formula ? 1 : 0}});
  }
  // The side in each line uses the same encoding as TopDef, 0 for debit and 1 for credit.
  struct Template {
    const char* code;
    const char* name;
    int section, type;
    std::vector<std::pair<const char*, int>> lines;  // account code, side
  };
  const Template templates[] = {{"SF",
                                 "SATIŞ FATURASI",
                                 section::kInvoices,
                                 doc::kSale,
                                 {{"120.01.001", 0}, {"600.01.001", 1}, {"391.01.001", 1}}},
                                {"AF",
                                 "ALIŞ FATURASI",
                                 section::kInvoices,
                                 doc::kPurchase,
                                 {{"153.01.001", 0}, {"191.01.001", 0}, {"320.01.001", 1}}},
                                {"KT",
                                 "KASA TAHSİLAT",
                                 section::kCashVouchers,
                                 doc::kCollection,
                                 {{"100.01.001", 0}, {"120.01.001", 1}}}};
  for (const Template& t : templates) {
    // The template ID is kept so its line rows and stock row can refer back to it through
    // TEMPLATEID.
    const int id = g.w.NextId("MUH_FIS_TEMPLATE");
    g.w.Insert("MUH_FIS_TEMPLATE", {{"ID", id},
                                    {"KOD", t.code},
                                    {"ADI", t.name},
                                    {"BOLUMID", t.section},
                                    {"FISTIP", t.type},
                                    {"MUHFISTIP", doc::kJournalVoucher},
                                    {"IZAH", t.name},
                                    {"VARSAYILAN", 1}});
    int line = 0;
    // SIRANO and KAYNAK both take the running line number. Only the first line gets the
    // GENELTOPLAM formula, and the rest get ARATOPLAM. In "SF", for example, 120 is the debit for
    // the grand total, while 600 and 391 are credits.
    for (const auto& [code, side] : t.lines) {
      g.w.Insert("MUH_FIS_TEMP_HAREKET", {{"ID", g.w.NextId("MUH_FIS_TEMP_HAREKET")},
                                          {"TEMPLATEID", id},
                                          {"SIRANO", ++line},
                                          {"HESKODU", code},
                                          {"KAYNAK", line},
                                          {"BA", side},
                                          {"FORMUL", line == 1 ? "GENELTOPLAM" : "ARATOPLAM"}});
    }
    // Invoice templates also get one stock row. A sale points to 600 and 391 on the credit side. A
    // purchase points to 153 and 191 on the debit side.
    if (t.section == section::kInvoices) {
      g.w.Insert("MUH_FIS_TEMP_STOK",
                 {{"ID", g.w.NextId("MUH_FIS_TEMP_STOK")},
                  {"TEMPLATEID", id},
                  {"KARTTIPI", "S"},
                  {"HESKODU", t.type == doc::kSale ? "600.01.001" : "153.01.001"},
                  {"KDVHESKODU", t.type == doc::kSale ? "391.01.001" : "191.01.001"},
                  {"BA", t.type == doc::kSale ? 1 : 0}});
    }
  }
  // Declaration lines of the chart (the small-business ledger adds its own).
  const std::pair<const char*, int Ledger::*> lines[] = {{"KDV-01", &Ledger::vatOut},
                                                         {"KDV-02", &Ledger::vatIn},
                                                         {"MUH-01", &Ledger::taxDue},
                                                         {"GV-01", &Ledger::sales}};
  // Rows whose code starts with 'K' (KDV-01, KDV-02) get declaration type 1, and all others get 2.
  // KARTID reads the account ID through the pointer to member, which is why the Ledger must
  // already be filled.
  for (const auto& [row, slot] : lines) {
    g.w.Insert("MUH_BEYANNAME_TANIMI", {{"ID", g.w.NextId("MUH_BEYANNAME_TANIMI")},
                                        {"DEFTERTURU", 0},
                                        {"BEYANNAMETIPI", row[0] == 'K' ? 1 : 2},
                                        {"SATIRKODU", row},
                                        {"SATIRADI", std::string(row) + " SATIRI"},
                                        {"KARTID", g.r.ledger.*slot},
                                        {"BA", 0},
                                        {"ORAN", Rate(1000000)}});
  }
}

}  // namespace

// For each top account, this adds the top, then one middle account per distinct six-character
// prefix, then the leaves. The middle accounts take the top's name. The middle map is rebuilt for
// each top, so prefixes never carry over between tops.
void WriteChartOfAccounts(Gen& g) {
  for (const TopDef& top : Chart()) {
    const int topId = AddAccount(g, top.code, top.name, -1, 1, top.balanceSide, false);
    std::map<std::string, int> middle;
    for (const LeafDef& leaf : top.leaves) {
      // For example, both "360.01.001" and "360.01.002" give "360.01", so the second leaf finds
      // the existing middle and only one middle is added.
      const std::string mid = std::string(leaf.code).substr(0, 6);
      if (!middle.count(mid)) {
        middle[mid] = AddAccount(g, mid, top.name, topId, 2, top.balanceSide, false);
      }
      const int id = AddAccount(g, leaf.code, leaf.name, middle[mid], 3, top.balanceSide, true);
      // Leaves with a null slot are created but recorded in no Ledger field.
      if (leaf.slot) g.r.ledger.*leaf.slot = id;
    }
    // After the 120 leaves, this adds middle account 120.02 with g.Count(30) debit-side leaves.
    // Their IDs go into customerLeaves, and AddAccount also adds them to ledger.leaves.
    if (std::string(top.code) == "120") {
      // Large customers with accounts of their own.
      const int mid = AddAccount(g, "120.02", "BÜYÜK MÜŞTERİLER", topId, 2, 0, false);
      for (int i = 1; i <= g.Count(30); ++i) {
        char code[20];
        // The %03d format zero-pads the index, so i = 7 gives "120.02.007". Twenty bytes are
        // enough for the code and its terminator at the counts used here.
        std::snprintf(code, sizeof code, "120.02.%03d", i);
        g.r.ledger.customerLeaves.push_back(
            AddAccount(g, code, "BÜYÜK MÜŞTERİ " + std::to_string(i), mid, 3, 0, true));
      }
    }
  }
  // This call comes last because the declaration lines in AddLayouts read the Ledger slots filled
  // above.
  AddLayouts(g);
}

}  // namespace devir::demo
