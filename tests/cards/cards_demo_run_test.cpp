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

#include "balances/run_tables.h"
#include "db/database.h"
#include "demo/demo.h"
#include "engine/progress_reporter.h"
#include "engine/transfer_context.h"
#include "run/run_phases.h"
#include "run/transfer_run.h"
#include "shell/integration_database.h"
#include "shell/name_value.h"
#include "shell/server_account.h"
#include "support/demo_runs.h"
#include "support/test_db.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// Each call opens its own attachment, reads every row in one transaction and closes, so a query
// sees what is committed and no connection outlives the call. Each value is turned into its
// display string, so rows of both databases compare as plain strings.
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

// Duplicates collapse and order is lost; each row must have at least one column.
std::set<std::string> FirstColumn(const std::string& path, const std::string& sql) {
  std::set<std::string> out;
  for (const Row& r : Query(path, sql)) out.insert(r[0]);
  return out;
}

// Card tables the run carries: natural key, the rows it takes.
struct CardTable {
  const char* table;
  const char* key;
  // An SQL condition on the unaliased table, appended after WHERE to pick the source rows the run
  // carries.
  const char* carried;
};
// For these five tables only active cards (DURUM = 1) are carried.
constexpr CardTable kCardTables[] = {{"STOK", "KOD", "DURUM = 1"},
                                     {"CARI", "KOD", "DURUM = 1"},
                                     {"KASA", "KOD", "DURUM = 1"},
                                     {"BANKA_HESAP", "HESNO", "DURUM = 1"},
                                     {"SBT_KIYMET", "KOD", "DURUM = 1"}};

// The families of recipes, excise, salesmen, routes, personnel, the small-business ledger,
// service, maintenance, POS and cash registers: natural key, and the source rows the rules carry
// (an agreement runs on at the transfer date, 2026-01-01).
struct OtherFamily {
  const char* table;
  const char* key;
  // Used as the WHERE condition of a reference query, where the table's alias is C; "1=1" carries
  // every row.
  const char* carried;
};
// For example, a recipe is carried only when its product is active and none of its lines uses a
// passive card. A fault definition is carried only when none of its lines does. A maintenance
// agreement is carried when it runs on at the transfer date and either names no account (-1) or an
// active one.
constexpr OtherFamily kOtherFamilies[] = {
    {"OTV", "KOD", "1=1"},
    {"PLASIYER", "KOD", "C.DURUM = 1"},
    {"ROTA", "KOD", "C.DURUM = 1"},
    {"URTREC", "KOD",
     "C.DURUM = 1 AND EXISTS (SELECT 1 FROM STOK P WHERE P.ID = C.STOKID AND P.DURUM = 1) AND "
     "NOT EXISTS (SELECT 1 FROM URTRECHAR H JOIN STOK K ON K.ID = H.KARTID WHERE H.URTRECID = "
     "C.ID AND K.DURUM <> 1)"},
    {"ISLDEF_HIZMAS", "KOD", "1=1"},
    {"PERS_YONETICI", "KOD", "1=1"},
    {"PERS_ISYERI", "KOD", "1=1"},
    {"PERSONEL", "KOD", "1=1"},
    {"POSAYAR", "KOD", "1=1"},
    {"POSKREDI", "NUMARA", "1=1"},
    {"POSKASA", "KASANO", "1=1"},
    {"POSKASIYER", "KOD", "1=1"},
    {"YAZARKASA", "KASANO", "1=1"},
    {"TEKSER_ARIZA_TANIM", "KOD",
     "NOT EXISTS (SELECT 1 FROM TEKSER_ARIZA_HAREKET H JOIN STOK K ON K.ID = H.KARTID WHERE "
     "H.OWNERID = C.ID AND K.DURUM <> 1)"},
    {"TEKNIK_SERVIS_SERI", "SERINO",
     "EXISTS (SELECT 1 FROM STOK K WHERE K.ID = C.STOKID AND K.DURUM = 1)"},
    {"CRM_BAKIM_FIS", "FISNO",
     "C.SOZLESME_BITTARIH >= '2026-01-01' AND (C.CARIID = -1 OR EXISTS (SELECT 1 FROM CARI A "
     "WHERE A.ID = C.CARIID AND A.DURUM = 1))"},
};

// The whole suite shares one generated demo and two runs made once in SetUpTestSuite; every test
// only reads the static state they leave. Target() is the copy taken after the first run, while
// demo_->target.file holds the state after the second.
class DemoCardsRun : public ::testing::Test {
 protected:
  // Natural keys are read before any run, so that WasThere can tell cards the target already had
  // from those the run added; the run count is two so that the second run can be checked against
  // the first.
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    demo_ = std::make_unique<demo::DemoResult>(GenerateTestDemo(dir_->Path().string(), 3));
    const std::string& target = demo_->target.file;

    for (const CardTable& t : kCardTables)
      keysBefore_[t.table] =
          FirstColumn(target, std::string("SELECT ") + t.key + " FROM " + t.table);
    for (const OtherFamily& f : kOtherFamilies)
      keysBefore_[f.table] =
          FirstColumn(target, std::string("SELECT ") + f.key + " FROM " + f.table);
    // Service names are kept as well, since a source service may match an existing one by name
    // instead of by code.
    keysBefore_["ISLDEF_HIZMAS.ADI"] = FirstColumn(target, "SELECT ADI FROM ISLDEF_HIZMAS");
    // Taken before the run, so that accounts the run might drop are still known.
    ownAccountsInUse_ = FirstColumn(target, kOwnAccountsInUse);

