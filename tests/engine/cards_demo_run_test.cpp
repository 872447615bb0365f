// A cards run of the demo company DEMO2025 into its new period DEMO2026 with the default options,
// then a second one: every card, sub-record and price the rules carry is in the target with its
// references joining rows of the same natural key; the cards that stay keep ledger accounts;
// the target's ledger lines keep theirs and its own accounts in use stay; the second run adds
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "db/database.h"
#include "demo/demo.h"
#include "engine/progress_reporter.h"
#include "engine/transfer_run.h"
#include "run/run_phases.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"
#include "support/demo_runs.h"
#include "support/test_db.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// Checks a cards transfer run of a generated demo company end to end by comparing the source and
// target databases through SQL. SetUpTestSuite runs once for the suite. It records the target's
// natural keys and its accounts in use, runs the transfer, copies the target to afterFirst_,
// counts the rows the run writes, runs again and counts again, and keeps all of this in static
// members that the tests only read. Each Query call opens its own attachment and transaction, so
// it sees committed state. ReferenceQuery turns a card's references into their natural keys
// through left joins, so source and target rows compare without their IDs, and WasThere separates
// cards new to the target from those it already had.
Rows Query(const std::string& path, const std::string& sql) {
  db::Attachment att = db::Attachment::Open(path, ServerAccount());
  Rows rows;
  {
    db::Transaction tr(att);
    for (const auto& r : db::QueryAll(tr, sql)) {
      Row row;
      for (const db::Value& v : r) row.push_back(v.Display());
      rows.push_back(std::move(row));
    }
    tr.Commit();
  }
  att.Close();
  return rows;
}

// Keeps only the first column, as displayed strings; duplicate values collapse into one.
std::set<std::string> FirstColumn(const std::string& path, const std::string& sql) {
  std::set<std::string> out;
  for (const Row& r : Query(path, sql)) out.insert(r[0]);
  return out;
}

// Card tables the run carries: natural key, the rows it takes.
struct CardTable {
  const char* table;
  const char* key;
  const char* carried;
};
// Every table carries only rows with DURUM = 1, and the key column is what source and target are
// matched on: HESNO for bank accounts, KOD elsewhere.
constexpr CardTable kCardTables[] = {{"STOK", "KOD", "DURUM = 1"},
                                     {"CARI", "KOD", "DURUM = 1"},
                                     {"KASA", "KOD", "DURUM = 1"},
                                     {"BANKA_HESAP", "HESNO", "DURUM = 1"},
                                     {"SBT_KIYMET", "KOD", "DURUM = 1"}};

