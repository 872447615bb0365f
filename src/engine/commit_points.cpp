#include "engine/commit_points.h"

#include <stdexcept>

namespace devir {

namespace {
constexpr const char* kSavepoint = "SAVEPOINT DEVIR_POINT";
constexpr const char* kBackToSavepoint = "ROLLBACK TO SAVEPOINT DEVIR_POINT";
}  // namespace

CommitPoints::CommitPoints(Connection& connection, int every)
    : connection_(connection), every_(every < 1 ? 1 : every) {}

void CommitPoints::Point() {
  if (++pending_ >= every_) {
    connection_.CommitRetaining();
    pending_ = 0;
    savepoint_ = false;
    return;
  }
  SetSavepoint();
  connection_.KeepWritten();
  savepoint_ = true;
  commitsAtSavepoint_ = connection_.CommitCount();
}

void CommitPoints::Undo() {
  undidToSavepoint_ = false;
  if (!connection_.TransactionActive()) return;
  if (savepoint_ && connection_.CommitCount() == commitsAtSavepoint_) {
    connection_.Transaction().Execute(kBackToSavepoint);
    connection_.UndoToPoint();
    // The point stands again for whatever comes next.
    SetSavepoint();
    undidToSavepoint_ = true;
    return;
  }
  // A commit came after the last point (or there was none since ours): back to that commit.
  connection_.RollbackRetaining();
  savepoint_ = false;
}

// A savepoint of the same name replaces the earlier one.
void CommitPoints::SetSavepoint() {
  db::Transaction& tr = connection_.Transaction();
  if (!setSavepoint_ || &setSavepoint_->Transaction() != &tr)
    setSavepoint_ = std::make_unique<db::Statement>(tr, kSavepoint);
  setSavepoint_->Execute();
}

void CommitPoints::Finish() {
  if (pending_ > 0 && connection_.TransactionActive()) connection_.CommitRetaining();
  pending_ = 0;
  savepoint_ = false;
}

}  // namespace devir
