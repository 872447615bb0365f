// The opening balances proved on the demo companies over every card, to the cent. Movement runs
// of the company closing its period (its open instalments make the current accounts carry open
// items) and of the second company (no instalments: net balances, then debit and credit apart)
// are compared with the source's balances summed on their own from the source's movements up to
// the transfer date, keyed by card code, currency name and branch code; the mismatched-balance
// list must hold exactly the cards whose three balances disagree in sign.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

#include "balances/opening_vouchers.h"
#include "db/charset.h"
#include "db/database.h"
#include "demo/demo.h"
#include "engine/helper_procedures.h"
#include "engine/mismatch_list.h"
#include "engine/progress_reporter.h"
#include "engine/record_copier.h"
#include "options/option_editing.h"
#include "options/option_tree.h"
#include "run/run_phases.h"
#include "run/transfer_run.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"
#include "support/demo_runs.h"
#include "support/run_devir.h"
#include "support/test_db.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTransferDate = "'2026-01-01'";

// A movement run of `source` into a new company `code` with the current accounts' balance mode.
DemoRun MovementRun(const demo::DemoResult& demo, const demo::DemoCompany& source,
                    const std::string& code, std::string_view mode) {
  TransferRequest r = DemoRequest(source, {2026, 1, 1}, code);
  r.options.SetMovementRun(true);
  SetValueByPath(r.options.Trees().movements, "Cari Kartları/Bakiye Aktarım Şekli", mode);
  return RunDemoTransfer(r, demo);
}

std::vector<std::vector<db::Value>> Query(const std::string& file, const std::string& sql) {
  db::Attachment att = db::Attachment::Open(file, ServerAccount());
  std::vector<std::vector<db::Value>> rows;
  {
    db::Transaction tr(att);
    rows = db::QueryAll(tr, sql);
    tr.Commit();
  }
  att.Close();
  return rows;
}

// ---- Balances ------------------------------------------------------------------------------

// A card's balance in one currency (and branch), debit minus credit.
struct Amounts {
  db::Decimal tx, loc, rep;
};
using Key = std::tuple<std::string, std::string, std::string>;  // card, currency, branch
using Balances = std::map<Key, Amounts>;

std::string Describe(const Key& k) {
  return std::get<0>(k) + " " + std::get<1>(k) + " " + std::get<2>(k);
}

// Rows of card, currency name, branch code, then the three signed amounts.
Balances ReadBalances(const std::string& file, const std::string& sql) {
  Balances b;
  for (const auto& row : Query(file, sql))
    b[{row[0].AsString(), row[1].AsString(), row[2].AsString()}] = {
        row[3].AsDecimal(), row[4].AsDecimal(), row[5].AsDecimal()};
  return b;
}

// The source's balances from its movements before the transfer date. `branch` is the branch's
// code or '' to sum over branches; `where` picks the movements and cards.
std::string SourceBalancesSql(const char* movements, const char* card, const char* cardKey,
                              const char* cardColumn, bool perBranch, const char* where) {
  const std::string sign = "IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 1, -1)";
  return std::string("SELECT K.") + cardKey + ", D.ADI, " +
         (perBranch ? "COALESCE(S.KOD, '')" : "''") + ", SUM(" + sign + " * H.TUTAR), SUM(" + sign +
         " * H.YEREL_TUTAR), SUM(" + sign +
         " * CAST(BDIV(H.YEREL_TUTAR, H.KUR_RAPOR) AS NUMERIC(15,4))) FROM " + movements +
         " H JOIN " + card + " K ON K.ID = H." + cardColumn +
         " JOIN DOVIZ D ON D.ID = H.DOVIZID LEFT JOIN SUBE S ON S.ID = H.SUBEID WHERE K.DURUM = "
         "1 AND H.ISLEMTARIHI < " +
         kTransferDate + " AND " + where + " GROUP BY 1, 2, 3";
}

