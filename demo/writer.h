// Writes the demo's rows: one prepared INSERT per table and column set, reused for every row;
// IDs drawn from counters of our own (one per generator, so that tables sharing a generator
// share it) and written into the generators at the end; a hard commit every few thousand rows
// so that the engine's garbage collection keeps up at large scales.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/database.h"

namespace devir::demo {

struct Field {
  const char* name;
  db::Value value;
};

class Writer {
 public:
  explicit Writer(db::Attachment& attachment, int commitEvery = 4000);
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer();

  db::Attachment& Attachment() { return attachment_; }
  db::Transaction& Transaction() { return tr_; }

  // The next ID of the generator that gives `table` its IDs.
  int NextId(const std::string& table);
  // The generator that gives `table` its IDs ("CARI_ID_GEN", "GEN_PLASIYER_ID", ...).
  std::string GeneratorOf(const std::string& table);

  // Inserts one row; columns left out take their defaults.
  void Insert(const std::string& table, std::initializer_list<Field> fields);
  void Insert(const std::string& table, const std::vector<Field>& fields);

  // Runs one statement (an UPDATE, an EXECUTE BLOCK, ...) in the writer's transaction.
  void Execute(const std::string& sql, const std::vector<db::Value>& params = {});

  // Sets every generator that gave IDs to its last ID and commits.
  void Finish();

  uint64_t RowsWritten() const { return rows_; }

 private:
  db::Statement& StatementFor(const std::string& table, const Field* begin, const Field* end);
  void AfterRow();

  db::Attachment& attachment_;
  db::Transaction tr_;
  int commitEvery_;
  int pending_ = 0;
  uint64_t rows_ = 0;
  std::set<std::string> generators_;          // names that exist in the database
  std::map<std::string, std::string> genOf_;  // table -> generator
  std::map<std::string, int> lastId_;         // generator -> last ID given out
  std::unordered_map<std::string, std::unique_ptr<db::Statement>> statements_;
};

}  // namespace devir::demo
