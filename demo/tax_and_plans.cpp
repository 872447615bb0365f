// VAT rates with their accounts, departments, in-store barcode layouts, payment plans with their
// instalment lines and the social-security deduction rates of a demo company.
#include "demo/generator.h"

namespace devir::demo {

void WriteTaxAndPlans(Gen& g) {
  const Ledger& l = g.r.ledger;
  // VAT rates 0, 1, 10 and 20 each get one KDV row. A zero rate writes -1 into all four account
  // columns, and the other rates use the ledger's input account for purchases and returns and its
  // output account for sales and returns. For example, pct 20 passes 2000 to Percent.
  for (int pct : {0, 1, 10, 20}) {
    const int id = g.w.NextId("KDV");
    g.w.Insert("KDV", {{"ID", id},
                       {"ORAN", Percent(pct * 100)},
                       {"ADI", "KDV %" + std::to_string(pct)},
                       {"MUHHES_ALIS", pct ? l.vatIn : -1},
                       {"MUHHES_ALISIADE", pct ? l.vatIn : -1},
                       {"MUHHES_SATIS", pct ? l.vatOut : -1},
                       {"MUHHES_SATISIADE", pct ? l.vatOut : -1},
                       {"DURUM", 1}});
    // Each rate's ID and percent are kept so that departments, and later code reading g.r.vats,
    // can refer to it.
    g.r.vats.push_back({id, pct});
  }
  for (int no = 1; no <= 8; ++no) {
    // no % 4 cycles through indexes 1, 2, 3, 0, so departments 4 and 8 take entry 0 of g.r.vats
    // and departments 1 and 5 take entry 1.
    const Vat& vat = g.r.vats[static_cast<size_t>(no % 4)];
    g.w.Insert("DEPARTMAN", {{"ID", g.w.NextId("DEPARTMAN")},
                             {"NOSU", no},
                             {"ADI", "DEPARTMAN " + std::to_string(no)},
                             {"KDVID", vat.id},
                             {"FIYAT", Money(0)},
                             {"LIMITTUTAR", Money(500000)}});
    g.r.departments.push_back(no);
  }
  // Each layout is given as type, prefix and name. The type text is parsed for TIPI, and its first
  // character picks the decimals and value type below.
  const char* plu[][3] = {{"1", "27", "TERAZİ BARKODU (AĞIRLIK)"}, {"2", "28", "FİYATLI BARKOD"}};
  for (const auto& p : plu) {
    const int id = g.w.NextId("BARKOD_PLU");
    // Type "1" gets 3 decimals and value type 0. Any other type gets 2 decimals and value type 1.
    // Both use 5-digit code and value fields.
    g.w.Insert("BARKOD_PLU", {{"ID", id},
                              {"TIPI", std::stoi(p[0])},
                              {"ONKOD", p[1]},
                              {"ADI", p[2]},
                              {"KODUZUNLUGU", 5},
                              {"DEGERUZUNLUGU", 5},
                              {"ONDALIK", p[0][0] == '1' ? 3 : 2},
                              {"DEGERTIPI", p[0][0] == '1' ? 0 : 1}});
    g.r.pluLayouts.push_back(id);
  }
  struct PlanDef {
    const char* code;
    const char* name;
    int state, days, instalments;
  };
  // The fields are state, term in days and instalment count. T12 is written with state 0.
  const PlanDef plans[] = {{"PESIN", "PEŞİN", 1, 0, 1},
                           {"V30", "30 GÜN VADE", 1, 30, 1},
                           {"T3", "3 TAKSİT", 1, 30, 3},
                           {"T6", "6 TAKSİT", 1, 30, 6},
                           {"T12", "ESKİ 12 TAKSİT", 0, 30, 12}};
  for (const PlanDef& p : plans) {
    const int id = g.w.NextId("OT_PLAN");
    // The VADEFARKIORANI rate is non-zero only for plans with more than 3 instalments (T6, T12).
    // Only T12 (more than 6) takes an authorization code, read from entry 1 of g.r.authCodes.
    g.w.Insert("OT_PLAN", {{"ID", id},
                           {"KOD", p.code},
                           {"ADI", p.name},
                           {"DURUM", p.state},
                           {"VADEGUN", p.days},
                           {"TAKSITSAYISI", p.instalments},
                           {"VADEFARKIORANI", Rate(p.instalments > 3 ? 1500000 : 0)},
                           {"YETKIKODID", p.instalments > 6 ? g.r.authCodes[1] : -1}});
    // Instalment k falls due after days * k days, so T3 gives 30, 60 and 90, and PESIN one line at
    // day 0. Each line's ORAN uses integer division: T6 passes 16666666 to Rate.
    for (int k = 1; k <= p.instalments; ++k) {
      g.w.Insert("OT_PLAN_HAR", {{"ID", g.w.NextId("OT_PLAN_HAR")},
                                 {"OTPLANID", id},
                                 {"SIRANO", k},
                                 {"GUN", p.days * k},
                                 {"ORAN", Rate(100000000 / p.instalments)},
                                 {"ODEMETIPI", 0},
                                 {"ACIKLAMA", std::to_string(k) + ". TAKSİT"}});
    }
    // Only plans with state 1 are recorded. T12's rows exist, but its ID stays out of g.r.plans.
    if (p.state == 1) g.r.plans.push_back(id);
  }
  // Two deduction periods split g.year into halves, with the same rates, floor and ceiling in
  // both.
  const int y = g.year;
  const struct {
    const char* code;
    db::Date from, to;
    int64_t floor, ceiling;
  } ssk[] = {{"SSK-1", {y, 1, 1}, {y, 6, 30}, 2603000, 19522500},
             {"SSK-2", {y, 7, 1}, {y, 12, 31}, 2603000, 19522500}};
  for (const auto& s : ssk) {
    g.w.Insert("PERS_SSK_KESINTI", {{"ID", g.w.NextId("PERS_SSK_KESINTI")},
                                    {"KOD", s.code},
                                    {"ADI", std::string("SGK ORANLARI ") + s.code},
                                    {"BASTARIH", s.from},
                                    {"BITTARIH", s.to},
                                    {"ISCIPAYI", Rate(14000000)},
                                    {"ISVERENPAYI", Rate(15500000)},
                                    {"ISSIZLIKISCI", Rate(1000000)},
                                    {"ISSIZLIKISVEREN", Rate(2000000)},
                                    {"TABAN", Money(s.floor)},
                                    {"TAVAN", Money(s.ceiling)}});
  }
}

}  // namespace devir::demo