// The target's opening movements of a section summed the same way.
std::string OpeningBalancesSql(const char* movements, const char* card, const char* cardKey,
                               const char* cardColumn, bool perBranch, int section) {
  const std::string sign = "IIF(H.ISLEMTIPI = 0, 1, -1)";
  return std::string("SELECT K.") + cardKey + ", COALESCE(D.ADI, '?'), " +
         (perBranch ? "COALESCE(S.KOD, '')" : "''") + ", SUM(" + sign + " * H.TUTAR), SUM(" + sign +
         " * H.YEREL_TUTAR), SUM(" + sign + " * H.RAPOR_TUTAR) FROM " + movements + " H JOIN " +
         card + " K ON K.ID = H." + cardColumn +
         " LEFT JOIN DOVIZ D ON D.ID = H.DOVIZID LEFT JOIN SUBE S ON S.ID = H.SUBEID WHERE "
         "H.OWN_BOLUMID = " +
         std::to_string(section) + " AND H.FISTIPI = 10 AND H.ISLEMTARIHI = " + kTransferDate +
         " GROUP BY 1, 2, 3";
}

std::string ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Fields(const std::string& line, char separator) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) out.push_back(field);
  return out;
}

// The lines of a file's text without their CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  for (std::string line : Fields(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

int Sign(const db::Decimal& d) { return d.units > 0 ? 1 : d.units < 0 ? -1 : 0; }
bool Disagree(const Amounts& a) { return Sign(a.tx) != Sign(a.loc) || Sign(a.tx) != Sign(a.rep); }

// The KUR_YEREL of the card's last movement in the currency before the transfer date.
db::Decimal LastLocalRate(const std::string& file, const char* movements, const char* card,
                          const char* cardKey, const char* cardColumn, const Key& k) {
  const auto rows = Query(
      file, std::string("SELECT FIRST 1 H.KUR_YEREL FROM ") + movements + " H JOIN " + card +
                " K ON K.ID = H." + cardColumn + " JOIN DOVIZ D ON D.ID = H.DOVIZID WHERE K." +
                cardKey + " = '" + std::get<0>(k) + "' AND D.ADI = '" + std::get<1>(k) +
                "' AND H.ISLEMTARIHI < " + kTransferDate + " ORDER BY H.ISLEMTARIHI DESC");
  return rows.empty() ? db::Decimal{} : rows[0][0].AsDecimal();
}

db::Decimal Negate(db::Decimal d) { return {-d.units, d.scale}; }
db::Decimal AbsOf(db::Decimal d) { return d.units < 0 ? Negate(d) : d; }

// |rate × tx| to 4 decimals, half away from zero, signed like tx.
db::Decimal CorrectedLocal(const db::Decimal& rate, const db::Decimal& tx) {
  const __int128 p = static_cast<__int128>(rate.units) * AbsOf(tx).units;
  int64_t div = 1;
  for (int i = 0; i < rate.scale + tx.scale - 4; ++i) div *= 10;
  const int64_t q = static_cast<int64_t>((p + div / 2) / div);
  return {Sign(tx) < 0 ? -q : q, 4};
}

// Every balance with a transaction amount is carried: the transaction and local amounts to the
// digit (a balance whose signs disagree with the local amount of its card's last rate), the
// reporting amount, which the database derives from the stored rate, within half a cent; and
// nothing else is carried.
struct CardKind {
  const char* movements;
  const char* card;
  const char* cardKey;
  const char* cardColumn;
};
void ExpectCarried(const std::string& source, const CardKind& kind, const Balances& expected,
                   const Balances& carried) {
  int compared = 0;
  for (const auto& [k, e] : expected) {
    if (Sign(e.tx) == 0) continue;
    SCOPED_TRACE(Describe(k));
    const auto c = carried.find(k);
    if (c == carried.end()) {
      ADD_FAILURE() << "not carried";
      continue;
    }
    ++compared;
    EXPECT_EQ(c->second.tx, e.tx) << c->second.tx.ToString() << " vs " << e.tx.ToString();
    if (Disagree(e)) {
      const db::Decimal rate =
          LastLocalRate(source, kind.movements, kind.card, kind.cardKey, kind.cardColumn, k);
      EXPECT_EQ(c->second.loc, CorrectedLocal(rate, e.tx)) << c->second.loc.ToString();
    } else {
      EXPECT_EQ(c->second.loc, e.loc) << c->second.loc.ToString() << " vs " << e.loc.ToString();
      EXPECT_NEAR(c->second.rep.ToDouble(), e.rep.ToDouble(), 0.005);
    }
  }
  for (const auto& [k, c] : carried) {
    const auto e = expected.find(k);
    EXPECT_TRUE(e != expected.end() && Sign(e->second.tx) != 0) << "carried " << Describe(k);
  }
  EXPECT_GT(compared, 0);
}

