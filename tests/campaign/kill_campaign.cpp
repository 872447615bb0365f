// Kills at random instants, run by hand (scripts/kill-campaign), never by ctest: a cards run into
// the demo's next period and a movement run into a new company, each killed at an instant drawn
// uniformly over the length of an uninterrupted run of its kind, at each demo scale asked for,
// embedded or through the test server; `devir recover` killed likewise after a run killed with its
// preparations in place, and `devir demo` killed while it builds the companies. After each kill
// the user's rounds follow (run again, each printed recovery, run again); every table must then
// hold what the uninterrupted run left and the engine's own validation must find every database
// whole, but for what a kill leaves without harm (tests/support/validation.h), which is counted
// and printed. With DEVIR_CAMPAIGN_DISKFULL the runs also meet a full disk (a small tmpfs) just
// past each point they pass, and must end as failures that the next run puts right.
//
// DEVIR_CAMPAIGN_KILLS    kills in all (default 20)
// DEVIR_CAMPAIGN_MINUTES  no kill starts after this many minutes (default: no limit)
// DEVIR_CAMPAIGN_SEED     the draw (default: from the clock; printed for a replay)
// DEVIR_CAMPAIGN_SCALES   demo scales, "1,5" by default
// DEVIR_CAMPAIGN_SERVER   "1": the companies through DEVIR_TEST_SERVER (scripts/fbserver)
// DEVIR_CAMPAIGN_REPLAY   "KIND:SCALE:MS" (KIND cards, movement, recover or demo): that kill only;
//                         "diskfull:KIND:POINT" (KIND cards or movement): that full-disk run
//                         only; several, separated by commas
// DEVIR_CAMPAIGN_DISKFULL "1": the full-disk runs (embedded, scale 1)
// DEVIR_CAMPAIGN_SUMMARY  a file the counts are written to as well
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "engine/test_pause.h"
#include "support/demo_runs.h"
#include "support/kill_support.h"
#include "support/validation.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string EnvText(const char* name, const std::string& fallback = {}) {
  const char* v = std::getenv(name);
  return v == nullptr || *v == '\0' ? fallback : std::string(v);
}

// Failures as gtest records them, so that each kill's share can be told apart.
class FailureCounter : public ::testing::EmptyTestEventListener {
 public:
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (result.failed()) ++count;
  }
  int count = 0;
};
FailureCounter* failures = nullptr;

enum class Target { kCards, kMovement, kRecover, kDemo };
const char* Name(Target t) {
  switch (t) {
    case Target::kCards:
      return "cards";
    case Target::kMovement:
      return "movement";
    case Target::kRecover:
      return "recover";
    case Target::kDemo:
      return "demo";
  }
  return "";
}

const std::vector<std::string> kPasswords = {
    std::string("DEVIR_SOURCE_PASSWORD=") + demo::kAdmin.password,
    std::string("DEVIR_TARGET_PASSWORD=") + demo::kAdmin.password};
constexpr const char* kNewCode = "KAMP";

std::string ScaleText(double scale) {
  std::ostringstream s;
  s << scale;
  return s.str();
}

// A validation's counts on one line ("index page errors 1, pointer page warnings 20").
std::string Counts(const std::string& found) {
  std::istringstream lines(found);
  std::string counts;
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("Number of ");
    if (at == std::string::npos) continue;
    const size_t colon = line.find(':', at);
    std::string kind = line.substr(at + 10, line.find_first_of("\t:", at) - at - 10);
    counts += (counts.empty() ? "" : ", ") + kind +
              (colon == std::string::npos ? "" : line.substr(colon + 1));
  }
  return counts.empty() ? found : counts;
}

// A demo generated once into `work` and kept as it was in `pristine`; each kill starts from a
// copy put back at the same place, so that the paths the company list holds stay true.
struct Scale {
  double scale = 1;
  fs::path work, pristine;
  std::string server;  // "localhost/PORT" through the server, else empty
  struct Baseline {
    Fingerprint source, written;
    std::vector<std::string> companies;
    double seconds = 0;
  };
  std::map<Target, Baseline> baselines;
  double recoverSeconds = 0;

