/*
 * Holds one attachment and its transaction, and can attach again from the stored path and
 * parameters. Rows move through three tallies: written_ for rows since the last point, kept_ for
 * rows a point kept, and committed_ for rows a commit made permanent. CommitRetaining moves kept_
 * and written_ into committed_. RollbackRetaining drops both. UndoToPoint drops only written_.
 */
#include "engine/connection.h"

#include <stdexcept>

namespace devir {

// Adds to the family's existing entry, or else appends a new entry, so families keep their
// first-counted order; e.g. ("CARI",2) plus AddRows "CARI",3 gives ("CARI",5).
void AddRows(RowTally& tally, const std::string& family, int rows) {
  for (auto& [name, count] : tally)
    if (name == family) {
      count += rows;
      return;
    }
  tally.emplace_back(family, rows);
}

namespace {

// Merges every entry of `from` into `to` without reordering `to`, then empties `from`.
void Move(RowTally& from, RowTally& to) {
  for (const auto& [name, count] : from) AddRows(to, name, count);
  from.clear();
}

}  // namespace

Connection::~Connection() {
  // Members roll back and detach quietly in their destructors; the transaction goes first.
  transaction_.reset();
}

// Disconnect first rolls back the old transaction and drops its uncommitted tallies, so none of it
// carries over to the new path.
void Connection::Connect(const std::string& path, const db::ConnectParams& params) {
  Disconnect();
  path_ = path;
  params_ = params;
  database_ = db::Attachment::Open(path, params);
  ++generation_;
  transaction_ = std::make_unique<db::Transaction>(database_);
}

void Connection::Reconnect() {
  if (path_.empty()) throw std::logic_error("the connection was never made");
  Connect(path_, params_);
}

void Connection::Disconnect() {
  if (transaction_ && transaction_->Active()) transaction_->Rollback();
  written_.clear();
  kept_.clear();
  transaction_.reset();
  if (database_.IsOpen()) {
    ++generation_;
    database_.Close();
  }
}

db::Attachment& Connection::Database() {
  if (!database_.IsOpen()) throw std::logic_error("no connection to " + path_);
  return database_;
}

db::Transaction& Connection::Transaction() {
  // Called only for its throw when detached.
  Database();
  if (!transaction_) transaction_ = std::make_unique<db::Transaction>(database_);
  if (!transaction_->Active()) transaction_->Start();
  return *transaction_;
}

void Connection::CommitRetaining() {
  Transaction().CommitRetaining();
  ++commits_;
  // Tallies move only after the commit returned; a commit that throws leaves them uncounted.
  Move(kept_, committed_);
  Move(written_, committed_);
}

void Connection::RollbackRetaining() {
  Transaction().RollbackRetaining();
  written_.clear();
  kept_.clear();
}

void Connection::CountWritten(const std::string& family, int rows) {
  AddRows(written_, family, rows);
}
void Connection::KeepWritten() { Move(written_, kept_); }
void Connection::UndoToPoint() { written_.clear(); }

void Connection::ClearTally() {
  written_.clear();
  kept_.clear();
  committed_.clear();
}

}  // namespace devir
