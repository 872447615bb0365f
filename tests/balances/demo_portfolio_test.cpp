// The cheque and bond portfolio and the payroll carried from the demo company, checked over all
// of its papers, accounts and personnel: a whole movement run, a whole cards run into the demo's
// new period, and the payroll passes of a cards run into a fresh target whose link table holds
// the personnel the personnel families would have linked.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "balances/opening_balances.h"
#include "db/script.h"
#include "demo/demo.h"
#include "engine/helper_procedures.h"
#include "engine/transfer_context.h"
#include "run/dispatcher.h"
#include "run/run_phases.h"
#include "run/transfer_run.h"
#include "shell/embedded_files.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"
#include "support/demo_runs.h"
#include "support/test_db.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

constexpr db::Date kTransferDate{2026, 1, 1};
constexpr int kOffset = 100000;  // target ID = source ID + kOffset in the payroll fixture

// A paper as the source shows it at the transfer date.
struct SourcePaper {
  int id;
  std::string tip, number;
  int own;                  // its latest position
  int atDate = 0;           // its position at the transfer date (0: no move before it)
  int laterMoves = 0;       // moves on or after the transfer date
  int collectedBefore = 0;  // partial collections before the transfer date
  std::string due;          // VADETARIHI
  std::string amount;       // TUTAR
  int account;              // CARIID
  std::string left;         // TUTAR_KALAN
  std::string leftAtDate;   // TUTAR less the partial collections before the transfer date
  std::string kind;         // the move's CARIBANKA
  int party = -1;           // the move's CARIBANKAID
};

std::map<int, SourcePaper> ReadPapers(db::Transaction& tr) {
  std::map<int, SourcePaper> papers;
  const auto rows =
      db::QueryAll(tr,
                   "SELECT C.ID, C.TIP, C.PORTFOYNO, C.POZISYON, C.VADETARIHI, C.TUTAR, C.CARIID, "
                   "C.TUTAR_KALAN, (SELECT COUNT(*) FROM CSB_HAREKET L WHERE L.CSKARTID = C.ID AND "
                   "L.BORDROTARIHI >= ?), (SELECT COUNT(*) FROM CSB_HAREKET K WHERE K.CSKARTID = "
                   "C.ID AND K.POZISYON = 110 AND K.BORDROTARIHI < ?), C.TUTAR - COALESCE((SELECT "
                   "SUM(K.TUTAR) FROM CSB_HAREKET K WHERE K.CSKARTID = C.ID AND K.POZISYON = 110 "
                   "AND K.BORDROTARIHI < ?), 0) FROM CSKART C",
                   {kTransferDate, kTransferDate, kTransferDate});
  for (const auto& r : rows) {
    papers[r[0].AsInt()] = {
        r[0].AsInt(),  r[1].AsString(), r[2].AsString(), r[3].AsInt(),   0,
        r[8].AsInt(),  r[9].AsInt(),    r[4].Display(),  r[5].Display(), r[6].AsInt(),
        r[7].Display()};
    papers[r[0].AsInt()].leftAtDate = r[10].AsDecimal().Rescaled(4).ToString();
  }
  // The last move of each paper before the transfer date.
  const auto moves = db::QueryAll(
      tr,
      "SELECT H.CSKARTID, H.POZISYON, H.CARIBANKA, H.CARIBANKAID FROM CSB_HAREKET H WHERE "
      "H.BORDROTARIHI < ? ORDER BY H.CSKARTID, H.BORDROTARIHI, H.ID",
      {kTransferDate});
  for (const auto& m : moves) {
    SourcePaper& p = papers.at(m[0].AsInt());
    p.atDate = m[1].AsInt();
    p.kind = m[2].AsString();
    p.party = m[3].AsInt();
  }
  return papers;
}

// What a user expects of a paper at the transfer date with the default options (1000 days,
// endorsed papers carried within 100 days): whether it is still in play and within its limit,
// where the new period shows it and with whom.
struct Expected {
  bool carried = false;
  int position = 0;
  std::string kind;  // the counterparty's kind, "C" a current account
  int party = -1;    // the counterparty, a source ID
};