  std::string Named(const fs::path& file) const {
    return server.empty() ? file.string() : server + ":" + file.string();
  }
  std::string Integration() const { return Named(work / "sarvum.fdb"); }
  fs::path Source() const { return work / "demo2025.fdb"; }
  fs::path Written(Target t) const {
    return t == Target::kMovement ? work / (std::string(kNewCode) + ".fdb") : work / "demo2026.fdb";
  }
  std::vector<std::string> RunArgs(Target t) const {
    std::vector<std::string> args = {"transfer",      "--source",        "DEMO2025",
                                     "--source-user", demo::kAdmin.name, "--integration",
                                     Integration(),   "--yes",           "--maintenance=no"};
    const std::vector<std::string> side =
        t == Target::kMovement
            ? std::vector<std::string>{"--new-code", kNewCode, "--date", "2026-01-01"}
            : std::vector<std::string>{"--target", "DEMO2026", "--target-user", demo::kAdmin.name};
    args.insert(args.end(), side.begin(), side.end());
    return args;
  }
  void Restore() const {
    fs::remove_all(work);
    fs::copy(pristine, work, fs::copy_options::recursive);
    if (!server.empty())
      for (const auto& f : fs::directory_iterator(work)) ShareWithServer(f.path().string());
  }
};

std::vector<std::string> DemoArgs(const fs::path& dir, double scale) {
  return {"demo", dir.string(), "--scale", ScaleText(scale), "--seed", "5"};
}

// Generates the demo, points its company list at the server when asked, and records what an
// uninterrupted run of each kind leaves and how long it takes.
void Prepare(Scale& s) {
  fs::remove_all(s.work);
  fs::create_directories(s.work.parent_path());
  const CommandResult demo = RunDevir(DemoArgs(s.work, s.scale));
  if (demo.status != 0) throw std::runtime_error("the demo was not generated: " + demo.err);
  if (!s.server.empty()) {
    const std::string integration = (s.work / "sarvum.fdb").string();
    db::Attachment att = db::Attachment::Open(integration, ServerAccount());
    {
      db::Transaction tr(att);
      for (const auto& row : db::QueryAll(tr, "SELECT ID, PATH FROM FIRMA")) {
        const std::string stored = row[1].AsString();
        const std::string named = s.server + ":" + DecodeStoredPath(stored);
        tr.Execute("UPDATE FIRMA SET PATH = ? WHERE ID = ?",
                   {IsPlainStoredPath(stored) ? named : EncodeStoredPath(named), row[0]});
      }
      tr.Commit();
    }
    att.Close();
  }
  fs::remove_all(s.pristine);
  fs::copy(s.work, s.pristine, fs::copy_options::recursive);
  for (Target t : {Target::kCards, Target::kMovement}) {
    s.Restore();
    const auto start = Clock::now();
    const CommandResult r = RunDevir(s.RunArgs(t), kPasswords);
    Scale::Baseline& b = s.baselines[t];
    b.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (r.status != 0 && r.status != 1)
      throw std::runtime_error(std::string("the uninterrupted ") + Name(t) + " run ended with " +
                               std::to_string(r.status) + ": " + r.err);
    // Both kinds add rows to the closing company (a movement run its closing rows, a cards run
    // rows of ODEMETAHSILAT), drawing their IDs.
    b.source = TakeFingerprint(s.Named(s.Source()), false, true);
    // Drawn IDs left out for both kinds: a killed run's draws are never given back, and a
    // movement run draws some in the closing company (its closing rows), whose generators the
    // next run's copy takes over.
    b.written = TakeFingerprint(s.Named(s.Written(t)), true);
    b.companies = CompanyList(s.Integration(), s.work);
  }
  // A recovery's length: after a cards run killed with its preparations in place.
  s.Restore();
  {
    std::vector<std::string> env = kPasswords;
    env.push_back("DEVIR_TEST_PAUSE_AT=" + std::string(kPauseAfterPreparation));
    DevirProcess run(s.RunArgs(Target::kCards), env);
    if (!run.WaitForError("devir: paused at prepared")) throw std::runtime_error(run.Err());
    run.Kill();
  }
  const auto commands = PrintedRecoverCommands(RunDevir(s.RunArgs(Target::kCards), kPasswords).err);
  if (commands.empty()) throw std::runtime_error("no recovery printed after a killed run");
  const auto start = Clock::now();
  RunDevir(commands.front(), kPasswords);
  s.recoverSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::cout << "[ campaign ] scale " << s.scale << (s.server.empty() ? " embedded" : " server")
            << ": cards " << s.baselines[Target::kCards].seconds << " s, movement "
            << s.baselines[Target::kMovement].seconds << " s, recover " << s.recoverSeconds << " s"
            << std::endl;
}

