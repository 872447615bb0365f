// Whole runs on the demo companies, proved to the cent with queries over every account: a
// movement run of DEMO2025 (closing voucher) leaves nothing dated before the transfer date but
// what it keeps, opens the ledger with every leaf account's year-end balance, and its rebuilt
// monthly totals are what the remaining movements book; a cards run of DENEME2025 (no closing
// voucher) opens the target's ledger from the trial balance.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "demo/demo.h"
#include "engine/progress_reporter.h"
#include "options/option_editing.h"
#include "run/run_phases.h"
#include "run/transfer_run.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"
#include "support/demo_runs.h"
#include "support/test_db.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;
using RowSet = std::multiset<std::string>;

RowSet Rows(db::Transaction& tr, const std::string& sql) {
  RowSet out;
  for (const auto& row : db::QueryAll(tr, sql)) {
    std::string line;
    for (const db::Value& v : row) line += v.Display() + "|";
    out.insert(line);
  }
  return out;
}

// Rows in one set and not in the other, for the failure message.
std::string Difference(const RowSet& a, const RowSet& b) {
  std::vector<std::string> onlyA, onlyB;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB));
  std::string out;
  for (size_t i = 0; i < onlyA.size() && i < 8; ++i) out += "\n  expected only: " + onlyA[i];
  for (size_t i = 0; i < onlyB.size() && i < 8; ++i) out += "\n  found only:    " + onlyB[i];
  return out;
}

int64_t Count(db::Transaction& tr, const std::string& sql) { return tr.QueryValue(sql).AsInt64(); }

// A database opened for reading in the test, closed at the end of the scope.
class Opened {
 public:
  explicit Opened(const std::string& file)
      : att_(db::Attachment::Open(file, ServerAccount())),
        tr_(std::make_unique<db::Transaction>(att_)) {}
  ~Opened() {
    tr_.reset();
    att_.Close();
  }
  db::Transaction& operator*() { return *tr_; }

 private:
  db::Attachment att_;
  std::unique_ptr<db::Transaction> tr_;
};

class DemoTransfer : public DemoSuite {
 protected:
  RunResult Run(const TransferRequest& request) { return RunDemoTransfer(request, *demo_).result; }

  static TransferRequest Request(const demo::DemoCompany& source) {
    return DemoRequest(source, {2026, 1, 1});
  }
};

// Every leaf account's balance over the closing year from the source's own voucher lines (the
// closing voucher left out), by account code, against the net of the opening voucher's lines.
void ExpectOpeningVoucherCarriesEveryBalance(db::Transaction& source, db::Transaction& target) {
  const RowSet balances = Rows(
      source,
      "SELECT A.KOD, SUM(H.BORC - H.ALACAK) FROM MUH_HAREKET H JOIN MUH_FIS F ON F.ID = H.FISID "
      "JOIN MUH_HESAP A ON A.ID = H.HESID WHERE F.FISTAR >= '2025-01-01' AND F.FISTAR < "
      "'2026-01-01' AND F.FISTIP <> 50 AND NOT EXISTS (SELECT 1 FROM MUH_HESAP C WHERE "
      "C.MUHHES_OWNERID = A.ID) GROUP BY A.KOD HAVING SUM(H.BORC - H.ALACAK) <> 0");
  ASSERT_GT(balances.size(), 10u);
  // The year's postings all went to leaf accounts: nothing is left out above.
  EXPECT_EQ(Count(source,
                  "SELECT COUNT(*) FROM MUH_HAREKET H WHERE EXISTS (SELECT 1 FROM MUH_HESAP C "
                  "WHERE C.MUHHES_OWNERID = H.HESID)"),
            0);

  ASSERT_EQ(Count(target, "SELECT COUNT(*) FROM MUH_FIS WHERE FISTIP = 10"), 1);
  const std::string lines =
      " FROM MUH_HAREKET H JOIN MUH_FIS F ON F.ID = H.FISID WHERE F.FISTIP = 10";
  const RowSet opening = Rows(target, "SELECT H.HESKODU, SUM(H.BORC - H.ALACAK)" + lines +
                                          " GROUP BY H.HESKODU HAVING SUM(H.BORC - H.ALACAK) <> 0");
  EXPECT_TRUE(opening == balances) << Difference(balances, opening);

  // Debits equal credits, in the lines and in the header.
  EXPECT_EQ(Count(target,
                  "SELECT COUNT(*) FROM MUH_FIS F WHERE FISTIP = 10 AND (BORC <> ALACAK "
                  "OR BORC <> (SELECT SUM(BORC) FROM MUH_HAREKET WHERE FISID = F.ID) OR "
                  "ALACAK <> (SELECT SUM(ALACAK) FROM MUH_HAREKET WHERE FISID = F.ID))"),
            0);
  // Each line names the target's account of its code, and one side only.
  EXPECT_EQ(Count(target, "SELECT COUNT(*)" + lines +
                              " AND (NOT EXISTS (SELECT 1 FROM MUH_HESAP A WHERE A.ID = H.HESID "
                              "AND A.KOD = H.HESKODU) OR (H.BORC <> 0 AND H.ALACAK <> 0))"),
            0);
}

