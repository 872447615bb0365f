// The one card-copy pattern every card family is written with, and the row copy that sub-records,
// details and settings tables share.
//
// A family is a description (CardFamily): table, source filter, progress texts, match key,
// generator, link table number, translated foreign keys, audit table id, repeat-run rules, plus
// hooks for its own rules. CopyCards counts and opens the source rows, matches each one in the
// target, inserts those without a counterpart under a new ID with their foreign keys translated,
// records source ID -> target ID in the link table and finishes the table. Relies on the run's
// TransferContext (datasets, link map, option trees) and on RecordCopier.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/value.h"
#include "engine/record_copier.h"
#include "engine/run_report.h"
#include "engine/transfer_context.h"

namespace devir {

// A foreign-key column translated through the link table under `linkNo`.
struct ForeignKey {
  std::string column;
  LinkNo linkNo;
};

struct CardFamily;

// One source row while its family is copied; what the hooks see and change.
class CardRow {
 public:
  CardRow(TransferContext& ctx, RecordCopier& copier, const CardFamily& family, int number,
          bool writing);

  TransferContext& ctx;
  RecordCopier& copier;
  const CardFamily& family;
  const int number;    // row number, from 1
  const bool writing;  // inserts and counterpart updates are allowed for this family and run
  int sourceId = -1;   // the source row's key (its ID, or the family's own key column)
  int targetId = -1;   // the counterpart or the inserted row; -1 while there is none
  int newId = -1;      // the ID the row is inserted under, once drawn (beforeInsert on)
  bool inserted = false;
  // Set by beforeInsert: the row is not inserted after all (it stays without a target ID).
  bool skipInsert = false;

  // A column of the source row.
  const db::Value& Source(std::string_view column) const;
  // A foreign-key column of the family, translated through its table number (computed once).
  int Translated(std::string_view column);
  // Sets a column of the family's INSERT before it runs (beforeInsert only).
  void Set(std::string_view column, const db::Value& value);

 private:
  std::unordered_map<std::string, int> translated_;
};

struct CardFamily {
  std::string table;           // source and target table
  std::string filter = "1=1";  // WHERE text over the source
  std::string label;           // report label; the table name when empty
  std::string part;            // progress part text
  std::string info;            // progress info text (in link-only mode: linkOnlyInfo)
  std::string linkOnlyInfo = "Karşılıkları bulunuyor";

  // Mandatory families run in every cards run and follow the repeat-run rules below. The others
  // follow `option` (nullptr: the row is absent, which counts as "Aktarılacak").
  bool mandatory = false;
  const OptionNode* option = nullptr;
  // `onCounterpart` runs in link-only mode too (with `writing` false); the family mends its
  // matched cards there itself.
  bool mendsInLinkOnlyMode = false;
  bool switchTriggers = true;  // the target's triggers of `table` are off in transfer mode
  int commitEvery = 300;       // optional families: commit after so many rows

  // Match: `matchKey` (":NAME" markers bound to the source row's columns, or to the translated
  // value of a foreign-key column when `matchTranslated`) looked up in the target, returning
  // `matchColumn`. Empty with no `match` hook: no row has a counterpart.
  std::string matchKey;
  std::string matchColumn = "ID";
  bool matchTranslated = false;

  std::string idColumn = "ID";   // the key recorded in the link table, source and target side
  std::string generator;         // new IDs; empty: the row keeps its own `idColumn` value
  std::optional<LinkNo> linkNo;  // link table number; none: no link rows
  std::vector<ForeignKey> foreignKeys;
  int auditId = 0;          // RECINFO table id of inserted rows; 0: none
  std::string requiredKey;  // insert only when this translated foreign key is above 0

  // Repeat runs (MandatoryDone): mandatory families insert and update nothing and skip
  // FinishTable unless they say otherwise.
  bool writesOnRepeatRun = false;
  bool finishesOnRepeatRun = false;
  bool skipFailingRows = false;  // a failing row is passed over and the loop goes on

  // Hooks. `match` replaces the look-up by matchKey. `insertable` decides, before an ID is
  // drawn, whether a row without counterpart is inserted (absent: it is). `beforeInsert` runs after
  // the values are copied and translated, `afterInsert` after the insert and its audit row.
  // `onCounterpart` runs for a matched row in transfer mode and checks `writing` itself (a
  // mandatory family in a repeat run may still have to mend a counterpart); it may change
  // `targetId` (-1: no link). `prepare` runs once in transfer mode before the loop (its errors
  // propagate); `finish` after the loop, before FinishTable, in transfer mode.
  std::function<int(CardRow&)> match;
  std::function<bool(CardRow&)> insertable;
  std::function<void(CardRow&)> beforeInsert;
  std::function<void(CardRow&)> afterInsert;
  std::function<void(CardRow&)> onCounterpart;
  std::function<void()> prepare;
  std::function<void(bool ok)> finish;
};

// Runs the card-copy pattern for one family; false when its loop stopped at a failing row, whose
// database message then goes to ctx.Out.Warnings. Errors outside the row guard (counting, opening,
// `prepare`) propagate.
bool CopyCards(TransferContext& ctx, const CardFamily& family);

// The default match of a family for the current row: its matchKey looked up in the target.
int MatchByKey(CardRow& row);

// Rows of a source table copied into the target table of the same name: every column carried,
// then the ID, the owner column and the translated columns overwritten. Used for sub-records,
// detail lines and settings tables.
struct RowCopy {
  std::string table;
  std::string where = "1=1";
  std::vector<db::Value> params;  // bound by position to the markers of `where`
  WorkQuery* source = nullptr;    // default: SourceDetailQuery
  WorkQuery* target = nullptr;    // default: TargetDetailQuery
  // New IDs, drawn on TargetLookupQuery without a commit; empty: IDs kept.
  std::string generator;
  // With IDs kept: a row whose ID the target already uses takes a new one from this generator
  // instead of failing (empty: it fails).
  std::string clashGenerator;
  std::string ownerColumn;  // set to ownerId when not empty
  int ownerId = -1;
  std::vector<ForeignKey> foreignKeys;
  std::optional<LinkNo> linkNo;  // records source ID -> new ID when set
  // The table's own rules for one row, after its owner and keys are set and before an ID is
  // drawn; false: the row is not written.
  std::function<bool(const WorkQuery& source, db::Statement& insert)> rowHook;
  bool reportRows = false;       // report each source row's number against ctx.RowCount
  bool skipFailingRows = false;  // a failing row is noted in ctx.Out.Warnings and passed over
};
// Returns the number of rows written; a failing row throws unless it is skipped.
int CopyRows(TransferContext& ctx, const RowCopy& copy);
// CopyRows for a copy that guards its own rows: an error ends it, goes to the run's warnings
// under the table's name, and is otherwise passed over. False when it ended so.
bool CopyRowsGuarded(TransferContext& ctx, const RowCopy& copy);

// The row of the cards tree with this caption ("Stok Kartları"); throws std::logic_error when
// the tree has no such row.
const OptionNode* CardOption(TransferContext& ctx, std::string_view caption);
// True when the row is absent or its value is "Aktarılacak".
bool TransferOn(const OptionNode* row);

// Row guards catch std::runtime_error: database errors (db::DbError) and failed conversions.
// Programming errors (std::logic_error) pass through them. What a guard passes over goes to the
// run's warnings through NoteIgnoredError (engine/run_report.h).

// The first `n` characters (not bytes) of UTF-8 text.
std::string Utf8Left(std::string_view text, size_t n);

}  // namespace devir