struct Tally {
  int kills = 0, endedFirst = 0, refusedThenRecovered = 0, completedAtOnce = 0, identical = 0,
      clean = 0;
  std::map<std::string, int> byTarget;
  std::map<std::string, int> refusals;  // first line of each first refusal
  std::vector<std::string> failed;
  int diskFullRuns = 0, diskFullFailed = 0, diskFullFitted = 0, diskFullPutRight = 0;
  // Kills after which the validation found only what a kill leaves without harm, with its counts.
  std::vector<std::string> harmless;
  int harmlessOnly = 0;  // kills whose databases had such findings and nothing else
  std::map<std::string, double> seconds;  // where the kills' time went, by step
};

// Adds the time since `from` to the step `name` and starts the next step's time.
void Lap(Tally& tally, const char* name, Clock::time_point& from) {
  const auto now = Clock::now();
  tally.seconds[name] += std::chrono::duration<double>(now - from).count();
  from = now;
}

// The engine's validation of the databases a kill touched: how many it did not find whole, and
// how many of those were damaged (each a failure); findings of the harmless kinds are noted in
// the tally.
struct Validated {
  int notWhole = 0, damaged = 0;
};
void Validate(const std::string& database, const std::string& what, Tally& tally,
              Validated& validated) {
  auto start = Clock::now();
  const Validation v = ValidateAfterKill(database);
  Lap(tally, "5 of which validation", start);
  if (v.Whole()) return;
  ++validated.notWhole;
  if (v.Damaged()) {
    ++validated.damaged;
    ADD_FAILURE() << what << ": validation of " << database << ":\n"
                  << v.found << "after a sweep:\n"
                  << v.afterSweep;
  } else {
    tally.harmless.push_back(what + " " + fs::path(database).filename().string() + ": " +
                             Counts(v.found));
  }
}
void Count(const Validated& validated, Tally& tally) {
  if (validated.notWhole == 0)
    ++tally.clean;
  else if (validated.damaged == 0)
    ++tally.harmlessOnly;
}