// All state lives in static members filled once by SetUpTestSuite, so every test reads the same
// two runs and the tests only read it.
class DemoCardsRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    // The demo is generated into the suite's temporary directory, which therefore has to outlive
    // it.
    demo_ = std::make_unique<demo::DemoResult>(GenerateTestDemo(dir_->Path().string(), 3));
    const std::string& target = demo_->target.file;

    // Keys are recorded before the first run, so WasThere can tell the cards the run added from
    // the cards the target already had.
    for (const CardTable& t : kCardTables)
      keysBefore_[t.table] =
          FirstColumn(target, std::string("SELECT ") + t.key + " FROM " + t.table);
    // The target's accounts in use are also taken before any run, for the check that they survive.
    ownAccountsInUse_ = FirstColumn(target, kOwnAccountsInUse);

    first_ = Run();
    afterFirst_ = dir_->File("after-first.fdb");
    // Copied before the second run, so Target() shows the state after the first run even though
    // the second run writes to the same file.
    fs::copy_file(target, afterFirst_);
    countsAfterFirst_ = Counts(target);
    second_ = Run();
    // Equal counts after both runs show that the second run added nothing.
    countsAfterSecond_ = Counts(target);
  }
  static void TearDownTestSuite() {
    // Released in reverse order of creation: the demo result before the directory that holds its
    // files.
    demo_.reset();
    dir_.reset();
  }

  static RunResult Run() {
    // Each run builds a fresh request for the demo source from the target's period start and sets
    // it to carry into the next period.
    TransferRequest r = DemoRequest(demo_->source, demo_->target.periodStart);
    IntoNextPeriod(r, *demo_);
    return RunDemoTransfer(r, *demo_).result;
  }

  // Rows of what the families write, per table (rows of other phases left out).
  static std::map<std::string, std::string> Counts(const std::string& path) {
    // Counts are kept as displayed strings so the two maps compare directly; the RECINFO and
    // STK_FIS_HAR entries count only rows with the listed TABLEID or BOLUMID values.
    std::map<std::string, std::string> counts;
    for (const char* table :
         {"STOK", "STK_BIRIM", "STK_DEPOBILGI", "STK_KOMBINI", "STK_BARKOD", "STK_MUADIL",
          "STK_FIYAT", "MEDIA", "CARI", "YETKILI", "ADRES", "NUFUS", "CARI_BANKA", "KASA",
          "KASA_USERYET", "BANKA_HESAP", "SBT_KIYMET", "SBT_KIYMET_AMORTISMAN", "MUH_HESAP"})
      counts[table] = Query(path, std::string("SELECT COUNT(*) FROM ") + table)[0][0];
    counts["RECINFO of cards"] = Query(path,
                                       "SELECT COUNT(*) FROM RECINFO WHERE TABLEID IN (1001, 1002, "
                                       "1005, 1008, 1033)")[0][0];
    // BOLUMID 13500 is the one the asset-lines check below reads.
    counts["STK_FIS_HAR 13500"] =
        Query(path, "SELECT COUNT(*) FROM STK_FIS_HAR WHERE BOLUMID = 13500")[0][0];
    return counts;
  }

  // Codes of the target's accounts that its ledger lines or fixed assets use (among them its own,
  // which the source's chart lacks).
  static constexpr const char* kOwnAccountsInUse =
      "SELECT KOD FROM MUH_HESAP H WHERE EXISTS (SELECT 1 FROM MUH_HAREKET M WHERE M.HESID = H.ID) "
      "OR EXISTS (SELECT 1 FROM SBT_KIYMET S WHERE S.SBTKIYMETHES_ID = H.ID)";

  static const std::string& Source() { return demo_->source.file; }
  // The copy made after the first run, not the live target file.
  static const std::string& Target() { return afterFirst_; }
  // True when the card of this natural key was in the target before the run.
  static bool WasThere(const char* table, const std::string& key) {
    // operator[] adds an empty set for a table that was not recorded, so such a table reports
    // every key as new.
    return keysBefore_[table].count(key) > 0;
  }

  static std::unique_ptr<TempDir> dir_;
  static std::unique_ptr<demo::DemoResult> demo_;
  static std::map<std::string, std::set<std::string>> keysBefore_;
  static std::set<std::string> ownAccountsInUse_;
  static RunResult first_, second_;
  static std::string afterFirst_;
  static std::map<std::string, std::string> countsAfterFirst_, countsAfterSecond_;
};

// Out-of-class definitions of the static members that the suite set-up fills.
std::unique_ptr<TempDir> DemoCardsRun::dir_;
std::unique_ptr<demo::DemoResult> DemoCardsRun::demo_;
std::map<std::string, std::set<std::string>> DemoCardsRun::keysBefore_;
std::set<std::string> DemoCardsRun::ownAccountsInUse_;
RunResult DemoCardsRun::first_, DemoCardsRun::second_;
std::string DemoCardsRun::afterFirst_;
std::map<std::string, std::string> DemoCardsRun::countsAfterFirst_,
    DemoCardsRun::countsAfterSecond_;

// A reference of a card: the column, the table it points to (by `idColumn`) and that table's
// natural key ("{}" stands for the table's alias). In the source the reference of a row the run
// does not link (`linked` false for it) counts as none; `notBuilt` marks a family whose cards
// are not linked yet, so that its references may be none in the target.
struct Reference {
  // By default, linked "1=1" counts every source row as linked, the join goes to ID, and the
  // source value is the card's own column.
  Reference(std::string column, std::string table, std::string key, std::string linked = "1=1",
            bool notBuilt = false, std::string idColumn = "ID", std::string sourceColumn = "")
      : column(std::move(column)),
        table(std::move(table)),
        key(std::move(key)),
        linked(std::move(linked)),
        notBuilt(notBuilt),
        idColumn(std::move(idColumn)),
        sourceColumn(std::move(sourceColumn)) {}

  std::string column;
  std::string table;
  std::string key;
  std::string linked;
  bool notBuilt;
  std::string idColumn;
  std::string sourceColumn;  // what the source's value is taken from, when not the column
};

