// The numbers under which LINKTABLE keeps a table's source ID -> target ID pairs (its TBLNO).
// Callers name the table; the text stored in TBLNO comes only from LinkTableNo, so a number
// mistyped at a call site does not compile.
#pragma once

#include <string_view>

namespace devir {

enum class LinkNo {
  kUsers,                   // "1" USERS
  kCurrencies,              // "2" DOVIZ
  kCurrencyLinks,           // "2_1" KUR_BAGLANTI1
  kGroups,                  // "3" GRUP: the coded lists (groups, units, price names, banks ...)
  kDepots,                  // "4" DEPO
  kLedgerAccounts,          // "5" MUH_HESAP
  kVatRates,                // "6" KDV
  kDepartments,             // "7" DEPARTMAN (the pair holds department numbers, not IDs)
  kBarcodePlu,              // "8" BARKOD_PLU
  kPaymentPlans,            // "9" OT_PLAN
  kContacts,                // "40" YETKILI
  kStockCards,              // "50" STOK (stock and service cards alike)
  kCurrentAccounts,         // "60" CARI
  kCashBoxes,               // "70" KASA
  kBankAccounts,            // "80" BANKA_HESAP
  kFixedAssets,             // "90" SBT_KIYMET
  kLedgerCards,             // "100" ISLDEF_HIZMAS
  kWorkplaces,              // "110" PERS_ISYERI
  kManagers,                // "120" PERS_YONETICI
  kPersonnel,               // "130" PERSONEL
  kPersonnelFamily,         // "131" PERSONEL_AILE
  kPosSettings,             // "140" POSAYAR
  kPosTills,                // "141" POSKASA
  kPosCashiers,             // "142" POSKASIYER
  kCashRegisters,           // "160" YAZARKASA
  kChequesAndBonds,         // "170" CSKART
  kPaymentsAndCollections,  // "180" ODEMETAHSILAT
  kFaultDefinitions,        // "190" TEKSER_ARIZA_TANIM
  kServiceSerials,          // "191" TEKNIK_SERVIS_SERI
  kMaintenanceVisits,       // "200" CRM_BAKIM_SERVIS
  kMaintenanceServices,     // "201" CRM_BAKIM_HIZMET
  kServiceForms,            // "202" CRM_SERVIS_FIS
  kExcise,                  // "210" OTV
  kSalesmen,                // "211" PLASIYER
  kRoutes,                  // "212" ROTA
  kBranches,                // "213" SUBE
  kAuthorizationCodes,      // "214" YETKIKODU
};

// The TBLNO text of a table number ("60").
constexpr std::string_view LinkTableNo(LinkNo no) {
  constexpr std::string_view kTexts[] = {
      "1",   "2",   "2_1", "3",   "4",   "5",   "6",   "7",   "8",   "9",   "40",  "50",  "60",
      "70",  "80",  "90",  "100", "110", "120", "130", "131", "140", "141", "142", "160", "170",
      "180", "190", "191", "200", "201", "202", "210", "211", "212", "213", "214"};
  static_assert(std::size(kTexts) == static_cast<size_t>(LinkNo::kAuthorizationCodes) + 1);
  return kTexts[static_cast<size_t>(no)];
}

}  // namespace devir