    // The file is copied between the runs so that tests can read the first run's result while the
    // live file goes on to the second run; the counts of both are kept for SecondRunAddsNothing.
    first_ = Run();
    afterFirst_ = dir_->File("after-first.fdb");
    fs::copy_file(target, afterFirst_);
    countsAfterFirst_ = Counts(target);
    second_ = Run();
    countsAfterSecond_ = Counts(target);
  }
  static void TearDownTestSuite() {
    // Released in reverse order of creation, the demo before the directory holding its files.
    demo_.reset();
    dir_.reset();
  }

  // Each call builds a fresh request from the demo's source and the target's period start, points
  // it at the next period, and runs the standard phases. mismatches_ and filled_ are overwritten
  // each time, so after SetUpTestSuite they hold the second run's.
  static RunResult Run() {
    TransferRequest r = DemoRequest(demo_->source, demo_->target.periodStart);
    IntoNextPeriod(r, *demo_);
    // The tables the cards phases fill from the source's columns, as the run noted them.
    RunPhases phases = StandardRunPhases();
    // The init-capture copies the original cards phase into the lambda. Capturing phases.cards by
    // reference would make the replaced phase call itself.
    phases.cards = [cards = phases.cards](TransferContext& ctx) {
      cards(ctx);
      // The filled tables are read inside the phase, while the context is still alive.
      filled_ = ctx.TargetShapes.Filled();
    };
    DemoRun run = RunDemoTransfer(r, *demo_, phases);
    mismatches_ = std::move(run.mismatches);
    return run.result;
  }

  // Rows of what the families write, per table (rows of other phases left out).
  static std::map<std::string, std::string> Counts(const std::string& path) {
    // Each count is kept as its display string; comparing two of these maps compares every listed
    // table at once.
    std::map<std::string, std::string> counts;
    for (const char* table : {"STOK",
                              "STK_BIRIM",
                              "STK_DEPOBILGI",
                              "STK_KOMBINI",
                              "STK_BARKOD",
                              "STK_MUADIL",
                              "STK_FIYAT",
                              "MEDIA",
                              "CARI",
                              "YETKILI",
                              "ADRES",
                              "NUFUS",
                              "CARI_BANKA",
                              "KASA",
                              "KASA_USERYET",
                              "BANKA_HESAP",
                              "SBT_KIYMET",
                              "SBT_KIYMET_AMORTISMAN",
                              "MUH_HESAP",
                              "OTV",
                              "OTV_HAR",
                              "PLASIYER",
                              "ROTA",
                              "ROTA_CARI",
                              "URTREC",
                              "URTRECHAR",
                              "ISLDEF_HIZMAS",
                              "MUH_BEYANNAME_TANIMI",
                              "PERS_YONETICI",
                              "PERS_ISYERI",
                              "PERSONEL",
                              "PERSONEL_AILE",
                              "POSAYAR",
                              "POSKREDI",
                              "POSKASA",
                              "POSKASIYER",
                              "YAZARKASA",
                              "TEKSER_ARIZA_TANIM",
                              "TEKSER_ARIZA_HAREKET",
                              "TEKNIK_SERVIS_SERI",
                              "CRM_BAKIM_FIS",
                              "CRM_BAKIM_SERVIS",
                              "CRM_BAKIM_HIZMET",
                              "CRM_SERVIS_FIS",
                              "CRM_SERVIS_ISTEK",
                              "PARAMETRE",
                              "KUR_BAGLANTI1",
                              "KUR_BAGLANTI2",
                              "TEVKIFAT",
                              "PERS_EKODEME_KESINTI",
                              "YETKI"})
      counts[table] = Query(path, std::string("SELECT COUNT(*) FROM ") + table)[0][0];
    // Only RECINFO rows of the listed table IDs count, so rows that other phases write are left
    // out.
    counts["RECINFO of cards"] = Query(
        path,
        "SELECT COUNT(*) FROM RECINFO WHERE TABLEID IN (1001, 1002, 1005, 1007, 1008, 1023, "
        "1028, 1029, 1030, 1033, 1036, 1037, 1039, 1042, 1043, 1051, 1054, 1056, 1057)")[0][0];
    // Counts the same line section that the asset lines check reads.
    counts["STK_FIS_HAR 13500"] =
        Query(path, "SELECT COUNT(*) FROM STK_FIS_HAR WHERE BOLUMID = 13500")[0][0];
    return counts;
  }

  // Codes of the target's accounts that its ledger lines or fixed assets use (among them its own,
  // which the source's chart lacks).
  static constexpr const char* kOwnAccountsInUse =
      "SELECT KOD FROM MUH_HESAP H WHERE EXISTS (SELECT 1 FROM MUH_HAREKET M WHERE M.HESID = H.ID) "
      "OR EXISTS (SELECT 1 FROM SBT_KIYMET S WHERE S.SBTKIYMETHES_ID = H.ID)";

  // Source() is never written by the runs, so it serves every test unchanged.
  static const std::string& Source() { return demo_->source.file; }
  // The first run's result, not the live file, which the second run has changed.
  static const std::string& Target() { return afterFirst_; }
  // True when the card of this natural key was in the target before the run.
  static bool WasThere(const char* table, const std::string& key) {
    // operator[] adds an empty set for a table without a snapshot, so such a table reports nothing
    // as there before.
    return keysBefore_[table].count(key) > 0;
  }

  static std::unique_ptr<TempDir> dir_;
  static std::unique_ptr<demo::DemoResult> demo_;
  static std::map<std::string, std::set<std::string>> keysBefore_;
  static std::set<std::string> ownAccountsInUse_;
  // Kept for BothRunsComplete, which checks outcomes and report lines of both.
  static RunResult first_, second_;
  static std::vector<MismatchRow> mismatches_;  // of the second run
  static std::set<std::string> filled_;         // of the second run
  static std::string afterFirst_;
  static std::map<std::string, std::string> countsAfterFirst_, countsAfterSecond_;
};

// Static data members declared in the class need these definitions at namespace scope.
std::unique_ptr<TempDir> DemoCardsRun::dir_;
std::unique_ptr<demo::DemoResult> DemoCardsRun::demo_;
std::map<std::string, std::set<std::string>> DemoCardsRun::keysBefore_;
std::set<std::string> DemoCardsRun::ownAccountsInUse_;
RunResult DemoCardsRun::first_, DemoCardsRun::second_;
std::vector<MismatchRow> DemoCardsRun::mismatches_;
std::set<std::string> DemoCardsRun::filled_;
std::string DemoCardsRun::afterFirst_;
std::map<std::string, std::string> DemoCardsRun::countsAfterFirst_,
    DemoCardsRun::countsAfterSecond_;

// A reference of a card: the column, the table it points to (by `idColumn`) and that table's
// natural key ("{}" stands for the table's alias). In the source the reference of a row the run
// does not link (`linked` false for it) counts as none; `notBuilt` marks a family whose cards
// are not linked yet, so that its references may be none in the target.
struct Reference {
  // With the defaults every source row counts as linked, the family is treated as built, rows are
  // joined by ID, and the source side reads the same column as the target.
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
  // "{}" stands for the referred table's alias; for example "{}.DURUM = 1" makes a reference to a
  // passive card read as NULL on the source side.
  std::string linked;
  bool notBuilt;
  std::string idColumn;
  std::string sourceColumn;  // what the source's value is taken from, when not the column
};

