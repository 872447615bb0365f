// One company database of a run with its one transaction (OldDatabase/OldTransaction for the
// source, NewDatabase/NewTransaction for the target). Commits made through it are counted, so
// that caches over the database (the link map) know when their rows became permanent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/database.h"

namespace devir {

// Rows per family, in the order the families were first counted ("Cari Kartları (CARI)", 120).
using RowTally = std::vector<std::pair<std::string, int>>;
void AddRows(RowTally& tally, const std::string& family, int rows);

class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();  // rolls back and detaches quietly

  // Attaches to `path` and starts the transaction (write, nowait, read committed).
  void Connect(const std::string& path, const db::ConnectParams& params);
  // Attaches again to the path and account of the last Connect.
  void Reconnect();
  // Rolls back an active transaction and detaches. Statements prepared on this connection
  // become invalid (WorkQuery notices through Generation()).
  void Disconnect();
  bool Connected() const { return database_.IsOpen(); }

  const std::string& Path() const { return path_; }
  const db::ConnectParams& Params() const { return params_; }
  db::Attachment& Database();      // throws std::logic_error when not connected
  db::Transaction& Transaction();  // started when it was not active

  // Commit/rollback with retaining: the transaction stays open.
  void CommitRetaining();
  void RollbackRetaining();
  bool TransactionActive() const { return transaction_ && transaction_->Active(); }

  // Commits that succeeded through this object; grows monotonically, also across reconnects.
  uint64_t CommitCount() const { return commits_; }
  // Changes with every Connect/Disconnect.
  uint64_t Generation() const { return generation_; }

  // Rows of a family written in the transaction: they count once a commit made them permanent;
  // a rollback takes them back, a point (KeepWritten) keeps them from a later UndoToPoint.
  void CountWritten(const std::string& family, int rows = 1);
  void KeepWritten();
  void UndoToPoint();
  // The rows committed since ClearTally, per family in the order first written.
  const RowTally& CommittedRows() const { return committed_; }
  void ClearTally();

 private:
  std::string path_;
  db::ConnectParams params_;
  db::Attachment database_;
  std::unique_ptr<db::Transaction> transaction_;
  uint64_t commits_ = 0;
  RowTally written_, kept_, committed_;
  uint64_t generation_ = 0;
};

}  // namespace devir
