// What the demo's families share while they fill one company database: the writer, the seed
// and scale, the period, and the IDs of everything written so far (later families refer to
// earlier ones). Amounts are kept as integer cents, quantities as thousandths and exchange rates
// as millionths, so that the same seed gives the same digits everywhere.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/value.h"
#include "demo/random.h"
#include "demo/writer.h"

namespace devir::demo {

// Values in the form the columns take them.
inline db::Value Money(int64_t cents) { return db::Decimal{cents, 2}; }
inline db::Value Quantity(int64_t thousandths) { return db::Decimal{thousandths, 3}; }
inline db::Value Rate(int64_t millionths) { return db::Decimal{millionths, 6}; }
inline db::Value Percent(int64_t hundredths) { return db::Decimal{hundredths, 2}; }

// a * b / divisor, rounded half away from zero, without overflow for our magnitudes.
inline int64_t MulDiv(int64_t a, int64_t b, int64_t divisor) {
  const __int128 p = static_cast<__int128>(a) * b;
  const __int128 half = divisor / 2;
  return static_cast<int64_t>(p >= 0 ? (p + half) / divisor : (p - half) / divisor);
}

// Section numbers (BOLUMID) the demo writes.
namespace section {
inline constexpr int kGeneral = 10000, kRateLinks = 10200, kAccounting = 10300,
                     kAccountingNumbers = 10302, kAccountingVouchers = 10304, kStock = 11000,
                     kStockVouchers = 11002, kService = 11100, kCurrent = 11200, kDepot = 11500,
                     kPos = 11700, kCash = 11800, kOrders = 12500, kWaybills = 12600,
                     kInvoices = 12700, kCheques = 13050, kCurrentVouchers = 13100,
                     kCashVouchers = 13130, kBankVouchers = 13160, kLedgerParams = 13400,
                     kLedgerAccounts = 13401, kAssets = 13500, kManagers = 14000,
                     kWorkplaces = 14001, kPersonnel = 14002, kSalesmen = 15200;
}

// Document types of the trading documents (invoices and waybills): inputs and outputs.
namespace doc {
inline constexpr int kPurchase = 1, kSale = 2, kPurchaseReturn = 11, kSaleReturn = 21,
                     kRetailReturn = 31, kPriceDifference = 50, kSalePriceDifference = 51;
// Stock vouchers (section 11002).
inline constexpr int kOpening = 10, kCountSurplus = 20, kConsumption = 30, kWaste = 40,
                     kProduction = 60, kDepotTransfer = 70;
// Current-account, cash and bank vouchers.
inline constexpr int kDebitNote = 1, kCreditNote = 2, kCollection = 1, kPayment = 2, kExpense = 3,
                     kIncomingTransfer = 1, kOutgoingTransfer = 2, kBankCharge = 3,
                     kCardCollection = 18, kCardInstalments = 21, kPosToAccount = 22;
// Accounting vouchers.
inline constexpr int kReceiptVoucher = 1, kPaymentVoucher = 2, kJournalVoucher = 3,
                     kClosingVoucher = 50;
// Cheque and bond payrolls.
inline constexpr int kChequeIn = 201, kCompanyPaperOut = 202, kEndorse = 203, kToClearing = 204,
                     kToCollateral = 205, kCollect = 206, kClearingCollect = 207,
                     kBackToPortfolio = 208, kDishonoured = 209, kCompanyPaperPaid = 211,
                     kCompanyPaperBack = 212, kPartialCollection = 360;
}  // namespace doc

// Kinds of the coded lists (GRUP.TIP) the demo fills.
enum GroupKind : int {
  kUnit = 1,
  kPriceName = 2,
  kCountry = 3,
  kCity = 4,
  kRegion = 5,
  kBank = 6,
  kCourier = 7,
  kShelf = 8,
  kProducer = 9,
  kColour = 10,
  kSize = 11,
  kDuty = 12,
  kLeaveReason = 13,
  kNationality = 14,
  kLawNumber = 15,
  kRatePlace = 16,
  kStockGroup = 17,
  kCurrentGroup = 18,
  kAssetDepartment = 19,
  kPersonnelDepartment = 20,
  kPurchaseGroup = 21,
  kSalesGroup = 22,
  kDocumentGroup = 23,
  kGeneralGroup = 24,
  kPartGroup = 25
};

struct Currency {
  int id = -1;
  std::string symbol;
  std::vector<int64_t> daily;  // rate in millionths for each day from the period start
};

struct Depot {
  int id;
  int branch;
};

struct StockCard {
  int id;
  std::string code, name;
  char kind;  // 'S' stock, 'H' service or expense
  bool active = true;
  int unit = -1;               // base unit (GRUP)
  int unit2 = -1;              // second unit (a box), -1 when none
  int64_t unit2Factor = 1000;  // base units per second unit, in thousandths
  int vat = -1;
  int vatPercent = 20;
  int64_t buyCents = 0, sellCents = 0;
  bool serial = false;  // serial numbers on input and output
  int owner = -1;       // main card of a colour-size variant
  bool hasVariants = false;
  int excise = -1;
};

struct CurrentAccount {
  int id;
  std::string code, name;
  bool active = true;
  bool customer = true;
  int currency;  // the account's currency (local for most)
  int branch;
  int salesman = -1;
  int plan = -1;
  bool person = false;
  int ledgerAccount = -1;  // the account its documents post to
};

struct CashBox {
  int id;
  std::string code, name;
  int currency, branch, account;
};

struct BankAccount {
  int id;
  std::string number, bank;
  int currency, branch, account;
  bool pos = false;
};

struct Vat {
  int id;
  int percent;
};

// Leaf accounts that documents post to.
struct Ledger {
  int cash = -1, foreignCash = -1, banks = -1, chequesIn = -1, posReceivables = -1, customers = -1,
      notesIn = -1, goods = -1, vatIn = -1, vehicles = -1, fixtures = -1, depreciation = -1,
      chequesOut = -1, suppliers = -1, notesOut = -1, personnelDue = -1, taxDue = -1,
      socialDue = -1, vatOut = -1, capital = -1, sales = -1, salesReturns = -1, costOfSales = -1,
      generalExpenses = -1, depreciationExpense = -1, wages = -1, bankCharges = -1, exciseDue = -1;
  std::vector<int> leaves;          // every account that takes postings
  std::vector<int> customerLeaves;  // one account per large customer
};

struct OpenItem {
  int id;
  int account;
  int side;  // 0 debit, 1 credit
  int currency;
  int64_t amount;  // cents
  db::Date date;   // due date
  db::Date docDate;
  int branch;
  bool matchable;
};

struct SerialNumber {
  int id;
  int card;
  std::string number;
  int state = 0;  // 0 in stock, 1 sold, 2 returned by the customer, 3 returned to the supplier
  int inDepot = -1, outDepot = -1;
  db::Date inDate, outDate{0, 0, 0};
};

struct Recipe {
  int id;
  const StockCard* product;
  std::vector<std::pair<const StockCard*, int64_t>> parts;  // card, thousandths per product
};

struct Employment {
  int personnel, workplace;
  int64_t wage;         // gross monthly wage, cents
  db::Date start, end;  // end.year 0: still employed
  int64_t previousBase = 0;  // income-tax base brought from a previous workplace this year, cents
};

struct Refs {
  Currency tl, usd, eur, gbp;
  std::vector<int> users;
  int adminUser = -1;
  std::map<int, std::vector<int>> groups;  // by GroupKind
  std::vector<int> branches, authCodes;
  std::vector<Depot> depots;
  Ledger ledger;
  std::vector<Vat> vats;
  std::vector<int> departments;  // department numbers (NOSU)
  std::vector<int> pluLayouts, plans, excise, salesmen, routes;
  std::vector<StockCard> stock, services;
  std::vector<CurrentAccount> accounts;
  std::vector<CashBox> cashBoxes;
  std::vector<BankAccount> bankAccounts;
  std::vector<Recipe> recipes;
  std::vector<int> assets, managers, workplaces, personnel, ledgerCards, faults, serviceSerials,
      posSettings, tills, cashiers;
  std::vector<Employment> employment;
  std::vector<int> invoices;  // sales invoices, for documents that refer to one
  // Balances the period started with (debit minus credit, cents), per account: the opening
  // accounting voucher of 1 January is built from them.
  std::map<int, int64_t> opening;
  std::vector<const StockCard*> tradable;  // stock cards the documents trade in
  int negativeCard = -1;                   // a card that ends the year below zero in one depot
  std::vector<OpenItem> items;
  std::vector<SerialNumber> serials;
  std::map<std::pair<int, int>, int64_t> onHand;  // (card, depot) -> base thousandths
  // Accounting balances (debit minus credit, cents) of the closing period, per account.
  std::map<int, int64_t> balance;
  std::map<int, std::string> accountCodes;
};

// One company being written.
struct Gen {
  Writer& w;
  uint64_t seed;
  double scale;
  int year;                 // the closing period
  bool closingVoucher;      // an accounting closing voucher in December
  bool periodEndInventory;  // small-business ledger inventory entries in December
  bool instalments;         // sales on instalments (without them a transfer carries balances)
  Refs r;