// GRUP rows are keyed by type and code together: with alias R0 the key reads R0.TIP || '/' ||
// R0.KOD.
Reference Group(const std::string& column) { return {column, "GRUP", "{}.TIP || '/' || {}.KOD"}; }
Reference Account(const std::string& column) { return {column, "MUH_HESAP", "{}.KOD"}; }
Reference Currency(const std::string& column) { return {column, "DOVIZ", "{}.SEMBOL"}; }
Reference Vat(const std::string& column) { return {column, "KDV", "{}.ORAN"}; }
Reference AuthorizationCode() { return {"YETKIKODID", "YETKIKODU", "{}.ADI"}; }

std::string Replace(std::string text, const std::string& alias) {
  // Searches from the start after each replacement, so every "{}" is replaced; an alias such as
  // "R3" holds no braces, so the loop ends.
  for (size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, alias);
  return text;
}

// "SELECT C.<key>, <natural key of each reference> FROM <table> C LEFT JOIN ... WHERE <filter>"
std::string ReferenceQuery(const char* table, const char* key, const std::string& filter,
                           const std::vector<Reference>& refs, bool source) {
  // Column 0 is the card's own key and column i + 1 is the natural key of refs[i], which the
  // callers rely on when they index refs with i - 1.
  std::string columns = std::string("C.") + key, joins;
  for (size_t i = 0; i < refs.size(); ++i) {
    const Reference& r = refs[i];
    const std::string alias = "R" + std::to_string(i);
    // On the source side a sourceColumn expression replaces the card's column, as for
    // KDVIDPERAKENDE, which falls back to KDVID when it is -1.
    const std::string value = source && !r.sourceColumn.empty() ? r.sourceColumn : "C." + r.column;
    // LEFT JOIN keeps cards whose reference matches no row; their natural key then reads as NULL.
    joins +=
        " LEFT JOIN " + r.table + " " + alias + " ON " + alias + "." + r.idColumn + " = " + value;
    std::string natural = Replace(r.key, alias);
    // Only the source side applies linked: for the plan reference with alias R0 the column becomes
    // IIF(R0.DURUM = 1, R0.KOD, NULL), so a reference to a plan with any other DURUM is expected
    // to be none in the target.
    if (source) natural = "IIF(" + Replace(r.linked, alias) + ", " + natural + ", NULL)";
    columns += ", " + natural;
  }
  // The filter is written against the card's alias C, as in "C.DURUM = 1".
  return "SELECT " + columns + " FROM " + table + " C" + joins + " WHERE " + filter;
}

TEST_F(DemoCardsRun, BothRunsComplete) {
  // The message of a failed run is shown next to its outcome.
  EXPECT_EQ(first_.outcome, RunOutcome::kCompleted) << first_.message;
  EXPECT_EQ(second_.outcome, RunOutcome::kCompleted) << second_.message;
  // Only steps not built yet are reported.
  EXPECT_TRUE(OnlyStepsNotBuilt(first_.reportLines));
  EXPECT_TRUE(OnlyStepsNotBuilt(second_.reportLines));
}

TEST_F(DemoCardsRun, EveryCarriedCardIsInTheTarget) {
  for (const CardTable& t : kCardTables) {
    // Source keys of the carried rows only; the target is read in full.
    const auto source = FirstColumn(
        Source(), std::string("SELECT ") + t.key + " FROM " + t.table + " WHERE " + t.carried);
    const auto target = FirstColumn(Target(), std::string("SELECT ") + t.key + " FROM " + t.table);
    // Every missing key is counted, but at most three are reported; after that, a passive card has
    // to be in the target exactly when it was there before the run.
    int missing = 0;
    for (const std::string& key : source)
      if (!target.count(key) && ++missing <= 3)
        ADD_FAILURE() << t.table << " " << key << " missing";
    EXPECT_EQ(missing, 0) << t.table;
    // Passive cards stay behind unless the target had them.
    for (const Row& r : Query(Source(), std::string("SELECT ") + t.key + " FROM " + t.table +
                                            " WHERE NOT (" + t.carried + ")"))
      EXPECT_EQ(target.count(r[0]), keysBefore_[t.table].count(r[0])) << t.table << " " << r[0];
  }
}