Expected Expect(const SourcePaper& p) {
  const db::Date due = db::Date::Parse(p.due);
  const bool customer = p.tip == "0" || p.tip == "1";
  const bool bond = p.tip == "1" || p.tip == "3";
  const int q = p.atDate;
  Expected e;
  if (!customer) {
    e.carried = q == 50;
  } else {
    e.carried = q == 10 || q == 20 || q == 30 || q == 40 || q == 70 || q == 90 ||
                (bond && q == 110 && db::Decimal::Parse(p.leftAtDate).units != 0);
  }
  const bool endorsedLimit = bond ? p.own == 40 : q == 40;
  e.carried = e.carried && due > kTransferDate.AddDays(endorsedLimit ? -100 : -1000);
  if (!e.carried) return e;
  // Back in the portfolio after the bank returned it or it bounced; a partly collected bond in
  // the portfolio with what is left.
  e.position = (p.own == 70 || p.own == 90 || (bond && q == 110)) ? 10 : q;
  if (e.position == 20 || e.position == 30 || e.position == 40 || e.position == 70) {
    e.kind = p.kind;  // the bank it went to, the supplier it was endorsed to, who returned it
    e.party = p.party;
  } else {
    e.kind = "C";  // the account it came from (or, given out, went to)
    e.party = p.account;
  }
  return e;
}

class DemoPortfolioTest : public DemoSuite {
 protected:
  static void SetUpTestSuite() {
    DemoSuite::SetUpTestSuite();
    sourceCopy_ = dir_->File("source-copy.fdb");
    fs::copy_file(demo_->source.file, sourceCopy_);
  }

  // A whole run as the window starts it, from the demo's source with its administrator: into a
  // new company `newCode`, or a cards run into the next period's company.
  static RunResult Run(const std::string& newCode = {}) {
    TransferRequest r = DemoRequest(demo_->source, kTransferDate, newCode);
    r.options.SetMovementRun(!newCode.empty());
    if (newCode.empty()) IntoNextPeriod(r, *demo_);
    const DemoRun run = RunDemoTransfer(r, *demo_);
    EXPECT_EQ(run.messageBoxes, 0u);
    return run.result;
  }

  static std::string sourceCopy_;  // the source as generated, for scratch work
};

std::string DemoPortfolioTest::sourceCopy_;

TEST_F(DemoPortfolioTest, AMovementRunRestatesEveryPaperAliveAtTheDateOnce) {
  const RunResult result = Run("PORTFOY");
  ASSERT_EQ(result.outcome, RunOutcome::kCompleted) << result.message;
  for (const std::string& line : result.reportLines)
    EXPECT_EQ(line.find("Kartları"), std::string::npos) << line;

  std::map<int, SourcePaper> papers;
  {
    db::Attachment source = db::Attachment::Open(demo_->source.file, ServerAccount());
    db::Transaction tr(source);
    papers = ReadPapers(tr);
  }
  db::Attachment target = db::Attachment::Open(dir_->File("PORTFOY.fdb"), ServerAccount());
  db::Transaction tr(target);
  // Lines written for the transfer: dated on the transfer date, on payroll -1 or -2.
  std::map<int, std::vector<std::vector<db::Value>>> lines;
  for (auto& row : db::QueryAll(tr,
                                "SELECT CSKARTID, POZISYON, BORDROID, CARIBANKA, CARIBANKAID, "
                                "TUTAR FROM CSB_HAREKET WHERE BORDROID IN (-1, -2) AND "
                                "BORDROTARIHI = ? ORDER BY ID",
                                {kTransferDate}))
    lines[row[0].AsInt()].push_back(row);
  std::map<int, std::vector<db::Value>> cards;
  for (auto& row : db::QueryAll(tr,
                                "SELECT ID, POZISYON, DEVIR, DEVIRTARIHI, CARIID, TUTAR, "
                                "VADETARIHI, TUTAR_KALAN, TUTAR - (SELECT SUM(K.TUTAR) FROM "
                                "CSB_HAREKET K WHERE K.CSKARTID = CSKART.ID AND K.POZISYON = 110) "
                                "FROM CSKART"))
    cards[row[0].AsInt()] = row;

  std::set<int> positions;
  int carried = 0;
  for (const auto& [id, p] : papers) {
    const Expected e = Expect(p);
    SCOPED_TRACE(p.tip + " " + p.number + " at " + std::to_string(p.atDate));
    const auto card = cards.find(id);
    // A paper the new company keeps is left to collect what it was: a carried one holds its
    // collections before the date as one line, and those after as they were.
    if (card != cards.end()) {
      EXPECT_EQ(card->second[7].Display(), p.left);
      if (e.carried && !card->second[8].IsNull()) {
        EXPECT_EQ(card->second[8].Display(), p.left);
      }
    }
    if (!e.carried) {
      EXPECT_EQ(lines.count(id), 0u);
      if (card != cards.end()) {
        EXPECT_NE(card->second[3].Display(), kTransferDate.ToString());
      }
      continue;
    }
    ++carried;
    positions.insert(e.position);
    ASSERT_NE(card, cards.end());
    // A paper that moved on after the date shows where it went; the others where they stood.
    EXPECT_EQ(card->second[1].AsInt(), p.laterMoves ? p.own : e.position);
    EXPECT_EQ(card->second[2].AsInt(), 1);
    EXPECT_EQ(card->second[3].Display(), kTransferDate.ToString());
    EXPECT_EQ(card->second[4].AsInt(), p.account);
    EXPECT_EQ(card->second[5].Display(), p.amount);
    EXPECT_EQ(card->second[6].Display(), p.due);
    ASSERT_EQ(lines.count(id), 1u);
    const auto& written = lines.at(id);
    // The line that says where it stands: the endorsement after the entry into the portfolio,
    // the portfolio before a partial collection.
    const auto& main = e.position == 40 ? written.back() : written.front();
    EXPECT_EQ(main[1].AsInt(), e.position);
    EXPECT_EQ(main[2].AsInt(), e.position == 40 ? -2 : -1);
    EXPECT_EQ(main[3].AsString(), e.kind);
    EXPECT_EQ(main[4].AsInt(), e.party);
    EXPECT_EQ(main[5].Display(), p.amount);
    // A bond's partial collections before the date come as one more line.
    const bool partial = (p.tip == "1" || p.tip == "3") && p.collectedBefore > 0 &&
                         !(db::Decimal::Parse(p.leftAtDate) == db::Decimal::Parse(p.amount));
    const size_t count = e.position == 40 || partial ? 2 : 1;
    EXPECT_EQ(written.size(), count);
  }
  EXPECT_GT(carried, 20);
  for (int position : {10, 20, 30, 40, 50}) EXPECT_EQ(positions.count(position), 1u) << position;
}

