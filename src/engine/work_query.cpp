/*
 * Keeps a per-role cache of prepared statements on one connection, keyed by SQL text and ordered
 * most recently used first, plus at most one open cursor on the current statement. Prepare is the
 * hub: it closes the cursor, discards everything if the connection's generation has changed, then
 * reuses a cached entry or prepares a new one. DDL statements bypass the cache and live in
 * oneShot_ until the next Prepare. Open and Execute are Prepare plus positional binding. Bind
 * plans hang off the current cache entry, so they are freed with it. A live Reading makes Prepare
 * throw instead of disturbing the loop.
 */
#include "engine/work_query.h"

#include <stdexcept>

namespace devir {

namespace {
// Enough for every statement a phase repeats per row; older ones are freed.
constexpr size_t kKeptStatements = 48;
}  // namespace

WorkQuery::WorkQuery(devir::Connection& connection, std::string role)
    : connection_(&connection), role_(std::move(role)) {}

WorkQuery::~WorkQuery() { Free(); }

void WorkQuery::Sync() {
  // A generation different from the one last seen means every kept statement belongs to an earlier
  // attachment. Free drops them all before any is reused; the first call always frees, since
  // generation_ starts at 0.
  if (generation_ == connection_->Generation()) return;
  Free();
  generation_ = connection_->Generation();
}

WorkQuery::Entry* WorkQuery::Find(std::string_view sql) {
  auto it = index_.find(std::string(sql));
  if (it == index_.end()) return nullptr;
  // splice relinks the node without invalidating iterators, so the iterator stored in index_ stays
  // valid.
  cache_.splice(cache_.begin(), cache_, it->second);  // most recently used first
  return &*cache_.begin();
}

db::Statement& WorkQuery::Prepare(std::string_view sql) {
  if (readers_ > 0)
    throw std::logic_error(
        role_ + " prepared again while a loop still reads it: " + std::string(sql.substr(0, 80)));
  // The old cursor is closed before its statement can be freed by Sync or replaced. If Close
  // throws, Prepare stops here, leaving no cursor and the old current statement.
  Close();
  Sync();
  // The previous DDL statement is freed on every Prepare, so a reference returned for it is
  // invalid after the next call.
  oneShot_.reset();
  if (Entry* e = Find(sql)) {
    currentEntry_ = e;
    current_ = e->statement.get();
    return *current_;
  }
  current_ = nullptr;
  currentEntry_ = nullptr;
  auto statement = std::make_unique<db::Statement>(Transaction(), sql);
  if (statement->IsDdl()) {
    // DDL would hold its objects in use while kept; it runs once anyway.
    oneShot_ = std::move(statement);
    current_ = oneShot_.get();
    return *current_;
  }
  // Evicts the least recently used entry. With 48 kept, a 49th distinct text erases the back
  // entry's key from index_ before popping it, because the key string lives in that entry.
  if (cache_.size() >= kKeptStatements) {
    index_.erase(cache_.back().sql);
    cache_.pop_back();
  }
  cache_.push_front(Entry{std::string(sql), std::move(statement), {}});
  // The key is copied from the entry's own sql.
  index_[cache_.front().sql] = cache_.begin();
  currentEntry_ = &cache_.front();
  current_ = currentEntry_->statement.get();
  return *current_;
}

db::Statement& WorkQuery::Statement() {
  if (!current_) throw std::logic_error(role_ + " has no statement");
  return *current_;
}

void WorkQuery::Open(std::string_view sql, std::span<const db::Value> params) {
  db::Statement& s = Prepare(sql);
  for (size_t i = 0; i < params.size(); ++i) s.Set(i, params[i]);
  OpenPrepared();
}

void WorkQuery::OpenPrepared() {
  db::Statement& s = Statement();
  cursor_.reset();
  cursor_.emplace(s.Open());
}

std::vector<db::Value> WorkQuery::Execute(std::string_view sql, std::span<const db::Value> params) {
  db::Statement& s = Prepare(sql);
  for (size_t i = 0; i < params.size(); ++i) s.Set(i, params[i]);
  return ExecutePrepared();
}

std::vector<db::Value> WorkQuery::ExecutePrepared() {
  cursor_.reset();
  return Statement().Execute();
}

bool WorkQuery::Next() {
  if (!cursor_) return false;
  if (cursor_->Next()) return true;
  cursor_.reset();
  return false;
}

const db::Cursor& WorkQuery::Cursor() const {
  if (!cursor_) throw std::logic_error(role_ + " has no open cursor");
  return *cursor_;
}

const std::vector<db::Column>& WorkQuery::Columns() const {
  if (!current_) throw std::logic_error(role_ + " has no statement");
  return current_->Columns();
}

void WorkQuery::Close() {
  if (!cursor_) return;
  // A cursor that cannot be closed (its attachment is gone) is dropped all the same.
  try {
    cursor_->Close();
  } catch (const db::DbError&) {
    // The cursor is dropped before rethrowing, so Active() turns false and the next Prepare does
    // not try to close it again.
    cursor_.reset();
    throw;
  }
  cursor_.reset();
}

void WorkQuery::Free() {
  cursor_.reset();
  current_ = nullptr;
  currentEntry_ = nullptr;
  oneShot_.reset();
  index_.clear();
  cache_.clear();
}

WorkQuery::BindPlan* WorkQuery::FindBindPlan(const db::Statement* source) {
  if (!currentEntry_) return nullptr;
  for (auto& p : currentEntry_->plans)
    if (p.source == source && p.sourceSql == source->Sql()) return &p;
  return nullptr;
}

WorkQuery::BindPlan& WorkQuery::StoreBindPlan(BindPlan plan) {
  if (!currentEntry_) throw std::logic_error(role_ + " has no kept statement to bind");
  currentEntry_->plans.push_back(std::move(plan));
  return currentEntry_->plans.back();
}

}  // namespace devir