// Each new card's references join the rows of the same natural key in the target, or are none
// where the source's row is not linked; one query per family.
TEST_F(DemoCardsRun, NewCardsReferToRowsOfTheSameNaturalKey) {
  // Plans and stock cards count as linked only when they have DURUM = 1 on the source side,
  // matching the rows the run carries.
  const Reference plan{"", "OT_PLAN", "{}.KOD", "{}.DURUM = 1"};
  auto Plan = [&](const char* column) {
    Reference r = plan;
    r.column = column;
    return r;
  };
  const Reference stockCard{"", "STOK", "{}.KOD", "{}.DURUM = 1"};
  // KDVIDPERAKENDE takes its source value from KDVID when it is -1, OTVID may be none in the
  // target, and DEPARTMANID joins on NOSU rather than ID.
  std::vector<Reference> stock = {Vat("KDVID"),
                                  {"KDVIDPERAKENDE", "KDV", "{}.ORAN", "1=1", false, "ID",
                                   "IIF(C.KDVIDPERAKENDE = -1, C.KDVID, C.KDVIDPERAKENDE)"},
                                  {"OTVID", "OTV", "{}.KOD", "1=1", true},
                                  {"DEPOID", "DEPO", "{}.KOD"},
                                  {"DEPARTMANID", "DEPARTMAN", "{}.NOSU", "1=1", false, "NOSU"},
                                  AuthorizationCode(),
                                  {"OWNER_STOK_ID", "STOK", "{}.KOD", "{}.DURUM = 1"}};
  for (const char* c :
       {"MUHHES_YI_ALIS", "MUHHES_YI_SATIS", "MUHHES_SAIR_GIRISLER", "MUHHES_SAIR_CIKISLAR",
        "MUHHES_FIRE", "MUHHES_SARF", "MUHHES_URETIMDEN_GIRIS"})
    stock.push_back(Account(c));
  for (const char* c : {"MUHHES_YI_ALISIADE", "MUHHES_YI_SATISIADE", "MUHHES_YD_SATIS",
                        "MUHHES_YD_SATISIADE", "MUHHES_FFARK_ALIS", "MUHHES_FFARK_SATIS"}) {
    Reference r = Account(c);
    r.sourceColumn = "IIF(C.KARTTIPI = 'H', -1, C." + std::string(c) + ")";  // none for services
    stock.push_back(r);
  }
  // Ten special-group references close the stock list; the order of refs sets the order of the
  // result columns.
  for (int i = 1; i <= 10; ++i) stock.push_back(Group("OZELGRUP" + std::to_string(i)));

  // PLASIYERID is marked notBuilt, so a none in the target passes for it.
  std::vector<Reference> accounts = {Plan("ALIS_OT_PLANID"),
                                     Plan("SATIS_OT_PLANID"),
                                     Group("ALISKURYERIID"),
                                     Group("SATISKURYERIID"),
                                     Currency("DOVIZID"),
                                     Group("ALIS_GRUPID"),
                                     Group("SATIS_GRUPID"),
                                     Account("MUHHES_ALIS"),
                                     Account("MUHHES_SATIS"),
                                     AuthorizationCode(),
                                     {"PLASIYERID", "PLASIYER", "{}.KOD", "1=1", true}};
  for (int i = 1; i <= 5; ++i) accounts.push_back(Group("OZELGRUP" + std::to_string(i)));

  const std::vector<Reference> boxes = {Currency("DOVIZID"),          Account("MUHHES_KASA"),
                                        Group("OZELGRUP1"),           Group("OZELGRUP2"),
                                        {"SUBEID", "SUBE", "{}.KOD"}, AuthorizationCode()};
  std::vector<Reference> banks = {Currency("DOVIZID"), AuthorizationCode(), Group("OZELGRUP1"),
                                  Group("OZELGRUP2")};
  // MASRAFID refers to a stock card and, like stockCard, counts as linked only when that card has
  // DURUM = 1.
  banks.push_back(stockCard);
  banks.back().column = "MASRAFID";
  for (const char* c :
       {"MUHHES_BANKAMEVDUAT", "MUHHES_KESILENCEK", "MUHHES_TAKASCEK", "MUHHES_TAHSILSENET",
        "MUHHES_TEMINATCEK", "MUHHES_TEMINATSENET", "MUHHES_POS"})
    banks.push_back(Account(c));
  std::vector<Reference> assets = {Group("BIRIMID"),      Group("DEPARTMANID"),
                                   Vat("KDVID"),          Vat("IND_ALISKDVID"),
                                   Vat("HES_SATISKDVID"), AuthorizationCode()};
  for (const char* c : {"SBTKIYMETHES_ID", "MHES_AKH_ID", "MHES_SKH_ID", "MHES_SKAR_ID",
                        "MHES_SZARAR_ID", "MHES_AMORT_GIDER_ID", "MHES_BIRIK_AMORT_ID"})
    assets.push_back(Account(c));
  for (int i = 1; i <= 10; ++i) assets.push_back(Group("OZELGRUP" + std::to_string(i)));

  // Each family pairs a card table and its key with the references checked for it.
  const struct {
    const char* table;
    const char* key;
    const std::vector<Reference>* refs;
  } families[] = {{"STOK", "KOD", &stock},
                  {"CARI", "KOD", &accounts},
                  {"KASA", "KOD", &boxes},
                  {"BANKA_HESAP", "HESNO", &banks},
                  {"SBT_KIYMET", "KOD", &assets}};
  for (const auto& f : families) {
    std::map<std::string, Row> target;
    // The target is read in full and keyed by each card's natural key.
    for (Row& r : Query(Target(), ReferenceQuery(f.table, f.key, "1=1", *f.refs, false)))
      target[r[0]] = std::move(r);
    int checked = 0, wrong = 0;
    // Only the source cards the run carries are compared.
    for (const Row& s :
         Query(Source(), ReferenceQuery(f.table, f.key, "C.DURUM = 1", *f.refs, true))) {
      // Cards the target already had are skipped: they keep the target's references, and a later
      // test checks only their ledger accounts.
      if (WasThere(f.table, s[0])) continue;
      ++checked;
      const auto t = target.find(s[0]);
      // ASSERT ends the test here, since the comparison below needs the target row.
      ASSERT_NE(t, target.end()) << f.table << " " << s[0];
      for (size_t i = 1; i < s.size(); ++i) {
        const Reference& r = (*f.refs)[i - 1];
        // A reference matches when both sides show the same natural key, or when its family is not
        // built and the target shows <null>.
        const bool ok = t->second[i] == s[i] || (r.notBuilt && t->second[i] == "<null>");
        if (!ok && ++wrong <= 5)
          ADD_FAILURE() << f.table << " " << s[0] << "." << r.column << ": target " << t->second[i]
                        << ", source " << s[i];
      }
    }
    // Keeps a family from passing with nothing compared.
    EXPECT_GT(checked, 0) << f.table;
    EXPECT_EQ(wrong, 0) << f.table;
  }
}

