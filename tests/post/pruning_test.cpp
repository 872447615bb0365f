// The pruning of a movement run on a copied company: what lies before the transfer date goes,
// open orders, planned production and waybills invoiced later move onto the new period, what
// still points to removed records is detached, monthly totals of the closing period are cleared.
#include "post/pruning.h"

#include <gtest/gtest.h>

#include "options/option_editing.h"
#include "support/engine_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

// Technical-service documents and parts: written to both databases, as a movement run's copy
// holds what its source holds. The transfer date is 1 January 2026 and 100 days are allowed, so
// the limit for waiting parts is 23 September 2025.
constexpr const char* kServiceRecords = R"(
INSERT INTO TEKNIK_SERVIS_FIS (ID, FISTARIH) VALUES (900, '2025-03-07');
INSERT INTO TEKNIK_SERVIS_FIS (ID, FISTARIH) VALUES (901, '2025-11-12');
INSERT INTO TEKNIK_SERVIS_FIS (ID, FISTARIH) VALUES (902, '2025-10-01');
INSERT INTO TEKSER_FIS_PARCA (ID, FISID) VALUES (910, 900);
INSERT INTO TEKSER_FIS_PARCA (ID, FISID) VALUES (911, 901);
INSERT INTO TEKSER_FIS_PARCA (ID, FISID, TESLIM_EDILDI, TESLIM_TARIH) VALUES (912, 902, 1, '2025-12-01');
INSERT INTO TEKSER_FIS_PARCA (ID, FISID, GARANTIDE, GRN_GON_TARIH) VALUES (913, 901, 1, '2025-11-20');
INSERT INTO TEKSER_FIS_PARCA (ID, FISID, IPTAL, FATURAID, TAMIR_TARIH) VALUES (914, 901, 1, 101, '2025-12-01');
INSERT INTO TEKSER_FIS_PARCA (ID, FISID, IPTAL) VALUES (915, 901, 1);
INSERT INTO TEKNIK_SERVIS_HAREKET (ID, PARCAID) VALUES (920, 910);
INSERT INTO TEKNIK_SERVIS_HAREKET (ID, PARCAID) VALUES (921, 911);
INSERT INTO TEKSER_FIS_PARCA_ARIZA (ID, PARCAID) VALUES (930, 910);
INSERT INTO TEKSER_FIS_PARCA_ARIZA (ID, PARCAID) VALUES (931, 913);
)";

constexpr const char* kTarget = R"(
INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM) VALUES (1, 1, 'S1', 1);
INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM) VALUES (2, 1, 'S2', 1);
INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM) VALUES (3, 1, 'S3', 2);
INSERT INTO STK_SERI (ID, STOKID, SERINO, DURUM) VALUES (4, 1, 'S4', 3);
INSERT INTO STK_SERIHAR (ID, SERIID, FISHARID) VALUES (1, 1, 10);
INSERT INTO STK_SERIHAR (ID, SERIID, FISHARID) VALUES (2, 2, 11);
INSERT INTO STK_SERIHAR (ID, SERIID, FISHARID) VALUES (3, 3, 10);
INSERT INTO STK_FIS_HAR (ID, FISTAR) VALUES (10, '2025-11-05');
INSERT INTO STK_FIS_HAR (ID, FISTAR) VALUES (11, '2026-01-10');

INSERT INTO FATURA (ID, FISTAR) VALUES (100, '2025-12-28');
INSERT INTO FATURA (ID, FISTAR) VALUES (101, '2026-01-03');
INSERT INTO STK_FIS (ID, FISTAR) VALUES (200, '2025-12-20');
INSERT INTO STK_FIS (ID, FISTAR) VALUES (201, '2026-01-02');
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, STKFISID, FATFISID, FATFISTIP, FISTAR) VALUES (20, 12600, 3, 200, 101, 2, '2025-12-20');
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, STKFISID, FATFISID, FATFISTIP, FISTAR) VALUES (21, 12600, 3, 200, 100, 2, '2025-12-20');
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, STKFISID, FISTAR) VALUES (22, 12600, 3, 200, '2025-12-20');
INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTAR) VALUES (23, 13500, '2025-03-01');
INSERT INTO STK_FIS_HAR (ID, KARTTIPI, FISTAR) VALUES (24, 'A', '2025-03-01');

