/*
 * Times each transfer run against its plain baselines, one scale of demo data at a time.
 * MeasureScale generates the demo companies into a folder of their own. It then runs a cards run
 * and a movement run through the standard runner, with dialogs answered headlessly. After each run
 * it times the matching baseline from baseline.h and two rebuilds of the totals on a copy of the
 * written database. The folder's files are fsynced before each timed part, and every failure, from
 * a refused sign-in to a rebuild taking the other path, throws std::runtime_error.
 */
#include "bench/bench.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "bench/baseline.h"
#include "bench/machine.h"
#include "db/script.h"
#include "db/sql_text.h"
#include "demo/demo.h"
#include "engine/transfer_context.h"
#include "options/transfer_options.h"
#include "post/rebuild_totals.h"
#include "run/run_phases.h"
#include "run/transfer_run.h"
#include "shell/company_selection.h"
#include "shell/embedded_files.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"
#include "shell/server_path.h"

namespace devir::bench {
namespace {

namespace fs = std::filesystem;

// The movement run creates the new company under this code, and MeasureScale reads the .fdb file
// of that name in the scale folder.
constexpr const char* kNewCompanyCode = "BENCH2026";
// The clock's label for the opening part of a run.
constexpr const char* kStartPart = "(checks, connections)";

// Starts at construction. Seconds() reads the elapsed steady-clock time, unaffected by wall-clock
// changes, and may be read more than once.
class Stopwatch {
 public:
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  }