// ---- Mismatched-balance list ---------------------------------------------------------------

// A row as "kind|code|amount|side|symbol".
using ListRows = std::multiset<std::string>;
std::string ListRow(const std::string& code, double amount, int side, const std::string& symbol) {
  return code + "|" + FormatMismatchAmount(RecordCopier::RoundDecimals(2, amount)) + "|" +
         (side == 0 ? "BORÇ" : "ALACAK") + "|" + symbol;
}
ListRows ListOf(const std::vector<MismatchRow>& rows) {
  ListRows out;
  for (const MismatchRow& r : rows)
    out.insert(ListRow(r.kod, r.idb, r.tipi == "BORÇ" ? 0 : 1, r.Doviz));
  return out;
}

std::map<std::string, std::string> Symbols(const std::string& file) {
  std::map<std::string, std::string> out;
  for (const auto& row : Query(file, "SELECT ADI, SEMBOL FROM DOVIZ"))
    out[row[0].AsString()] = row[1].AsString();
  return out;
}

// A target of its own may name a carried currency its own way (a name it already uses takes the
// symbol) and give a bank account it holds in another currency a companion ("-DEVİRDEN") that
// takes the balance: the target's keys in the source's terms, the companion's amounts added to
// its account's. A copy of the source comes out unchanged.
Balances InSourceTerms(const Balances& carried, const std::string& source,
                       const std::string& target) {
  std::map<std::string, std::string> nameOfSymbol;
  for (const auto& [name, symbol] : Symbols(source)) nameOfSymbol[symbol] = name;
  const auto targetSymbols = Symbols(target);
  const std::string companion = "-DEVİRDEN";
  Balances out;
  for (const auto& [k, a] : carried) {
    std::string card = std::get<0>(k);
    if (card.ends_with(companion)) card.resize(card.size() - companion.size());
    std::string currency = std::get<1>(k);
    if (const auto symbol = targetSymbols.find(currency); symbol != targetSymbols.end())
      if (const auto name = nameOfSymbol.find(symbol->second); name != nameOfSymbol.end())
        currency = name->second;
    Amounts& sum = out[{card, currency, std::get<2>(k)}];
    sum = {Plus(sum.tx, a.tx), Plus(sum.loc, a.loc), Plus(sum.rep, a.rep)};
  }
  return out;
}

// Rows of the balances whose signs disagree, as the net-balance phases list them.
void AddDisagreeing(ListRows& rows, const Balances& balances,
                    const std::map<std::string, std::string>& symbols) {
  for (const auto& [k, b] : balances) {
    if (Sign(b.tx) == 0 || !Disagree(b)) continue;
    rows.insert(ListRow(std::get<0>(k), std::abs(b.tx.ToDouble()), Sign(b.tx) > 0 ? 0 : 1,
                        symbols.at(std::get<1>(k))));
  }
}

// ---- The demo ------------------------------------------------------------------------------

const CardKind kCari{"CARI_HAREKET", "CARI", "KOD", "CARIID"};
const CardKind kCash{"KASA_HAREKET", "KASA", "KOD", "KASAID"};
const CardKind kBank{"BANKA_HAREKET", "BANKA_HESAP", "HESNO", "HESAPID"};
// Bank movements that are cash: not company cheques, not card collections at the POS.
constexpr const char* kBankCash =
    "H.OWN_BOLUMID <> 13050 AND NOT (H.OWN_BOLUMID = 13160 AND H.FISTIPI IN (18, 21, 99))";

Balances SourceBalances(const std::string& file, const CardKind& k, bool perBranch,
                        const char* where = "1=1") {
  return ReadBalances(
      file, SourceBalancesSql(k.movements, k.card, k.cardKey, k.cardColumn, perBranch, where));
}
Balances OpeningBalances(const std::string& file, const CardKind& k, bool perBranch, int section) {
  return ReadBalances(
      file, OpeningBalancesSql(k.movements, k.card, k.cardKey, k.cardColumn, perBranch, section));
}

class DemoBalances : public DemoSuite {
 protected:
  // What every run of the demo must show besides its balances: it completed, and no balance
  // phase failed or passed over an error.
  static void ExpectCleanRun(const DemoRun& run) {
    ASSERT_EQ(run.result.outcome, RunOutcome::kCompleted) << run.result.message;
    EXPECT_TRUE(OnlyStepsNotBuilt(run.result.reportLines));
    for (const std::string& w : run.result.warnings) ADD_FAILURE() << w;
  }