// A group is identified by its type and code together, so two groups that share a code under
// different types compare as different.
Reference Group(const std::string& column) { return {column, "GRUP", "{}.TIP || '/' || {}.KOD"}; }
Reference Account(const std::string& column) { return {column, "MUH_HESAP", "{}.KOD"}; }
Reference Currency(const std::string& column) { return {column, "DOVIZ", "{}.SEMBOL"}; }
Reference Vat(const std::string& column) { return {column, "KDV", "{}.ORAN"}; }
Reference AuthorizationCode() { return {"YETKIKODID", "YETKIKODU", "{}.ADI"}; }

// Each "{}" is replaced in turn, searching from the start again; for example "{}.TIP || '/' ||
// {}.KOD" with alias R3 becomes "R3.TIP || '/' || R3.KOD". The loop ends because an alias contains
// no "{}".
std::string Replace(std::string text, const std::string& alias) {
  for (size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, alias);
  return text;
}

// "SELECT C.<key>, <natural key of each reference> FROM <table> C LEFT JOIN ... WHERE <filter>"
std::string ReferenceQuery(const char* table, const char* key, const std::string& filter,
                           const std::vector<Reference>& refs, bool source) {
  // Column 0 is the card's natural key and column i the natural key of refs[i - 1]; the tests rely
  // on this offset of one.
  std::string columns = std::string("C.") + key, joins;
  for (size_t i = 0; i < refs.size(); ++i) {
    const Reference& r = refs[i];
    // Each reference gets its own alias R<i>, so one table can be joined several times, such as
    // STOK for the owner card.
    const std::string alias = "R" + std::to_string(i);
    // Only the source side uses sourceColumn; the target side always reads the column itself.
    const std::string value = source && !r.sourceColumn.empty() ? r.sourceColumn : "C." + r.column;
    // A LEFT JOIN keeps the card row when its reference is -1 or joins nothing; the natural key
    // then reads as NULL.
    joins +=
        " LEFT JOIN " + r.table + " " + alias + " ON " + alias + "." + r.idColumn + " = " + value;
    std::string natural = Replace(r.key, alias);
    // On the source side, a reference that is not linked turns into NULL. For example, linked
    // "{}.DURUM = 1" with alias R6 gives "IIF(R6.DURUM = 1, R6.KOD, NULL)", which is NULL for a
    // passive card and for one not joined at all.
    if (source) natural = "IIF(" + Replace(r.linked, alias) + ", " + natural + ", NULL)";
    columns += ", " + natural;
  }
  return "SELECT " + columns + " FROM " + table + " C" + joins + " WHERE " + filter;
}

TEST_F(DemoCardsRun, BothRunsComplete) {
  // The run's message is printed when a run did not complete.
  EXPECT_EQ(first_.outcome, RunOutcome::kCompleted) << first_.message;
  EXPECT_EQ(second_.outcome, RunOutcome::kCompleted) << second_.message;
  // Only steps not built yet are reported.
  EXPECT_TRUE(OnlyStepsNotBuilt(first_.reportLines));
  EXPECT_TRUE(OnlyStepsNotBuilt(second_.reportLines));
}