 private:
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// The scale's folder, removed at the end unless the databases are to be kept.
class ScaleFolder {
 public:
  ScaleFolder(fs::path path, bool keep) : path_(std::move(path)), keep_(keep) {
    fs::remove_all(path_);  // a kept earlier run would make the movement run refuse its code
    fs::create_directories(path_);
  }
  ScaleFolder(const ScaleFolder&) = delete;
  ScaleFolder& operator=(const ScaleFolder&) = delete;
  // A destructor must not throw, so the error_code form of remove_all is used and a failure is
  // only reported on stderr.
  ~ScaleFolder() {
    if (keep_) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
    if (ec) std::cerr << "devir bench: could not remove " << path_ << ": " << ec.message() << "\n";
  }
  const fs::path& Path() const { return path_; }
  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
  bool keep_;
};

// A file descriptor closed when it goes out of scope.
class OpenFile {
 public:
  // fd_ is -1 when open fails; callers check Fd() before using it.
  explicit OpenFile(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY)) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// Writes the folder's files to disk, so that what was written before a timed section (the demo,
// an earlier run) is not flushed by the system while it runs.
void FlushToDisk(const fs::path& folder) {
  // Only regular files directly in the folder are synced; subfolders are not entered. A file that
  // cannot be opened or synced throws, so no timing starts over unflushed data.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const OpenFile file(entry.path());
    if (file.Fd() < 0 || ::fsync(file.Fd()) != 0)
      throw std::runtime_error("cannot write " + entry.path().string() + " to disk");
  }
}

// Every sign-in is the demo's user with the transfer right.
class DemoSignIn : public SelectionDialogs {
 public:
  // Every prompt gets the same credentials, whatever company asks.
  std::optional<Credentials> AskCredentials(const SignInPrompt&) override {
    return Credentials{demo::kAdmin.name, demo::kAdmin.password};
  }
  void ShowMessageBox(std::string_view caption, std::string_view text) override {
    // Messages accumulate so that a refused sign-in can quote them in the thrown error.
    messages += std::string(caption) + ": " + std::string(text) + "\n";
  }
  std::string messages;
};

// Accepts the warning, declines the maintenance program, keeps the error.
class HeadlessFrontEnd : public RunFrontEnd {
 public:
  bool ConfirmWarning() override { return true; }
  void ShowMismatchList(MismatchList&) override {}
  void ShowReport(const std::vector<std::string>&) override {}
  bool AskMaintenance(std::string_view) override { return false; }
  void ShowError(std::string_view message) override { error = message; }
  std::string error;
};

// Chooses source and target by code, as the selection dialog would. If either company is not ready
// after sign-in, the request throws with the collected messages. Default TransferOptions are used.
TransferRequest CardsRequest(IntegrationDatabase& integration, const demo::DemoResult& demo) {
  DemoSignIn dialogs;
  CompanySelection selection(integration.Listed(), integration.All(), dialogs,
                             SystemHostEnvironment(), db::Today());
  selection.SourceChanged(demo.source.code);
  selection.TargetChanged(demo.target.code);
  if (!selection.Source().ready || !selection.Target().ready)
    throw std::runtime_error("the demo companies refused the sign-in: " + dialogs.messages);
  TransferOptions options;
  return MakeTransferRequest(selection, options, {});
}

TransferRequest MovementRequest(IntegrationDatabase& integration, const demo::DemoResult& demo) {
  DemoSignIn dialogs;
  const db::Date today = db::Today();
  CompanySelection selection(integration.Listed(), integration.All(), dialogs,
                             SystemHostEnvironment(), today);
  // Movement mode is switched on, with today's date, before the source is chosen. No target is
  // chosen: the run writes a new company under kNewCompanyCode, with the demo target's period
  // start as its transfer date.
  selection.SetMovementRun(true, today);
  selection.SourceChanged(demo.source.code);
  if (!selection.Source().ready)
    throw std::runtime_error("the demo source refused the sign-in: " + dialogs.messages);
  selection.SetNewCompanyCode(kNewCompanyCode);
  selection.SetTransferDateText(demo.target.periodStart.ToString());
  TransferOptions options;
  options.SetMovementRun(true);
  return MakeTransferRequest(selection, options, {});
}

// One run, timed part by part, with the peak memory of this process while it ran.
RunMeasure TimeRun(const char* kind, const TransferRequest& request,
                   IntegrationDatabase& integration) {
  RunMeasure m;
  m.kind = kind;
  PhaseClock clock;
  HeadlessFrontEnd frontEnd;
  TransferRunner runner(clock, frontEnd, StandardRunPhases());
  // The load average and the peak-memory reset are taken just before the clock starts, so both
  // bracket the run alone.
  m.load = LoadAverage();
  const bool reset = ResetPeakMemory();
  clock.Start(kStartPart);
  const RunResult result = runner.StartTransfer(request, integration);
  m.runSeconds = clock.Stop();
  m.peak = ReadPeakMemory(reset);
  // An incomplete run throws with the runner's message and every message the clock gathered.
  // Phases and report lines are stored only for completed runs.
  if (result.outcome != RunOutcome::kCompleted) {
    std::string text = std::string("the ") + kind + " run did not complete: " + result.message;
    for (const std::string& message : clock.Messages()) text += "\n  " + message;
    throw std::runtime_error(text);
  }
  m.phases = clock.Phases();
  m.reportLines = result.reportLines;
  return m;
}

// The booking procedures of a company that wrote its own: the schema's, each with a statement of
// no effect put first, so that they book the same rows but are not the known versions.
std::string OwnBookingProcedures() {
  std::string script;
  for (const std::string& statement :
       db::SplitScript(EmbeddedFileText("schema/company/90_totals_routines.sql"))) {
    // Only the monthly INSUPD procedures are altered. BANKA_AYLIK_INSUPD stays as the schema has
    // it, which matches TimeRebuild's exemption for BANKA_AYLIK notes.
    if (statement.find("_AYLIK_INSUPD (") == std::string::npos ||
        statement.find("BANKA_AYLIK_INSUPD") != std::string::npos)
      continue;
    std::string text = statement;
    const size_t begin = text.find("\nBEGIN\n");
    if (begin == std::string::npos) throw std::runtime_error("no body in " + text.substr(0, 60));
    // begin + 7 is just past "\nBEGIN\n", so the never-taken IF becomes the first statement of the
    // body. Each altered statement is closed with ";\n".
    script += text.insert(begin + 7, "  IF (1 = 0) THEN EXIT;\n") + ";\n";
  }
  return script;
}

// The rebuild alone on a copy of `written`, after `alteration` (not timed).
double TimeRebuild(const std::string& written, const std::string& copy, bool cardsRun,
                   const std::string& alteration) {
  // Each call starts from a fresh copy of `written`, so both timings in TimeRebuilds see the same
  // rows. The alteration, in its own committed transaction, and the flush stay outside the
  // stopwatch, which covers RebuildTotalsAndRisks alone.
  fs::copy_file(written, copy, fs::copy_options::overwrite_existing);
  if (!alteration.empty()) {
    db::Attachment att = db::Attachment::Open(copy, ServerAccount());
    db::Transaction tr(att);
    db::RunScript(tr, alteration);
    tr.Commit();
    att.Close();
  }
  FlushToDisk(fs::path(copy).parent_path());
  PhaseClock clock;
  TransferContext ctx{clock};
  ctx.New.Connect(copy, ServerAccount());
  ctx.In.CardsMode = cardsRun;
  const Stopwatch watch;
  RebuildTotalsAndRisks(ctx);
  const double seconds = watch.Seconds();
  // The notes show which way the rebuild went. With the schema's procedures no note may contain "
  // firmanın ", and with altered ones none may contain " toplu ". Notes naming BANKA_AYLIK or
  // CARI_RISK are exempt.
  for (const std::string& line : ctx.Out.Notes)
    if (line.find(alteration.empty() ? " firmanın " : " toplu ") != std::string::npos &&
        line.find("BANKA_AYLIK") == std::string::npos &&
        line.find("CARI_RISK") == std::string::npos)
      throw std::runtime_error("the rebuild of " + copy + " went another way: " + line);
  if (!clock.Messages().empty())
    throw std::runtime_error("the rebuild failed: " + clock.Messages()[0]);
  ctx.CloseConnections();
  // The copy is removed only after a successful rebuild; the next call overwrites a copy left by a
  // throw.
  fs::remove(copy);
  return seconds;
}

void TimeRebuilds(const std::string& written, bool cardsRun, const ScaleFolder& folder,
                  RunMeasure& m) {
  const std::string copy = folder.File("rebuild.fdb");
  // Set-wise first with the schema's procedures, then with the altered ones; both use rebuild.fdb.
  m.rebuildSetWiseSeconds = TimeRebuild(written, copy, cardsRun, {});
  m.rebuildOwnSeconds = TimeRebuild(written, copy, cardsRun, OwnBookingProcedures());
}

int64_t TotalRows(const std::vector<TableGrowth>& counts) {
  int64_t total = 0;
  for (const TableGrowth& t : counts) total += t.after;
  return total;
}

// snprintf cuts lines longer than 511 characters, and the arguments must match the printf format,
// hence the long long casts at the calls. std::endl flushes, so progress shows while a scale runs.
void Say(std::ostream& log, const char* format, auto... values) {
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  log << line << std::endl;
}

}  // namespace