  // Every opening movement of a section stands on an opening voucher of its section dated on the
  // transfer date, of the movement's branch (cash: of the movement's box).
  static void ExpectOnOpeningVouchers(const std::string& target) {
    const char* checks[] = {
        "SELECT COUNT(*) FROM CARI_HAREKET H LEFT JOIN CARI_FIS F ON F.ID = H.OWNERID WHERE "
        "H.OWN_BOLUMID = 13100 AND H.FISTIPI = 10 AND H.ISLEMTARIHI = '2026-01-01' AND (F.ID IS "
        "NULL OR F.BOLUMID <> 13100 OR F.FISTIP <> 10 OR F.FISTAR <> '2026-01-01' OR F.SUBEID "
        "<> H.SUBEID)",
        "SELECT COUNT(*) FROM KASA_HAREKET H LEFT JOIN CARI_FIS F ON F.ID = H.OWNERID WHERE "
        "H.OWN_BOLUMID = 13130 AND H.FISTIPI = 10 AND H.ISLEMTARIHI = '2026-01-01' AND (F.ID IS "
        "NULL OR F.BOLUMID <> 13130 OR F.FISTIP <> 10 OR F.FISTAR <> '2026-01-01' OR F.KARTID "
        "<> H.KASAID OR F.FISNO <> H.EVRAKNO)",
        "SELECT COUNT(*) FROM BANKA_HAREKET H LEFT JOIN CARI_FIS F ON F.ID = H.OWNERID WHERE "
        "H.OWN_BOLUMID = 13160 AND H.FISTIPI = 10 AND H.ISLEMTARIHI = '2026-01-01' AND (F.ID IS "
        "NULL OR F.BOLUMID <> 13160 OR F.FISTIP <> 10 OR F.FISTAR <> '2026-01-01' OR F.SUBEID "
        "<> H.SUBEID OR F.FISNO <> H.EVRAKNO)",
    };
    for (const char* sql : checks) EXPECT_EQ(Query(target, sql)[0][0].AsInt(), 0) << sql;
  }

  // Cash boxes per currency, bank accounts per currency and branch, and the card collections
  // still at the POS (which the second company, a tenth of the size, happens to have none of).
  static void ExpectTreasuryCarried(const std::string& source, const std::string& target,
                                    bool posPending) {
    {
      SCOPED_TRACE("cash");
      ExpectCarried(source, kCash, SourceBalances(source, kCash, false),
                    InSourceTerms(OpeningBalances(target, kCash, false, 13130), source, target));
    }
    {
      SCOPED_TRACE("bank");
      ExpectCarried(source, kBank, SourceBalances(source, kBank, true, kBankCash),
                    InSourceTerms(OpeningBalances(target, kBank, true, 13160), source, target));
    }
    auto collections = [](const std::string& file, const std::string& where) {
      ListRows out;
      for (const auto& row : Query(
               file,
               "SELECT B.HESNO, C.FISTIP, C.TUTAR, COALESCE(K.KOD, '') FROM CARI_FIS C JOIN "
               "BANKA_HESAP B ON B.ID = C.KARTID LEFT JOIN CARI K ON K.ID = C.CI_KARTID LEFT JOIN "
               "CARI_FIS T ON T.ID = C.POSAKTARFISID WHERE C.BOLUMID = 13160 AND " +
                   where))
        out.insert(row[0].AsString() + "|" + row[1].AsString() + "|" + row[2].AsString() + "|" +
                   row[3].AsString());
      return out;
    };
    const ListRows pending =
        collections(source,
                    "C.FISTIP IN (18, 21) AND C.FISTAR < '2026-01-01' AND (C.POSAKTARFISID = -1 OR "
                    "T.FISTAR >= '2026-01-01')");
    EXPECT_EQ(!pending.empty(), posPending);
    EXPECT_EQ(collections(target,
                          "C.OWN_BOLUMID = 11700 AND C.OWN_FISTIP = 99 AND C.FISTAR = "
                          "'2026-01-01'"),
              pending);
  }

