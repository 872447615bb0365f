/*
 * Builds the words a user reads about a run: a subject line and its file-name form, the options
 * that differ from their defaults, a default name for a new company, the summary shown before the
 * start and the log written after the end. ChangedOptions compares the options with a
 * default-constructed TransferOptions, and RunSummaryLines lists its result. RunLogText joins the
 * summary with the RunResult's outcome, duration, carried rows, report, warnings and notes, each
 * block of lines through ReportText. The functions keep no state between calls.
 */
#include "run/run_summary.h"

#include <cctype>

#include "engine/progress_reporter.h"
#include "options/option_tree.h"
#include "shell/turkish_upper.h"

namespace devir {
namespace {

// The most differing rows ChangedOptions lists by name; any further ones only add to the count in
// one closing line.
constexpr int kMostChangedRows = 12;

std::string YesNo(bool yes) { return yes ? "evet" : "hayır"; }

// Converts through TurkishToAscii first, then keeps ASCII letters, digits, '-' and '_' and turns
// every other byte into '_', so "Firma 1" becomes "Firma_1"; the u < 0x80 test keeps bytes above
// ASCII out of isalnum's locale-dependent answer.
std::string FileNamePart(const std::string& text) {
  std::string out;
  for (const char c : TurkishToAscii(text)) {
    const auto u = static_cast<unsigned char>(c);
    out += u < 0x80 && (std::isalnum(u) || c == '-' || c == '_') ? c : '_';
  }
  return out;
}

// Only a failed or refused outcome adds the run's message; the return after the switch covers a
// value outside the listed outcomes.
std::string Outcome(const RunResult& r) {
  switch (r.outcome) {
    case RunOutcome::kCompleted:
      return "Tamamlandı";
    case RunOutcome::kStopped:
      return "Kullanıcının isteğiyle durduruldu";
    case RunOutcome::kFailed:
      return "Hata ile sona erdi: " + r.message;
    case RunOutcome::kCancelled:
      return "Başlamadan vazgeçildi";
    case RunOutcome::kRefused:
      return "Başlatılmadı: " + r.message;
  }
  return {};
}

}  // namespace

std::string RunSubject(const std::string& source, const std::string& target, const db::Date& date) {
  return source + " → " + target + ", " + DisplayDate(date);
}

std::string RunSubjectFileName(const std::string& source, const std::string& target,
                               const db::Date& date) {
  return FileNamePart(source) + "_" + FileNamePart(target) + "_" + date.ToString();
}

std::vector<std::string> ChangedOptions(const TransferOptions& options) {
  // A default-constructed TransferOptions supplies every default value compared below.
  const TransferOptions fresh;
  std::vector<std::string> lines;
  // The three check boxes are compared for a cards run only.
  if (!options.MovementRun()) {
    const std::pair<const char*, bool> boxes[] = {
        {"Kullanıcıya Özel Ayarlar Aktarılsın", options.UserSettings().checked},
        {"Kartlar Aktarılsın", options.Cards().checked},
        {"Bakiyeler Aktarılsın", options.Balances().checked}};
    const bool defaults[] = {fresh.UserSettings().checked, fresh.Cards().checked,
                             fresh.Balances().checked};
    for (size_t i = 0; i < std::size(boxes); ++i)
      if (boxes[i].second != defaults[i])
        lines.push_back(std::string(boxes[i].first) + ": " + YesNo(boxes[i].second));
  }
  const OptionTree& tree = options.ActiveTree();
  const OptionTree& before = options.MovementRun() ? fresh.Trees().movements : fresh.Trees().cards;
  int changed = 0;
  // Rows and their children are paired by position, and only up to the shorter of the two trees,
  // so rows beyond it on either side are never compared.
  for (size_t top = 0; top < tree.rows.size() && top < before.rows.size(); ++top) {
    const OptionNode& row = tree.rows[top];
    auto note = [&](const OptionNode& node, const OptionNode& original, const std::string& name) {
      if (node.value == original.value) return;
      // Every difference is counted, also past the limit, so the closing line can give the rest:
      // 15 differences give 12 lines and "... ve 3 satır daha".
      if (++changed <= kMostChangedRows)
        lines.push_back(name + ": " + node.value + " (varsayılan: " + original.value + ")");
    };
    note(row, before.rows[top], row.caption);
    for (size_t c = 0; c < row.children.size() && c < before.rows[top].children.size(); ++c)
      note(row.children[c], before.rows[top].children[c],
           row.caption + " / " + row.children[c].caption);
  }
  if (changed > kMostChangedRows)
    lines.push_back("... ve " + std::to_string(changed - kMostChangedRows) + " satır daha");
  return lines;
}

std::string DefaultNewCompanyName(const std::string& sourceName, const db::Date& sourcePeriod,
                                  const db::Date& transferDate) {
  const std::string oldYear = std::to_string(sourcePeriod.year);
  const std::string newYear = std::to_string(transferDate.year);
  // The last whole four-digit year of the old period in the name.
  for (size_t at = sourceName.rfind(oldYear); at != std::string::npos;
       at = at == 0 ? std::string::npos : sourceName.rfind(oldYear, at - 1)) {
    const bool digitBefore = at > 0 && std::isdigit(static_cast<unsigned char>(sourceName[at - 1]));
    const size_t end = at + oldYear.size();
    const bool digitAfter =
        end < sourceName.size() && std::isdigit(static_cast<unsigned char>(sourceName[end]));
    if (!digitBefore && !digitAfter)
      return sourceName.substr(0, at) + newYear + sourceName.substr(end);
  }
  // No whole old year was found: an empty name becomes the new year alone, any other name gets the
  // year after a space.
  if (sourceName.empty()) return newYear;
  return sourceName + " " + newYear;
}

std::vector<std::string> RunSummaryLines(const TransferRequest& r,
                                         const std::string& newCompanyFile,
                                         std::optional<int> findings,
                                         const std::string& checkProblem) {
  const bool movement = r.options.MovementRun();
  std::vector<std::string> lines;
  // The company name is shown in parentheses only when it is known.
  const std::string source =
      r.sourceCode + (r.sourceCompanyName.empty() ? "" : " (" + r.sourceCompanyName + ")");
  if (movement)
    lines.push_back("Devir yapılacak firma: " + source + " → yeni firma " + r.newCompanyCode +
                    (r.newCompanyName.empty() ? "" : " (" + r.newCompanyName + ")") +
                    (newCompanyFile.empty() ? "" : ", dosya " + newCompanyFile));
  else
    lines.push_back("Devir yapılacak firma: " + source + " → " + r.targetCode);
  lines.push_back(movement ? "Devir türü: Hareket devri (yeni dönem firması oluşturulur)"
                           : "Devir türü: Kart/bakiye devri (var olan firmaya)");
  lines.push_back("Devir tarihi: " + DisplayDate(r.transferDate));
  const std::vector<std::string> changed = ChangedOptions(r.options);
  if (changed.empty()) {
    lines.push_back("Seçenekler: varsayılan değerlerinde");
  } else {
    lines.push_back("Varsayılandan farklı seçenekler:");
    for (const std::string& line : changed) lines.push_back("  " + line);
  }
  // A count, zero included, means the check ran; without one the log gives the problem text, or
  // "yapılmadı" when that text is empty.
  if (findings)
    lines.push_back("Ön Kontrol: " + std::to_string(*findings) + " bulgu");
  else
    lines.push_back("Ön Kontrol: " + (checkProblem.empty() ? "yapılmadı" : checkProblem));
  return lines;
}

std::string ReportText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string RunLogText(const std::vector<std::string>& summary, const RunResult& result) {
  std::string text = "Devir Günlüğü\n\n";
  for (const std::string& line : summary) text += line + "\n";
  text += "\nSonuç: " + Outcome(result) + "\n";
  // A negative duration, which Finish records when the progress had no plan, leaves the line out.
  if (result.durationSeconds >= 0) text += "Süre: " + FormatDuration(result.durationSeconds) + "\n";
  if (!result.carried.empty()) {
    text += "\nAktarılan kayıtlar:\n";
    for (const auto& [family, rows] : result.carried)
      text += "  " + family + ": " + std::to_string(rows) + "\n";
  }
  text += "\nDevir Raporu:\n";
  // An empty report is still marked with "(boş)", while empty warnings or notes leave out their
  // heading entirely.
  text += result.reportLines.empty() ? "  (boş)\n" : ReportText(result.reportLines);
  if (!result.warnings.empty()) {
    text += "\nUyarılar:\n";
    text += ReportText(result.warnings);
  }
  if (!result.notes.empty()) {
    text += "\nBilgi:\n";
    text += ReportText(result.notes);
  }
  return text;
}

}  // namespace devir