// Cheque and bond risk per account: account -> "cheque|bond".
std::map<int, std::string> Risks(db::Transaction& tr) {
  std::map<int, std::string> risks;
  for (const auto& row :
       db::QueryAll(tr,
                    "SELECT CARIID, CEK_RISK, SENET_RISK FROM CARI_RISK WHERE CEK_RISK <> 0 OR "
                    "SENET_RISK <> 0"))
    risks[row[0].AsInt()] = row[1].Display() + "|" + row[2].Display();
  return risks;
}

// The codes that name a paper's counterparties in either database: an ID by the kind letter
// ("C" current account, "B" bank account, anything else cash box) and back.
class Counterparties {
 public:
  explicit Counterparties(db::Transaction& tr) {
    Read(tr, 'C', "SELECT ID, KOD FROM CARI");
    Read(tr, 'B', "SELECT ID, HESNO FROM BANKA_HESAP");
    Read(tr, 'K', "SELECT ID, KOD FROM KASA");
  }
  static char Kind(const std::string& kind) {
    return kind.empty() || (kind[0] != 'C' && kind[0] != 'B') ? 'K' : kind[0];
  }
  std::string Code(const std::string& kind, int id) const {
    const auto it = codes_.find({Kind(kind), id});
    return it == codes_.end() ? "?" + std::to_string(id) : it->second;
  }

 private:
  void Read(db::Transaction& tr, char kind, const std::string& sql) {
    for (const auto& row : db::QueryAll(tr, sql))
      codes_[{kind, row[0].AsInt()}] = row[1].AsString();
  }
  std::map<std::pair<char, int>, std::string> codes_;
};