  // Open items: per account and currency, the carried items add up to the balance. Returns the
  // source's balances per account and currency.
  static Balances ExpectOpenItemsAddUp(const std::string& source, const std::string& target) {
    const Balances expected = SourceBalances(source, kCari, false);
    const Balances carried =
        InSourceTerms(OpeningBalances(target, kCari, false, 13100), source, target);
    int compared = 0;
    for (const auto& [k, e] : expected) {
      const auto c = carried.find(k);
      const db::Decimal got = c == carried.end() ? db::Decimal{} : c->second.tx;
      EXPECT_EQ(got, e.tx) << Describe(k) << ": " << got.ToString() << " vs " << e.tx.ToString();
      compared += Sign(e.tx) != 0;
    }
    for (const auto& [k, c] : carried) EXPECT_TRUE(expected.count(k)) << "carried " << Describe(k);
    EXPECT_GT(compared, 100);
    return expected;
  }

  // Rows the cash and bank phases must list.
  static ListRows TreasuryMismatches(const std::string& source) {
    const auto symbols = Symbols(source);
    ListRows rows;
    AddDisagreeing(rows, SourceBalances(source, kCash, false), symbols);
    AddDisagreeing(rows, SourceBalances(source, kBank, true, kBankCash), symbols);
    return rows;
  }
};

TEST_F(DemoBalances, MovementRunOfTheClosingCompanyCarriesOpenItemsCashBankAndPos) {
  const std::string source = demo_->source.file;
  const DemoRun run = MovementRun(*demo_, demo_->source, "YENI2026", words::kNetBalance);
  const std::string target = NewCompanyFile(demo_->source, "YENI2026");
  ExpectCleanRun(run);
  ExpectOnOpeningVouchers(target);
  ExpectTreasuryCarried(source, target, true);

  const Balances expected = ExpectOpenItemsAddUp(source, target);

  // Each item ODEMETAHSILAT_SELECT reports open is carried with its own amount, side, due date
  // and instalment number, unless its account's balance in its currency is zero up to the item's
  // limit month (the closing period's last month; for an item that is no instalment and is due
  // after the transfer date, its own month). An item whose balance there disagrees in sign goes
  // on the list with the balance's signed amounts, once per account and currency.
  const auto symbols = Symbols(source);
  ListRows items;
  std::map<std::string, std::set<std::string>> cariCandidates;  // by account and currency
  db::Attachment att = db::Attachment::Open(source, ServerAccount());
  {
    db::Transaction tr(att);
    InstallOdemeTahsilatSelect(tr);
    for (const auto& account : db::QueryAll(tr, "SELECT ID, KOD FROM CARI WHERE DURUM = 1")) {
      const std::string code = account[1].AsString();
      for (const auto& i : db::QueryAll(
               tr,
               "SELECT O.BA, O.TUTAR, O.TARIH, O.TAKSITNO, D.ADI FROM ODEMETAHSILAT_SELECT(?, "
               "'2026-01-01') O JOIN DOVIZ D ON D.ID = O.DOVIZID WHERE NOT (O.OWN_BOLUMID = 13050 "
               "AND O.OWN_FISTIP = 360)",
               {account[0]})) {
        const db::Date due = i[2].AsDate();
        const int instalment = i[3].AsInt() < 0 ? -1 : i[3].AsInt();
        Amounts balance;
        if (due > db::Date{2026, 1, 1} && i[3].AsInt() == -1) {
          const db::Date bound =
              due.month == 12 ? db::Date{due.year + 1, 1, 1} : db::Date{due.year, due.month + 1, 1};
          const auto row = db::QueryAll(
              tr,
              "SELECT SUM(IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 1, -1) * H.TUTAR), "
              "SUM(IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 1, -1) * H.YEREL_TUTAR), "
              "SUM(IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 1, -1) * CAST(BDIV(H.YEREL_TUTAR, "
              "H.KUR_RAPOR) AS NUMERIC(15,4))) FROM CARI_HAREKET H JOIN DOVIZ D ON D.ID = "
              "H.DOVIZID WHERE H.CARIID = ? AND D.ADI = ? AND H.ISLEMTARIHI < ?",
              {account[0], i[4], bound})[0];
          balance = {row[0].AsDecimal(), row[1].AsDecimal(), row[2].AsDecimal()};
        } else if (const auto b = expected.find({code, i[4].AsString(), ""}); b != expected.end()) {
          balance = b->second;
        }
        if (Sign(balance.tx) == 0) continue;
        items.insert(code + "|" + i[0].AsString() + "|" + i[1].AsString() + "|" + due.ToString() +
                     "|" + std::to_string(instalment));
        if (Disagree(balance))
          cariCandidates[code + "|" + i[4].AsString()].insert(
              ListRow(code, balance.tx.ToDouble(), i[0].AsInt(), symbols.at(i[4].AsString())));
      }
    }
    tr.Execute("drop procedure ODEMETAHSILAT_SELECT");
    tr.Commit();
  }
  att.Close();
  ListRows opening;
  for (const auto& row :
       Query(target,
             "SELECT C.KOD, H.ISLEMTIPI, H.TUTAR, H.TARIH, H.TAKSITNO FROM CARI_HAREKET H JOIN "
             "CARI C ON C.ID = H.CARIID WHERE H.OWN_BOLUMID = 13100 AND H.FISTIPI = 10 AND "
             "H.ISLEMTARIHI = '2026-01-01'"))
    opening.insert(row[0].AsString() + "|" + row[1].AsString() + "|" + row[2].AsString() + "|" +
                   row[3].AsString() + "|" + row[4].AsString());
  EXPECT_EQ(opening, items);
  EXPECT_GT(Query(target,
                  "SELECT COUNT(*) FROM CARI_HAREKET WHERE FISTIPI = 10 AND "
                  "ISLEMTARIHI = '2026-01-01' AND TAKSITNO > 0")[0][0]
                .AsInt(),
            0);

  // The row an account and currency has is that of one of its open items.
  const ListRows listed = ListOf(run.mismatches);
  ListRows list = TreasuryMismatches(source);
  for (const auto& [account, candidates] : cariCandidates) {
    const auto row = std::find_if(listed.begin(), listed.end(),
                                  [&](const std::string& r) { return candidates.count(r) > 0; });
    if (row == listed.end()) {
      ADD_FAILURE() << account << " is not listed";
    } else
      list.insert(*row);
  }
  EXPECT_EQ(listed, list);
  const bool built = std::any_of(cariCandidates.begin(), cariCandidates.end(),
                                 [](const auto& c) { return c.first.rfind("M000001|", 0) == 0; });
  EXPECT_TRUE(built) << "the account built to disagree is listed";
}

