#include "engine/run_report.h"

#include <exception>

#include "db/error.h"
#include "engine/transfer_context.h"

namespace devir {

std::string DescribeError(std::string_view what, const std::exception& e) {
  std::string text = std::string(what) + ": " + e.what();
  if (const auto* dbError = dynamic_cast<const db::DbError*>(&e))
    text += " (kod " + std::to_string(dbError->Code()) + ", SQL " +
            std::to_string(dbError->SqlCode()) + ")";
  return text;
}

void NoteIgnoredError(std::vector<std::string>& warnings, std::string_view what,
                      const std::exception& e) {
  warnings.push_back(DescribeError(what, e));
}

void NoteIgnoredError(TransferContext& ctx, std::string_view what, const std::exception& e) {
  // A page the engine could not write is no error of one row to go on after: the rest of the
  // run would meet it too, and what it passed over would be committed half-made (a card without
  // its sub-records, which the next run takes as carried). It ends the run, rolled back to the
  // last commit.
  if (const auto* failed = dynamic_cast<const db::DbError*>(&e);
      failed != nullptr && db::PageWriteFailed(*failed)) {
    // Before anything on the way out (a trigger switched on again) commits the half-made work.
    for (Connection* connection : {&ctx.New, &ctx.Old}) {
      try {
        if (connection->TransactionActive()) connection->RollbackRetaining();
      } catch (const std::exception&) {
        // The run's clean-up rolls back again.
      }
    }
    if (std::current_exception()) std::rethrow_exception(std::current_exception());
    throw *failed;
  }
  NoteIgnoredError(ctx.Out.Warnings, what, e);
}

std::string RowNotCarried(std::string_view what, std::string_view key, std::string_view why) {
  return std::string(what) + " " + std::string(key) + " aktarılamadı: " + std::string(why);
}

void NoteNotBuilt(TransferContext& ctx, std::string_view what, std::string_view consequence) {
  std::string line = std::string(what) + " aktarılamadı! Bu adım henüz yapılmadı.";
  if (!consequence.empty()) line += " " + std::string(consequence);
  ctx.Out.ReportLines.push_back(std::move(line));
}

}  // namespace devir