INSERT INTO SIPARIS (ID, FISTAR) VALUES (300, '2025-12-10');
INSERT INTO SIP_HAR (ID, FISID, FISTAR, TESLIMEDILDI) VALUES (301, 300, '2025-12-10', 0);
INSERT INTO SIP_HAR (ID, FISID, FISTAR, TESLIMEDILDI) VALUES (302, 300, '2025-12-10', 1);
INSERT INTO SIPARIS (ID, FISTAR) VALUES (310, '2025-08-01');
INSERT INTO SIP_HAR (ID, FISID, FISTAR, TESLIMEDILDI) VALUES (311, 310, '2025-08-01', 0);
INSERT INTO SIPARIS (ID, FISTAR) VALUES (320, '2025-12-10');
INSERT INTO SIP_HAR (ID, FISID, FISTAR, TESLIMEDILDI) VALUES (321, 320, '2025-12-10', 1);
INSERT INTO SIPARIS (ID, FISTAR) VALUES (330, '2026-01-05');
INSERT INTO SIP_HAR (ID, FISID, FISTAR, TESLIMEDILDI) VALUES (331, 330, '2026-01-05', 0);
INSERT INTO STK_FIS_HAR (ID, SIPFISID, SIPHARID, FISTAR) VALUES (30, 300, 302, '2026-01-04');
INSERT INTO STK_FIS_HAR (ID, SIPFISID, SIPHARID, FISTAR) VALUES (31, 320, 321, '2026-01-04');

INSERT INTO URTFIS (ID, FISTAR, URTTAR, STATUS) VALUES (400, '2025-12-24', '2026-01-10', 0);
INSERT INTO URTFIS (ID, FISTAR, URTTAR, STATUS) VALUES (401, '2025-12-20', '2025-12-30', 3);
INSERT INTO URTFIS (ID, FISTAR, URTTAR, STATUS) VALUES (402, '2025-06-01', '2025-06-15', 0);
INSERT INTO URTFIS (ID, FISTAR, URTTAR, STATUS) VALUES (403, '2025-11-01', '2025-11-03', 2);
INSERT INTO URTFIS (ID, FISTAR, URTTAR, STATUS) VALUES (404, '2025-12-28', '2026-01-04', 1);
INSERT INTO URTFIS (ID, FISTAR, URTTAR, STATUS) VALUES (405, '2025-12-29', '2026-01-01', 2);
INSERT INTO URTFIS (ID, FISTAR, URTTAR, STATUS) VALUES (406, '2026-01-02', '2026-01-02', 2);
INSERT INTO URTFISHAR (ID, URTFISID) VALUES (410, 400);
INSERT INTO URTFISHAR (ID, URTFISID) VALUES (411, 402);
INSERT INTO URTFISHAR (ID, URTFISID) VALUES (412, 403);
INSERT INTO URTFISHAR (ID, URTFISID) VALUES (413, 404);

INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISTAR, POSAKTARFISID) VALUES (600, 13160, 18, '2026-01-05', 601);
INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISTAR) VALUES (601, 13160, 22, '2025-12-30');
INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISTAR, POSAKTARFISID) VALUES (602, 13160, 21, '2026-01-06', 603);
INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISTAR) VALUES (603, 13160, 22, '2026-01-07');
INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISTAR) VALUES (604, 13160, 18, '2026-01-08');

INSERT INTO CSKART (ID, TIP) VALUES (700, '0');
INSERT INTO CSKART (ID, TIP) VALUES (701, '0');
INSERT INTO CSKART (ID, TIP) VALUES (702, '1');
INSERT INTO CSB_HAREKET (ID, CSKARTID, BORDROTARIHI) VALUES (710, 700, '2025-10-01');
INSERT INTO CSB_HAREKET (ID, CSKARTID, BORDROTARIHI) VALUES (711, 700, '2026-01-01');
INSERT INTO CSB_HAREKET (ID, CSKARTID, BORDROTARIHI) VALUES (712, 701, '2025-12-31');
INSERT INTO CSB_HAREKET (ID, CSKARTID) VALUES (713, 700);