TEST_F(DemoBalances, CardsRunIntoTheNextPeriodsCompanyCarriesTheSameBalances) {
  const std::string source = demo_->source.file, target = demo_->target.file;
  // The run's count of each family is the rows the target gained of it. Some families write
  // into a table others write into too: those are counted together.
  struct Family {
    std::vector<std::string> names;
    const char* rows;
    int before = 0;
  } families[] = {
      {{"Kasa Bakiyeleri (KASA_HAREKET)"},
       "SELECT COUNT(*) FROM KASA_HAREKET WHERE OWN_BOLUMID = 13130 AND FISTIPI = 10 AND "
       "ISLEMTARIHI = '2026-01-01'"},
      {{"Banka Bakiyeleri (BANKA_HAREKET)"},
       "SELECT COUNT(*) FROM BANKA_HAREKET WHERE OWN_BOLUMID = 13160 AND FISTIPI = 10 AND "
       "ISLEMTARIHI = '2026-01-01'"},
      {{"Müşteri Çek Kartları (CSKART)", "Müşteri Senet Kartları (CSKART)",
        "Firma Çek Kartları (CSKART)", "Firma Senet Kartları (CSKART)"},
       "SELECT COUNT(*) FROM CSKART"},
      {{"Müşteri Çek Kartları (CSB_HAREKET)", "Müşteri Senet Kartları (CSB_HAREKET)",
        "Firma Çek Kartları (CSB_HAREKET)", "Firma Senet Kartları (CSB_HAREKET)"},
       "SELECT COUNT(*) FROM CSB_HAREKET"},
      {{"Açık Kalemler (ODEMETAHSILAT)", "Müşteri Senet Kartları (ODEMETAHSILAT)",
        "Firma Senet Kartları (ODEMETAHSILAT)"},
       // The open item the database writes beside each current-account line counts as the line.
       "SELECT COUNT(*) FROM ODEMETAHSILAT O WHERE NOT EXISTS (SELECT 1 FROM CARI_HAREKET H "
       "WHERE H.ID = O.FISHARID)"},
      {{"Personel Puantaj Bilgileri (PERS_PUANTAJ_AYLIK)"},
       "SELECT COUNT(*) FROM PERS_PUANTAJ_AYLIK"},
      {{"Personel Puantaj Bilgileri (PERS_PUANTAJ_AYLIK_DEVIR)"},
       "SELECT COUNT(*) FROM PERS_PUANTAJ_AYLIK_DEVIR"},
      {{"Personel Puantaj Bilgileri (PERS_PUANTAJ_AYLIK_FIS)"},
       "SELECT COUNT(*) FROM PERS_PUANTAJ_AYLIK_FIS"},
  };
  for (Family& f : families) f.before = Query(target, f.rows)[0][0].AsInt();
  TransferRequest r = DemoRequest(demo_->source, {2026, 1, 1});
  IntoNextPeriod(r, *demo_);
  const DemoRun run = RunDemoTransfer(r, *demo_);
  ExpectCleanRun(run);
  ExpectOnOpeningVouchers(target);
  ExpectTreasuryCarried(source, target, true);
  ExpectOpenItemsAddUp(source, target);
  auto carried = [&](const std::string& family) {
    for (const auto& [name, rows] : run.result.carried)
      if (name == family) return rows;
    return -1;
  };
  for (const Family& f : families) {
    const int rows = Query(target, f.rows)[0][0].AsInt() - f.before;
    int counted = 0;
    for (const std::string& name : f.names) counted += std::max(carried(name), 0);
    EXPECT_GT(rows, 0) << f.names[0];
    EXPECT_EQ(counted, rows) << f.names[0];
  }
  // Current accounts carry their open items in this demo, or their balances.
  const int cari = Query(target,
                         "SELECT COUNT(*) FROM CARI_HAREKET WHERE OWN_BOLUMID = 13100 AND FISTIPI "
                         "= 10 AND ISLEMTARIHI = '2026-01-01'")[0][0]
                       .AsInt();
  EXPECT_EQ(std::max(carried("Cari Bakiyeleri (CARI_HAREKET)"), 0) +
                std::max(carried("Açık Kalemler (CARI_HAREKET)"), 0),
            cari);
  EXPECT_GT(cari, 0);
  EXPECT_GT(carried("Stok Bakiyeleri (STK_FIS_HAR)"), 0);
}