ScaleMeasure MeasureScale(const BenchOptions& options, double scale, std::ostream& log) {
  ScaleMeasure s;
  s.scale = scale;
  char name[64];
  // %g gives the shortest form of the scale: 0.5 names the folder scale-0.5 and 2 names it
  // scale-2.
  std::snprintf(name, sizeof name, "scale-%g", scale);
  const ScaleFolder folder(fs::path(options.folder) / name, options.keep);

  Say(log, "scale %g: generating the demo companies in %s", scale, folder.Path().c_str());
  const demo::DemoResult demo = demo::GenerateDemo({folder.Path().string(), scale, options.seed});
  s.generationSeconds = demo.seconds;
  s.sourceRows = TotalRows(CountRows(demo.source.file));
  Say(log, "scale %g: generated in %.1f s, %lld rows in the closing company", scale,
      s.generationSeconds, static_cast<long long>(s.sourceRows));

  IntegrationDatabase integration = IntegrationDatabase::Connect(demo.integration);
  // Flushed before the cards run, so the generation's writes are not flushed during its timing.
  FlushToDisk(folder.Path());

  // Cards run into the new period, then its rows copied plainly.
  const std::vector<TableGrowth> targetBefore = CountRows(demo.target.file);
  s.cards = TimeRun("cards", CardsRequest(integration, demo), integration);
  // The target's growth over the cards run gives both rowsCarried and the list of rows the
  // baseline copies.
  const std::vector<TableGrowth> added = GrowthBetween(targetBefore, CountRows(demo.target.file));
  for (const TableGrowth& t : added) s.cards.rowsCarried += t.Added();
  Say(log, "scale %g: cards run %.2f s, %lld rows added", scale, s.cards.runSeconds,
      static_cast<long long>(s.cards.rowsCarried));
  // The scratch company is created and flushed before the stopwatch starts, so the baseline times
  // only the copy.
  const std::string scratch = folder.File("baseline-rows.fdb");
  CreateScratchCompany(scratch);
  FlushToDisk(folder.Path());
  {
    const Stopwatch watch;
    s.cards.baselineRows = CopyAddedRows(demo.target.file, added, scratch);
    s.cards.baselineSeconds = watch.Seconds();
  }
  Say(log, "scale %g: cards baseline %.2f s (%lld rows copied)", scale, s.cards.baselineSeconds,
      static_cast<long long>(s.cards.baselineRows));
  TimeRebuilds(demo.target.file, true, folder, s.cards);
  Say(log, "scale %g: cards run's rebuild alone %.2f s set-wise, %.2f s through own procedures",
      scale, s.cards.rebuildSetWiseSeconds, s.cards.rebuildOwnSeconds);

  // Movement run to a new company, then a file copy pruned by single statements.
  const TransferRequest movement = MovementRequest(integration, demo);
  const std::string newCompany = folder.File(kNewCompanyCode) + ".fdb";
  FlushToDisk(folder.Path());
  s.movement = TimeRun("movement", movement, integration);
  const std::vector<TableGrowth> newCompanyRows = CountRows(newCompany);
  s.movement.rowsCarried = TotalRows(newCompanyRows);
  Say(log, "scale %g: movement run %.2f s, %lld rows in the new company", scale,
      s.movement.runSeconds, static_cast<long long>(s.movement.rowsCarried));
  // Closed once both runs are done, before the flush and the pruning baseline, which does not use
  // it.
  integration.Attachment().Close();
  FlushToDisk(folder.Path());
  const std::string prunedCopy = folder.File("baseline-copy.fdb");
  {
    const Stopwatch watch;
    // The limits come from the movement tree and transfer date the run itself used.
    s.movement.baselineRows =
        CopyAndPrune(demo.source.file, prunedCopy,
                     PruneLimitsFor(movement.options.Trees().movements, movement.transferDate));
    s.movement.baselineSeconds = watch.Seconds();
  }
  Say(log, "scale %g: movement baseline %.2f s (%lld rows deleted or updated)", scale,
      s.movement.baselineSeconds, static_cast<long long>(s.movement.baselineRows));

  // The rows the new company holds beyond the pruned copy, copied plainly as the cards baseline
  // copies its rows.
  const std::vector<TableGrowth> beyondPruning =
      GrowthBetween(CountRows(prunedCopy), newCompanyRows);
  // beyondPruning pairs each table's row count in the pruned copy with its count in the new
  // company. The copy then takes the new company's rows past the pruned copy's count, in storage
  // order.
  const std::string addedScratch = folder.File("baseline-added.fdb");
  CreateScratchCompany(addedScratch);
  FlushToDisk(folder.Path());
  {
    const Stopwatch watch;
    s.movement.addedRows = CopyAddedRows(newCompany, beyondPruning, addedScratch);
    s.movement.addedSeconds = watch.Seconds();
  }
  Say(log, "scale %g: the movement run's added rows written plainly in %.2f s (%lld rows)", scale,
      s.movement.addedSeconds, static_cast<long long>(s.movement.addedRows));
  // false leaves the rebuild's cards mode off for the movement run's company.
  TimeRebuilds(newCompany, false, folder, s.movement);
  Say(log, "scale %g: movement run's rebuild alone %.2f s set-wise, %.2f s through own procedures",
      scale, s.movement.rebuildSetWiseSeconds, s.movement.rebuildOwnSeconds);
  return s;
}

}  // namespace devir::bench
