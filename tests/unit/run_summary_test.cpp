// What a run is about, as the user checks it before the start and keeps it afterwards.
#include "run/run_summary.h"

#include <gtest/gtest.h>

#include "engine/progress_reporter.h"
#include "options/option_tree.h"

namespace devir {
namespace {

TEST(RunSummary, NewCompanyNameTakesTheNewPeriodsYear) {
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"Demo 2025", "Demo 2026"},
      {"Demo Ticaret A.Ş.", "Demo Ticaret A.Ş. 2026"},
      {"2025 Yılı Kayıtları", "2026 Yılı Kayıtları"},
      // Only a whole year of the old period is the period's: a longer number stays.
      {"Şube 120256", "Şube 120256 2026"},
      {"Dönem 2024-2025", "Dönem 2024-2026"},
      {"", "2026"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DefaultNewCompanyName(c.source, {2025, 1, 1}, {2026, 1, 1}), c.expected) << c.source;
}

TEST(RunSummary, NamesOnlyTheOptionsChangedFromTheirDefaults) {
  TransferOptions options;
  EXPECT_TRUE(ChangedOptions(options).empty());

  options.Trees().cards.Row(2, 1).value = std::string(words::kNoTransfer);
  options.ClickUserSettings(false);
  const std::vector<std::string> changed = ChangedOptions(options);
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0], "Kullanıcıya Özel Ayarlar Aktarılsın: hayır");
  EXPECT_EQ(changed[1], options.Trees().cards.Row(2).caption + " / " +
                            options.Trees().cards.Row(2, 1).caption +
                            ": Aktarılmayacak (varsayılan: Aktarılacak)");

  // A movement run names the rows of its own tree only.
  options.SetMovementRun(true);
  EXPECT_TRUE(ChangedOptions(options).empty());
}

TEST(RunSummary, SummaryNamesCompaniesKindDateOptionsAndFindings) {
  TransferRequest request;
  request.sourceCode = "DEMO2025";
  request.sourceCompanyName = "Demo";
  request.newCompanyCode = "YENİ2026";
  request.newCompanyName = "Demo 2026";
  request.transferDate = {2026, 1, 1};
  request.options.SetMovementRun(true);
  EXPECT_EQ(
      RunSummaryLines(request, "/data/YENI2026.fdb", 3, ""),
      (std::vector<std::string>{
          "Devir yapılacak firma: DEMO2025 (Demo) → yeni firma YENİ2026 (Demo 2026), dosya "
          "/data/YENI2026.fdb",
          "Devir türü: Hareket devri (yeni dönem firması oluşturulur)", "Devir tarihi: 01.01.2026",
          "Seçenekler: varsayılan değerlerinde", "Ön Kontrol: 3 bulgu"}));

  request.options.SetMovementRun(false);
  request.targetCode = "DEMO2026";
  const auto lines = RunSummaryLines(request, "", std::nullopt, "yapılamadı: bağlantı yok");
  EXPECT_EQ(lines.front(), "Devir yapılacak firma: DEMO2025 (Demo) → DEMO2026");
  EXPECT_EQ(lines.back(), "Ön Kontrol: yapılamadı: bağlantı yok");
}

TEST(RunSummary, SubjectInAFileNameIsPlainAscii) {
  EXPECT_EQ(RunSubject("DEMO2025", "YENİ", {2026, 1, 1}), "DEMO2025 → YENİ, 01.01.2026");
  EXPECT_EQ(RunSubjectFileName("DEMO/25", "YENİ Ş", {2026, 1, 1}), "DEMO_25_YENI_S_2026-01-01");
}

TEST(RunSummary, LogHoldsSummaryOutcomeDurationCountsAndTheReportText) {
  RunResult result;
  result.outcome = RunOutcome::kStopped;
  result.durationSeconds = 125;
  result.carried = {{"Cari Kartları (CARI)", 12}};
  result.reportLines = {"Cari M1 aktarılamadı: KOD 45 karakter"};
  const std::string log = RunLogText({"Devir tarihi: 01.01.2026"}, result);
  EXPECT_EQ(log,
            "Devir Günlüğü\n\nDevir tarihi: 01.01.2026\n\n"
            "Sonuç: Kullanıcının isteğiyle durduruldu\nSüre: 2 dk 05 sn\n\n"
            "Aktarılan kayıtlar:\n  Cari Kartları (CARI): 12\n\n"
            "Devir Raporu:\n" +
                ReportText(result.reportLines));
}

// The overall bar's total is fixed by the plan: what steps report leaves it alone, and the time
// left follows the share done.
TEST(RunProgress, PlannedTotalStaysAndTheTimeLeftFollowsTheShareDone) {
  RecordingReporter r;
  auto now = std::chrono::steady_clock::time_point{};
  r.SetClock([&] { return now; });
  r.Plan(4);
  r.NextStage();
  r.BeginStep("Stok Kartları", "", 17);                 // an old step number: ignored
  r.Report({.totalPosition = 40, .totalMaximum = 60});  // ignored too
  now += std::chrono::seconds(10);
  r.ReportRow(50, 100);  // half of the first of four stages after 10 s: 70 s left
  EXPECT_EQ(r.State().totalPosition, 1);
  EXPECT_EQ(r.State().totalMaximum, 4);
  EXPECT_EQ(r.State().elapsedSeconds, 10);
  EXPECT_EQ(r.State().remainingSeconds, 70);
  for (int i = 0; i < 6; ++i) r.NextStage();  // never beyond the plan
  EXPECT_EQ(r.State().totalPosition, 4);
  r.FillBars();
  EXPECT_EQ(r.State().remainingSeconds, 0);
}

TEST(RunProgress, DurationsReadAsUsersSayThem) {
  struct Case {
    int seconds;
    const char* text;
  } cases[] = {
      {0, "0 sn"}, {59, "59 sn"}, {60, "1 dk 00 sn"}, {3599, "59 dk 59 sn"}, {3720, "1 sa 02 dk"}};
  for (const Case& c : cases) EXPECT_EQ(FormatDuration(c.seconds), c.text);
  EXPECT_EQ(EstimateRemainingSeconds(0.01, 100), -1);  // too early to tell
  EXPECT_EQ(EstimateRemainingSeconds(0.25, 30), 90);
}

}  // namespace
}  // namespace devir
