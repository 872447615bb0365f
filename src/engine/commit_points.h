// Commit points of a long loop over cards or accounts. Where a loop commits only so that a later
// failure does not take back what came before it (a commit at each card's ID draw, after each
// account), a savepoint keeps the same line in memory, and the transaction is committed every
// so many points and at the end. With forced writes every commit waits for the disk, which made
// such loops cost a page flush per card. A failure undoes exactly what it undid before: the work
// since the last point.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/connection.h"

namespace devir {

class CommitPoints {
 public:
  // Commits for real at every `every`-th point (1: at every point, as before). The connection
  // stays attached while the points are in use.
  CommitPoints(Connection& connection, int every);

  // What came before stays, whatever a later Undo does.
  void Point();
  // Undoes the work since the last point, or since the last commit when one came after it (a
  // commit made elsewhere, e.g. by a committing ID draw); the transaction stays open.
  void Undo();
  // Commits what the points kept, when a point is pending.
  void Finish();
  // True when the last Undo went back to a savepoint, false when it rolled the transaction back
  // to its last commit.
  bool UndidToSavepoint() const { return undidToSavepoint_; }

 private:
  // The savepoint statement, prepared once: a point per card made its preparation a large part
  // of a card's cost.
  void SetSavepoint();

  Connection& connection_;
  const int every_;
  int pending_ = 0;         // points since the last commit of ours
  bool savepoint_ = false;  // a savepoint stands for the last point
  uint64_t commitsAtSavepoint_ = 0;
  bool undidToSavepoint_ = false;
  std::unique_ptr<db::Statement> setSavepoint_;
};

}  // namespace devir
