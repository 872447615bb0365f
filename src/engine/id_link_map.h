// Source ID -> target ID per table number (LinkNo) for one run, kept in the work
// table LINKTABLE of the target. The primary key (TBLNO, KAYNAKID) and the unique index
// (TBLNO, HEDEFID) make a second pair for either ID fail with the database's key violation.
//
// LINKTABLE is the record; an in-memory cache only answers look-ups for pairs it has seen
// committed: a pair added or read since the target's last commit is looked up again in the
// table, so a rolled-back LinkAdd is never answered from memory. Every insert goes to the table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/database.h"
#include "engine/link_numbers.h"

namespace devir {

struct TransferContext;
class Connection;

class IdLinkMap {
 public:
  explicit IdLinkMap(TransferContext& ctx) : ctx_(ctx) {}

  // Creates LINKTABLE with its key and unique index on LinkQuery's connection and commits.
  // Fails with the database's error when a LINKTABLE is left from an earlier run.
  void CreateLinkTable();

  // Records a pair; false and nothing written when either ID is negative. A pair that repeats a
  // source or a target ID of the table number throws the key violation (DbError). No commit.
  bool LinkAdd(LinkNo no, int sourceId, int targetId);
  // The target ID of a source ID: the source ID itself in a movement run unless forced (only
  // ODEMETAHSILAT is forced); -1 for a negative ID or a source ID never linked.
  int LinkTarget(LinkNo no, int sourceId, bool force = false);
  // The source ID of a target ID: the target ID itself in a movement run; -1 for a negative ID
  // or a target ID never linked.
  int LinkSource(LinkNo no, int targetId);

  // Forgets the cache (after LINKTABLE was changed other than through LinkAdd).
  void ClearCache();

  // The end of a run: attaches the target again, drops LINKTABLE (its key and index first, each
  // committed, so that a kill leaves a table that can still be dropped) and detaches; when the
  // drop fails the target is still detached and the error propagates.
  static void DropLinkTable(Connection& target);
  // Drops a LINKTABLE when there is one (a run killed before its clean-up); true when dropped.
  static bool DropLeftLinkTable(db::Transaction& tr);
  static bool LinkTableExists(db::Transaction& tr);

 private:
  struct Key {
    LinkNo no;
    int id;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const noexcept;
  };
  struct Known {
    int value;           // the other ID, or -1 for "no pair"
    uint64_t learnedAt;  // the target's commit count when the answer was seen
    bool committed;      // confirmed after a later commit: answered from memory
  };
  int Find(std::unordered_map<Key, Known, KeyHash>& cache, const char* sql, LinkNo no, int id);

  TransferContext& ctx_;
  std::unordered_map<Key, Known, KeyHash> bySource_;
  std::unordered_map<Key, Known, KeyHash> byTarget_;
};

}  // namespace devir