INSERT INTO SBT_KIYMET_AMORT_FIS (ID, TARIH) VALUES (800, '2025-03-31');
INSERT INTO SBT_KIYMET_AMORT_FIS (ID, TARIH) VALUES (801, '2025-03-31');
INSERT INTO SBT_KIYMET_AMORT_FIS (ID, TARIH) VALUES (802, '2026-01-31');
INSERT INTO SBT_KIYMET_AMORT_FIS (ID) VALUES (803);
INSERT INTO SBT_KIYMET_AMORTISMAN (ID, KARTID, AMORTISMAN_TARIHI, SBTFISID, MUHFISID) VALUES (810, 1, '2025-03-31', 800, 3);
INSERT INTO SBT_KIYMET_AMORTISMAN (ID, KARTID, AMORTISMAN_TARIHI, SBTFISID, MUHFISID) VALUES (811, 1, '2025-12-31', 800, 4);
INSERT INTO SBT_KIYMET_AMORTISMAN (ID, KARTID, AMORTISMAN_TARIHI, SBTFISID, MUHFISID) VALUES (812, 2, '2025-12-31', 801, 4);
INSERT INTO SBT_KIYMET_AMORTISMAN (ID, KARTID, AMORTISMAN_TARIHI, SBTFISID, MUHFISID) VALUES (813, 2, '2026-01-31', 801, 5);
INSERT INTO SBT_KIYMET_AMORTISMAN (ID, KARTID, AMORTISMAN_TARIHI, SBTFISID, MUHFISID) VALUES (814, 3, '2026-01-31', 802, 6);
INSERT INTO SBT_KIYMET_AMORTISMAN (ID, KARTID, AMORTISMAN_TARIHI, SBTFISID, MUHFISID) VALUES (815, 3, '2026-02-28', 803, 7);

INSERT INTO CRM_BAKIM_FIS (ID, SOZLESME_BITTARIH) VALUES (950, '2025-12-31');
INSERT INTO CRM_BAKIM_FIS (ID, SOZLESME_BITTARIH) VALUES (951, '2026-06-30');
INSERT INTO CRM_BAKIM_HIZMET (ID, FISID, ARIZAID, UCRETLI) VALUES (960, 950, 1, 0);
INSERT INTO CRM_BAKIM_HIZMET (ID, FISID, ARIZAID, UCRETLI) VALUES (961, 951, 1, 0);
INSERT INTO CRM_BAKIM_SERVIS (ID, FISID, SIRANO, YAPILDI) VALUES (970, 950, 1, 0);
INSERT INTO CRM_BAKIM_SERVIS (ID, FISID, SIRANO, YAPILDI) VALUES (971, 951, 1, 0);
INSERT INTO CRM_SERVIS_FIS (ID, CRMBAKIMID, FISTARIH) VALUES (980, 950, '2026-01-03');
INSERT INTO CRM_SERVIS_FIS (ID, CRMBAKIMID, FISTARIH) VALUES (981, -1, '2025-12-15');
INSERT INTO CRM_SERVIS_FIS (ID, CRMBAKIMID, FISTARIH) VALUES (982, -1, '2026-01-02');
INSERT INTO CRM_SERVIS_FIS (ID, CRMBAKIMID, FISTARIH) VALUES (983, 951, '2025-11-02');
INSERT INTO CRM_SERVIS_ISTEK (ID, FISID, ARIZAID, HIZMETID) VALUES (990, 980, 1, 960);
INSERT INTO CRM_SERVIS_ISTEK (ID, FISID, ARIZAID, HIZMETID) VALUES (991, 982, 1, 961);
)";

// Tables cut at the date by one column: a row on 31 December goes, one on 1 January stays.
struct DatedTable {
  // Table the two dated rows are inserted into.
  const char* table;
  // Date column compared against the transfer date.
  const char* column;
  const char* more = "";  // further columns the table needs, with their values
  // Text appended after the date inside VALUES, matching `more` and carrying its own leading
  // comma. For example, KURGIRIS gets ", 2" for its DOVIZID.
  const char* values = "";
};
// SetUp inserts into each of these tables row ID 1 on 2025-12-31 and row ID 2 on 2026-01-01. The
// first test expects only ID 2 to remain in every one.
constexpr DatedTable kDatedTables[] = {
    {"CARI_HAREKET", "ISLEMTARIHI"},
    {"CARI_COKLU_OT", "FISTARIH"},
    {"BANKA_HAREKET", "ISLEMTARIHI"},
    {"KASA_HAREKET", "ISLEMTARIHI"},
    {"TAKSIT_FIS", "FISTAR"},
    {"CSB_KART", "ISLEMTARIHI"},
    {"MUH_FIS", "FISTAR"},
    {"MUH_HAREKET", "FISTAR"},
    {"ISLDEFTER", "TARIH"},
    {"KURGIRIS", "TARIH", ", DOVIZID", ", 2"},
    {"KUR_BAGLANTI1", "TARIH"},
    {"POSAKTAR", "TARIH"},
    {"POSKASIYER_HAR", "TARIH"},
};