// The sub-records of the new cards, with their references as natural keys, are the source's.
TEST_F(DemoCardsRun, NewCardsHaveTheirSubRecordsAndPrices) {
  const struct {
    const char* name;
    const char* owner;  // the owning card table, keyed by KOD
    const char* sql;    // owner's code first; "{O}" is the owner's alias
  } subRecords[] = {
      {"units", "STOK",
       "SELECT O.KOD, S.SIRANO, B.TIP || '/' || B.KOD, S.KATSAYI FROM STK_BIRIM S JOIN STOK O ON "
       "O.ID = S.STOKID LEFT JOIN GRUP B ON B.ID = S.BIRIMID"},
      {"depot settings", "STOK",
       "SELECT O.KOD, IIF(S.DEPOID = -2, '-2', D.KOD), R.KOD, U.KOD, S.MINSTOK, S.SIPARISMIKTARI "
       "FROM STK_DEPOBILGI S JOIN STOK O ON O.ID = S.STOKID LEFT JOIN DEPO D ON D.ID = S.DEPOID "
       "LEFT JOIN GRUP R ON R.ID = S.RAFID LEFT JOIN GRUP U ON U.ID = S.URETICIID"},
      {"combinations", "STOK",
       "SELECT O.KOD, S.SIRANO, A.KOD, B.KOD FROM STK_KOMBINI S JOIN STOK O ON O.ID = S.STOKID "
       "LEFT JOIN GRUP A ON A.ID = S.BOYUT01ID LEFT JOIN GRUP B ON B.ID = S.BOYUT02ID"},
      {"barcodes", "STOK",
       "SELECT O.KOD, S.SIRANO, S.BARKOD, B.KOD, P.ONKOD FROM STK_BARKOD S JOIN STOK O ON O.ID = "
       "S.STOKID LEFT JOIN GRUP B ON B.ID = S.BIRIMID LEFT JOIN BARKOD_PLU P ON P.ID = "
       "S.BARKODTIPI"},
      {"stock media", "STOK",
       "SELECT O.KOD, S.DOSYAADI, S.ICERIK FROM MEDIA S JOIN STOK O ON O.ID = S.KARTID WHERE "
       "S.BOLUMID = 11000 AND S.SUBTIP = 0"},
      {"authorised persons", "CARI",
       "SELECT O.KOD, S.MAIL, S.ADI FROM YETKILI S JOIN CARI O ON O.ID = S.KARTID WHERE "
       "S.BOLUMID = 11200"},
      {"addresses", "CARI",
       "SELECT O.KOD, S.ADRESKODU, Y.MAIL, C.KOD, U.KOD, R.KOD, S.ADRES1 FROM ADRES S JOIN CARI O "
       "ON O.ID = S.KARTID LEFT JOIN YETKILI Y ON Y.ID = S.SUBID LEFT JOIN GRUP C ON C.ID = "
       "S.SEHIRID LEFT JOIN GRUP U ON U.ID = S.ULKEID LEFT JOIN GRUP R ON R.ID = S.BOLGEKODUID "
       "WHERE S.BOLUMID = 11200"},
      {"identity records", "CARI",
       "SELECT O.KOD, S.TCKIMLIKNO, Y.MAIL FROM NUFUS S JOIN CARI O ON O.ID = S.KARTID LEFT JOIN "
       "YETKILI Y ON Y.ID = S.SUBID WHERE S.BOLUMID = 11200"},
      {"bank lists", "CARI",
       "SELECT O.KOD, S.HESAPNO, B.KOD, D.SEMBOL FROM CARI_BANKA S JOIN CARI O ON O.ID = S.CARIID "
       "LEFT JOIN GRUP B ON B.ID = S.BANKAID LEFT JOIN DOVIZ D ON D.ID = S.DOVIZID"},
      {"account media", "CARI",
       "SELECT O.KOD, S.DOSYAADI, S.ICERIK FROM MEDIA S JOIN CARI O ON O.ID = S.KARTID WHERE "
       "S.BOLUMID = 11200 AND S.SUBTIP = 0"},
      {"cash box rights", "KASA",
       "SELECT O.KOD, U.USERNAME, S.GORME, S.GIRIS, S.CIKIS FROM KASA_USERYET S JOIN KASA O ON "
       "O.ID = S.KASAID LEFT JOIN USERS U ON U.ID = S.USERID"},
      {"depreciation", "SBT_KIYMET",
       "SELECT O.KOD, S.AMORTISMAN_TARIHI, S.TUTAR, S.BIRIKMISTUTAR, IIF(S.SBTFISID = 0, 0, "
       "IIF(S.AMORTISMAN_TARIHI < '2026-01-01', -2, 0)), IIF(S.MUHFISID = -1, -1, "
       "IIF(S.AMORTISMAN_TARIHI < '2026-01-01', -2, -1)) FROM SBT_KIYMET_AMORTISMAN S JOIN "
       "SBT_KIYMET O ON O.ID = S.KARTID"},
      {"asset lines", "SBT_KIYMET",
       "SELECT O.KOD, S.FISTAR, S.TUTAR, D.KOD, C.KOD, B.KOD, M.SEMBOL, U.KOD FROM STK_FIS_HAR S "
       "JOIN SBT_KIYMET O ON O.ID = S.KARTID LEFT JOIN DEPO D ON D.ID = S.DEPOID LEFT JOIN CARI C "
       "ON C.ID = S.CARIID LEFT JOIN GRUP B ON B.ID = S.BIRIMID LEFT JOIN DOVIZ M ON M.ID = "
       "S.DOVIZID LEFT JOIN SUBE U ON U.ID = S.SUBEID WHERE S.BOLUMID = 13500 AND S.KARTTIPI = "
       "'A'"},
      {"asset media", "SBT_KIYMET",
       "SELECT O.KOD, S.DOSYAADI, S.ICERIK FROM MEDIA S JOIN SBT_KIYMET O ON O.ID = S.KARTID "
       "WHERE S.BOLUMID = 13500 AND S.SUBTIP = 0"},
  };
  // Each kind of sub-record compares as a multiset of rows, so both the contents and the number of
  // duplicates have to match.
  for (const auto& s : subRecords) {
    std::multiset<Row> source, target;
    for (Row& r : Query(Source(), s.sql)) {
      // Rows of cards the target had before are left out on both sides.
      if (!WasThere(s.owner, r[0])) source.insert(std::move(r));
    }
    // The source's own depreciation references are its vouchers; the target's show the split.
    const bool depreciation = std::string(s.name) == "depreciation";
    // For depreciation the source query maps the voucher columns. SBTFISID 0 stays 0, otherwise a
    // line dated before the query's cut-off expects -2 and a later one 0. MUHFISID -1 stays -1,
    // otherwise -2 before the cut-off and -1 after. The target query reads the raw values.
    for (Row& r :
         Query(Target(), depreciation ? "SELECT O.KOD, S.AMORTISMAN_TARIHI, S.TUTAR, "
                                        "S.BIRIKMISTUTAR, S.SBTFISID, S.MUHFISID FROM "
                                        "SBT_KIYMET_AMORTISMAN S JOIN SBT_KIYMET O ON O.ID = "
                                        "S.KARTID"
                                      : s.sql)) {
      if (!WasThere(s.owner, r[0])) target.insert(std::move(r));
    }
    // Rows of passive cards, which are not carried.
    std::set<std::string> passive =
        FirstColumn(Source(), std::string("SELECT KOD FROM ") + s.owner + " WHERE DURUM <> 1");
    // Removed from the expected side only, so a passive card's row showing up in the target breaks
    // the equality below.
    std::erase_if(source, [&](const Row& r) { return passive.count(r[0]) > 0; });
    // An empty source would let the comparison pass with nothing in it.
    EXPECT_FALSE(source.empty()) << s.name;
    EXPECT_TRUE(source == target) << s.name << ": " << source.size() << " in the source, "
                                  << target.size() << " in the target";
  }

  // Equivalents of active cards, and prices with a name or a register number of active cards.
  const char* equivalents =
      "SELECT A.KOD, B.KOD FROM STK_MUADIL S JOIN STOK A ON A.ID = S.MAINSTOKID JOIN STOK B ON "
      "B.ID = S.SUBSTOKID";
  std::multiset<Row> sourcePairs, targetPairs;
  // Only pairs whose two cards are both active are expected; the target's pairs are taken
  // unfiltered.
  for (Row& r : Query(Source(), std::string(equivalents) + " WHERE A.DURUM = 1 AND B.DURUM = 1"))
    sourcePairs.insert(std::move(r));
  for (Row& r : Query(Target(), equivalents)) targetPairs.insert(std::move(r));
  EXPECT_FALSE(sourcePairs.empty());
  // Compared as sets, so duplicate pairs on either side do not matter.
  EXPECT_TRUE(std::set<Row>(sourcePairs.begin(), sourcePairs.end()) ==
              std::set<Row>(targetPairs.begin(), targetPairs.end()));

  const std::string prices =
      "SELECT O.KOD, S.BOLUMID, S.TIP, N.TIP || '/' || N.KOD, S.KASAFIYATNO, B.TIP || '/' || "
      "B.KOD, S.FIYAT, D.SEMBOL, {C}, {P} FROM STK_FIYAT S JOIN STOK O ON O.ID = S.STOKID LEFT "
      "JOIN GRUP N ON N.ID = S.ADIID LEFT JOIN GRUP B ON B.ID = S.BIRIMID LEFT JOIN DOVIZ D ON "
      "D.ID = S.DOVIZID LEFT JOIN CARI C ON C.ID = S.CARIID LEFT JOIN OT_PLAN P ON P.ID = "
      "S.OTPLANID";
  // References to passive accounts and plans are none in the target.
  auto WithAccount = [&](bool source) {
    std::string sql = prices;
    // Each placeholder appears once; on the source side a passive account or plan turns into NULL,
    // matching the none the target should show.
    sql.replace(sql.find("{C}"), 3, source ? "IIF(C.DURUM = 1, C.KOD, NULL)" : "C.KOD");
    sql.replace(sql.find("{P}"), 3, source ? "IIF(P.DURUM = 1, P.KOD, NULL)" : "P.KOD");
    return sql;
  };
  std::multiset<Row> sourcePrices, targetPrices;
  // Prices of active stock cards that have a name and register number 0, or no name (ADIID -1) and
  // a register number of 1 or more; for example, ADIID -1 with KASAFIYATNO 0 is not expected.
  for (Row& r : Query(Source(), WithAccount(true) +
                                    " WHERE O.DURUM = 1 AND ((S.ADIID <> -1 AND S.KASAFIYATNO = "
                                    "0) OR (S.ADIID = -1 AND S.KASAFIYATNO >= 1))"))
    sourcePrices.insert(std::move(r));
  // The target's prices are read unfiltered, so any extra price breaks the equality.
  for (Row& r : Query(Target(), WithAccount(false))) targetPrices.insert(std::move(r));
  EXPECT_FALSE(sourcePrices.empty());
  EXPECT_TRUE(sourcePrices == targetPrices)
      << sourcePrices.size() << " prices to carry, " << targetPrices.size() << " in the target";
}

