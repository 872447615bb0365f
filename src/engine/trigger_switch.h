// Switching a table's triggers off for a copy and on again, also when the copy fails.
//
// Every trigger a run switches off is written, in the same commit as its ALTER TRIGGER, into the
// journal table DEVIR_TRIGGER_JOURNAL of that database (created on first use), and removed in the
// commit that switches it on again. After a killed run the journal still names the triggers left
// inactive: ReactivateJournaledTriggers (called by the run's clean-up and by `devir recover`)
// switches them on and drops the journal. The journal has no index, so that a kill inside its
// drop leaves a table that can be dropped again (engine/kill_safe_tables.h).
#pragma once

#include <string>
#include <vector>

#include "db/database.h"
#include "engine/connection.h"

namespace devir {

inline constexpr const char* kTriggerJournalTable = "DEVIR_TRIGGER_JOURNAL";

// Runs "ALTER TRIGGER <name> ACTIVE" (or " INACTIVE") for each name and commits after each (with
// retaining), keeping the journal in step. Throws DbError.
void SwitchTriggers(Connection& connection, const std::vector<std::string>& names, bool active);
void SwitchTriggers(db::Transaction& tr, const std::vector<std::string>& names, bool active);

// Switches every journaled trigger of the database on again (those that still exist), empties
// the journal and drops it; commits. Returns the names switched on. Nothing happens when there
// is no journal; one whose drop was killed is dropped.
std::vector<std::string> ReactivateJournaledTriggers(db::Transaction& tr);
// Drops a journal that names no trigger: a run's end that did not come to drop it left it, and a
// kill inside its drop may have left it with pages the engine had already freed, so nothing may
// write into it before. A run calls it as it starts on a company. True when dropped.
bool DropEmptyJournal(db::Transaction& tr);
// The triggers the journal names, empty when there is no journal or one whose drop was killed.
std::vector<std::string> JournaledTriggers(db::Transaction& tr);

// The active triggers of a table (name as stored, upper case for the suite's tables), except
// those beginning with "CHECK" (constraints): one the database keeps switched off stays so.
std::vector<std::string> TableTriggers(db::Transaction& tr, const std::string& table);

// Names of the triggers that are inactive in the database (for checks after a run).
std::vector<std::string> InactiveTriggers(db::Transaction& tr);

// Holds a set of triggers switched off and switches them on again when restored or destroyed.
class TriggerSwitch {
 public:
  // Restore failures inside the destructor are appended to `restoreFailures` (the run's
  // TransferContext::Out.Warnings).
  explicit TriggerSwitch(std::vector<std::string>& restoreFailures) : failures_(&restoreFailures) {}
  TriggerSwitch(const TriggerSwitch&) = delete;
  TriggerSwitch& operator=(const TriggerSwitch&) = delete;
  TriggerSwitch(TriggerSwitch&& other) noexcept;
  TriggerSwitch& operator=(TriggerSwitch&& other) noexcept;
  // Switches on what is still off. A failure here cannot be thrown: the names stay in the
  // journal for ReactivateJournaledTriggers, and the error text goes to the failure list.
  ~TriggerSwitch();

  // Switches `names` off on the connection (committing after each) and holds them. A switch
  // still holding triggers restores them first. When the connection was closed or made again
  // before the restore, the triggers are left to the journal.
  void SwitchOff(Connection& connection, std::vector<std::string> names);
  // Switches the held triggers on again (committing after each) and forgets them. Throws DbError;
  // what could not be switched on stays in the journal.
  void Restore();
  // Forgets the held triggers without touching them (their journal rows stay).
  void Release() { names_.clear(); }

  bool Holding() const { return !names_.empty(); }
  const std::vector<std::string>& Names() const { return names_; }

 private:
  void RestoreQuietly() noexcept;

  Connection* connection_ = nullptr;
  uint64_t generation_ = 0;
  std::vector<std::string> names_;
  std::vector<std::string>* failures_ = nullptr;
};

}  // namespace devir
