// Runs killed at every point they pass, and runs stopped with Ctrl-C. An uninterrupted run of
// each kind records the points it passes (DEVIR_TEST_PAUSE_TRACE); then, on fresh companies, a
// run is stopped at each point and killed with SIGKILL, the next run is started as a user would,
// every "devir recover" command a refusal prints is run as printed, and the run is started again
// until it completes. Every table of the source and of the target (or the new company), and the
// company list, must then hold what the uninterrupted run left, with forced writes on, no
// inactive trigger, no helper procedure, no LINKTABLE and no copy under way left anywhere.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "engine/test_pause.h"
#include "support/demo_runs.h"
#include "support/kill_support.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

// A source with coded and code-less groups, a currency, and a cheque position whose payroll date
// a movement run sets; a target; a hidden company; the company list. As SmallCompanies, in a
// folder of its own.
struct Companies {
  TempDir dir;
  std::string integration = dir.File("sarvum.fdb");
  std::string source = dir.File("KAYNAK.fdb");
  std::string target = dir.File("HEDEF.fdb");
  std::string hidden = dir.File("gizli_firma.fdb");
  std::string newCompany = dir.File("YENI.fdb");

  Companies() {
    MakeSmallCompanies(integration, source, target, hidden);
    Execute(source,
            {"INSERT INTO GRUP (ID, TIP, KOD, ADI) VALUES (101, 1, 'G1', 'Birinci')",
             "INSERT INTO GRUP (ID, TIP, KOD, ADI) VALUES (102, 1, '', 'Kodsuz A')",
             "INSERT INTO GRUP (ID, TIP, KOD, ADI) VALUES (103, 2, NULL, 'Kodsuz B')",
             "INSERT INTO GRUP (ID, TIP, KOD, ADI) VALUES (104, 2, '', 'Kodsuz A')",
             "INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (501, 'USD', 'ABD Doları')",
             "INSERT INTO CSB_KART (ID, BORDRONO, ISLEMTARIHI) VALUES (1, 'B1', '2025-06-01')",
             "INSERT INTO CSB_HAREKET (ID, CSKARTID, BORDROID, BORDROTARIHI, POZISYON) VALUES "
             "(1, 1, 1, '2025-05-01', 10)",
             "INSERT INTO ODEMETAHSILAT (ID, TARIH, TUTAR) VALUES (1, '2025-03-01', 10)"});
  }

  std::vector<std::string> RunArgs(Kind kind) const {
    std::vector<std::string> args = {"transfer",      "--source",  "KAYNAK",
                                     "--source-user", "DEVIR",     "--yes",
                                     "--integration", integration, "--maintenance=no"};
    const std::vector<std::string> side =
        kind == Kind::kCards
            ? std::vector<std::string>{"--target", "HEDEF", "--target-user", "DEVIR"}
            : std::vector<std::string>{"--new-code", "YENI", "--date", "2026-01-01"};
    args.insert(args.end(), side.begin(), side.end());
    return args;
  }
  const std::string& Written(Kind kind) const { return kind == Kind::kCards ? target : newCompany; }
};

const std::vector<std::string> kPasswords = {"DEVIR_SOURCE_PASSWORD=SIFRE",
                                             "DEVIR_TARGET_PASSWORD=SIFRE"};

struct Baseline {
  std::vector<std::string> points;  // in the order first passed
  Fingerprint source, written;
  std::vector<std::string> companies;
};

Baseline RunUninterrupted(Kind kind) {
  Companies c;
  const std::string trace = c.dir.File("points.txt");
  std::vector<std::string> env = kPasswords;
  env.push_back("DEVIR_TEST_PAUSE_TRACE=" + trace);
  const CommandResult r = RunDevir(c.RunArgs(kind), env);
  if (r.status != 0 && r.status != 1)
    throw std::runtime_error("the uninterrupted run ended with " + std::to_string(r.status) + ": " +
                             r.err);
  Baseline b;
  std::ifstream in(trace);
  std::set<std::string> seen;
  for (std::string line; std::getline(in, line);)
    if (seen.insert(line).second) b.points.push_back(line);
  b.source = TakeFingerprint(c.source);
  b.written = TakeFingerprint(c.Written(kind));
  b.companies = CompanyList(c.integration, c.dir.Path());
  return b;
}