// Cards the target had keep ledger accounts: where the source's card has one, so has the
// target's, and it is the account of the same code.
TEST_F(DemoCardsRun, CardsThatStayHaveTheSourcesLedgerAccounts) {
  const struct {
    const char* table;
    const char* key;
    std::vector<const char*> columns;
  } tables[] = {
      {"STOK",
       "KOD",
       {"MUHHES_YI_ALIS", "MUHHES_YI_ALISIADE", "MUHHES_YI_SATIS", "MUHHES_YI_SATISIADE",
        "MUHHES_YD_SATIS", "MUHHES_YD_SATISIADE", "MUHHES_FFARK_ALIS", "MUHHES_FFARK_SATIS",
        "MUHHES_SAIR_GIRISLER", "MUHHES_SAIR_CIKISLAR", "MUHHES_FIRE", "MUHHES_SARF",
        "MUHHES_URETIMDEN_GIRIS"}},
      {"CARI", "KOD", {"MUHHES_ALIS", "MUHHES_SATIS"}},
      {"KASA", "KOD", {"MUHHES_KASA"}},
      {"BANKA_HESAP",
       "HESNO",
       {"MUHHES_BANKAMEVDUAT", "MUHHES_KESILENCEK", "MUHHES_TAKASCEK", "MUHHES_TAHSILSENET",
        "MUHHES_TEMINATCEK", "MUHHES_TEMINATSENET", "MUHHES_POS"}},
      {"SBT_KIYMET",
       "KOD",
       {"SBTKIYMETHES_ID", "MHES_AKH_ID", "MHES_SKH_ID", "MHES_SKAR_ID", "MHES_SZARAR_ID",
        "MHES_AMORT_GIDER_ID", "MHES_BIRIK_AMORT_ID"}},
  };
  for (const auto& t : tables) {
    std::vector<Reference> refs;
    // Each ledger column is compared by the code of the MUH_HESAP row it joins.
    for (const char* c : t.columns) refs.push_back(Account(c));
    std::map<std::string, Row> source;
    // linked is not applied here, so the source shows its accounts as they are; only active source
    // cards are taken.
    for (Row& r : Query(Source(), ReferenceQuery(t.table, t.key, "C.DURUM = 1", refs, false)))
      source[r[0]] = std::move(r);
    int checked = 0;
    for (const Row& r : Query(Target(), ReferenceQuery(t.table, t.key, "1=1", refs, false))) {
      // Only cards the target had before the run that are also among the active source cards are
      // compared.
      if (!WasThere(t.table, r[0])) continue;
      const auto s = source.find(r[0]);
      if (s == source.end()) continue;
      ++checked;
      for (size_t i = 1; i < r.size(); ++i)
        EXPECT_EQ(r[i], s->second[i]) << t.table << " " << r[0] << "." << t.columns[i - 1];
    }
    EXPECT_GT(checked, 0) << t.table;
  }
}

