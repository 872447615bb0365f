// What the tests of interrupted runs share: every table of a database as sorted text to compare
// with an uninterrupted run's, the company list, what no ended run may leave behind, and the
// rounds a user goes through after a kill (run again, run each printed recovery, run again).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/run_messages.h"
#include "engine/run_recovery.h"
#include "shell/suite_cipher.h"
#include "support/devir_process.h"
#include "support/run_devir.h"
#include "support/run_fixture.h"

namespace devir::test {

enum class Kind { kCards, kMovement };

// Every table's rows as text, sorted. Times of day are left out (audit stamps of the moment).
using Fingerprint = std::map<std::string, std::vector<std::string>>;

// An opening voucher's number, "DEVİR-" or "AÇ-" and what the company's counter gave.
inline bool DrawnNumber(const std::string& text) {
  for (std::string_view prefix : {"DEVİR-", "AÇ-"})
    if (text.size() > prefix.size() && text.starts_with(prefix) &&
        text.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
      return true;
  return false;
}

// With `keysDrawn`, what a run that replaces what an interrupted one wrote draws anew for the
// same rows is left out too: the values of ID columns (ID and every column ending in ID) and
// the opening vouchers' numbers: a repeated run puts the lines it replaces on opening vouchers of
// its own and removes the ones it emptied. With `rowIdsDrawn`, only the rows' own ID: the rows a
// run adds to a company it otherwise only reads draw theirs from a generator that a killed run
// advanced.
inline Fingerprint TakeFingerprint(const std::string& path, bool keysDrawn = false,
                                   bool rowIdsDrawn = false) {
  Fingerprint print;
  db::Attachment att = db::Attachment::Open(path, ServerAccount());
  {
    db::Transaction tr(att);
    const auto tables = db::QueryAll(
        tr,
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = "
        "0 AND RDB$VIEW_BLR IS NULL ORDER BY 1");
    for (const auto& table : tables) {
      std::vector<std::string>& rows = print[table[0].AsString()];
      db::Statement select(tr, "SELECT * FROM " + table[0].AsString());
      std::vector<bool> key;
      for (const db::Column& column : select.Columns())
        key.push_back((keysDrawn && column.name.ends_with("ID")) ||
                      (rowIdsDrawn && column.name == "ID"));
      db::Cursor cursor = select.Open();
      while (cursor.Next()) {
        std::string text;
        for (size_t i = 0; i < key.size(); ++i) {
          const db::Value& v = cursor[i];
          const auto kind = v.GetKind();
          std::string shown =
              key[i]                                                                  ? "<id>"
              : (kind == db::Value::Kind::Timestamp || kind == db::Value::Kind::Time) ? "<time>"
                                                                                      : v.Display();
          if (keysDrawn && DrawnNumber(shown)) shown = "<no>";
          text += shown + '|';
        }
        rows.push_back(std::move(text));
      }
      std::sort(rows.begin(), rows.end());
    }
    tr.Commit();
  }
  att.Close();
  return print;
}

// The company list with paths relative to the companies' folder; IDs are drawn from a generator
// a killed run may have advanced, so they are left out.
inline std::vector<std::string> CompanyList(const std::string& integration,
                                            const std::filesystem::path& folder) {
  std::vector<std::string> rows;
  db::Attachment att = db::Attachment::Open(integration, ServerAccount());
  {
    db::Transaction tr(att);
    for (const auto& row :
         db::QueryAll(tr, "SELECT KOD, ADI, GIZLE, DEVIRTARIHI, PATH FROM FIRMA ORDER BY KOD")) {
      std::string path = DecodeStoredPath(row[4].AsString());
      const std::string prefix = folder.string();
      if (path.rfind(prefix, 0) == 0) path = "<dir>" + path.substr(prefix.size());
      rows.push_back(row[0].AsString() + "|" + row[1].AsString() + "|" + row[2].AsString() + "|" +
                     row[3].AsString() + "|" + path);
    }
    tr.Commit();
  }
  att.Close();
  return rows;
}

inline void ExpectSame(const Fingerprint& expected, const Fingerprint& actual,
                       const std::string& what) {
  for (const auto& [table, rows] : expected) {
    const auto it = actual.find(table);
    if (it == actual.end()) {
      ADD_FAILURE() << what << ": table " << table << " is missing";
      continue;
    }
    EXPECT_EQ(it->second.size(), rows.size()) << what << ": rows of " << table;
    if (it->second == rows) continue;
    // A few rows of either side that the other lacks, for the reader.
    std::vector<std::string> lacking, extra;
    std::set_difference(rows.begin(), rows.end(), it->second.begin(), it->second.end(),
                        std::back_inserter(lacking));
    std::set_difference(it->second.begin(), it->second.end(), rows.begin(), rows.end(),
                        std::back_inserter(extra));
    std::string shown;
    for (size_t i = 0; i < 3 && i < lacking.size(); ++i) shown += "\n  lacks " + lacking[i];
    for (size_t i = 0; i < 3 && i < extra.size(); ++i) shown += "\n  holds " + extra[i];
    ADD_FAILURE() << what << ": contents of " << table << shown;
  }
  for (const auto& [table, rows] : actual)
    EXPECT_TRUE(expected.count(table)) << what << ": table " << table << " was left behind";
}

// What no ended run may leave in a company database.
inline void ExpectNothingLeft(const std::string& path) {
  SCOPED_TRACE(path);
  EXPECT_TRUE(ForcedWritesOn(path));
  EXPECT_EQ(InactiveTriggerCount(path), 0);
  EXPECT_FALSE(HasRelation(path, "LINKTABLE"));
  EXPECT_FALSE(HasRelation(path, "DEVIR_TRIGGER_JOURNAL"));
  db::Attachment att = db::Attachment::Open(path, ServerAccount());
  {
    db::Transaction tr(att);
    EXPECT_FALSE(FindRunTraces(tr).Any());
    tr.Commit();
  }
  att.Close();
  EXPECT_FALSE(std::filesystem::exists(path + ".delta"));
}

// After a kill: the run is started again; each refusal's recovery commands are run as printed.
// Returns what happened, for the failure messages.
inline std::string RecoverAndRerun(const std::vector<std::string>& runArgs, Kind kind,
                                   const std::vector<std::string>& passwords) {
  std::string log;
  for (int round = 0; round < 4; ++round) {
    const CommandResult r = RunDevir(runArgs, passwords);
    log += "run: " + std::to_string(r.status) + "\n" + r.err;
    if (r.status == 0 || r.status == 1) return log;
    if (r.status != 4) {
      ADD_FAILURE() << "the run after the kill neither completed nor was refused:\n" << log;
      return log;
    }
    const auto commands = PrintedRecoverCommands(r.err);
    if (commands.empty()) {
      // Killed after registering its finished company: once put in place it stands complete.
      if (kind == Kind::kMovement && r.err.find(run_text::kCodeExists) != std::string::npos &&
          round > 0)
        return log;
      ADD_FAILURE() << "a refusal without a command that puts it right:\n" << log;
      return log;
    }
    for (const auto& command : commands) {
      const CommandResult fix = RunDevir(command, passwords);
      log += "recover: " + std::to_string(fix.status) + "\n" + fix.out + fix.err;
      EXPECT_EQ(fix.status, 0) << log;
    }
  }
  ADD_FAILURE() << "no completed run after four rounds:\n" << log;
  return log;
}

}  // namespace devir::test