// The monthly totals the rebuild wrote are what the movements left in the database book.
void ExpectTotalsMatchMovements(db::Transaction& tr) {
  struct Case {
    const char* name;
    const char* movements;
    const char* totals;
  };
  const Case cases[] = {
      {"MUH_AYLIK (accounts that take postings; parents add up their children)",
       "SELECT HESID, SUBEID, EXTRACT(YEAR FROM FISTAR), EXTRACT(MONTH FROM FISTAR), SUM(BORC), "
       "SUM(ALACAK) FROM MUH_HAREKET GROUP BY 1, 2, 3, 4",
       "SELECT KARTID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR FROM MUH_AYLIK T WHERE YIL > 0 "
       "AND "
       "AY > 0 AND NOT EXISTS (SELECT 1 FROM MUH_HESAP H WHERE H.MUHHES_OWNERID = T.KARTID)"},
      {"CARI_AYLIK",
       "SELECT CARIID, DOVIZID, SUBEID, EXTRACT(YEAR FROM ISLEMTARIHI), EXTRACT(MONTH FROM "
       "ISLEMTARIHI), SUM(IIF(ISLEMTIPI = 0, TUTAR, 0)), SUM(IIF(ISLEMTIPI = 1, TUTAR, 0)) FROM "
       "CARI_HAREKET GROUP BY 1, 2, 3, 4, 5",
       "SELECT KARTID, DOVIZID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR FROM CARI_AYLIK WHERE "
       "YIL > 0 AND AY > 0"},
      {"KASA_AYLIK",
       "SELECT KASAID, DOVIZID, EXTRACT(YEAR FROM ISLEMTARIHI), EXTRACT(MONTH FROM ISLEMTARIHI), "
       "SUM(IIF(ISLEMTIPI = 0, TUTAR, 0)), SUM(IIF(ISLEMTIPI = 1, TUTAR, 0)) FROM KASA_HAREKET "
       "GROUP BY 1, 2, 3, 4",
       "SELECT KARTID, DOVIZID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR FROM KASA_AYLIK WHERE YIL > 0 "
       "AND AY > 0"},
      {"BANKA_AYLIK",
       "SELECT HESAPID, DOVIZID, SUBEID, EXTRACT(YEAR FROM ISLEMTARIHI), EXTRACT(MONTH FROM "
       "ISLEMTARIHI), SUM(IIF(ISLEMTIPI = 0, TUTAR, 0)), SUM(IIF(ISLEMTIPI = 1, TUTAR, 0)) FROM "
       "BANKA_HAREKET GROUP BY 1, 2, 3, 4, 5",
       "SELECT KARTID, DOVIZID, SUBEID, YIL, AY, AKTIF_NAKIT_BORC, AKTIF_NAKIT_ALACAK FROM "
       "BANKA_AYLIK WHERE YIL > 0 AND AY > 0 AND (AKTIF_NAKIT_BORC <> 0 OR AKTIF_NAKIT_ALACAK <> "
       "0)"},
      {"STK_AYLIK",
       "SELECT KARTID, DEPOID, EXTRACT(YEAR FROM FISTAR), EXTRACT(MONTH FROM FISTAR), "
       "SUM(IIF(ISLEMTIPI = 0, Q, 0)), SUM(IIF(ISLEMTIPI = 1, Q, 0)), SUM(KDVMATRAHI * "
       "IIF(ISLEMTIPI = 0, 1, 0)), SUM(KDVMATRAHI * IIF(ISLEMTIPI = 1, 1, 0)) FROM (SELECT H.*, "
       "IIF(BOLUMID = 12700 AND FISTIP IN (50, 51), 0, CAST(MIKTAR * BIRIM1KATSAYI AS "
       "NUMERIC(15,4))) Q FROM STK_FIS_HAR H WHERE IPTAL = 0 AND USETRG = 1) GROUP BY 1, 2, 3, 4",
       "SELECT KARTID, DEPOID, YIL, AY, GIREN_MIKTAR, CIKAN_MIKTAR, GIREN_TUTAR, CIKAN_TUTAR FROM "
       "STK_AYLIK WHERE YIL > 0 AND AY > 0 AND DEPOID <> -2 AND (GIREN_MIKTAR <> 0 OR "
       "CIKAN_MIKTAR <> 0 OR GIREN_TUTAR <> 0 OR CIKAN_TUTAR <> 0)"},
  };
  for (const Case& c : cases) {
    const RowSet moves = Rows(tr, c.movements), totals = Rows(tr, c.totals);
    EXPECT_TRUE(moves == totals) << c.name << Difference(moves, totals);
  }
  EXPECT_GT(Count(tr, "SELECT COUNT(*) FROM MUH_AYLIK WHERE YIL = 2026"), 0);
}