TEST_F(DemoCardsRun, TargetsLedgerLinesKeepTheirAccountsAndItsOwnAccountsStay) {
  // No ledger line may be left with HESID -1 while an account with its HESKODU exists.
  EXPECT_EQ(Query(Target(),
                  "SELECT COUNT(*) FROM MUH_HAREKET M WHERE M.HESID = -1 AND EXISTS (SELECT 1 "
                  "FROM MUH_HESAP H WHERE H.KOD = M.HESKODU)")[0][0],
            "0");
  // Every linked ledger line's account carries the same code as the line's HESKODU.
  EXPECT_EQ(Query(Target(),
                  "SELECT COUNT(*) FROM MUH_HAREKET M JOIN MUH_HESAP H ON H.ID = M.HESID WHERE "
                  "H.KOD <> M.HESKODU")[0][0],
            "0");
  // The demo's target has to include account 999.99.001 among its own accounts in use, or the
  // check below would prove less.
  EXPECT_TRUE(ownAccountsInUse_.count("999.99.001")) << "the demo's target lacks the case";
  const auto after = FirstColumn(Target(), "SELECT KOD FROM MUH_HESAP");
  // Every account the target used before the runs is still in its chart.
  for (const std::string& code : ownAccountsInUse_) EXPECT_TRUE(after.count(code)) << code;
}

// Compares the row counts taken after each run; any difference means the second run wrote rows.
TEST_F(DemoCardsRun, SecondRunAddsNothing) { EXPECT_EQ(countsAfterSecond_, countsAfterFirst_); }

}  // namespace
}  // namespace devir::test