// The points of a kind are shared out among shards, each a test of its own, so that each stays
// well inside a test's time limit.
struct Shard {
  Kind kind;
  int index;
};
int ShardCount(Kind kind) { return kind == Kind::kCards ? 3 : 8; }

class KillSweep : public ::testing::TestWithParam<Shard> {};

TEST_P(KillSweep, KilledAtEveryPointRecoversToTheUninterruptedResult) {
  const Shard shard = GetParam();
  const Baseline baseline = RunUninterrupted(shard.kind);

  // The run's own points are all passed; the phases add theirs.
  std::vector<std::string> required = {
      std::string(kPauseChecked),         std::string(kPauseLinkTable),
      std::string(kPauseForcedWritesOff), std::string(kPauseAfterPreparation),
      std::string(kPauseBeforeFinishing), std::string(kPauseFinished),
      std::string(kPauseForcedWritesOn),  std::string(kPauseCleanedUp)};
  if (shard.kind == Kind::kMovement) {
    for (auto p : {kPauseRegistrationHeld, kPauseCopying, kPauseCopied, kPauseRegistered})
      required.emplace_back(p);
    required.emplace_back("triggers-off:CSB_HAREKET_AIUD");
  } else {
    for (const char* p : {"signed-in", "card:GRUP", "marked"}) required.emplace_back(p);
  }
  for (const std::string& p : required)
    EXPECT_NE(std::find(baseline.points.begin(), baseline.points.end(), p), baseline.points.end())
        << p;
  if (shard.index == 0)
    std::cout << "[ sweep    ] " << baseline.points.size() << " points of a "
              << (shard.kind == Kind::kCards ? "cards" : "movement") << " run" << std::endl;

  for (size_t i = static_cast<size_t>(shard.index); i < baseline.points.size();
       i += static_cast<size_t>(ShardCount(shard.kind))) {
    const std::string& point = baseline.points[i];
    SCOPED_TRACE("killed at " + point);
    Companies c;
    {
      std::vector<std::string> env = kPasswords;
      env.push_back("DEVIR_TEST_PAUSE_AT=" + point);
      DevirProcess run(c.RunArgs(shard.kind), env);
      ASSERT_TRUE(run.WaitForError("devir: paused at " + point)) << run.Out() << run.Err();
      run.Kill();
    }
    const std::string log = RecoverAndRerun(c.RunArgs(shard.kind), shard.kind, kPasswords);
    SCOPED_TRACE(log);

    ExpectSame(baseline.source, TakeFingerprint(c.source), "source");
    ExpectSame(baseline.written, TakeFingerprint(c.Written(shard.kind)),
               shard.kind == Kind::kCards ? "target" : "new company");
    EXPECT_EQ(CompanyList(c.integration, c.dir.Path()), baseline.companies);
    ExpectNothingLeft(c.source);
    ExpectNothingLeft(c.Written(shard.kind));
    EXPECT_FALSE(fs::exists(PartialCopyName(c.newCompany)));
    if (HasFailure()) break;  // one point's story is enough to read
  }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, KillSweep, ::testing::ValuesIn([] {
                           std::vector<Shard> shards;
                           for (const Kind kind : {Kind::kCards, Kind::kMovement})
                             for (int i = 0; i < ShardCount(kind); ++i) shards.push_back({kind, i});
                           return shards;
                         }()),
                         [](const ::testing::TestParamInfo<Shard>& info) {
                           return std::string(info.param.kind == Kind::kCards ? "Cards"
                                                                              : "Movement") +
                                  std::to_string(info.param.index);
                         });