TEST_F(DemoTransfer, MovementRunLeavesOnlyTheNewPeriodAndOpensTheLedgerToTheCent) {
  TransferRequest request = Request(demo_->source);
  request.newCompanyCode = "YENI2026";
  request.options.SetMovementRun(true);
  const RunResult result = Run(request);
  ASSERT_EQ(result.outcome, RunOutcome::kCompleted) << result.message;
  EXPECT_TRUE(OnlyStepsNotBuilt(result.reportLines));
  EXPECT_EQ(result.warnings, std::vector<std::string>{});

  const std::string copy = (dir_->Path() / "YENI2026.fdb").string();
  ASSERT_TRUE(fs::exists(copy));
  Opened source(demo_->source.file), target(copy);

  // What the source holds of the cases the pruning keeps, so that keeping them is shown.
  ASSERT_GT(Count(*source,
                  "SELECT COUNT(*) FROM SIPARIS S WHERE FISTAR < '2026-01-01' AND "
                  "FISTAR >= DATEADD(-100 DAY TO DATE '2026-01-01') AND EXISTS (SELECT 1 "
                  "FROM SIP_HAR H WHERE H.FISID = S.ID AND H.TESLIMEDILDI = 0)"),
            0);
  ASSERT_GT(Count(*source,
                  "SELECT COUNT(*) FROM URTFIS WHERE STATUS IN (0, 3) AND FISTAR < "
                  "'2026-01-01' AND FISTAR >= DATEADD(-100 DAY TO DATE '2026-01-01')"),
            0);

  // Nothing dated before D remains but what the pruning keeps: fixed assets' stock lines and
  // depreciation lines (detached from their vouchers).
  struct Left {
    const char* table;
    const char* before;  // rows of the table that lie before D and are not kept
  };
  const Left left[] = {
      {"FATURA", "FISTAR < '2026-01-01'"},
      {"STK_FIS", "FISTAR < '2026-01-01'"},
      {"STK_FIS_HAR", "FISTAR < '2026-01-01' AND BOLUMID <> 13500 AND KARTTIPI <> 'A'"},
      {"SIPARIS", "FISTAR < '2026-01-01'"},
      {"SIP_HAR", "FISTAR < '2026-01-01'"},
      {"URTFIS", "FISTAR < '2026-01-01' OR URTTAR < '2026-01-01'"},
      {"POSAKTAR", "TARIH < '2026-01-01'"},
      {"POSKASIYER_HAR", "TARIH < '2026-01-01'"},
      {"CARI_FIS", "FISTAR < '2026-01-01'"},
      {"CARI_HAREKET", "ISLEMTARIHI < '2026-01-01'"},
      {"CARI_COKLU_OT", "FISTARIH < '2026-01-01'"},
      {"BANKA_HAREKET", "ISLEMTARIHI < '2026-01-01'"},
      {"KASA_HAREKET", "ISLEMTARIHI < '2026-01-01'"},
      {"TAKSIT_FIS", "FISTAR < '2026-01-01'"},
      {"CSB_KART", "ISLEMTARIHI < '2026-01-01'"},
      {"CSB_HAREKET", "BORDROTARIHI IS NULL OR BORDROTARIHI < '2026-01-01'"},
      {"MUH_FIS", "FISTAR < '2026-01-01'"},
      {"MUH_HAREKET", "FISTAR < '2026-01-01'"},
      {"ISLDEFTER", "TARIH < '2026-01-01'"},
      {"ISLDEF_AYLIK", "YIL < 2026"},
      {"BYN_KDV1", "YILI < 2026"},
      {"BYN_KDV2", "YILI < 2026"},
      {"BYN_MUHTASAR", "YILI < 2026"},
      {"KURGIRIS", "TARIH < '2026-01-01'"},
      {"KUR_BAGLANTI1", "TARIH < '2026-01-01'"},
      {"SBT_KIYMET_AMORT_FIS", "TARIH < '2026-01-01'"},
      {"SBT_KIYMET_AMORTISMAN",
       "AMORTISMAN_TARIHI < '2026-01-01' AND (SBTFISID <> -2 OR MUHFISID <> -2)"},
      {"CRM_BAKIM_FIS", "SOZLESME_BITTARIH < '2026-01-01'"},
      {"CRM_SERVIS_FIS", "CRMBAKIMID = -1 AND FISTARIH < '2026-01-01'"},
      {"TEKNIK_SERVIS_FIS T", "NOT EXISTS (SELECT 1 FROM TEKSER_FIS_PARCA P WHERE P.FISID = T.ID)"},
      {"STK_SERI S",
       "DURUM IN (1, 3) AND NOT EXISTS (SELECT 1 FROM STK_SERIHAR R JOIN STK_FIS_HAR H ON H.ID = "
       "R.FISHARID WHERE R.SERIID = S.ID AND H.FISTAR >= '2026-01-01')"},
      {"CSKART C", "NOT EXISTS (SELECT 1 FROM CSB_HAREKET H WHERE H.CSKARTID = C.ID)"},
  };
  for (const Left& l : left) {
    const std::string where = std::string(" WHERE ") + l.before;
    EXPECT_EQ(Count(*target, std::string("SELECT COUNT(*) FROM ") + l.table + where), 0)
        << l.table << " keeps rows from before the transfer date (" << l.before << ")";
  }

  // What the pruning keeps and moves.
  EXPECT_GT(Count(*target, "SELECT COUNT(*) FROM SIPARIS WHERE FISTAR = '2026-01-01'"), 0)
      << "open orders moved onto the transfer date";
  EXPECT_GT(Count(*target,
                  "SELECT COUNT(*) FROM URTFIS WHERE STATUS IN (0, 3) AND FISTAR = "
                  "'2026-01-01'"),
            0)
      << "planned production moved onto the transfer date";
  // Waybill lines of the closing period invoiced in the new one are now lines of their invoice.
  const RowSet invoicedLater = Rows(
      *source,
      "SELECT H.ID, F.ID, F.FISTAR FROM STK_FIS_HAR H JOIN FATURA F ON F.ID = H.FATFISID WHERE "
      "H.BOLUMID = 12600 AND H.FISTAR < '2026-01-01' AND F.FISTAR >= '2026-01-01'");
  ASSERT_FALSE(invoicedLater.empty());
  RowSet asInvoiceLines;
  for (const auto& row :
       db::QueryAll(*target,
                    "SELECT ID, FATFISID, FISTAR FROM STK_FIS_HAR WHERE BOLUMID = 12700 AND "
                    "STKFISID = -1 AND FATFISID > -1")) {
    const std::string line =
        row[0].Display() + "|" + row[1].Display() + "|" + row[2].Display() + "|";
    if (invoicedLater.count(line)) asInvoiceLines.insert(line);
  }
  EXPECT_TRUE(asInvoiceLines == invoicedLater) << Difference(invoicedLater, asInvoiceLines);

  {
    SCOPED_TRACE("opening voucher from the closing voucher");
    ExpectOpeningVoucherCarriesEveryBalance(*source, *target);
  }
  {
    SCOPED_TRACE("monthly totals rebuilt after the pruning");
    ExpectTotalsMatchMovements(*target);
  }
  // The ledger's goods come over as period-start entries worked out from the monthly totals.
  EXPECT_GT(Count(*target,
                  "SELECT COUNT(*) FROM ISLDEFTER WHERE TIP = 12 AND TARIH = "
                  "'2026-01-01' AND FATNO = 'DEVİR'"),
            0);
}

TEST_F(DemoTransfer, CardsRunWithoutAClosingVoucherOpensTheLedgerFromTheTrialBalance) {
  TransferRequest request = Request(demo_->hidden);
  IntoNextPeriod(request, *demo_);
  ASSERT_EQ(RowValue(*FindRowByPath(request.options.Trees().cards,
                                    "Muhasebe Hesap Kartları/Açılış Fişi")),
            words::kCreate);
  const RunResult result = Run(request);
  ASSERT_EQ(result.outcome, RunOutcome::kCompleted) << result.message;
  EXPECT_TRUE(OnlyStepsNotBuilt(result.reportLines));

  Opened source(demo_->hidden.file), target(demo_->target.file);
  ASSERT_EQ(Count(*source, "SELECT COUNT(*) FROM MUH_FIS WHERE FISTIP = 50"), 0);
  ExpectOpeningVoucherCarriesEveryBalance(*source, *target);
  EXPECT_EQ(Count(*target,
                  "SELECT COUNT(*) FROM MUH_FIS WHERE FISTIP = 10 AND FISTAR = "
                  "'2026-01-01' AND FISNO STARTING WITH 'AÇ-'"),
            1);
}

}  // namespace
}  // namespace devir::test
