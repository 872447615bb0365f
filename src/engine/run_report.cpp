#include "engine/run_report.h"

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
  NoteIgnoredError(ctx.Warnings, what, e);
}

std::string RowNotCarried(std::string_view what, std::string_view key, std::string_view why) {
  return std::string(what) + " " + std::string(key) + " aktarılamadı: " + std::string(why);
}

void NoteNotBuilt(TransferContext& ctx, std::string_view what, std::string_view consequence) {
  std::string line = std::string(what) + " aktarılamadı! Bu adım henüz yapılmadı.";
  if (!consequence.empty()) line += " " + std::string(consequence);
  ctx.ReportLines.push_back(std::move(line));
}

}  // namespace devir
