// What Firebird itself takes for the work of a transfer run on the same data, with no per-row
// logic of ours: the rows a cards run added, copied table by table with one prepared INSERT per
// table in one transaction into a database with forced writes and triggers off; and for a
// movement run a plain file copy of the source with the pruning done as single statements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/value.h"

namespace devir {
struct OptionTree;
}

namespace devir::bench {

// Rows of one table before and after a run.
struct TableGrowth {
  std::string table;
  int64_t before = 0, after = 0;
  int64_t Added() const { return after > before ? after - before : 0; }
};

// Rows per table of the database at `path`, by table name.
std::vector<TableGrowth> CountRows(const std::string& path);
// Pairs the counts of one database before and after a run (tables of either side).
std::vector<TableGrowth> GrowthBetween(const std::vector<TableGrowth>& before,
                                       const std::vector<TableGrowth>& after);

// An empty company database at `path` with every trigger inactive and forced writes off: where
// copyAddedRows writes. Not part of any timing.
void CreateScratchCompany(const std::string& path);

// Copies, for every table that grew, the rows after its `before` rows in storage order (the rows
// the run appended) from the database `from` into the scratch database `into`: one prepared
// INSERT per table, one transaction, one commit. Returns the rows copied.
int64_t CopyAddedRows(const std::string& from, const std::vector<TableGrowth>& growth,
                      const std::string& into);

// The limits of the pruning as the movement tree's rows set them.
struct PruneLimits {
  db::Date transferDate;       // D
  bool keepOpenOrders = true;  // "Kapanmayan Sipariş Fişleri" is not "Aktarılmayacak"
  db::Date orderLimit;         // D - "Kapanmamış Sipariş Fişlerinin Gün sayısı"
  db::Date productionLimit;  // D - "Planlanmış Üretim Fişlerinin Gün Sayısı" when carried, else D
  bool pruneService = true;  // "Teknik Servis Kartları" is "Aktarılacak"
  db::Date repairLimit;      // D - "Tamirde Bekleyenlerin Gün Sayısı"
};
PruneLimits PruneLimitsFor(const OptionTree& movements, const db::Date& transferDate);

// Copies the file `source` to `copy` (replaced) and removes from the copy what lies before the
// transfer date: forced writes off, the triggers of the pruned tables off, then every delete and
// update of the pruning as one statement each, in one transaction. Returns the rows changed.
int64_t CopyAndPrune(const std::string& source, const std::string& copy, const PruneLimits& limits);

}  // namespace devir::bench
