#include "engine/trigger_switch.h"

#include <functional>
#include <iostream>

#include "engine/kill_safe_tables.h"
#include "engine/table_shape.h"
#include "engine/test_pause.h"

namespace devir {

namespace {

TableState JournalState(db::Transaction& tr) { return StateOfTable(tr, kTriggerJournalTable); }

// Without an index: a kill inside its drop leaves a table that can be dropped again.
void CreateJournal(db::Transaction& tr) {
  if (JournalState(tr) == TableState::kWithoutPages) DropTable(tr, kTriggerJournalTable);
  ClearLeftTablePages(tr);  // a journal creation killed earlier must not stop this one
  tr.Execute(std::string("CREATE TABLE ") + kTriggerJournalTable +
             " (TRIGGER_NAME VARCHAR(63) NOT NULL, SWITCHED_AT TIMESTAMP)");
  tr.CommitRetaining();  // the table exists only after the commit
}

bool TriggerInactive(db::Transaction& tr, const std::string& name) {
  constexpr const char* kInactive =
      "SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ? AND RDB$TRIGGER_INACTIVE = 1";
  return !tr.QueryValue(kInactive, {name}).IsNull();
}

// The journal row goes into the same commit as the ALTER TRIGGER it records.
void Switch(db::Transaction& tr, const std::vector<std::string>& names, bool active,
            const std::function<void()>& commit) {
  if (names.empty()) return;
  bool journal = JournalState(tr) == TableState::kPresent;
  if (!active && !journal) {
    CreateJournal(tr);
    journal = true;
  }
  for (const auto& name : names) {
    if (active) {
      tr.Execute("ALTER TRIGGER " + QuotedName(name) + " ACTIVE");
      if (journal)
        tr.Execute(std::string("DELETE FROM ") + kTriggerJournalTable + " WHERE TRIGGER_NAME = ?",
                   {name});
    } else {
      tr.Execute(std::string("UPDATE OR INSERT INTO ") + kTriggerJournalTable +
                     " (TRIGGER_NAME, SWITCHED_AT) VALUES (?, CURRENT_TIMESTAMP)"
                     " MATCHING (TRIGGER_NAME)",
                 {name});
      tr.Execute("ALTER TRIGGER " + QuotedName(name) + " INACTIVE");
    }
    commit();
    if (!active) PauseForTestsAt("triggers-off:" + name);
  }
}

}  // namespace

void SwitchTriggers(Connection& connection, const std::vector<std::string>& names, bool active) {
  Switch(connection.Transaction(), names, active, [&] { connection.CommitRetaining(); });
}

void SwitchTriggers(db::Transaction& tr, const std::vector<std::string>& names, bool active) {
  Switch(tr, names, active, [&] { tr.CommitRetaining(); });
}

std::vector<std::string> JournaledTriggers(db::Transaction& tr) {
  std::vector<std::string> names;
  if (JournalState(tr) != TableState::kPresent) return names;
  for (const auto& row : db::QueryAll(tr, std::string("SELECT TRIM(TRIGGER_NAME) FROM ") +
                                              kTriggerJournalTable + " ORDER BY TRIGGER_NAME"))
    names.push_back(row[0].AsString());
  return names;
}

bool DropEmptyJournal(db::Transaction& tr) {
  if (JournalState(tr) == TableState::kAbsent || !JournaledTriggers(tr).empty()) return false;
  DropTable(tr, kTriggerJournalTable);
  return true;
}

std::vector<std::string> ReactivateJournaledTriggers(db::Transaction& tr) {
  std::vector<std::string> switchedOn;
  // A journal without pages (a kill came inside its drop) was empty: it is only dropped.
  if (JournalState(tr) == TableState::kAbsent) return switchedOn;
  // The rows stay until the drop: switching on an active trigger again is harmless, while a
  // row deleted here after a killed run could keep the journal "in use" for its drop.
  for (const auto& name : JournaledTriggers(tr)) {
    // A trigger dropped since it was journaled, or on already, has nothing to switch on.
    if (!TriggerInactive(tr, name)) continue;
    tr.Execute("ALTER TRIGGER " + QuotedName(name) + " ACTIVE");
    tr.CommitRetaining();
    switchedOn.push_back(name);
  }
  DropTable(tr, kTriggerJournalTable);
  return switchedOn;
}

std::vector<std::string> TableTriggers(db::Transaction& tr, const std::string& table) {
  std::vector<std::string> names;
  for (const auto& row : db::QueryAll(tr,
                                      "SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS "
                                      "WHERE RDB$RELATION_NAME = ? AND "
                                      "COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0 "
                                      "ORDER BY RDB$TRIGGER_NAME",
                                      {table})) {
    std::string name = row[0].AsString();
    if (name.rfind("CHECK", 0) != 0) names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::string> InactiveTriggers(db::Transaction& tr) {
  std::vector<std::string> names;
  for (const auto& row : db::QueryAll(
           tr,
           "SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1 "
           "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$TRIGGER_NAME"))
    names.push_back(row[0].AsString());
  return names;
}

// ---------------------------------------------------------------------------------------------

TriggerSwitch::TriggerSwitch(TriggerSwitch&& other) noexcept
    : connection_(other.connection_),
      generation_(other.generation_),
      names_(std::move(other.names_)),
      failures_(other.failures_) {
  other.names_.clear();
}

TriggerSwitch& TriggerSwitch::operator=(TriggerSwitch&& other) noexcept {
  if (this != &other) {
    if (Holding()) RestoreQuietly();
    connection_ = other.connection_;
    generation_ = other.generation_;
    names_ = std::move(other.names_);
    failures_ = other.failures_;
    other.names_.clear();
  }
  return *this;
}

TriggerSwitch::~TriggerSwitch() {
  if (Holding()) RestoreQuietly();
}

void TriggerSwitch::RestoreQuietly() noexcept {
  std::string error;
  try {
    Restore();
    return;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown error";
  }
  std::string text = "Tetikleyiciler yeniden etkinleştirilemedi (";
  for (size_t i = 0; i < names_.size(); ++i) text += (i ? ", " : "") + names_[i];
  text += "): " + error;
  names_.clear();  // they stay in the journal for the clean-up and `devir recover`
  try {
    failures_->push_back(std::move(text));
  } catch (const std::bad_alloc&) {
    // Nothing is lost that matters: the journal still names the triggers.
  }
}

void TriggerSwitch::SwitchOff(Connection& connection, std::vector<std::string> names) {
  if (Holding()) Restore();
  connection_ = &connection;
  generation_ = connection.Generation();
  // Held before switching, so that a failure half-way still switches on what went off.
  names_ = std::move(names);
  std::vector<std::string> done;
  done.reserve(names_.size());
  try {
    for (const auto& name : names_) {
      SwitchTriggers(connection, {name}, false);
      done.push_back(name);
    }
  } catch (...) {
    names_ = std::move(done);
    throw;
  }
}

void TriggerSwitch::Restore() {
  if (!Holding()) return;
  if (!connection_->Connected() || connection_->Generation() != generation_)
    throw std::runtime_error("the connection was closed while the triggers were off");
  // Switch on one by one so that what could be switched on is forgotten.
  while (!names_.empty()) {
    SwitchTriggers(*connection_, {names_.front()}, true);
    names_.erase(names_.begin());
  }
}

}  // namespace devir