  db::Date PeriodStart() const { return {year, 1, 1}; }
  db::Date TransferDate() const { return {year + 1, 1, 1}; }
  // A date of the closing period, day 0 being 1 January; days past the year fall into
  // January of the next one.
  db::Date Day(int index) const { return PeriodStart().AddDays(index); }
  int DaysInYear() const {
    return TransferDate().Days().time_since_epoch().count() -
           PeriodStart().Days().time_since_epoch().count();
  }
  int DayIndex(const db::Date& d) const {
    return static_cast<int>(d.Days().time_since_epoch().count() -
                            PeriodStart().Days().time_since_epoch().count());
  }

  // How many of something a scale-1 company has `base` of.
  int Count(int base) const { return std::max(1, static_cast<int>(std::llround(base * scale))); }
  demo::Rng Rng(int family) const {
    return demo::Rng::Derived(seed, static_cast<uint64_t>(family));
  }

  const std::vector<int>& Group(int kind) const { return r.groups.at(kind); }

  // The local rate of a currency on a day (millionths); 1.000000 for the local currency.
  int64_t RateOn(int currency, const db::Date& d) const;
  // The rate of the reporting currency on a day.
  int64_t ReportRateOn(const db::Date& d) const { return RateOn(r.usd.id, d); }
  const std::string& SymbolOf(int currency) const;
};

// Families, in the order the company is written. Each fills its tables and the refs.
void WriteCurrenciesAndRates(Gen& g);
void WriteUsersAndRights(Gen& g);
void WriteGroups(Gen& g);
void WriteBranchesDepotsAndCodes(Gen& g);
void WriteChartOfAccounts(Gen& g);
void WriteTaxAndPlans(Gen& g);
void WriteExciseCards(Gen& g);
void WriteSalesmen(Gen& g);
void WriteRoutes(Gen& g);
void WriteStockCards(Gen& g);
void WriteStockPrices(Gen& g);
void WriteCurrentAccounts(Gen& g);
void WriteCashAndBankCards(Gen& g);
void WriteFixedAssets(Gen& g);
void WriteRecipes(Gen& g);
void WritePersonnelCards(Gen& g);
void WriteLedgerBook(Gen& g);
void WriteServiceAndPosCards(Gen& g);
void WriteSettings(Gen& g);
void WriteParameters(Gen& g);

void WriteStockMovements(Gen& g);
void WriteCurrentVouchers(Gen& g);
void WriteCashAndBankMovements(Gen& g);
void WriteChequesAndBonds(Gen& g);
void WriteMatchings(Gen& g);
void WritePayroll(Gen& g);
void WriteServiceRecords(Gen& g);
void WriteAccountingOpeningAndClosing(Gen& g);
void WriteTaxReturns(Gen& g);

// Monthly totals and risks, built by the database's own routines from the movements.
void BuildTotals(Gen& g);

}  // namespace devir::demo