TEST_F(DemoPortfolioTest, ACardsRunCarriesEveryPaperInPlayOnceAndEveryAccountKeepsItsRisk) {
  const RunResult result = Run();
  ASSERT_EQ(result.outcome, RunOutcome::kCompleted) << result.message;
  for (const std::string& line : result.reportLines)
    EXPECT_EQ(line.find("Kartları tanımları"), std::string::npos) << line;

  std::map<int, SourcePaper> papers;
  std::map<std::string, std::string> sourceRisks;  // by account code
  {
    db::Attachment source = db::Attachment::Open(demo_->source.file, ServerAccount());
    db::Transaction tr(source);
    papers = ReadPapers(tr);
  }
  db::Attachment sourceAtt = db::Attachment::Open(sourceCopy_, ServerAccount());
  db::Transaction sourceTr(sourceAtt);
  const Counterparties sourceCodes(sourceTr);

  db::Attachment targetAtt = db::Attachment::Open(demo_->target.file, ServerAccount());
  db::Transaction target(targetAtt);
  const Counterparties targetCodes(target);
  std::map<std::string, std::vector<db::Value>> cards;  // by kind and number
  for (auto& row : db::QueryAll(target,
                                "SELECT TIP, PORTFOYNO, ID, POZISYON, DEVIR, CARIID, TUTAR, "
                                "VADETARIHI, DEVIRTARIHI, TUTAR_KALAN FROM CSKART"))
    EXPECT_TRUE(cards.emplace(row[0].AsString() + row[1].AsString(), row).second)
        << "twice: " << row[1].AsString();

  std::set<int> carried;
  for (const auto& [id, p] : papers) {
    const Expected e = Expect(p);
    SCOPED_TRACE(p.tip + " " + p.number + " at " + std::to_string(p.atDate));
    const auto card = cards.find(p.tip + p.number);
    ASSERT_EQ(card != cards.end(), e.carried);
    if (!e.carried) continue;
    carried.insert(id);
    const auto& c = card->second;
    EXPECT_EQ(c[3].AsInt(), e.position);
    EXPECT_EQ(c[4].AsInt(), 1);
    EXPECT_EQ(c[8].Display(), kTransferDate.ToString());
    EXPECT_EQ(targetCodes.Code("C", c[5].AsInt()), sourceCodes.Code("C", p.account));
    EXPECT_EQ(c[6].Display(), p.amount);
    EXPECT_EQ(c[7].Display(), p.due);
    // Left to collect: what was left at the transfer date.
    EXPECT_EQ(c[9].Display(), p.leftAtDate);
    // The line that says where the paper stands, and with whom.
    const auto main = db::QueryAll(target,
                                   "SELECT CARIBANKA, CARIBANKAID, TUTAR FROM CSB_HAREKET WHERE "
                                   "CSKARTID = ? AND POZISYON = ? ORDER BY ID DESC",
                                   {c[2], e.position});
    ASSERT_FALSE(main.empty());
    EXPECT_EQ(main[0][0].AsString(), e.kind);
    EXPECT_EQ(targetCodes.Code(e.kind, main[0][1].AsInt()), sourceCodes.Code(e.kind, e.party));
    EXPECT_EQ(main[0][2].Display(), p.amount);
  }
  EXPECT_GT(carried.size(), 20u);

  // The risk the rebuild gave each account in the target is what the papers carried gave it
  // in the source up to the transfer date.
  std::map<std::string, std::string> targetRisks;
  for (const auto& [account, risk] : Risks(target))
    targetRisks[targetCodes.Code("C", account)] = risk;
  std::string ids = "-1";
  for (int id : carried) ids += "," + std::to_string(id);
  sourceTr.Execute(
      "DELETE FROM CSB_HAREKET WHERE BORDROTARIHI >= ? OR CSKARTID NOT IN (" + ids + ")",
      {kTransferDate});
  sourceTr.Execute("DELETE FROM CSKART WHERE ID NOT IN (" + ids + ")");
  sourceTr.Execute("DELETE FROM CARI_RISK");
  db::RunScript(sourceTr, EmbeddedFileText(scripts::kCekSenetRisk));
  for (const auto& [account, risk] : Risks(sourceTr))
    sourceRisks[sourceCodes.Code("C", account)] = risk;
  EXPECT_GT(sourceRisks.size(), 10u);
  EXPECT_EQ(targetRisks, sourceRisks);
}

// The payroll phases of a cards run from the demo into a fresh target. The link table holds what
// the personnel families would have put there: every personnel and workplace of the source under
// its ID + 100000.
class DemoPayrollTest : public DemoPortfolioTest {
 protected:
  void SetUp() override {
    CopyTemplate("company.fdb", targetPath);
    ctx.Old.Connect(demo_->source.file, ServerAccount());
    ctx.New.Connect(targetPath, ServerAccount());
    ctx.In.CardsMode = true;
    ctx.In.TargetUser = "DEVIR";
    ctx.Links.CreateLinkTable();
    for (const auto& [table, tableNo] :
         {std::pair{"PERSONEL", LinkNo::kPersonnel}, std::pair{"PERS_ISYERI", LinkNo::kWorkplaces}})
      for (const auto& row :
           db::QueryAll(ctx.Old.Transaction(), std::string("SELECT ID FROM ") + table))
        ctx.Links.LinkAdd(tableNo, row[0].AsInt(), row[0].AsInt() + kOffset);
    for (const auto& row : db::QueryAll(ctx.Old.Transaction(), "SELECT ID, KOD FROM PERSONEL"))
      ctx.New.Transaction().Execute("INSERT INTO PERSONEL (ID, KOD) VALUES (?, ?)",
                                    {row[0].AsInt() + kOffset, row[1]});
    ctx.New.CommitRetaining();
  }
  void TearDown() override { ctx.CloseConnections(); }