// Monthly tables and tax returns: rows up to the closing month go (running rows of year 0 too).
struct MonthlyTable {
  const char* table;
  // Name of the year column, YILI in the tax-return tables.
  const char* year;
  // Name of the month or period column, DONEMI in the tax-return tables.
  const char* month;
};
// LoadMonthly fills each of these with one row per year and month given, so a test can check which
// periods the pruning clears.
constexpr MonthlyTable kMonthlyTables[] = {
    {"STK_AYLIK", "YIL", "AY"},     {"BANKA_AYLIK", "YIL", "AY"},
    {"KASA_AYLIK", "YIL", "AY"},    {"MUH_AYLIK", "YIL", "AY"},
    {"ISLDEF_AYLIK", "YIL", "AY"},  {"BYN_KDV1", "YILI", "DONEMI"},
    {"BYN_KDV2", "YILI", "DONEMI"}, {"BYN_MUHTASAR", "YILI", "DONEMI"},
};

// Fixture over EngineTest. The context, the progress reporter and the Source() and Target()
// transactions used below come from that base.
class PruningTest : public EngineTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first, so the connections and context exist before anything below
    // touches them.
    EngineTest::SetUp();
    // Turns the context into a movement run, which is what the pruning under test serves.
    ctx.In.CardsMode = false;
    // D for every test unless it is overridden. Every dated fixture row is placed relative to this
    // date.
    ctx.In.TransferDate = {2026, 1, 1};
    progress.keepStates = false;
    // Only the target holds the documents to be pruned.
    Load(Target(), kTarget);
    Load(Target(), kServiceRecords);
    // The source gets the service records too. Technical-service pruning looks at the source's
    // part records, as the test that empties them shows.
    Load(Source(), kServiceRecords);
    std::string dated;
    for (const DatedTable& t : kDatedTables) {
      // For KURGIRIS this builds "INSERT INTO KURGIRIS (ID, TARIH, DOVIZID) VALUES (1,
      // '2025-12-31', 2);" and the same with ID 2 on 2026-01-01.
      for (const auto& [id, date] : {std::pair{1, "2025-12-31"}, std::pair{2, "2026-01-01"}})
        dated += std::string("INSERT INTO ") + t.table + " (ID, " + t.column + t.more +
                 ") VALUES (" + std::to_string(id) + ", '" + date + "'" + t.values + ");\n";
    }
    // All dated rows are run as one script and committed.
    Load(Target(), dated);
  }

  // Replaces the whole content of every monthly table with one row per (year, month) pair,
  // numbered from 1.
  void LoadMonthly(const std::vector<std::pair<int, int>>& yearsAndMonths) {
    // The stock totals the fixture's lines booked make way for these rows.
    std::string rows;
    for (const MonthlyTable& t : kMonthlyTables) {
      rows += std::string("DELETE FROM ") + t.table + ";\n";
      // IDs restart at 1 for each table, since each table gets its own set of rows.
      int id = 0;
      for (const auto& [year, month] : yearsAndMonths)
        rows += std::string("INSERT INTO ") + t.table + " (ID, " + t.year + ", " + t.month +
                ") VALUES (" + std::to_string(++id) + ", " + std::to_string(year) + ", " +
                std::to_string(month) + ");\n";
    }
    Load(Target(), rows);
  }

  // Writes an option in the movement tree by path. Parent and child rows are joined by '/', and a
  // top-level row is named alone.
  void Set(std::string_view path, std::string_view value) {
    SetValueByPath(ctx.In.Options.Trees().movements, path, value);
  }

  // Commits the run's work on ctx.New, keeping the transaction open, before reading the target, so
  // the query sees what the pruning wrote.
  std::vector<std::string> Committed(const std::string& sql) {
    ctx.New.CommitRetaining();
    return QueryRows(Target(), sql);
  }

  // Runs the script and commits while retaining the transaction, so later statements and queries
  // see the rows. It is static because it needs no fixture state.
  static void Load(db::Transaction& tr, std::string_view script) {
    db::RunScript(tr, script);
    tr.CommitRetaining();
  }
};

// One query with the rows it must return, in order. Each row's columns are joined with '|'.
struct Expectation {
  // Failure label. It is left empty where the case before it already describes the same step.
  const char* what;
  const char* sql;
  Rows rows;
};