// Failures are printed for the first three missing keys of a table only, but every missing key is
// counted.
TEST_F(DemoCardsRun, EveryCarriedCardIsInTheTarget) {
  for (const CardTable& t : kCardTables) {
    const auto source = FirstColumn(
        Source(), std::string("SELECT ") + t.key + " FROM " + t.table + " WHERE " + t.carried);
    const auto target = FirstColumn(Target(), std::string("SELECT ") + t.key + " FROM " + t.table);
    int missing = 0;
    for (const std::string& key : source)
      if (!target.count(key) && ++missing <= 3) {
        ADD_FAILURE() << t.table << " " << key << " missing";
      }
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
  // A payment plan counts as linked only while it is active.
  const Reference plan{"", "OT_PLAN", "{}.KOD", "{}.DURUM = 1"};
  auto Plan = [&](const char* column) {
    Reference r = plan;
    r.column = column;
    return r;
  };
  const Reference stockCard{"", "STOK", "{}.KOD", "{}.DURUM = 1"};
  // For the retail VAT rate the source side falls back to KDVID when KDVIDPERAKENDE is -1, so in
  // that case the target is expected to hold the wholesale rate. Departments are joined by NOSU,
  // not by ID.
  std::vector<Reference> stock = {Vat("KDVID"),
                                  {"KDVIDPERAKENDE", "KDV", "{}.ORAN", "1=1", false, "ID",
                                   "IIF(C.KDVIDPERAKENDE = -1, C.KDVID, C.KDVIDPERAKENDE)"},
                                  {"OTVID", "OTV", "{}.KOD"},
                                  {"DEPOID", "DEPO", "{}.KOD"},
                                  {"DEPARTMANID", "DEPARTMAN", "{}.NOSU", "1=1", false, "NOSU"},
                                  AuthorizationCode(),
                                  {"OWNER_STOK_ID", "STOK", "{}.KOD", "{}.DURUM = 1"}};
  for (const char* c :
       {"MUHHES_YI_ALIS", "MUHHES_YI_SATIS", "MUHHES_SAIR_GIRISLER", "MUHHES_SAIR_CIKISLAR",
        "MUHHES_FIRE", "MUHHES_SARF", "MUHHES_URETIMDEN_GIRIS"})
    stock.push_back(Account(c));
  // These accounts read as none on the source side for service cards (KARTTIPI 'H'), which take
  // none of them.
  for (const char* c : {"MUHHES_YI_ALISIADE", "MUHHES_YI_SATISIADE", "MUHHES_YD_SATIS",
                        "MUHHES_YD_SATISIADE", "MUHHES_FFARK_ALIS", "MUHHES_FFARK_SATIS"}) {
    Reference r = Account(c);
    r.sourceColumn = "IIF(C.KARTTIPI = 'H', -1, C." + std::string(c) + ")";  // none for services
    stock.push_back(r);
  }
  for (int i = 1; i <= 10; ++i) stock.push_back(Group("OZELGRUP" + std::to_string(i)));

  // The references of current accounts: plans, courier and purchase or sale groups, currency,
  // ledger accounts, authorization code, salesman and five special groups.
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
                                     {"PLASIYERID", "PLASIYER", "{}.KOD", "{}.DURUM = 1"}};
  for (int i = 1; i <= 5; ++i) accounts.push_back(Group("OZELGRUP" + std::to_string(i)));

  const std::vector<Reference> boxes = {Currency("DOVIZID"),          Account("MUHHES_KASA"),
                                        Group("OZELGRUP1"),           Group("OZELGRUP2"),
                                        {"SUBEID", "SUBE", "{}.KOD"}, AuthorizationCode()};
  // A bank account's expense card (MASRAFID) is a stock card that counts only while it is active,
  // followed by its seven ledger accounts.
  std::vector<Reference> banks = {Currency("DOVIZID"), AuthorizationCode(), Group("OZELGRUP1"),
                                  Group("OZELGRUP2")};
  banks.push_back(stockCard);
  banks.back().column = "MASRAFID";
  for (const char* c :
       {"MUHHES_BANKAMEVDUAT", "MUHHES_KESILENCEK", "MUHHES_TAKASCEK", "MUHHES_TAHSILSENET",
        "MUHHES_TEMINATCEK", "MUHHES_TEMINATSENET", "MUHHES_POS"})
    banks.push_back(Account(c));
  // Units and departments of fixed assets are groups; their VAT rates are matched by rate.
  std::vector<Reference> assets = {Group("BIRIMID"),      Group("DEPARTMANID"),
                                   Vat("KDVID"),          Vat("IND_ALISKDVID"),
                                   Vat("HES_SATISKDVID"), AuthorizationCode()};
  for (const char* c : {"SBTKIYMETHES_ID", "MHES_AKH_ID", "MHES_SKH_ID", "MHES_SKAR_ID",
                        "MHES_SZARAR_ID", "MHES_AMORT_GIDER_ID", "MHES_BIRIK_AMORT_ID"})
    assets.push_back(Account(c));
  for (int i = 1; i <= 10; ++i) assets.push_back(Group("OZELGRUP" + std::to_string(i)));

  const struct {
    const char* table;
    const char* key;
    const std::vector<Reference>* refs;
  } families[] = {{"STOK", "KOD", &stock},
                  {"CARI", "KOD", &accounts},
                  {"KASA", "KOD", &boxes},
                  {"BANKA_HESAP", "HESNO", &banks},
                  {"SBT_KIYMET", "KOD", &assets}};
  // Target rows are keyed by natural key. Source rows are the active cards, and cards the target
  // already had are skipped, since only new cards must mirror the source.
  for (const auto& f : families) {
    std::map<std::string, Row> target;
    for (Row& r : Query(Target(), ReferenceQuery(f.table, f.key, "1=1", *f.refs, false)))
      target[r[0]] = std::move(r);
    int checked = 0, wrong = 0;
    for (const Row& s :
         Query(Source(), ReferenceQuery(f.table, f.key, "C.DURUM = 1", *f.refs, true))) {
      if (WasThere(f.table, s[0])) continue;
      ++checked;
      const auto t = target.find(s[0]);
      // A new card missing from the target stops the whole test, since its references cannot be
      // compared.
      ASSERT_NE(t, target.end()) << f.table << " " << s[0];
      for (size_t i = 1; i < s.size(); ++i) {
        const Reference& r = (*f.refs)[i - 1];
        // A value passes when both sides show the same natural key, or when the family is not
        // built yet and the target shows a null.
        const bool ok = t->second[i] == s[i] || (r.notBuilt && t->second[i] == "<null>");
        if (!ok && ++wrong <= 5) {
          ADD_FAILURE() << f.table << " " << s[0] << "." << r.column << ": target " << t->second[i]
                        << ", source " << s[i];
        }
      }
    }
    // Guards against passing with nothing compared, as when every source card was already in the
    // target.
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
  // Multisets keep duplicate rows apart, so a sub-record carried twice or left out shows as a
  // difference; rows of cards the target had are left out on both sides.
  for (const auto& s : subRecords) {
    std::multiset<Row> source, target;
    for (Row& r : Query(Source(), s.sql)) {
      if (!WasThere(s.owner, r[0])) source.insert(std::move(r));
    }
    // The source's own depreciation references are its vouchers; the target's show the split.
    const bool depreciation = std::string(s.name) == "depreciation";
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
    std::erase_if(source, [&](const Row& r) { return passive.count(r[0]) > 0; });
    // An empty source would make the comparison pass with nothing checked.
    EXPECT_FALSE(source.empty()) << s.name;
    EXPECT_TRUE(source == target) << s.name << ": " << source.size() << " in the source, "
                                  << target.size() << " in the target";
  }

  // Equivalents of active cards, and prices with a name or a register number of active cards.
  const char* equivalents =
      "SELECT A.KOD, B.KOD FROM STK_MUADIL S JOIN STOK A ON A.ID = S.MAINSTOKID JOIN STOK B ON "
      "B.ID = S.SUBSTOKID";
  // Pairs are compared as sets, so multiplicity is ignored; only pairs with both cards active are
  // expected.
  std::multiset<Row> sourcePairs, targetPairs;
  for (Row& r : Query(Source(), std::string(equivalents) + " WHERE A.DURUM = 1 AND B.DURUM = 1"))
    sourcePairs.insert(std::move(r));
  for (Row& r : Query(Target(), equivalents)) targetPairs.insert(std::move(r));
  EXPECT_FALSE(sourcePairs.empty());
  EXPECT_TRUE(std::set<Row>(sourcePairs.begin(), sourcePairs.end()) ==
              std::set<Row>(targetPairs.begin(), targetPairs.end()));

  // {C} and {P} each appear once and are replaced by one find and replace each.
  const std::string prices =
      "SELECT O.KOD, S.BOLUMID, S.TIP, N.TIP || '/' || N.KOD, S.KASAFIYATNO, B.TIP || '/' || "
      "B.KOD, S.FIYAT, D.SEMBOL, {C}, {P} FROM STK_FIYAT S JOIN STOK O ON O.ID = S.STOKID LEFT "
      "JOIN GRUP N ON N.ID = S.ADIID LEFT JOIN GRUP B ON B.ID = S.BIRIMID LEFT JOIN DOVIZ D ON "
      "D.ID = S.DOVIZID LEFT JOIN CARI C ON C.ID = S.CARIID LEFT JOIN OT_PLAN P ON P.ID = "
      "S.OTPLANID";
  // References to passive accounts and plans are none in the target.
  auto WithAccount = [&](bool source) {
    std::string sql = prices;
    sql.replace(sql.find("{C}"), 3, source ? "IIF(C.DURUM = 1, C.KOD, NULL)" : "C.KOD");
    sql.replace(sql.find("{P}"), 3, source ? "IIF(P.DURUM = 1, P.KOD, NULL)" : "P.KOD");
    return sql;
  };
  std::multiset<Row> sourcePrices, targetPrices;
  // Carried prices are those of active cards that either have a name and register price number 0,
  // or have no name (-1) and a register number of 1 or more.
  for (Row& r : Query(Source(), WithAccount(true) +
                                    " WHERE O.DURUM = 1 AND ((S.ADIID <> -1 AND S.KASAFIYATNO = "
                                    "0) OR (S.ADIID = -1 AND S.KASAFIYATNO >= 1))"))
    sourcePrices.insert(std::move(r));
  // The target side takes every price row, so any extra price fails the comparison as well as a
  // missing one.
  for (Row& r : Query(Target(), WithAccount(false))) targetPrices.insert(std::move(r));
  EXPECT_FALSE(sourcePrices.empty());
  EXPECT_TRUE(sourcePrices == targetPrices)
      << sourcePrices.size() << " prices to carry, " << targetPrices.size() << " in the target";
}

// Cards the target had keep ledger accounts: where the source's card has one, so has the
// target's, and it is the account of the same code.
TEST_F(DemoCardsRun, CardsThatStayHaveTheSourcesLedgerAccounts) {
  // Every ledger account column of the five card tables, compared by account code.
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
    for (const char* c : t.columns) refs.push_back(Account(c));
    std::map<std::string, Row> source;
    // Read without the linking condition, so raw account codes of the source are compared.
    for (Row& r : Query(Source(), ReferenceQuery(t.table, t.key, "C.DURUM = 1", refs, false)))
      source[r[0]] = std::move(r);
    int checked = 0;
    for (const Row& r : Query(Target(), ReferenceQuery(t.table, t.key, "1=1", refs, false))) {
      if (!WasThere(t.table, r[0])) continue;
      const auto s = source.find(r[0]);
      // Target cards that are absent from the active source are skipped.
      if (s == source.end()) continue;
      ++checked;
      for (size_t i = 1; i < r.size(); ++i)
        EXPECT_EQ(r[i], s->second[i]) << t.table << " " << r[0] << "." << t.columns[i - 1];
    }
    EXPECT_GT(checked, 0) << t.table;
  }
}

