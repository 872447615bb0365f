// A work dataset of a transfer run: one role (SourceQuery, TargetLookupQuery, ...) on one
// connection, holding at most one open forward-only cursor. Statements it prepared are kept and
// reused when the same SQL text comes again, so a per-row look-up or insert is prepared once per
// table and only its values are bound per row. DDL is never kept.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/database.h"
#include "engine/connection.h"

namespace devir {

class WorkQuery {
 public:
  WorkQuery(devir::Connection& connection, std::string role);
  WorkQuery(const WorkQuery&) = delete;
  WorkQuery& operator=(const WorkQuery&) = delete;
  ~WorkQuery();

  const std::string& Role() const { return role_; }
  devir::Connection& Connection() const { return *connection_; }
  db::Transaction& Transaction() const { return connection_->Transaction(); }

  // Held by a caller for as long as it reads this dataset's rows one by one while calling other
  // code: preparing the dataset again meanwhile would close its cursor (the loop ends early) or
  // hand it another statement's rows, so Prepare throws std::logic_error instead.
  class Reading {
   public:
    explicit Reading(WorkQuery& query) : query_(&query) { ++query.readers_; }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    ~Reading() { --query_->readers_; }

   private:
    WorkQuery* query_;
  };
  [[nodiscard]] Reading Read() { return Reading(*this); }

  // Closes the open cursor, then prepares `sql` (or takes the statement prepared earlier for the
  // same text) and makes it the current statement. Parameters are left unset.
  db::Statement& Prepare(std::string_view sql);
  // The current statement; throws std::logic_error when none was prepared.
  db::Statement& Statement();
  bool HasStatement() const { return current_ != nullptr; }
  const db::Statement* CurrentStatement() const { return current_; }

  // Prepare, bind `params` by position, open. The cursor stands before the first row: call
  // Next() to reach it.
  void Open(std::string_view sql, std::span<const db::Value> params = {});
  // Opens the current statement with the values already bound to it.
  void OpenPrepared();
  // Prepare, bind by position, run a statement that returns at most one row; its output row.
  std::vector<db::Value> Execute(std::string_view sql, std::span<const db::Value> params = {});
  // Runs the current statement with the values already bound to it.
  std::vector<db::Value> ExecutePrepared();

  // Fetches the next row; false after the last one (the cursor is then closed).
  bool Next();
  bool Active() const { return cursor_.has_value(); }  // a cursor is open
  const db::Cursor& Cursor() const;                    // throws when none is open
  const std::vector<db::Column>& Columns() const;      // of the current statement
  const db::Value& operator[](size_t index) const { return Cursor()[index]; }
  const db::Value& operator[](std::string_view name) const { return Cursor()[name]; }
  const std::vector<db::Value>& Row() const { return Cursor().Row(); }

  void Close();  // closes the cursor; the prepared statements stay
  void Free();   // closes and frees every statement this dataset prepared

  // Commit/rollback with retaining of the dataset's transaction.
  void Commit() { connection_->CommitRetaining(); }
  void Rollback() { connection_->RollbackRetaining(); }

  // Positions of the current statement's markers for each source column, cached per pair of
  // statements (CopyFieldValues uses it); empty where the source column is not copied.
  struct BindPlan {
    const db::Statement* source = nullptr;
    std::string sourceSql;  // with the pointer: a freed statement's address may come again
    std::vector<std::vector<size_t>> targets;  // per source column: target marker positions
  };
  BindPlan* FindBindPlan(const db::Statement* source);
  BindPlan& StoreBindPlan(BindPlan plan);

 private:
  struct Entry {
    std::string sql;
    std::unique_ptr<db::Statement> statement;
    std::vector<BindPlan> plans;
  };
  void Sync();  // drops statements of an earlier attachment
  Entry* Find(std::string_view sql);

  devir::Connection* connection_;
  std::string role_;
  uint64_t generation_ = 0;
  std::list<Entry> cache_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  Entry* currentEntry_ = nullptr;
  db::Statement* current_ = nullptr;
  std::unique_ptr<db::Statement> oneShot_;  // a DDL statement, not kept
  std::optional<db::Cursor> cursor_;
  int readers_ = 0;  // callers holding a Reading
};

}  // namespace devir