// Runs every case's SQL through the given query function and compares the rows exactly and in
// order. A mismatch is labelled with the case's text.
void ExpectRows(const std::vector<Expectation>& cases,
                const std::function<Rows(const std::string&)>& query) {
  for (const Expectation& c : cases) EXPECT_EQ(query(c.sql), c.rows) << c.what;
}

// Service parts are judged against the limit of 23 September. Part 910 waits on document 900 of 7
// March and goes. 911 waits on 901 of 12 November and stays. 912 was delivered on 1 December and
// goes. 913 has been at warranty since 20 November and stays. 914 is cancelled but invoiced by 101
// of 3 January, so it stays. 915 is cancelled with no dates and goes. Documents 900 and 902 lose
// their only parts and go.
TEST_F(PruningTest, CutsEveryKindOfDocumentAtTheTransferDate) {
  // Year 0, month 0 is the running row. It must go along with 2024/12 and 2025/12, leaving only
  // 2026/1.
  LoadMonthly({{0, 0}, {2024, 12}, {2025, 12}, {2026, 1}});
  // One pruning pass. Every expectation below reads its result.
  PruneMovements(ctx);

  const std::vector<Expectation> cases = {
      {"serial numbers sold or returned to the supplier without a movement from D on go; one "
       "returned by a customer stays",
       "SELECT ID FROM STK_SERI ORDER BY ID",
       {"2", "3"}},
      {"links of serial numbers gone go", "SELECT ID FROM STK_SERIHAR ORDER BY ID", {"2", "3"}},
      {"invoices and stock documents before D go", "SELECT ID FROM FATURA ORDER BY ID", {"101"}},
      {"", "SELECT ID FROM STK_FIS ORDER BY ID", {"201"}},
      {"a waybill line invoiced on or after D becomes a line of that invoice on its date; fixed "
       "assets' lines stay",
       "SELECT ID, BOLUMID, FISTIP, STKFISID, FATFISID, FISTAR, SIPFISID, SIPHARID FROM "
       "STK_FIS_HAR ORDER BY ID",
       {"11|11002|0|-1|-1|2026-01-10|-1|-1", "20|12700|2|-1|101|2026-01-03|-1|-1",
        "23|13500|0|-1|-1|2025-03-01|-1|-1", "24|11002|0|-1|-1|2025-03-01|-1|-1",
        "30|11002|0|-1|-1|2026-01-04|300|302", "31|11002|0|-1|-1|2026-01-04|-1|-1"}},
      {"an open order of the last 100 days stays, moved onto D; an older one and a delivered one "
       "go",
       "SELECT ID, FISTAR FROM SIPARIS ORDER BY ID",
       {"300|2026-01-01", "330|2026-01-05"}},
      {"",
       "SELECT ID, FISID, FISTAR FROM SIP_HAR ORDER BY ID",
       {"301|300|2026-01-01", "302|300|2026-01-01", "331|330|2026-01-05"}},
      {"planned production of the last 100 days stays on D; production finished before D goes, "
       "begun before and finished from D on moves onto D",
       "SELECT ID, FISTAR, URTTAR FROM URTFIS ORDER BY ID",
       {"400|2026-01-01|2026-01-10", "401|2026-01-01|2026-01-01", "404|2026-01-01|2026-01-04",
        "405|2026-01-01|2026-01-01", "406|2026-01-02|2026-01-02"}},
      {"", "SELECT ID FROM URTFISHAR ORDER BY ID", {"410", "413"}},
      {"card collections of the new period moved to the bank before D go",
       "SELECT ID FROM CARI_FIS ORDER BY ID",
       {"602", "603", "604"}},
      {"cheque movements before D (or without a date) go, and cards without movements",
       "SELECT ID FROM CSB_HAREKET ORDER BY ID",
       {"711"}},
      {"", "SELECT ID FROM CSKART ORDER BY ID", {"700"}},
      {"depreciation vouchers without a line from D on go, one with such a line moves onto D",
       "SELECT ID, TARIH FROM SBT_KIYMET_AMORT_FIS ORDER BY ID",
       {"801|2026-01-01", "802|2026-01-31", "803|2026-01-01"}},
      {"depreciation lines before D are detached; those from D on of a moved voucher lose their "
       "accounting voucher",
       "SELECT ID, SBTFISID, MUHFISID FROM SBT_KIYMET_AMORTISMAN ORDER BY ID",
       {"810|-2|-2", "811|-2|-2", "812|-2|-2", "813|801|-2", "814|802|6", "815|803|-2"}},
      {"service parts done with or waiting too long go",
       "SELECT ID FROM TEKSER_FIS_PARCA ORDER BY ID",
       {"911", "913", "914"}},
      {"service documents, repair work and faults without a part go",
       "SELECT ID FROM TEKNIK_SERVIS_FIS ORDER BY ID",
       {"901"}},
      {"", "SELECT ID FROM TEKNIK_SERVIS_HAREKET ORDER BY ID", {"921"}},
      {"", "SELECT ID FROM TEKSER_FIS_PARCA_ARIZA ORDER BY ID", {"931"}},
      {"maintenance contracts ended before D go with what hangs on them",
       "SELECT ID FROM CRM_BAKIM_FIS ORDER BY ID",
       {"951"}},
      {"", "SELECT ID FROM CRM_BAKIM_HIZMET ORDER BY ID", {"961"}},
      {"", "SELECT ID FROM CRM_BAKIM_SERVIS ORDER BY ID", {"971"}},
      {"", "SELECT ID FROM CRM_SERVIS_FIS ORDER BY ID", {"982", "983"}},
      {"", "SELECT ID FROM CRM_SERVIS_ISTEK ORDER BY ID", {"991"}},
  };
  // Card collection 601 of 30 December goes with 600, which points at it through POSAKTARFISID.
  // 602 points at 603, which is from D on, so both stay. Maintenance contract 950 ended 31
  // December and takes service 980 and request 990 with it. Service 981, dated 15 December without
  // a contract (-1), goes; 982, on 2 January, stays.
  ExpectRows(cases, [&](const std::string& sql) { return Committed(sql); });

  // In each dated table the 31 December row is gone and the 1 January row remains.
  for (const DatedTable& t : kDatedTables)
    EXPECT_EQ(Committed(std::string("SELECT ID FROM ") + t.table), Rows{"2"}) << t.table;
  // Only the month of D survives in every monthly and tax-return table.
  for (const MonthlyTable& t : kMonthlyTables)
    EXPECT_EQ(Committed(std::string("SELECT ") + t.year + ", " + t.month + " FROM " + t.table),
              Rows{"2026|1"})
        << t.table;

  // A pruning that meets no failure adds nothing to the report and gives no warning.
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(ctx.Out.Warnings, Rows{});
  // No trigger may be left inactive in the target after the run.
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1"), 0);
  // The source is only read.
  EXPECT_EQ(Count(Source(), "SELECT COUNT(*) FROM TEKSER_FIS_PARCA"), 6);
}