// Ctrl-C while a run of each kind is under way: the run stops at its next safe point, cleans
// up and ends with status 5; nothing is left, no new company exists, and the next run completes
// as if none had been stopped.
class StoppedRun : public ::testing::TestWithParam<Kind> {};

TEST_P(StoppedRun, CleansUpAndEndsWithStatusFive) {
  const Kind kind = GetParam();
  const Baseline baseline = RunUninterrupted(kind);
  Companies c;
  std::vector<std::string> env = kPasswords;
  env.push_back("DEVIR_TEST_PAUSE_AT=" + std::string(kPauseAfterPreparation));
  DevirProcess run(c.RunArgs(kind), env);
  ASSERT_TRUE(run.WaitForError("devir: paused at prepared")) << run.Err();
  run.Signal(SIGINT);
  const int status = run.Wait();
  EXPECT_EQ(status, 5) << run.Out() << run.Err();
  EXPECT_NE(run.Err().find(run_text::kStopped), std::string::npos) << run.Err();

  ExpectNothingLeft(c.source);
  if (kind == Kind::kCards) ExpectNothingLeft(c.target);
  EXPECT_FALSE(fs::exists(c.newCompany));
  EXPECT_FALSE(fs::exists(PartialCopyName(c.newCompany)));
  EXPECT_EQ(Query(c.integration, "SELECT COUNT(*) FROM FIRMA").AsInt(), 3);

  const CommandResult again = RunDevir(c.RunArgs(kind), kPasswords);
  ASSERT_TRUE(again.status == 0 || again.status == 1) << again.err;
  ExpectSame(baseline.source, TakeFingerprint(c.source), "source");
  ExpectSame(baseline.written, TakeFingerprint(c.Written(kind)), "written");
  EXPECT_EQ(CompanyList(c.integration, c.dir.Path()), baseline.companies);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, StoppedRun, ::testing::Values(Kind::kCards, Kind::kMovement),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return std::string(info.param == Kind::kCards ? "Cards" : "Movement");
                         });

// `devir recover` killed at each point it passes, after a cards run was killed with its LINKTABLE
// in place and forced writes off: the target is left either put right or with a trace the next
// run refuses (naming the recovery), so that forced writes are never left off unseen; running
// the recovery again as printed puts everything right and the run completes.
TEST(KilledRecovery, LeavesATraceOrNothingAndTheNextRoundPutsItRight) {
  auto killedRun = [](const Companies& c) {
    std::vector<std::string> env = kPasswords;
    env.push_back("DEVIR_TEST_PAUSE_AT=" + std::string(kPauseAfterPreparation));
    DevirProcess run(c.RunArgs(Kind::kCards), env);
    EXPECT_TRUE(run.WaitForError("devir: paused at prepared")) << run.Err();
    run.Kill();
  };
  auto recoverArgs = [](const Companies& c) {
    return std::vector<std::string>{"recover",       "HEDEF",          "--user",
                                    "DEVIR",         "--password-env", "DEVIR_TARGET_PASSWORD",
                                    "--integration", c.integration};
  };

  std::vector<std::string> points;
  {
    Companies c;
    killedRun(c);
    const std::string trace = c.dir.File("points.txt");
    std::vector<std::string> env = kPasswords;
    env.push_back("DEVIR_TEST_PAUSE_TRACE=" + trace);
    const CommandResult r = RunDevir(recoverArgs(c), env);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) points.push_back(line);
  }
  for (auto p : {kPauseRecoveryCommitted, kPauseRecoveryForcedWritesOn})
    EXPECT_NE(std::find(points.begin(), points.end(), p), points.end()) << p;

  for (const std::string& point : points) {
    SCOPED_TRACE("recovery killed at " + point);
    Companies c;
    killedRun(c);
    {
      std::vector<std::string> env = kPasswords;
      env.push_back("DEVIR_TEST_PAUSE_AT=" + point);
      DevirProcess recovery(recoverArgs(c), env);
      ASSERT_TRUE(recovery.WaitForError("devir: paused at " + point)) << recovery.Err();
      recovery.Kill();
    }
    bool traces = false;
    {
      db::Attachment att = db::Attachment::Open(c.target, ServerAccount());
      {
        db::Transaction tr(att);
        traces = FindRunTraces(tr).Any();
        tr.Commit();
      }
      att.Close();
    }
    EXPECT_TRUE(traces || ForcedWritesOn(c.target)) << "forced writes left off without a trace";
    const std::string log = RecoverAndRerun(c.RunArgs(Kind::kCards), Kind::kCards, kPasswords);
    SCOPED_TRACE(log);
    ExpectNothingLeft(c.source);
    ExpectNothingLeft(c.target);
  }
}