// Through the command line, which saves the list as text and as CSV.
TEST_F(DemoBalances, MovementRunOfTheSecondCompanyCarriesNetBalancesAndSavesTheList) {
  const std::string source = demo_->hidden.file;
  const std::string report = dir_->File("rapor.txt"), csv = dir_->File("Devir_Bakiye.csv"),
                    text = dir_->File("Devir_Bakiye.txt");
  const CommandResult r = RunDevir(
      {"transfer", "--integration", demo_->integration, "--source", demo_->hidden.code,
       "--source-user", demo::kAdmin.name, "--new-code", "NET2026", "--date", "2026-01-01", "--yes",
       "--maintenance=no", "--report", report, "--mismatch-csv", csv, "--mismatch-text", text},
      {std::string("DEVIR_SOURCE_PASSWORD=") + demo::kAdmin.password});
  ASSERT_LE(r.status, 1) << r.err;
  EXPECT_TRUE(OnlyStepsNotBuilt(ReadFile(report))) << ReadFile(report);
  const std::string target = dir_->File("NET2026.fdb");
  ExpectOnOpeningVouchers(target);
  ExpectTreasuryCarried(source, target, false);
  const Balances expected = SourceBalances(source, kCari, true);
  ExpectCarried(source, kCari, expected, OpeningBalances(target, kCari, true, 13100));
  // Net balances stand on the branch's voucher under its number.
  EXPECT_EQ(Query(target,
                  "SELECT COUNT(*) FROM CARI_HAREKET H JOIN CARI_FIS F ON F.ID = H.OWNERID "
                  "WHERE H.OWN_BOLUMID = 13100 AND H.FISTIPI = 10 AND H.ISLEMTARIHI = "
                  "'2026-01-01' AND F.FISNO <> H.EVRAKNO")[0][0]
                .AsInt(),
            0);

  ListRows list = TreasuryMismatches(source);
  AddDisagreeing(list, expected, Symbols(source));
  EXPECT_FALSE(list.empty());
  // The CSV in code page 1254: the Part's labels and the run's companies and date, then one row
  // per listed balance, each naming them.
  const std::vector<std::string> lines = Lines(db::Win1254ToUtf8(ReadFile(csv)));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "Cari/Kasa/Banka Kodu;Cari/Kasa/Banka Adı;İ.D.Bakiye;Y.P.B.Bakiye;R.P.B.Bakiye;"
            "Borç/Alacak;Dövizi;Devir Yapılacak Firma;Yeni Çalışılacak Firma;Devir Tarihi");
  ListRows saved;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = Fields(lines[i], ';');
    ASSERT_EQ(f.size(), 10u) << lines[i];
    saved.insert(ListRow(f[0], std::stod(f[2]), f[5] == "BORÇ" ? 0 : 1, f[6]));
    EXPECT_EQ(f[7], demo_->hidden.code);
    EXPECT_EQ(f[8], "NET2026");
    EXPECT_EQ(f[9], "01.01.2026");
  }
  EXPECT_EQ(saved, list);
  // The text file: the companies and date, header, rule, and the same rows.
  const std::vector<std::string> textLines = Lines(db::Win1254ToUtf8(ReadFile(text)));
  ASSERT_EQ(textLines.size(), list.size() + 3);
  EXPECT_EQ(textLines[0], "Devir Yapılacak Firma: " + demo_->hidden.code +
                              ", Yeni Çalışılacak Firma: NET2026, Devir Tarihi: 01.01.2026");
  EXPECT_EQ(textLines[1].rfind("Cari/Kasa/Banka Kodu Cari/Kasa/Banka Adı", 0), 0u);
  EXPECT_EQ(textLines[2].rfind("-------------------- ---", 0), 0u);
}

