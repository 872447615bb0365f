// What a run is about, in words a user checks before the start and keeps afterwards: the
// companies, the kind of run, the date and the options changed from their defaults; and the log
// of a run that ended (the same report text the command line's --report writes, with the
// summary, the duration and the rows carried per family).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/list_subject.h"
#include "run/transfer_run.h"

namespace devir {

// The companies and date a run, check or list is about: "KAYNAK → HEDEF, 01.01.2026".
// `target` is the target's code or the new company's.
std::string RunSubject(const std::string& source, const std::string& target, const db::Date& date);
// The same as a part of a file name: "KAYNAK_HEDEF_2026-01-01" (ASCII letters, digits, '-', '_').
std::string RunSubjectFileName(const std::string& source, const std::string& target,
                               const db::Date& date);

// Rows of the tree in force and check boxes whose value differs from a fresh window's:
// "Stok Kartları / Stok Bakiyeleri: Aktarılmayacak (varsayılan: Aktarılacak)".
std::vector<std::string> ChangedOptions(const TransferOptions& options);

// The name a new company gets unless the user gives another: the source's name with the year of
// its period changed to the new period's, or the new year added when the name has none.
std::string DefaultNewCompanyName(const std::string& sourceName, const db::Date& sourcePeriod,
                                  const db::Date& transferDate);

// The summary shown before the start. `newCompanyFile` is the file a movement run creates;
// `findings` the pre-flight check's count, or `checkProblem` why there is none.
std::vector<std::string> RunSummaryLines(const TransferRequest& request,
                                         const std::string& newCompanyFile,
                                         std::optional<int> findings,
                                         const std::string& checkProblem);

// The report lines as the command line's --report writes them: one line each.
std::string ReportText(const std::vector<std::string>& lines);

// The log of a run that ended: the summary, the outcome and duration, the rows per family, the
// report text and the warnings.
std::string RunLogText(const std::vector<std::string>& summary, const RunResult& result);

}  // namespace devir