TEST_F(DemoCardsRun, TargetsLedgerLinesKeepTheirAccountsAndItsOwnAccountsStay) {
  // No ledger line is left at -1 while an account of its code exists in the new chart.
  EXPECT_EQ(Query(Target(),
                  "SELECT COUNT(*) FROM MUH_HAREKET M WHERE M.HESID = -1 AND EXISTS (SELECT 1 "
                  "FROM MUH_HESAP H WHERE H.KOD = M.HESKODU)")[0][0],
            "0");
  // No line points at an account whose code differs from the code the line records.
  EXPECT_EQ(Query(Target(),
                  "SELECT COUNT(*) FROM MUH_HAREKET M JOIN MUH_HESAP H ON H.ID = M.HESID WHERE "
                  "H.KOD <> M.HESKODU")[0][0],
            "0");
  // The demo must include an account of the target's own in use, or the loop below would prove
  // nothing.
  EXPECT_TRUE(ownAccountsInUse_.count("999.99.001")) << "the demo's target lacks the case";
  const auto after = FirstColumn(Target(), "SELECT KOD FROM MUH_HESAP");
  for (const std::string& code : ownAccountsInUse_) EXPECT_TRUE(after.count(code)) << code;
}

// Every card of these families that the rules carry is in the target, its references joining
// rows of the same natural key (none where the source's row is not carried); one query per
// family.
TEST_F(DemoCardsRun, OtherFamiliesCarryTheirCardsWithTheirReferences) {
  const Reference stockCard{"STOKID", "STOK", "{}.KOD", "{}.DURUM = 1"};
  const Reference account{"CARIID", "CARI", "{}.KOD", "{}.DURUM = 1"};
  const Reference branch{"SUBEID", "SUBE", "{}.KOD"};
  const Reference depot{"DEPOID", "DEPO", "{}.KOD"};
  // The list is taken by value, n special groups are appended, and the authorization code comes
  // last.
  auto Groups = [](std::vector<Reference> refs, int n) {
    for (int i = 1; i <= n; ++i) refs.push_back(Group("OZELGRUP" + std::to_string(i)));
    refs.push_back(AuthorizationCode());
    return refs;
  };
  // The nine manager columns of a workplace all refer to PERS_YONETICI by code.
  auto Managers = [] {
    std::vector<Reference> refs;
    for (const char* c : {"ISVERENID", "ORTAK1ID", "ORTAK2ID", "YONETICI1ID", "YONETICI2ID",
                          "DEVIRALANID", "TASORANID", "VEKILID", "IHALEID"})
      refs.push_back({c, "PERS_YONETICI", "{}.KOD"});
    refs.push_back(AuthorizationCode());
    return refs;
  };
  // POSKREDI reads HESID twice. With HESTIP 0 it is a current account, otherwise a bank account.
  // Each key is NULL for the other type, so both columns compare whichever table the row uses.
  const std::map<std::string, std::vector<Reference>> refs = {
      {"OTV",
       {Account("MUHHES_ALIS"), Account("MUHHES_SATIS"), Account("MUHHES_ALISIADE"),
        Account("MUHHES_SATISIADE"), Account("MUHHES_OTVIND"), AuthorizationCode()}},
      {"PLASIYER", Groups({}, 5)},
      {"ROTA", Groups({{"PLASIYERID", "PLASIYER", "{}.KOD", "{}.DURUM = 1"}}, 5)},
      {"URTREC", Groups({stockCard, depot, Group("BIRIMID"), branch, Group("GENELGRUP1"),
                         Group("GENELGRUP2")},
                        2)},
      {"ISLDEF_HIZMAS", Groups({Group("BIRIMID"), Vat("KDVID")}, 2)},
      {"PERS_YONETICI", {Group("UYRUKID"), AuthorizationCode()}},
      {"PERS_ISYERI", Managers()},
      {"PERSONEL",
       {{"ISYERIID", "PERS_ISYERI", "{}.KOD"},
        account,
        Group("GOREVID"),
        Group("DEPARTMANID"),
        Group("UYRUKID"),
        Group("CIKISSEBEPID"),
        Group("KANUNNOID"),
        AuthorizationCode()}},
      {"POSAYAR", {}},
      {"POSKREDI",
       {{"AYARID", "POSAYAR", "{}.KOD"},
        {"HESID", "BANKA_HESAP", "IIF(C.HESTIP <> 0, {}.HESNO, NULL)", "{}.DURUM = 1"},
        {"HESID", "CARI", "IIF(C.HESTIP = 0, {}.KOD, NULL)", "{}.DURUM = 1"}}},
      {"POSKASA", {depot, account, {"AYARID", "POSAYAR", "{}.KOD"}, branch, AuthorizationCode()}},
      {"POSKASIYER", {account, AuthorizationCode()}},
      {"YAZARKASA", {branch, AuthorizationCode()}},
      {"TEKSER_ARIZA_TANIM", {AuthorizationCode()}},
      {"TEKNIK_SERVIS_SERI", {stockCard, AuthorizationCode()}},
      {"CRM_BAKIM_FIS", {account, Group("OZELGRUP1"), Group("OZELGRUP2")}},
  };
  for (const OtherFamily& f : kOtherFamilies) {
    // at() throws for a family without an entry; every table of kOtherFamilies has one.
    const std::vector<Reference>& r = refs.at(f.table);
    std::map<std::string, Row> target;
    for (Row& row : Query(Target(), ReferenceQuery(f.table, f.key, "1=1", r, false)))
      target[row[0]] = std::move(row);
    // Ledger accounts also match by name.
    std::set<std::string> namesake;
    // Services whose name the target already had are skipped, as they may have matched an existing
    // service by name rather than by code.
    if (std::string(f.table) == "ISLDEF_HIZMAS")
      for (const Row& row : Query(Source(), "SELECT KOD, ADI FROM ISLDEF_HIZMAS"))
        if (keysBefore_["ISLDEF_HIZMAS.ADI"].count(row[1])) namesake.insert(row[0]);
    int checked = 0, wrong = 0;
    for (const Row& s : Query(Source(), ReferenceQuery(f.table, f.key, f.carried, r, true))) {
      if (WasThere(f.table, s[0]) || namesake.count(s[0])) continue;
      ++checked;
      const auto t = target.find(s[0]);
      // A missing card counts as wrong instead of stopping the test, so the remaining families are
      // still checked.
      if (t == target.end()) {
        if (++wrong <= 5) ADD_FAILURE() << f.table << " " << s[0] << " missing";
        continue;
      }
      for (size_t i = 1; i < s.size(); ++i)
        if (t->second[i] != s[i] && ++wrong <= 5) {
          ADD_FAILURE() << f.table << " " << s[0] << "." << r[i - 1].column << ": target "
                        << t->second[i] << ", source " << s[i];
        }
    }
    EXPECT_GT(checked, 0) << f.table;
    EXPECT_EQ(wrong, 0) << f.table;
  }
}

