/*
 * Renders the measured scales two ways: PrintResults writes a fixed-width terminal report (a
 * machine line, one summary row per scale and run, the rebuild table, then each run's parts by
 * time), and WriteResultsCsv writes a summary CSV and a per-part CSV named from date and commit.
 * Both walk every ScaleMeasure and take its cards run before its movement run. Ratios come from
 * RunMeasure's helpers or are guarded here, so a zero divisor shows as 0 rather than dividing by
 * zero. Text fields of the CSV go through CsvField, so a comma, quote or line break in a part name
 * or CPU model stays inside its field.
 */
#include "bench/results.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>

namespace devir::bench {
namespace {

// Parts shown per run on the terminal; the CSV holds them all.
constexpr size_t kPartsShown = 6;

// printf-style formatting into a 256-byte buffer; snprintf cuts off anything beyond 255
// characters, so a longer line would be truncated.
std::string Format(const char* pattern, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// Text without a comma, quote or newline is returned as it is; otherwise it is wrapped in quotes
// with each inner quote doubled, so a"b becomes "a""b".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string q = "\"";
  for (char c : text) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// Kibibytes to mebibytes, e.g. 1536 KiB gives 1.5.
double Mib(int64_t kib) { return kib / 1024.0; }

void PrintRunLine(std::ostream& out, const ScaleMeasure& s, const RunMeasure& r) {
  // Column widths line up with the header printed in PrintResults; ratio and ratio+ print 0 when
  // their divisor is zero.
  out << Format("%6g  %-8s %12lld %10.2f %10.2f %7.2f %9.2f %7.2f %10.0f %9.1f %6.2f\n", s.scale,
                r.kind.c_str(), static_cast<long long>(r.rowsCarried), r.runSeconds,
                r.baselineSeconds, r.Ratio(), r.addedSeconds, r.RatioWithAdded(), r.RowsPerSecond(),
                Mib(r.peak.kib), r.load);
}

void PrintParts(std::ostream& out, const ScaleMeasure& s, const RunMeasure& r) {
  std::vector<PhaseTime> parts = r.phases;
  // Sorting a copy leaves r.phases in first-named order; stable_sort keeps parts of equal time in
  // that order too.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const PhaseTime& a, const PhaseTime& b) { return a.seconds > b.seconds; });
  out << Format("scale %g, %s run (%.2f s):\n", s.scale, r.kind.c_str(), r.runSeconds);
  double rest = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    // The share is a percent of the whole run time, 0 when the run took no time.
    const double share = r.runSeconds > 0 ? 100 * parts[i].seconds / r.runSeconds : 0;
    // The six longest parts get a line each and the rest are summed into one line, e.g. ten parts
    // give six lines plus "4 other parts".
    if (i < kPartsShown)
      out << Format("  %9.2f s %5.1f%%  %s\n", parts[i].seconds, share, parts[i].part.c_str());
    else
      rest += parts[i].seconds;
  }
  if (parts.size() > kPartsShown)
    out << Format("  %9.2f s          %zu other parts\n", rest, parts.size() - kPartsShown);
  // Tables the run reported it could not carry follow its parts.
  for (const std::string& line : r.reportLines) out << "  report: " << line << "\n";
}

}  // namespace

void PrintResults(std::ostream& out, const Machine& machine,
                  const std::vector<ScaleMeasure>& scales) {
  // Only the first scale's cards run names the peak source here; the other runs' sources appear
  // only in the CSV, and with no scales the text says VmHWM.
  out << "\n"
      << machine.date << ", commit " << machine.commit << ", " << machine.processors
      << " processors, " << machine.memoryMiB << " MiB, " << machine.cpuModel << "\n"
      << "peak memory: resident high-water mark of this process during the run ("
      << (scales.empty() ? "VmHWM" : scales.front().cards.peak.source)
      << "), the embedded database engine included\n\n";
  out << "added s: the rows a movement run holds beyond the baseline's pruned copy, written "
         "plainly as the cards baseline writes its rows; ratio+: run s / (baseline s + added "
         "s)\n\n";
  out << " scale  run       rows carried      run s baseline s   ratio   added s  ratio+     "
         "rows/s  peak MiB   load\n";
  for (const ScaleMeasure& s : scales) {
    PrintRunLine(out, s, s.cards);
    PrintRunLine(out, s, s.movement);
  }
  out << "\nrebuild of totals and risks alone, on copies of what each run wrote: set-wise s as for "
         "a company with the known booking procedures, own s with every line through the "
         "company's own procedures\n"
         " scale  run      set-wise s    own s  own/set-wise\n";
  // own/set-wise is 0 when the set-wise rebuild took no time.
  for (const ScaleMeasure& s : scales)
    for (const RunMeasure* r : {&s.cards, &s.movement})
      out << Format(
          "%6g  %-8s %10.2f %8.2f %13.2f\n", s.scale, r->kind.c_str(), r->rebuildSetWiseSeconds,
          r->rebuildOwnSeconds,
          r->rebuildSetWiseSeconds > 0 ? r->rebuildOwnSeconds / r->rebuildSetWiseSeconds : 0.0);
  out << "\n";
  // Per scale: the untimed generation line, then the parts of the cards run and of the movement
  // run.
  for (const ScaleMeasure& s : scales) {
    out << Format(
        "scale %g: demo generated in %.1f s (not timed), %lld rows in the closing "
        "company\n",
        s.scale, s.generationSeconds, static_cast<long long>(s.sourceRows));
    PrintParts(out, s, s.cards);
    PrintParts(out, s, s.movement);
  }
}

std::vector<std::string> WriteResultsCsv(const std::string& folder, const Machine& machine,
                                         const std::vector<ScaleMeasure>& scales) {
  // Makes the folder and its parents when missing; an existing folder is no error.
  std::filesystem::create_directories(folder);
  // The stem is <folder>/<date>_<commit>, so a commit marked "+changes" keeps that mark in both
  // file names.
  const std::string stem =
      (std::filesystem::path(folder) / (machine.date + "_" + machine.commit)).string();
  const std::string summaryPath = stem + ".csv", partsPath = stem + "_phases.csv";
  const std::string common = CsvField(machine.date) + "," + CsvField(machine.commit);

  // trunc replaces an earlier file of the same day and commit rather than appending to it.
  std::ofstream summary(summaryPath, std::ios::trunc);
  summary << "date,commit,processors,memory_mib,cpu_model,scale,run,rows_carried,run_s,"
             "baseline_s,ratio,rows_per_s,peak_mib,peak_source,load_1min,generation_s,"
             "source_rows,baseline_rows,added_rows,added_s,ratio_with_added,rebuild_setwise_s,"
             "rebuild_own_s\n";
  std::ofstream parts(partsPath, std::ios::trunc);
  parts << "date,commit,scale,run,part,seconds,share,reports\n";
  for (const ScaleMeasure& s : scales) {
    for (const RunMeasure* r : {&s.cards, &s.movement}) {
      // Fields follow the header's order; the summary repeats the machine in full on every row,
      // while the parts file carries only date and commit.
      summary << common << "," << machine.processors << "," << machine.memoryMiB << ","
              << CsvField(machine.cpuModel) << ","
              << Format(
                     "%g,%s,%lld,%.3f,%.3f,%.3f,%.0f,%.1f,%s,%.2f,%.1f,%lld,%lld,%lld,%.3f,%.3f,"
                     "%.3f,%.3f",
                     s.scale, r->kind.c_str(), static_cast<long long>(r->rowsCarried),
                     r->runSeconds, r->baselineSeconds, r->Ratio(), r->RowsPerSecond(),
                     Mib(r->peak.kib), r->peak.source.c_str(), r->load, s.generationSeconds,
                     static_cast<long long>(s.sourceRows), static_cast<long long>(r->baselineRows),
                     static_cast<long long>(r->addedRows), r->addedSeconds, r->RatioWithAdded(),
                     r->rebuildSetWiseSeconds, r->rebuildOwnSeconds)
              << "\n";
      for (const PhaseTime& p : r->phases) {
        // Here the share is a fraction (0.25 for a quarter), not the percent the terminal shows.
        parts << common << "," << Format("%g,%s,", s.scale, r->kind.c_str()) << CsvField(p.part)
              << Format(",%.3f,%.4f,%ld", p.seconds,
                        r->runSeconds > 0 ? p.seconds / r->runSeconds : 0.0, p.reports)
              << "\n";
      }
    }
  }
  // Closing first makes a failed final flush show in the stream state tested below.
  summary.close();
  parts.close();
  if (!summary || !parts) throw std::runtime_error("cannot write the results under " + folder);
  return {summaryPath, partsPath};
}

}  // namespace devir::bench
