// What a run passes over is never lost. A failure the run goes on after, by rule (a row guard, a
// clean-up step, a stored script at a fixed point), leaves one warning naming the table or phase
// with the database's message and code; a step whose routine is not built yet leaves a line in
// the report ("Devir Raporu") saying what it did not carry.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace devir {

struct TransferContext;

// "<what>: <message>", followed by " (kod <code>, SQL <sqlcode>)" for a database error.
std::string DescribeError(std::string_view what, const std::exception& e);

// One warning line of DescribeError.
void NoteIgnoredError(std::vector<std::string>& warnings, std::string_view what,
                      const std::exception& e);
// The same into the run's warnings; a page the engine could not write (db::PageWriteFailed) is
// not passed over but thrown again, ending the run. Called from the handler that caught `e`.
void NoteIgnoredError(TransferContext& ctx, std::string_view what, const std::exception& e);

// The report line of one row a copy leaves out because it does not fit the target (a text
// longer than the target's column takes, no value for a column the target requires):
// "<what> <key> aktarılamadı: <why>", e.g. "Cari M0001 aktarılamadı: KOD 45 karakter, hedefte en
// çok 30". The rest of the table is copied.
std::string RowNotCarried(std::string_view what, std::string_view key, std::string_view why);

// The report line of a step whose routine is not built yet: "<what> aktarılamadı! Bu adım henüz
// yapılmadı." followed by `consequence` when given.
void NoteNotBuilt(TransferContext& ctx, std::string_view what, std::string_view consequence = {});

}  // namespace devir