// With both options off, the day limits no longer matter and only records from D on are kept.
TEST_F(PruningTest, WithoutOpenOrdersAndPlannedProductionEverythingBeforeTheDateGoes) {
  // The value must be one the row's editor offers. "Aktarılmayacak" switches the row off.
  Set("Sipariş/Kapanmayan Sipariş Fişleri", "Aktarılmayacak");
  Set("Üretim Planlama Fişleri", "Aktarılmayacak");
  PruneMovements(ctx);

  // Order 300 is still open but now goes, because open orders are no longer kept. 330 stays
  // because it is dated after D.
  const std::vector<Expectation> cases = {
      {"orders", "SELECT ID, FISTAR FROM SIPARIS ORDER BY ID", {"330|2026-01-05"}},
      {"order lines", "SELECT ID FROM SIP_HAR ORDER BY ID", {"331"}},
      {"stock lines of the orders gone are unlinked",
       "SELECT ID, SIPFISID, SIPHARID FROM STK_FIS_HAR WHERE ID IN (30, 31) ORDER BY ID",
       {"30|-1|-1", "31|-1|-1"}},
      {"planned production goes, production across D moves",
       "SELECT ID, FISTAR FROM URTFIS ORDER BY ID",
       {"404|2026-01-01", "405|2026-01-01", "406|2026-01-02"}},
      {"", "SELECT ID FROM URTFISHAR ORDER BY ID", {"413"}},
  };
  ExpectRows(cases, [&](const std::string& sql) { return Committed(sql); });
}

