// The deletes and updates the pruning runs on the target, each through DeleteWithProgress or
// UpdateWithProgress (triggers of the table off meanwhile), with its values bound as parameters
// by marker name: year and month markers take the closing period's last month, every other
// marker the date the statement is given.
#pragma once

#include <string_view>
#include <vector>

#include "db/value.h"
#include "engine/record_copier.h"
#include "engine/transfer_context.h"

namespace devir {

class PruneStatements {
 public:
  explicit PruneStatements(TransferContext& ctx);

  // The transfer date D, and the year and month of the day before it.
  const db::Date& TransferDate() const { return transferDate_; }
  int ClosingYear() const { return closingYear_; }
  int ClosingMonth() const { return closingMonth_; }

  // "delete from <table> where <where>", counted as a step unless `countAsStep` is false.
  void Delete(std::string_view table, std::string_view where, std::string_view label,
              const db::Date& date, bool countAsStep = true);
  void Delete(std::string_view table, std::string_view where, std::string_view label) {
    Delete(table, where, label, transferDate_);
  }
  // "update <table> set <set> Where <where>".
  void Update(std::string_view table, std::string_view setClause, std::string_view where,
              std::string_view label, const db::Date& date);
  void Update(std::string_view table, std::string_view setClause, std::string_view where,
              std::string_view label) {
    Update(table, setClause, where, label, transferDate_);
  }

  // The values of the markers of `sql` in their order.
  std::vector<db::Value> Bind(std::string_view sql, const db::Date& date) const;

 private:
  TransferContext& ctx_;
  RecordCopier copier_;
  db::Date transferDate_;
  int closingYear_, closingMonth_;
};

}  // namespace devir