  TempDir own;
  std::string targetPath = own.File("target.fdb");
  RecordingReporter progress;
  TransferContext ctx{progress};
};

TEST_F(DemoPayrollTest, PersonnelKeepTheTaxBaseTheYearReached) {
  struct Case {
    db::Date transferDate;
    const char* what;
  };
  for (const Case& c : {Case{{2026, 1, 1}, "at the year's end"}, Case{{2025, 7, 1}, "mid-year"}}) {
    SCOPED_TRACE(c.what);
    ctx.In.TransferDate = c.transferDate;
    ctx.Out.ReportLines.clear();
    ctx.Out.Warnings.clear();
    CarryCumulativePayroll(ctx, CarryPayroll);
    EXPECT_EQ(ctx.Out.ReportLines, std::vector<std::string>{});
    EXPECT_EQ(ctx.Out.Warnings, std::vector<std::string>{});
    // The base each personnel reached before the transfer date in its year, with what a
    // previous workplace brought: from the months of the source.
    const int year = c.transferDate.month == 1 ? c.transferDate.year - 1 : c.transferDate.year;
    const int lastMonth = c.transferDate.month == 1 ? 12 : c.transferDate.month - 1;
    std::map<int, std::string> reached, monthsSum;
    for (const auto& row : db::QueryAll(
             ctx.Old.Transaction(),
             "SELECT P.ID, P.ONCEISYERKMAT + SUM(A.GELIRVERMAT), SUM(A.GELIRVERMAT), MAX(A.AY) "
             "FROM PERSONEL P JOIN PERS_PUANTAJ_AYLIK A ON A.PERSONELID = P.ID WHERE A.YIL = ? "
             "AND A.AY BETWEEN 1 AND ? GROUP BY P.ID, P.ONCEISYERKMAT",
             {year, lastMonth})) {
      // Those still paid in the last month before the transfer date.
      if (row[3].AsInt() != lastMonth) continue;
      reached[row[0].AsInt()] = row[1].Display();
      monthsSum[row[0].AsInt()] = row[2].Display();
    }
    ASSERT_GT(reached.size(), 10u);
    int joined = 0;
    for (const auto& row :
         db::QueryAll(ctx.Old.Transaction(), "SELECT ID FROM PERSONEL WHERE ONCEISYERKMAT > 0"))
      joined += static_cast<int>(reached.count(row[0].AsInt()));
    EXPECT_GT(joined, 0) << "personnel who came with a previous workplace's base";

    db::Transaction& target = ctx.New.Transaction();
    std::map<int, std::string> carried;
    if (c.transferDate.month == 1) {
      // The last month of the closing year, carried for the day counts, holds it.
      for (const auto& row : db::QueryAll(
               target,
               "SELECT PERSONELID, KUMVERGIMAT + GELIRVERMAT FROM PERS_PUANTAJ_AYLIK_DEVIR WHERE "
               "YIL = ? AND AY = 12",
               {year}))
        carried[row[0].AsInt() - kOffset] = row[1].Display();
    } else {
      // The personnel card holds it as a previous workplace's base, and the year's cumulative
      // row the months' own bases.
      std::map<int, std::string> cumulative;
      for (const auto& row :
           db::QueryAll(target,
                        "SELECT P.ID, P.ONCEISYERKMAT, A.GELIRVERMAT FROM PERSONEL P JOIN "
                        "PERS_PUANTAJ_AYLIK A ON A.PERSONELID = P.ID WHERE A.YIL = ? AND A.AY = -1",
                        {year})) {
        carried[row[0].AsInt() - kOffset] = row[1].Display();
        cumulative[row[0].AsInt() - kOffset] = row[2].Display();
      }
      // Personnel who left before the date have their year's row too.
      for (auto it = cumulative.begin(); it != cumulative.end();)
        it = monthsSum.count(it->first) ? std::next(it) : cumulative.erase(it);
      for (auto it = carried.begin(); it != carried.end();)
        it = reached.count(it->first) ? std::next(it) : carried.erase(it);
      EXPECT_EQ(cumulative, monthsSum);
    }
    EXPECT_EQ(carried, reached);
  }
}

}  // namespace
}  // namespace devir::test