// Counting back from 1 January: 22 days gives 10 December, and the order of that day is kept, so
// the boundary is inclusive. 10 days gives 22 December, which keeps planned production 400 of 24
// December but not 401 of 20 December.
TEST_F(PruningTest, OrderAndProductionDaysCountBackFromTheTransferDate) {
  // 22 days keep the open order of 10 December; 10 days keep the planned production of
  // 24 December but not that of 20 December.
  Set("Sipariş/Kapanmamış Sipariş Fişlerinin Gün sayısı", "22");
  Set("Üretim Planlama Fişleri/Planlanmış Üretim Fişlerinin Gün Sayısı", "10");
  PruneMovements(ctx);

  // Order 310 of 1 August lies outside 22 days.
  EXPECT_EQ(Committed("SELECT ID FROM SIPARIS ORDER BY ID"), (Rows{"300", "330"}));
  // STATUS 0 and 3 are the rows counted as planned here, matching what the previous test removes
  // when planned production is off.
  EXPECT_EQ(Committed("SELECT ID FROM URTFIS WHERE STATUS IN (0, 3) ORDER BY ID"), Rows{"400"});
}

// With D = 1 July 2026, every period up to June 2026 is cleared. The 2025/12 and 2026/6 rows go,
// and the 2026/7 and 2027/1 rows stay.
TEST_F(PruningTest, MonthlyTotalsAreClearedUpToTheMonthBeforeTheTransferDate) {
  ctx.In.TransferDate = {2026, 7, 1};
  LoadMonthly({{2025, 12}, {2026, 6}, {2026, 7}, {2027, 1}});
  PruneMovements(ctx);
  for (const MonthlyTable& t : kMonthlyTables)
    EXPECT_EQ(Committed(std::string("SELECT ") + t.year + ", " + t.month + " FROM " + t.table +
                        " ORDER BY 1, 2"),
              (Rows{"2026|7", "2027|1"}))
        << t.table;
}

TEST_F(PruningTest, TechnicalServiceIsLeftAloneWhenTheSourceHasNoPartRecords) {
  // Emptying the source's part table is what makes the pruning skip technical service. The commit
  // makes that visible before the run.
  Source().Execute("DELETE FROM TEKSER_FIS_PARCA");
  Source().CommitRetaining();
  // An old document with no parts. Without the skip it would go as a document without a part, so
  // its survival proves nothing was pruned.
  Target().Execute("INSERT INTO TEKNIK_SERVIS_FIS (ID, FISTARIH) VALUES (999, '2025-01-01')");
  Target().CommitRetaining();
  PruneMovements(ctx);
  // The fixture's six parts are untouched.
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM TEKSER_FIS_PARCA"), Rows{"6"});
  // Documents 900, 901, 902 and 999 all remain.
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM TEKNIK_SERVIS_FIS"), Rows{"4"});
}

// The trigger makes deleting part 912 raise a database exception. The walk over parts must then
// stop, report, and still remove documents left without parts.
TEST_F(PruningTest, AFailedServiceWalkIsReportedAndTheOrphansStillGo) {
  // A part the target refuses to delete stops the walk.
  Load(Target(),
       "CREATE EXCEPTION DEVIR_TEST_PARCA 'parca silinemez';\n"
       "CREATE TRIGGER TEKSER_TEST_BD FOR TEKSER_FIS_PARCA BEFORE DELETE AS BEGIN "
       "IF (OLD.ID = 912) THEN EXCEPTION DEVIR_TEST_PARCA; END;");
  // False means the walk failed.
  EXPECT_FALSE(PruneTechnicalService(ctx));
  // The report line names the table whose records could not be carried over.
  EXPECT_EQ(ctx.Out.ReportLines, Rows{"TEKSER_FIS_PARCA tanımları aktarılamadı!"});
  ASSERT_EQ(ctx.Out.Warnings.size(), 1u);
  // The warning carries the database's own exception text.
  EXPECT_NE(ctx.Out.Warnings[0].find("parca silinemez"), std::string::npos) << ctx.Out.Warnings[0];
  // The part before the failing one went with the document that then had none.
  EXPECT_EQ(Committed("SELECT ID FROM TEKSER_FIS_PARCA ORDER BY ID"),
            (Rows{"911", "912", "913", "914", "915"}));
  // Document 900 went because its only part, 910, was deleted before the walk reached 912.
  // Document 902 stays because 912 was never deleted. Part 915 would have gone had the walk not
  // stopped.
  EXPECT_EQ(Committed("SELECT ID FROM TEKNIK_SERVIS_FIS ORDER BY ID"), (Rows{"901", "902"}));
}