// Every reference the families of this run wrote, in their cards and detail rows, joins a row
// of the target or is none (-1).
TEST_F(DemoCardsRun, OtherFamiliesReferencesJoinTheTargetOrAreNone) {
  const struct {
    const char* table;
    const char* column;
    const char* refers;  // table, joined by ID
  } references[] = {
      {"OTV", "MUHHES_ALIS", "MUH_HESAP"},
      {"OTV_HAR", "OTVID", "OTV"},
      {"OTV_HAR", "BIRIMID", "GRUP"},
      {"STOK", "OTVID", "OTV"},
      {"CARI", "PLASIYERID", "PLASIYER"},
      {"ROTA", "PLASIYERID", "PLASIYER"},
      {"ROTA_CARI", "ROTAID", "ROTA"},
      {"ROTA_CARI", "CARIID", "CARI"},
      {"URTREC", "STOKID", "STOK"},
      {"URTRECHAR", "URTRECID", "URTREC"},
      {"URTRECHAR", "KARTID", "STOK"},
      {"URTRECHAR", "DEPOID", "DEPO"},
      {"ISLDEF_HIZMAS", "KDVID", "KDV"},
      {"PERS_ISYERI", "ISVERENID", "PERS_YONETICI"},
      {"PERSONEL", "ISYERIID", "PERS_ISYERI"},
      {"PERSONEL", "CARIID", "CARI"},
      {"PERSONEL_AILE", "KARTID", "PERSONEL"},
      {"POSKREDI", "AYARID", "POSAYAR"},
      {"POSKASA", "AYARID", "POSAYAR"},
      {"POSKASA", "CARIID", "CARI"},
      {"POSKASA", "DEPOID", "DEPO"},
      {"POSKASIYER", "CARIID", "CARI"},
      {"YAZARKASA", "SUBEID", "SUBE"},
      {"TEKSER_ARIZA_HAREKET", "OWNERID", "TEKSER_ARIZA_TANIM"},
      {"TEKSER_ARIZA_HAREKET", "KARTID", "STOK"},
      {"TEKNIK_SERVIS_SERI", "STOKID", "STOK"},
      {"CRM_BAKIM_FIS", "CARIID", "CARI"},
      {"CRM_BAKIM_SERVIS", "FISID", "CRM_BAKIM_FIS"},
      {"CRM_BAKIM_HIZMET", "FISID", "CRM_BAKIM_FIS"},
      {"CRM_BAKIM_HIZMET", "ARIZAID", "TEKSER_ARIZA_TANIM"},
      {"CRM_SERVIS_FIS", "CRMSERVISID", "CRM_BAKIM_SERVIS"},
      {"CRM_SERVIS_FIS", "PERSONEL_ID", "USERS"},
      {"CRM_SERVIS_ISTEK", "FISID", "CRM_SERVIS_FIS"},
      {"CRM_SERVIS_ISTEK", "HIZMETID", "CRM_BAKIM_HIZMET"},
      {"KUR_BAGLANTI2", "KURBAG1ID", "KUR_BAGLANTI1"},
      {"KUR_BAGLANTI2", "DOVIZID", "DOVIZ"},
      {"TEVKIFAT", "MUHHES_KDV_ALIS", "MUH_HESAP"},
      {"YETKI", "USERID", "USERS"},
  };
  for (const auto& r : references) {
    // Built for each pair, for example "SELECT COUNT(*) FROM OTV_HAR C WHERE C.OTVID <> -1 AND NOT
    // EXISTS (SELECT 1 FROM OTV R WHERE R.ID = C.OTVID)". A NULL value fails "<> -1" and so is not
    // counted.
    const std::string sql = std::string("SELECT COUNT(*) FROM ") + r.table + " C WHERE C." +
                            r.column + " <> -1 AND NOT EXISTS (SELECT 1 FROM " + r.refers +
                            " R WHERE R.ID = C." + r.column + ")";
    EXPECT_EQ(Query(Target(), sql)[0][0], "0") << r.table << "." << r.column;
  }
  // The details of what was carried came along.
  for (const char* table :
       {"OTV_HAR", "ROTA_CARI", "URTRECHAR", "PERSONEL_AILE", "TEKSER_ARIZA_HAREKET",
        "CRM_BAKIM_SERVIS", "CRM_SERVIS_ISTEK", "KUR_BAGLANTI2", "TEVKIFAT", "YETKI"})
    EXPECT_NE(countsAfterFirst_.at(table), "0") << table;
}