TEST_F(DemoBalances, MovementRunOfTheSecondCompanyCarriesDebitAndCreditApart) {
  const std::string source = demo_->hidden.file;
  const DemoRun run = MovementRun(*demo_, demo_->hidden, "BA2026", words::kDebitAndCredit);
  const std::string target = NewCompanyFile(demo_->hidden, "BA2026");
  ExpectCleanRun(run);
  // Per account, currency and branch: the debit movements carry the debit totals, the credit
  // movements the credit totals, for every balance that is not zero.
  auto sides = [](const std::string& file, const std::string& sql) {
    std::map<std::tuple<std::string, std::string, std::string, int>,
             std::pair<db::Decimal, db::Decimal>>
        out;
    for (const auto& row : Query(file, sql))
      out[{row[0].AsString(), row[1].AsString(), row[2].AsString(), row[3].AsInt()}] = {
          row[4].AsDecimal(), row[5].AsDecimal()};
    return out;
  };
  const Balances net = SourceBalances(source, kCari, true);
  const auto expected = sides(
      source,
      "SELECT K.KOD, D.ADI, COALESCE(S.KOD, ''), IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 0, 1), "
      "SUM(H.TUTAR), SUM(H.YEREL_TUTAR) FROM CARI_HAREKET H JOIN CARI K ON K.ID = H.CARIID JOIN "
      "DOVIZ D ON D.ID = H.DOVIZID LEFT JOIN SUBE S ON S.ID = H.SUBEID WHERE K.DURUM = 1 AND "
      "H.ISLEMTARIHI < '2026-01-01' GROUP BY 1, 2, 3, 4");
  const auto carried = sides(
      target,
      "SELECT K.KOD, D.ADI, COALESCE(S.KOD, ''), H.ISLEMTIPI, SUM(H.TUTAR), SUM(H.YEREL_TUTAR) "
      "FROM CARI_HAREKET H JOIN CARI K ON K.ID = H.CARIID JOIN DOVIZ D ON D.ID = H.DOVIZID LEFT "
      "JOIN SUBE S ON S.ID = H.SUBEID WHERE H.OWN_BOLUMID = 13100 AND H.FISTIPI = 10 AND "
      "H.ISLEMTARIHI = '2026-01-01' GROUP BY 1, 2, 3, 4");
  std::map<std::tuple<std::string, std::string, std::string, int>,
           std::pair<db::Decimal, db::Decimal>>
      kept;
  for (const auto& [k, v] : expected) {
    const auto b = net.find({std::get<0>(k), std::get<1>(k), std::get<2>(k)});
    if (b != net.end() && Sign(b->second.tx) != 0 && Sign(v.first) > 0) kept[k] = v;
  }
  EXPECT_EQ(carried, kept);
  EXPECT_GT(kept.size(), 10u);
}

}  // namespace
}  // namespace devir::test