std::string FirstRefusal(const std::string& log) {
  const size_t at = log.find("run: 4\n");
  if (at == std::string::npos) return {};
  const size_t from = at + 7, to = log.find('\n', from);
  return log.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// What every ended kill must leave, compared with the uninterrupted run of `kind`, and what the
// engine's validation said of every database of the folder.
Validated CheckAfter(const Scale& s, Target kind, const std::string& what, Tally& tally) {
  const Scale::Baseline& b = s.baselines.at(kind);
  ExpectSame(b.source, TakeFingerprint(s.Named(s.Source()), false, true), what + " source");
  ExpectSame(b.written, TakeFingerprint(s.Named(s.Written(kind)), true),
             what + (kind == Target::kCards ? " target" : " new company"));
  EXPECT_EQ(CompanyList(s.Integration(), s.work), b.companies) << what;
  ExpectNothingLeft(s.Named(s.Source()));
  ExpectNothingLeft(s.Named(s.Written(kind)));
  EXPECT_FALSE(fs::exists(PartialCopyName(s.Written(Target::kMovement).string()))) << what;
  Validated validated;
  for (const auto& f : fs::directory_iterator(s.work))
    if (f.path().extension() == ".fdb") Validate(s.Named(f.path()), what, tally, validated);
  return validated;
}

Kind KindOf(Target t) { return t == Target::kMovement ? Kind::kMovement : Kind::kCards; }

// One kill of a run (or of a recovery after a killed run) `ms` milliseconds after its start.
void KillRun(const Scale& s, Target t, int ms, Tally& tally, const std::string& label) {
  const int before = failures->count;
  auto lap = Clock::now();
  s.Restore();
  Lap(tally, "1 restore", lap);
  const Target kind = t == Target::kMovement ? Target::kMovement : Target::kCards;
  int ended = -1;
  if (t == Target::kRecover) {
    {
      std::vector<std::string> env = kPasswords;
      env.push_back("DEVIR_TEST_PAUSE_AT=" + std::string(kPauseAfterPreparation));
      DevirProcess run(s.RunArgs(kind), env);
      ASSERT_TRUE(run.WaitForError("devir: paused at prepared")) << label << run.Err();
      run.Kill();
    }
    const CommandResult refused = RunDevir(s.RunArgs(kind), kPasswords);
    const auto commands = PrintedRecoverCommands(refused.err);
    ASSERT_FALSE(commands.empty()) << label << refused.err;
    DevirProcess recovery(commands.front(), kPasswords);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ended = recovery.Kill();
  } else {
    DevirProcess run(s.RunArgs(kind), kPasswords);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ended = run.Kill();
  }
  if (ended != -1) ++tally.endedFirst;
  Lap(tally, "2 killed run", lap);
  // A movement run that completed before the instant has made its company: a run again is
  // refused for the code, rightly.
  const bool madeAlready = t == Target::kMovement && (ended == 0 || ended == 1);
  const std::string log = madeAlready ? std::string("run: completed before the kill\n")
                                      : RecoverAndRerun(s.RunArgs(kind), KindOf(kind), kPasswords);
  Lap(tally, "3 runs again and recoveries", lap);
  const std::string refusal = FirstRefusal(log);
  if (!refusal.empty()) ++tally.refusals[refusal];
  const bool refused = !refusal.empty() && log.find("recover: ") != std::string::npos;
  const int beforeCompare = failures->count;
  Validated validated;
  {
    SCOPED_TRACE(log);
    validated = CheckAfter(s, kind, label, tally);
  }
  Lap(tally, "4 comparison and validation", lap);
  Count(validated, tally);
  if (failures->count - beforeCompare == validated.damaged) ++tally.identical;
  if (failures->count == before) {
    if (refused)
      ++tally.refusedThenRecovered;
    else
      ++tally.completedAtOnce;
  } else {
    tally.failed.push_back(label);
  }
}

// `devir demo` killed `ms` milliseconds in, then run again into the same folder: it must build
// the same companies as an uninterrupted run, each database whole.
void KillDemo(const fs::path& dir, double scale, const std::map<std::string, Fingerprint>& expected,
              int ms, Tally& tally, const std::string& label) {
  const int before = failures->count;
  fs::remove_all(dir);
  {
    DevirProcess demo(DemoArgs(dir, scale), {});
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (demo.Kill() != -1) ++tally.endedFirst;
  }
  const CommandResult again = RunDevir(DemoArgs(dir, scale));
  EXPECT_EQ(again.status, 0) << label << again.out << again.err;
  if (again.status != 0 && !again.err.empty())
    ++tally.refusals["demo: " + again.err.substr(0, again.err.find('\n'))];
  const int beforeCompare = failures->count;
  for (const auto& [file, print] : expected)
    if (fs::exists(dir / file))
      ExpectSame(print, TakeFingerprint((dir / file).string()), label + " " + file);
    else
      ADD_FAILURE() << label << ": " << file << " is missing";
  if (failures->count == beforeCompare) ++tally.identical;
  Validated validated;
  for (const auto& [file, print] : expected)
    if (fs::exists(dir / file)) Validate((dir / file).string(), label, tally, validated);
  Count(validated, tally);
  if (failures->count == before)
    ++tally.completedAtOnce;
  else
    tally.failed.push_back(label);
}

std::map<std::string, Fingerprint> DemoPrints(const fs::path& dir) {
  std::map<std::string, Fingerprint> prints;
  for (const auto& f : fs::directory_iterator(dir))
    if (f.path().extension() == ".fdb")
      prints[f.path().filename().string()] = TakeFingerprint(f.path().string());
  return prints;
}

uint64_t UsedBytes(const fs::path& dir) {
  struct statvfs st {};
  statvfs(dir.c_str(), &st);
  return (st.f_blocks - st.f_bfree) * st.f_frsize;
}
uint64_t FreeBytes(const fs::path& dir) {
  struct statvfs st {};
  statvfs(dir.c_str(), &st);
  return st.f_bavail * st.f_frsize;
}

// Runs meeting a full disk just past each point they pass: a small tmpfs, in a mount namespace of
// this process alone, holds the demo; a filler leaves the run the space it had used by the point.
// The run must end as a failure (or, where the space happened to suffice, complete); once the
// space is freed the user's rounds must put everything right.
// `only`, when not empty, holds "KIND:POINT" of the runs to make, the others left out.
void DiskFull(const fs::path& root, Tally& tally, const std::function<bool()>& timeUp,
              const std::set<std::string>& only) {
  const fs::path mountPoint = root / "voll";
  fs::create_directories(mountPoint);
  if (unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=128m") != 0) {
    std::cout << "[ campaign ] disk full: no tmpfs can be mounted here (" << std::strerror(errno)
              << "); left out" << std::endl;
    return;
  }
  Scale s;
  s.scale = 1;
  s.work = mountPoint / "demo";
  s.pristine = root / "voll-pristine";
  Prepare(s);
  const fs::path filler = mountPoint / "filler";
  for (Target kind : {Target::kCards, Target::kMovement}) {
    if (!only.empty() && std::none_of(only.begin(), only.end(), [&](const std::string& o) {
          return o.starts_with(std::string(Name(kind)) + ":");
        }))
      continue;
    s.Restore();
    const uint64_t start = UsedBytes(mountPoint);
    std::vector<std::string> points;
    {
      const std::string trace = (root / "points.txt").string();
      fs::remove(trace);
      std::vector<std::string> env = kPasswords;
      env.push_back("DEVIR_TEST_PAUSE_TRACE=" + trace);
      RunDevir(s.RunArgs(kind), env);
      std::ifstream in(trace);
      std::set<std::string> seen;
      // The run's own points, between its phases; not each card's or trigger's.
      for (std::string line; std::getline(in, line);)
        if (line.find(':') == std::string::npos && seen.insert(line).second) points.push_back(line);
    }
    for (const std::string& point : points) {
      if (timeUp()) break;
      if (!only.empty() && !only.count(std::string(Name(kind)) + ":" + point)) continue;
      const std::string label = std::string("diskfull:") + Name(kind) + ":" + point;
      const int before = failures->count;
      s.Restore();
      uint64_t grown = 0;
      {
        std::vector<std::string> env = kPasswords;
        env.push_back("DEVIR_TEST_PAUSE_AT=" + point);
        DevirProcess run(s.RunArgs(kind), env);
        if (!run.WaitForError("devir: paused at " + point)) continue;  // passed in another order
        grown = UsedBytes(mountPoint) - start;
        run.Kill();
      }
      s.Restore();
      {
        const uint64_t fill = FreeBytes(mountPoint) - grown;
        std::ofstream out(filler, std::ios::binary);
        std::vector<char> zeros(1 << 20);
        for (uint64_t n = 0; n < fill;) {
          const uint64_t chunk = std::min<uint64_t>(zeros.size(), fill - n);
          out.write(zeros.data(), static_cast<std::streamsize>(chunk));
          if (!out) break;
          n += chunk;
        }
      }
      ++tally.diskFullRuns;
      const CommandResult r = RunDevir(s.RunArgs(kind), kPasswords);
      if (r.status == 0 || r.status == 1)
        ++tally.diskFullFitted;
      else
        ++tally.diskFullFailed;
      EXPECT_NE(r.status, -1) << label << ": the run crashed\n" << r.err;
      EXPECT_FALSE(fs::exists(PartialCopyName(s.Written(Target::kMovement).string()))) << label;
      fs::remove(filler);
      // A movement run that fitted has made its company: a run again is refused for the code.
      const bool made = kind == Target::kMovement && (r.status == 0 || r.status == 1);
      const std::string log = made ? std::string("run: completed on the full disk\n")
                                   : RecoverAndRerun(s.RunArgs(kind), KindOf(kind), kPasswords);
      {
        SCOPED_TRACE("full disk: " + std::to_string(r.status) + "\n" + r.err + log);
        CheckAfter(s, kind, label, tally);
      }
      if (failures->count == before)
        ++tally.diskFullPutRight;
      else
        tally.failed.push_back(label);
    }
  }
  umount(mountPoint.c_str());
}

TEST(KillCampaign, RandomInstants) {
  const int kills = std::stoi(EnvText("DEVIR_CAMPAIGN_KILLS", "20"));
  const uint64_t seed = std::stoull(EnvText(
      "DEVIR_CAMPAIGN_SEED",
      std::to_string(std::chrono::system_clock::now().time_since_epoch().count() % 1000000)));
  const double minutes = std::stod(EnvText("DEVIR_CAMPAIGN_MINUTES", "0"));
  const auto started = Clock::now();
  const auto timeUp = [&] {
    return minutes > 0 && Clock::now() - started > std::chrono::duration<double>(minutes * 60);
  };
  const bool server = EnvText("DEVIR_CAMPAIGN_SERVER") == "1";
  const std::string replay = EnvText("DEVIR_CAMPAIGN_REPLAY");
  if (server && TestServer().empty()) GTEST_SKIP() << "DEVIR_TEST_SERVER is not set";
  std::vector<double> scales;
  {
    std::stringstream list(EnvText("DEVIR_CAMPAIGN_SCALES", "1,5"));
    for (std::string item; std::getline(list, item, ',');) scales.push_back(std::stod(item));
  }
  const std::string mode = server ? "server" : "embedded";
  std::cout << "[ campaign ] seed " << seed << ", " << kills << " kills, " << mode << std::endl;

  TempDir root(server);
  std::map<double, Scale> prepared;
  std::map<double, std::map<std::string, Fingerprint>> demoPrints;
  std::map<double, double> demoSeconds;
  auto scaleOf = [&](double scale) -> Scale& {
    auto it = prepared.find(scale);
    if (it != prepared.end()) return it->second;
    Scale& s = prepared[scale];
    s.scale = scale;
    s.work = root.Path() / ("demo-" + ScaleText(scale));
    s.pristine = root.Path() / ("pristine-" + ScaleText(scale));
    s.server = server ? TestServer() : "";
    Prepare(s);
    return s;
  };
  // What an uninterrupted `devir demo` makes, once a kill of it is drawn at that scale.
  auto demoOf = [&](double scale) {
    if (demoSeconds.count(scale)) return;
    const fs::path dir = root.Path() / ("demo-kill-" + ScaleText(scale));
    const auto start = Clock::now();
    RunDevir(DemoArgs(dir, scale));
    demoSeconds[scale] = std::chrono::duration<double>(Clock::now() - start).count();
    demoPrints[scale] = DemoPrints(dir);
  };

  Tally tally;
  std::mt19937_64 draw(seed);
  std::vector<std::string> killReplays;
  std::set<std::string> diskFullReplays;  // "KIND:POINT"
  {
    std::stringstream list(replay);
    for (std::string item; std::getline(list, item, ',');)
      if (item.starts_with("diskfull:"))
        diskFullReplays.insert(item.substr(9));
      else if (!item.empty())
        killReplays.push_back(item);
  }
  const int rounds = replay.empty() ? kills : static_cast<int>(killReplays.size());
  for (int i = 0; i < rounds; ++i) {
    if (timeUp()) {
      std::cout << "[ campaign ] time is up after " << i << " kills" << std::endl;
      break;
    }
    Target t;
    double scale;
    int ms;
    if (replay.empty()) {
      const int pick = static_cast<int>(draw() % 100);
      t = pick < 42             ? Target::kCards
          : pick < 84           ? Target::kMovement
          : pick < 94 || server ? Target::kRecover
                                : Target::kDemo;
      if (t == Target::kDemo && server) t = Target::kCards;
      scale = scales[draw() % scales.size()];
      Scale& s = scaleOf(scale);
      if (t == Target::kDemo) demoOf(scale);
      const double seconds = t == Target::kRecover ? s.recoverSeconds
                             : t == Target::kDemo  ? demoSeconds[scale]
                                                   : s.baselines[t].seconds;
      ms = static_cast<int>(std::uniform_real_distribution<double>(0, seconds * 1000)(draw));
    } else {
      std::stringstream parts(killReplays[i]);
      std::string kind, scaleText, msText;
      std::getline(parts, kind, ':');
      std::getline(parts, scaleText, ':');
      std::getline(parts, msText, ':');
      t = kind == "movement"  ? Target::kMovement
          : kind == "recover" ? Target::kRecover
          : kind == "demo"    ? Target::kDemo
                              : Target::kCards;
      scale = std::stod(scaleText);
      ms = std::stoi(msText);
    }
    const std::string label = std::string(Name(t)) + ":" + ScaleText(scale) + ":" +
                              std::to_string(ms) + (server ? " --server" : "");
    ++tally.kills;
    ++tally.byTarget[Name(t)];
    if (t == Target::kDemo) {
      demoOf(scale);
      KillDemo(root.Path() / ("demo-kill-" + ScaleText(scale)), scale, demoPrints[scale], ms, tally,
               label);
    } else {
      KillRun(scaleOf(scale), t, ms, tally, label);
    }
    if ((i + 1) % 10 == 0)
      std::cout << "[ campaign ] " << i + 1 << " kills, " << tally.failed.size() << " failed"
                << std::endl;
  }
  if ((EnvText("DEVIR_CAMPAIGN_DISKFULL") == "1" || !diskFullReplays.empty()) && !server)
    DiskFull(root.Path(), tally, timeUp, diskFullReplays);

  std::ostringstream summary;
  summary << "seed " << seed << ", " << mode << ", scales "
          << EnvText("DEVIR_CAMPAIGN_SCALES", "1,5") << "\n";
  summary << "kills: " << tally.kills << " (";
  for (const auto& [name, n] : tally.byTarget) summary << name << " " << n << ", ";
  summary << "ended before the instant " << tally.endedFirst << ")\n";
  summary << "refused-then-recovered: " << tally.refusedThenRecovered << "\n";
  summary << "completed-without-refusal: " << tally.completedAtOnce << "\n";
  summary << "rerun identical to uninterrupted: " << tally.identical << "\n";
  summary << "validation clean: " << tally.clean << "\n";
  summary << "validation found only what a kill leaves without harm: " << tally.harmlessOnly
          << "\n";
  for (const std::string& h : tally.harmless) summary << "  " << h << "\n";
  if (tally.diskFullRuns > 0)
    summary << "disk full: " << tally.diskFullRuns << " runs, " << tally.diskFullFailed
            << " ended as failures, " << tally.diskFullFitted << " fitted, "
            << tally.diskFullPutRight << " put right by the next run\n";
  if (tally.kills > 0) {
    summary << "seconds per kill:";
    for (const auto& [step, seconds] : tally.seconds)
      summary << " " << step.substr(2) << " " << std::fixed << std::setprecision(1)
              << seconds / tally.kills << ";";
    summary << std::defaultfloat << "\n";
  }
  summary << "refusals seen:\n";
  for (const auto& [text, n] : tally.refusals) summary << "  " << n << "x " << text << "\n";
  summary << "failures: " << tally.failed.size() << "\n";
  for (const std::string& f : tally.failed)
    summary << "  replay: scripts/kill-campaign --replay " << f << "\n";
  std::cout << summary.str();
  if (const std::string file = EnvText("DEVIR_CAMPAIGN_SUMMARY"); !file.empty())
    std::ofstream(file, std::ios::app) << summary.str();
}

}  // namespace
}  // namespace devir::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  devir::test::failures = new devir::test::FailureCounter;
  ::testing::UnitTest::GetInstance()->listeners().Append(devir::test::failures);
  return RUN_ALL_TESTS();
}