// After the chart copy the accounting keys (10300) hold the target's accounts and the ledger
// keys (13401) the target's small-business ledger accounts, of the source's codes; the default
// depots (11500) name the target's depots.
TEST_F(DemoCardsRun, ParameterSectionsHoldTargetIds) {
  // The section's first PARAMETRE row is split into its name=value lines; at() throws when the
  // section has no row.
  auto Section = [](const std::string& path, int section) {
    return SplitLines(
        Query(path, "SELECT PARAMETRE FROM PARAMETRE WHERE BOLUMID = " + std::to_string(section))
            .at(0)
            .at(0));
  };
  // Maps each row's ID, as displayed, to its natural key.
  auto Codes = [](const std::string& path, const char* table, const char* key) {
    std::map<std::string, std::string> codes;
    for (const Row& r : Query(path, std::string("SELECT ID, ") + key + " FROM " + table))
      codes[r[0]] = r[1];
    return codes;
  };
  // Services are keyed "code|name" so that a match by either part is accepted; plain keys hold
  // settings and are skipped.
  const struct {
    int section;
    const char* table;
    const char* key;
    bool depots;                  // keys "DEF_DEPO_<user>"
    std::set<std::string> plain;  // keys that hold settings, not cards
  } sections[] = {{10300, "MUH_HESAP", "KOD", false, {"003", "010"}},
                  {13401, "ISLDEF_HIZMAS", "KOD || '|' || ADI", false, {}},
                  {11500, "DEPO", "KOD", true, {}}};
  for (const auto& sec : sections) {
    const auto sourceCodes = Codes(Source(), sec.table, sec.key);
    const auto targetCodes = Codes(Target(), sec.table, sec.key);
    const NameValueLines source = Section(Source(), sec.section);
    const NameValueLines target = Section(Target(), sec.section);
    int checked = 0;
    for (const std::string& line : source) {
      // The key is the part before '='; a line without '=' is taken whole.
      const std::string name = line.substr(0, line.find('='));
      if (sec.plain.count(name)) continue;
      // Every non-plain key of the source must name a row of the source's table.
      const auto code = sourceCodes.find(LineValue(source, name));
      ASSERT_NE(code, sourceCodes.end()) << sec.section << " " << name;
      // A user's default sits under the user's target ID; that of a user who is gone is dropped.
      std::string targetName = name;
      // After the nine characters of "DEF_DEPO_" comes the user's source ID; for example
      // "DEF_DEPO_4" looks up user 4. DEF_DEPO_-1 keeps its name. A user missing from the source
      // must leave no key in the target; otherwise the key is renamed to the ID of the target's
      // only user with that user name.
      if (sec.depots && name != "DEF_DEPO_-1") {
        const auto users =
            Query(Source(), "SELECT USERNAME FROM USERS WHERE ID = " + name.substr(9));
        if (users.empty()) {
          EXPECT_EQ(LineValue(target, name), "") << name;
          continue;
        }
        const auto ids =
            Query(Target(), "SELECT ID FROM USERS WHERE USERNAME = '" + users[0][0] + "'");
        ASSERT_EQ(ids.size(), 1u) << users[0][0];
        targetName = "DEF_DEPO_" + ids[0][0];
      }
      ++checked;
      // The target's value must name a row of the target's table.
      const auto held = targetCodes.find(LineValue(target, targetName));
      ASSERT_NE(held, targetCodes.end()) << sec.section << " " << targetName;
      // Ledger accounts match by code or by name ("code|name").
      const auto bar = code->second.find('|');
      const bool same =
          held->second == code->second ||
          (bar != std::string::npos &&
           (held->second.substr(0, held->second.find('|')) == code->second.substr(0, bar) ||
            held->second.substr(held->second.find('|')) == code->second.substr(bar)));
      EXPECT_TRUE(same) << sec.section << " " << targetName << ": " << held->second << ", "
                        << code->second;
    }
    // At least one key of each section must have been compared.
    EXPECT_GT(checked, 0) << sec.section;
  }
}

// The tax base each personnel reached in the closing year (what a previous workplace brought and
// the months' own bases) is what the new period starts from: the last month carried for the day
// counts holds it in the target. Personnel matched by code; only those paid in December count.
TEST_F(DemoCardsRun, PersonnelKeepTheClosingYearsTaxBase) {
  // Bases are summed per personnel code over the closing year's months; only those whose last
  // month is 12 are kept.
  std::map<std::string, std::string> reached;
  for (const Row& r :
       Query(Source(),
             "SELECT P.KOD, P.ONCEISYERKMAT + SUM(A.GELIRVERMAT), MAX(A.AY) FROM PERSONEL P JOIN "
             "PERS_PUANTAJ_AYLIK A ON A.PERSONELID = P.ID WHERE A.YIL = 2025 AND A.AY BETWEEN 1 "
             "AND 12 GROUP BY P.KOD, P.ONCEISYERKMAT"))
    if (r[2] == "12") reached[r[0]] = r[1];
  // More than ten personnel are required, so that the comparison covers a real spread of cases.
  ASSERT_GT(reached.size(), 10u);

  std::map<std::string, std::string> carried;
  // Read from the target's carried row for month 12; the map comparison needs the same personnel
  // with the same displayed amounts.
  for (const Row& r : Query(Target(),
                            "SELECT P.KOD, D.KUMVERGIMAT + D.GELIRVERMAT FROM "
                            "PERS_PUANTAJ_AYLIK_DEVIR D JOIN PERSONEL P ON P.ID = D.PERSONELID "
                            "WHERE D.YIL = 2025 AND D.AY = 12"))
    carried[r[0]] = r[1];
  EXPECT_EQ(carried, reached);
}

