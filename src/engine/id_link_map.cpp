#include "engine/id_link_map.h"

#include "engine/kill_safe_tables.h"
#include "engine/transfer_context.h"

namespace devir {

namespace {
constexpr const char* kInsert =
    "INSERT INTO LINKTABLE (\"TBLNO\",KAYNAKID,HEDEFID) VALUES (:TBLNO,:KAYNAKID,:HEDEFID)";
constexpr const char* kTargetOf =
    "Select HedefID From LinkTable Where TblNo=:TBLNO And KaynakID=:KAYNAKID";
constexpr const char* kSourceOf =
    "Select KaynakID From LinkTable Where TblNo=:TBLNO And HedefID=:HEDEFID";
}  // namespace

size_t IdLinkMap::KeyHash::operator()(const Key& k) const noexcept {
  return static_cast<size_t>(k.no) * 1000003u + std::hash<int>()(k.id);
}

void IdLinkMap::CreateLinkTable() {
  ClearCache();
  WorkQuery& q = ctx_.LinkQuery;
  ClearLeftTablePages(ctx_.New.Transaction());  // a creation killed earlier must not stop this one
  for (const char* sql :
       {"CREATE TABLE LINKTABLE (TBLNO VARCHAR(4) NOT NULL, KAYNAKID INTEGER NOT NULL, HEDEFID "
        "INTEGER NOT NULL)",
        "ALTER TABLE LINKTABLE ADD CONSTRAINT PK_NEW_TABLE PRIMARY KEY (TBLNO, KAYNAKID)",
        "CREATE UNIQUE INDEX NEW_TABLE_IDX1 ON LINKTABLE (TBLNO, HEDEFID)"}) {
    q.Execute(sql);
    q.Commit();  // each DDL statement takes effect at its commit
  }
}

bool IdLinkMap::LinkAdd(LinkNo no, int sourceId, int targetId) {
  if (sourceId < 0 || targetId < 0) return false;
  const db::Value params[] = {std::string(LinkTableNo(no)), sourceId, targetId};
  ctx_.LinkQuery.Execute(kInsert, params);
  const uint64_t now = ctx_.New.CommitCount();
  bySource_[Key{no, sourceId}] = Known{targetId, now, false};
  byTarget_[Key{no, targetId}] = Known{sourceId, now, false};
  return true;
}

int IdLinkMap::LinkTarget(LinkNo no, int sourceId, bool force) {
  if (!ctx_.In.CardsMode && !force) return sourceId;
  if (sourceId < 0) return -1;
  return Find(bySource_, kTargetOf, no, sourceId);
}

int IdLinkMap::LinkSource(LinkNo no, int targetId) {
  if (!ctx_.In.CardsMode) return targetId;
  if (targetId < 0) return -1;
  return Find(byTarget_, kSourceOf, no, targetId);
}

// An answer is taken from memory when it is "no pair" (a pair only comes through LinkAdd, which
// updates the cache) or when it was seen again in the table after a commit (then it is
// committed and no rollback can take it away). Anything else is asked of LINKTABLE.
int IdLinkMap::Find(std::unordered_map<Key, Known, KeyHash>& cache, const char* sql, LinkNo no,
                    int id) {
  Key key{no, id};
  auto it = cache.find(key);
  if (it != cache.end() && (it->second.committed || it->second.value == -1))
    return it->second.value;

  WorkQuery& q = ctx_.LinkQuery;
  const db::Value params[] = {std::string(LinkTableNo(no)), id};
  q.Open(sql, params);
  int found = -1;
  if (q.Next() && !q[0].IsNull()) found = q[0].AsInt();
  q.Close();

  const uint64_t now = ctx_.New.CommitCount();
  if (it != cache.end() && it->second.value == found && it->second.learnedAt < now)
    it->second.committed = true;
  else
    cache[std::move(key)] = Known{found, now, false};
  return found;
}

void IdLinkMap::ClearCache() {
  bySource_.clear();
  byTarget_.clear();
}

bool IdLinkMap::LinkTableExists(db::Transaction& tr) {
  return !tr.QueryValue("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'LINKTABLE'")
              .IsNull();
}

void IdLinkMap::DropLinkTable(Connection& target) {
  target.Reconnect();
  try {
    DropTable(target.Transaction(), "LINKTABLE");
  } catch (...) {
    target.Disconnect();
    throw;
  }
  target.Disconnect();
}

bool IdLinkMap::DropLeftLinkTable(db::Transaction& tr) {
  if (!LinkTableExists(tr)) return false;
  DropTable(tr, "LINKTABLE");
  return true;
}

}  // namespace devir