// ServicePartGoes decides one part given D, the waiting limit, and two lookups: the invoice's date
// and the part's document date. It is told apart from the database, so every branch can be checked
// directly.
TEST(ServicePartGoes, JudgesEachStateByItsOwnDate) {
  // The limit is D minus 100 days. From 1 January, 1 December is 31 days back, 1 November is 61
  // and 1 October is 92, so 23 September is 100 days back.
  const db::Date d{2026, 1, 1}, limit{2025, 9, 23};
  // The three dates sit on either side of the limit and D: old falls before the limit, recent
  // falls between the limit and D, and next falls after D.
  const db::Date old{2025, 3, 7}, recent{2025, 11, 12}, next{2026, 1, 3};
  using Date = std::optional<db::Date>;
  struct Case {
    const char* what;
    ServicePart part;
    // What each lookup returns. An empty optional means the invoice or the document no longer
    // exists.
    Date invoice, document;
    // Whether the part must be deleted.
    bool goes;
  };
  // Starts from a default ServicePart and applies the setter, so each case names only the fields
  // it tests.
  auto part = [](auto set) {
    ServicePart p;
    set(p);
    return p;
  };
  // Each state is judged by its own date. A repaired part is judged by repairedOn even when
  // deliveredOn is after D. A waiting part uses the document date against the limit. A part at
  // warranty uses sentToWarrantyOn. A part back from warranty is kept by a recent return date.
  const Case cases[] = {
      {"cancelled, all dates before D, no invoice",
       part([&](ServicePart& p) { p.cancelled = true, p.repairedOn = recent; }),
       {},
       {},
       true},
      {"cancelled, no dates at all",
       part([](ServicePart& p) { p.cancelled = true; }),
       {},
       {},
       true},
      {"cancelled, delivered on D",
       part([&](ServicePart& p) { p.cancelled = true, p.deliveredOn = d; }),
       {},
       {},
       false},
      {"cancelled with an invoice of the closing period",
       part([](ServicePart& p) { p.cancelled = true, p.invoiceId = 5; }),
       recent,
       {},
       true},
      {"cancelled with an invoice of the new period",
       part([](ServicePart& p) { p.cancelled = true, p.invoiceId = 5; }),
       next,
       {},
       false},
      {"cancelled with an invoice no longer there",
       part([](ServicePart& p) { p.cancelled = true, p.invoiceId = 5; }),
       {},
       {},
       false},
      {"delivered before D",
       part([&](ServicePart& p) { p.delivered = true, p.deliveredOn = recent; }),
       {},
       {},
       true},
      {"delivered on D",
       part([&](ServicePart& p) { p.delivered = true, p.deliveredOn = d; }),
       {},
       {},
       false},
      {"delivered without a date", part([](ServicePart& p) { p.delivered = true; }), {}, {}, true},
      {"repaired before D, repair counts over delivery date",
       part(
           [&](ServicePart& p) { p.repaired = true, p.repairedOn = recent, p.deliveredOn = next; }),
       {},
       {},
       true},
      {"repaired after D",
       part([&](ServicePart& p) { p.repaired = true, p.repairedOn = next; }),
       {},
       {},
       false},
      {"waiting at the workshop since long", ServicePart{}, {}, old, true},
      {"waiting at the workshop since 50 days", ServicePart{}, {}, recent, false},
      {"waiting, its document gone", ServicePart{}, {}, {}, true},
      {"at warranty since long",
       part([&](ServicePart& p) { p.atWarranty = true, p.sentToWarrantyOn = old; }),
       {},
       recent,
       true},
      {"at warranty since lately, its document old",
       part([&](ServicePart& p) { p.atWarranty = true, p.sentToWarrantyOn = recent; }),
       {},
       old,
       false},
      {"back from warranty lately, sent long ago",
       part([&](ServicePart& p) {
         // Chained assignment sets both flags true. The comma operator keeps the whole setter a
         // single expression statement.
         p.atWarranty = p.backFromWarranty = true, p.sentToWarrantyOn = old,
         p.backFromWarrantyOn = recent;
       }),
       {},
       old,
       false},
  };
  for (const Case& c : cases) {
    // Counts calls to both lookups together.
    int asked = 0;
    const bool goes = ServicePartGoes(
        c.part, d, limit, [&] { return ++asked, c.invoice; }, [&] { return ++asked, c.document; });
    EXPECT_EQ(goes, c.goes) << c.what;
    // At most one lookup per decision: no part needs both its invoice and its document, and none
    // asks twice.
    EXPECT_LE(asked, 1) << c.what;
  }
}

}  // namespace
}  // namespace devir::test