// A first cards run of the demo into its new period, interrupted after its first cards (killed,
// or stopped with Ctrl-C) and then run again: the target ends with the rows an uninterrupted run
// leaves, what only a first run does included (POS settings and credit definitions, the
// parameters, the serial numbers that travel with the stock openings in serial mode).
struct DemoCompanies {
  TempDir dir;
  demo::DemoResult demo = GenerateTestDemo(dir.Path().string(), 5);

  std::vector<std::string> RunArgs() const {
    return {"transfer",        "--source",      demo.source.code, "--source-user",
            demo::kAdmin.name, "--target",      demo.target.code, "--target-user",
            demo::kAdmin.name, "--integration", demo.integration, "--yes",
            "--maintenance=no"};
  }
};

const std::vector<std::string> kDemoPasswords = {
    std::string("DEVIR_SOURCE_PASSWORD=") + demo::kAdmin.password,
    std::string("DEVIR_TARGET_PASSWORD=") + demo::kAdmin.password};

int64_t Rows(const std::string& path, const std::string& table) {
  return Query(path, "SELECT COUNT(*) FROM " + table).AsInt64();
}

TEST(InterruptedFirstCardsRun, RunAgainEndsWithTheRowsOfAnUninterruptedRun) {
  Fingerprint uninterrupted;
  {
    DemoCompanies c;
    const CommandResult r = RunDevir(c.RunArgs(), kDemoPasswords);
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.err;
    // The demo holds what only a first run carries.
    ASSERT_GT(Rows(c.demo.target.file, "POSAYAR"), 0);
    ASSERT_GT(Rows(c.demo.target.file, "POSKREDI"), 0);
    ASSERT_GT(Query(c.demo.target.file,
                    "SELECT COUNT(*) FROM STK_SERIHAR H JOIN STK_FIS F ON F.ID = H.FISID WHERE "
                    "F.BOLUMID = 11002 AND F.TIP = 10")
                  .AsInt64(),
              0);
    uninterrupted = TakeFingerprint(c.demo.target.file, true);
  }
  struct Case {
    std::string point;
    bool stop;  // Ctrl-C; else killed
  };
  const std::vector<Case> cases = {
      {"card:STOK", false},  // before the stock openings, the POS settings and the parameters
      {"card:POSAYAR", true},
      {std::string(kPauseBeforeFinishing), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE((k.stop ? "stopped at " : "killed at ") + k.point);
    DemoCompanies c;
    {
      std::vector<std::string> env = kDemoPasswords;
      env.push_back("DEVIR_TEST_PAUSE_AT=" + k.point);
      DevirProcess run(c.RunArgs(), env);
      ASSERT_TRUE(run.WaitForError("devir: paused at " + k.point)) << run.Out() << run.Err();
      if (k.stop) {
        run.Signal(SIGINT);
        EXPECT_EQ(run.Wait(), 5) << run.Err();
      } else {
        run.Kill();
      }
    }
    const std::string log = RecoverAndRerun(c.RunArgs(), Kind::kCards, kDemoPasswords);
    SCOPED_TRACE(log);
    ExpectSame(uninterrupted, TakeFingerprint(c.demo.target.file, true), "target");
    ExpectNothingLeft(c.demo.target.file);
  }
}

// A cards run killed at `point`, then the user's rounds; `log` tells what they did.
void KilledAndRunAgain(const Companies& c, const std::string& point, std::string& log) {
  {
    std::vector<std::string> env = kPasswords;
    env.push_back("DEVIR_TEST_PAUSE_AT=" + point);
    DevirProcess run(c.RunArgs(Kind::kCards), env);
    ASSERT_TRUE(run.WaitForError("devir: paused at " + point)) << run.Out() << run.Err();
    run.Kill();
  }
  log = RecoverAndRerun(c.RunArgs(Kind::kCards), Kind::kCards, kPasswords);
}

// A cards run killed while it replaces the chart of accounts, after the target's chart was
// emptied: the account the target holds of its own (a code the source lacks, under a parent the
// source has), the line booked on it and the card that uses it must come out of the next run as
// out of an uninterrupted one.
TEST(KilledChartCopy, KeepsTheTargetsOwnAccount) {
  auto prepared = [](Companies& c) {
    Execute(c.source, {"INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (1, '100', 'Kasa')",
                       "INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (2, '120', 'Alıcılar')"});
    Execute(c.target,
            {"INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (1, '120', 'Alıcılar')",
             "INSERT INTO MUH_HESAP (ID, KOD, ADI, MUHHES_OWNERID) VALUES (2, '999.99.001', "
             "'YENİ DÖNEME ÖZEL HESAP', 1)",
             "INSERT INTO MUH_HAREKET (ID, HESID, HESKODU, BORC) VALUES (1, 2, '999.99.001', 5)",
             "INSERT INTO STOK (ID, KARTTIPI, KOD, MUHHES_YI_ALIS) VALUES (7, 'S', 'YALNIZ', 2)"});
  };
  Fingerprint uninterrupted;
  {
    Companies c;
    prepared(c);
    const CommandResult r = RunDevir(c.RunArgs(Kind::kCards), kPasswords);
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.err;
    uninterrupted = TakeFingerprint(c.target, true);
    // The account stays under the source's 120, the line and the card use it.
    EXPECT_EQ(Query(c.target,
                    "SELECT P.KOD FROM MUH_HESAP H JOIN MUH_HESAP P ON P.ID = H.MUHHES_OWNERID "
                    "JOIN MUH_HAREKET M ON M.HESID = H.ID JOIN STOK S ON S.MUHHES_YI_ALIS = H.ID "
                    "WHERE H.KOD = '999.99.001'")
                  .AsString(),
              "120");
  }
  // The chart is emptied before the lines' trigger is switched off to find their accounts again.
  const std::string point = "triggers-off:MUH_HAREKET_BI";
  Companies c;
  prepared(c);
  std::string log;
  ASSERT_NO_FATAL_FAILURE(KilledAndRunAgain(c, point, log));
  SCOPED_TRACE(log);
  ExpectSame(uninterrupted, TakeFingerprint(c.target, true), "target");
  ExpectNothingLeft(c.target);
}

// The account each card of the copied families uses, by the account's code: the IDs the runs give
// the target's own accounts are left out of the tables' comparison, so the references to them
// are compared here.
std::vector<std::string> AccountsOfCards(const std::string& path) {
  std::vector<std::string> rows;
  db::Attachment att = db::Attachment::Open(path, ServerAccount());
  {
    db::Transaction tr(att);
    for (const auto& row : db::QueryAll(
             tr,
             "SELECT 'STOK', S.KOD, H.KOD FROM STOK S LEFT JOIN MUH_HESAP H ON H.ID = "
             "S.MUHHES_YI_ALIS UNION ALL SELECT 'KASA', K.KOD, H.KOD FROM KASA K LEFT JOIN "
             "MUH_HESAP H ON H.ID = K.MUHHES_KASA UNION ALL SELECT 'SBT_KIYMET', A.KOD, H.KOD "
             "FROM SBT_KIYMET A LEFT JOIN MUH_HESAP H ON H.ID = A.SBTKIYMETHES_ID ORDER BY 1, 2"))
      rows.push_back(row[0].AsString() + " " + row[1].AsString() + " " +
                     (row[2].IsNull() ? std::string("-") : row[2].AsString()));
    tr.Commit();
  }
  att.Close();
  return rows;
}

// Cards of families the run copies that use the target's own account, one the source also has
// (which takes the source's account) and ones only the target has (which keep it): killed
// anywhere from the chart's replacement to the run's end, the next run leaves every card with
// the account an uninterrupted run leaves it.
TEST(KilledAfterTheChart, CardsKeepTheTargetsOwnAccount) {
  auto prepared = [](Companies& c) {
    Execute(
        c.source,
        {"INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (1, '100', 'Kasa')",
         "INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (2, '253', 'Demirbaşlar')",
         "INSERT INTO KASA (ID, KOD, ADI, MUHHES_KASA) VALUES (1, 'MERKEZ', 'Merkez', 1)",
         "INSERT INTO SBT_KIYMET (ID, KOD, ADI, SBTKIYMETHES_ID) VALUES (1, 'DM-1', 'Masa', 2)"});
    Execute(
        c.target,
        {"INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (1, '100', 'Kasa')",
         "INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (2, '999.99.001', 'YENİ DÖNEME ÖZEL')",
         "INSERT INTO KASA (ID, KOD, ADI, MUHHES_KASA) VALUES (1, 'MERKEZ', 'Merkez', 2)",
         "INSERT INTO KASA (ID, KOD, ADI, MUHHES_KASA) VALUES (2, 'SUBE', 'Şube', 2)",
         "INSERT INTO SBT_KIYMET (ID, KOD, ADI, SBTKIYMETHES_ID) VALUES (1, 'DM-1', 'Masa', 2)",
         "INSERT INTO SBT_KIYMET (ID, KOD, ADI, SBTKIYMETHES_ID) VALUES (2, 'DM-9', 'Dolap', 2)",
         "INSERT INTO STOK (ID, KARTTIPI, KOD, MUHHES_YI_ALIS) VALUES (7, 'S', 'YALNIZ', 2)"});
  };
  std::vector<std::string> uninterrupted;
  // From the chart's replacement on: the families' points and the finishing.
  std::vector<std::string> points;
  {
    Companies c;
    prepared(c);
    const std::string trace = c.dir.File("points.txt");
    std::vector<std::string> env = kPasswords;
    env.push_back("DEVIR_TEST_PAUSE_TRACE=" + trace);
    const CommandResult r = RunDevir(c.RunArgs(Kind::kCards), env);
    std::ifstream in(trace);
    bool chart = false;
    for (std::string line; std::getline(in, line);) {
      chart = chart || line == "triggers-off:MUH_HAREKET_BI";
      if (chart &&
          (line.starts_with("card:") || line == kPauseBeforeFinishing ||
           line == "triggers-off:MUH_HAREKET_BI") &&
          std::find(points.begin(), points.end(), line) == points.end())
        points.push_back(line);
    }
    ASSERT_GT(points.size(), 3u);
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.err;
    uninterrupted = AccountsOfCards(c.target);
    // The fixture holds both kinds of card.
    ASSERT_TRUE(std::count(uninterrupted.begin(), uninterrupted.end(), "KASA SUBE 999.99.001"));
    ASSERT_TRUE(std::count(uninterrupted.begin(), uninterrupted.end(), "KASA MERKEZ 100"));
  }
  for (const std::string& point : points) {
    SCOPED_TRACE(point);
    Companies c;
    prepared(c);
    std::string log;
    ASSERT_NO_FATAL_FAILURE(KilledAndRunAgain(c, point, log));
    SCOPED_TRACE(log);
    EXPECT_EQ(AccountsOfCards(c.target), uninterrupted);
  }
}

}  // namespace
}  // namespace devir::test