// Equal maps mean that every listed table, and the filtered RECINFO and asset line counts, have
// the same number of rows after the second run as after the first.
TEST_F(DemoCardsRun, SecondRunAddsNothing) { EXPECT_EQ(countsAfterSecond_, countsAfterFirst_); }

// The opening lines of every ledger, by their cards' natural keys, and the opening vouchers that
// hold none.
std::multiset<std::string> OpeningLines(const std::string& path) {
  // Each row becomes one string, with '|' after every value and a letter per ledger, so lines of
  // different ledgers never compare equal. Inner joins drop lines whose card, currency or depot is
  // missing.
  std::multiset<std::string> lines;
  const char* queries[] = {
      "SELECT 'C', K.KOD, D.SEMBOL, H.ISLEMTIPI, H.TUTAR, H.YEREL_TUTAR, H.SUBEID, H.TARIH, "
      "H.TAKSITNO FROM CARI_HAREKET H JOIN CARI K ON K.ID = H.CARIID JOIN DOVIZ D ON D.ID = "
      "H.DOVIZID WHERE H.OWN_BOLUMID = 13100 AND H.FISTIPI = 10",
      "SELECT 'K', K.KOD, D.SEMBOL, H.ISLEMTIPI, H.TUTAR, H.YEREL_TUTAR, H.SUBEID FROM "
      "KASA_HAREKET H JOIN KASA K ON K.ID = H.KASAID JOIN DOVIZ D ON D.ID = H.DOVIZID WHERE "
      "H.OWN_BOLUMID = 13130 AND H.FISTIPI = 10",
      "SELECT 'B', K.HESNO, D.SEMBOL, H.ISLEMTIPI, H.TUTAR, H.YEREL_TUTAR, H.SUBEID FROM "
      "BANKA_HAREKET H JOIN BANKA_HESAP K ON K.ID = H.HESAPID JOIN DOVIZ D ON D.ID = H.DOVIZID "
      "WHERE H.OWN_BOLUMID = 13160 AND H.FISTIPI = 10",
      "SELECT 'S', K.KOD, P.KOD, H.ISLEMTIPI, H.MIKTAR, H.TUTAR FROM STK_FIS_HAR H JOIN STOK K ON "
      "K.ID = H.KARTID JOIN DEPO P ON P.ID = H.DEPOID WHERE H.BOLUMID = 11002 AND H.FISTIP = 10"};
  for (const char* sql : queries)
    for (const Row& r : Query(path, sql)) {
      std::string line;
      for (const std::string& v : r) line += v + "|";
      lines.insert(line);
    }
  return lines;
}

// Current account and bank opening vouchers without lines of their own section, followed by stock
// opening vouchers without any line.
Rows EmptyOpeningVouchers(const std::string& path) {
  Rows empty = Query(
      path,
      "SELECT F.BOLUMID, F.FISNO FROM CARI_FIS F WHERE F.FISTIP = 10 AND F.OWN_BOLUMID = -1 AND "
      "((F.BOLUMID = 13100 AND NOT EXISTS (SELECT 1 FROM CARI_HAREKET H WHERE H.OWNERID = F.ID "
      "AND H.OWN_BOLUMID = 13100 AND H.FISTIPI = 10)) OR (F.BOLUMID = 13160 AND NOT EXISTS "
      "(SELECT 1 FROM BANKA_HAREKET H WHERE H.OWNERID = F.ID AND H.OWN_BOLUMID = 13160 AND "
      "H.FISTIPI = 10)))");
  for (Row& r : Query(path,
                      "SELECT F.BOLUMID, F.FISNO FROM STK_FIS F WHERE F.BOLUMID = 11002 AND "
                      "F.TIP = 10 AND NOT EXISTS (SELECT 1 FROM STK_FIS_HAR H WHERE H.STKFISID = "
                      "F.ID)"))
    empty.push_back(std::move(r));
  return empty;
}

// The opening vouchers by section and branch (stock: by depot).
Rows OpeningVouchers(const std::string& path) {
  // Sorted by letter, section or depot, and branch, so that two databases compare row by row.
  return Query(path,
               "SELECT 'C', BOLUMID, SUBEID FROM CARI_FIS WHERE FISTIP = 10 AND OWN_BOLUMID = -1 "
               "AND BOLUMID IN (13100, 13130, 13160) UNION ALL SELECT 'S', DEPOID, 0 FROM STK_FIS "
               "WHERE BOLUMID = 11002 AND TIP = 10 ORDER BY 1, 2, 3");
}

// The copy taken after the first run is compared with the live file after the second.
TEST_F(DemoCardsRun, SecondRunLeavesTheSameOpeningLinesAndNoEmptyVoucher) {
  const std::string& second = demo_->target.file;
  EXPECT_FALSE(OpeningLines(Target()).empty());
  EXPECT_EQ(OpeningLines(second), OpeningLines(Target()));
  EXPECT_EQ(OpeningVouchers(second), OpeningVouchers(Target()));
  EXPECT_EQ(EmptyOpeningVouchers(Target()), Rows{});
  EXPECT_EQ(EmptyOpeningVouchers(second), Rows{});
}

// The run's checks compare the tables the run will fill before it writes: every table the
// phases filled from the source's columns is among them.
TEST_F(DemoCardsRun, TheRunsChecksKnowEveryTableTheRunFills) {
  // Only the tables that the default options list as filled from the source's columns count as
  // known.
  TransferOptions options;
  std::set<std::string> known;
  for (const RunTable& t : RunTables(options, false))
    if (t.filling == RunTable::Filling::kSourceColumns) known.insert(t.table);
  // An empty filled_ would let the loop pass without checking anything.
  ASSERT_FALSE(filled_.empty());
  for (const std::string& table : filled_) EXPECT_EQ(known.count(table), 1u) << table;
}

TEST_F(DemoCardsRun, MismatchedBalancesListOneRowPerAccountAndCurrency) {
  std::map<std::string, int> rows;
  // Rows are counted per account code and currency, so a key seen twice shows as 2.
  for (const MismatchRow& r : mismatches_) ++rows[r.kod + " " + r.Doviz];
  for (const auto& [account, n] : rows) EXPECT_EQ(n, 1) << account;
  EXPECT_TRUE(std::any_of(mismatches_.begin(), mismatches_.end(), [](const MismatchRow& r) {
    return r.kod == "M000001";
  })) << "the account built to disagree is listed";
}

}  // namespace
}  // namespace devir::test
