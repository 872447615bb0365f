#include "cards/card_copy.h"

#include <stdexcept>

#include "db/error.h"
#include "db/sql_text.h"
#include "engine/commit_points.h"
#include "engine/draw_id.h"
#include "engine/test_pause.h"
#include "engine/trigger_switch.h"
#include "options/option_editing.h"
#include "options/option_tree.h"

namespace devir {

namespace {

// Rows written per commit where a card's ID draw stands for a commit point.
constexpr int kRowsPerCommit = 300;

int DrawId(TransferContext& ctx, const std::string& generator);

const ForeignKey* FindForeignKey(const CardFamily& family, std::string_view column) {
  for (const auto& fk : family.foreignKeys)
    if (fk.column == column) return &fk;
  return nullptr;
}

// How the report names a card: the source values of its match key ("KOD"), else its key.
std::string CardKey(const CardRow& row) {
  std::string key;
  for (const auto& name : db::ParseParameters(row.family.matchKey).names) {
    const db::Value& v = row.Source(name);
    key += (key.empty() ? "" : " / ") + (v.IsNull() ? std::string() : v.AsString());
  }
  return key.empty() ? std::to_string(row.sourceId) : key;
}

}  // namespace

CardRow::CardRow(TransferContext& ctx, RecordCopier& copier, const CardFamily& family, int number,
                 bool writing)
    : ctx(ctx), copier(copier), family(family), number(number), writing(writing) {}

const db::Value& CardRow::Source(std::string_view column) const { return ctx.SourceQuery[column]; }

int CardRow::Translated(std::string_view column) {
  auto it = translated_.find(std::string(column));
  if (it != translated_.end()) return it->second;
  const ForeignKey* fk = FindForeignKey(family, column);
  if (!fk) throw std::logic_error(family.table + "." + std::string(column) + " is not translated");
  const int value = ctx.Links.LinkTarget(fk->linkNo, Source(column).AsInt(-1));
  translated_.emplace(std::string(column), value);
  return value;
}

void CardRow::Set(std::string_view column, const db::Value& value) {
  ctx.TargetInsertQuery.Statement().Set(column, value);
}

int MatchByKey(CardRow& row) {
  const CardFamily& family = row.family;
  if (family.matchKey.empty()) return -1;
  std::vector<db::Value> values;
  for (const auto& name : db::ParseParameters(family.matchKey).names) {
    if (family.matchTranslated && FindForeignKey(family, name))
      values.emplace_back(row.Translated(name));
    else
      values.push_back(row.Source(name));
  }
  return row.copier.LookupId(row.ctx.TargetLookupQuery, family.table, family.matchKey,
                             family.matchColumn, values);
}

bool CopyCards(TransferContext& ctx, const CardFamily& family) {
  RecordCopier copier(ctx);
  const bool transfer = family.mandatory || TransferOn(family.option);
  const bool repeat = family.mandatory && ctx.MandatoryDone;
  const bool writing = transfer && (!repeat || family.writesOnRepeatRun);
  const bool finishing = transfer && (!repeat || family.finishesOnRepeatRun);
  const std::string& label = family.label.empty() ? family.table : family.label;

  ctx.StartStep(family.part, transfer ? family.info : family.linkOnlyInfo);
  // A database without the family's table has nothing to carry or to link to. Where the source
  // has rows to carry and the target lacks the table, the run's checks refused before.
  if (!ctx.SourceShapes.Exists(ctx.Old.Transaction(), family.table) ||
      !ctx.TargetShapes.Exists(ctx.New.Transaction(), family.table))
    return true;
  ctx.RowCount = copier.CountRows(ctx.SourceCountQuery, family.table, family.filter);
  if (ctx.RowCount == 0) return true;
  copier.OpenTable(ctx.SourceQuery, family.table, family.filter);

  TriggerSwitch triggers(ctx.Warnings);
  if (transfer && !family.mandatory && family.switchTriggers)
    copier.OptionOn(ctx.TargetLookupQuery, family.table, family.option, true, triggers);
  if (transfer && family.prepare) family.prepare();

  const std::string insertSql = copier.InsertSqlFor(ctx.SourceQuery, family.table);
  const bool periodicCommits = !family.mandatory && family.commitEvery > 0;
  // A row's ID draw is the point up to which a later failing row leaves the work in place
  // (FinishTable rolls back to it). Where FinishTable runs, that point is a savepoint and the
  // rows are committed in batches; otherwise the draw commits.
  CommitPoints points(ctx.New, kRowsPerCommit);
  bool drewIds = false;

  bool ok = true;
  int number = 0, inserted = 0;
  while (ctx.SourceQuery.Next()) {
    ++number;
    CardRow row(ctx, copier, family, number, writing);
    try {
      ctx.Progress.ReportRow(number, ctx.RowCount);
      row.sourceId = row.Source(family.idColumn).AsInt(-1);
      row.targetId = family.match ? family.match(row) : MatchByKey(row);

      if (row.targetId < 0 && writing &&
          (family.requiredKey.empty() || row.Translated(family.requiredKey) > 0) &&
          (!family.insertable || family.insertable(row))) {
        ctx.TargetInsertQuery.Prepare(insertSql);
        RecordCopier::CopyFieldValues(ctx.SourceQuery, ctx.TargetInsertQuery, true);
        int newId = row.sourceId;
        if (!family.generator.empty()) {
          if (finishing) {
            points.Point();
            drewIds = true;
            newId = DrawId(ctx, family.generator);
          } else {
            newId = copier.NextId(ctx.TargetLookupQuery, family.generator);
          }
        }
        row.newId = newId;
        if (!family.generator.empty()) row.Set(family.idColumn, newId);
        for (const auto& fk : family.foreignKeys) row.Set(fk.column, row.Translated(fk.column));
        if (family.beforeInsert) family.beforeInsert(row);
        if (!row.skipInsert) {
          // A card the target cannot hold is named and left out; the others go on.
          const std::string misfit = copier.Misfit(ctx.TargetInsertQuery, family.table);
          if (!misfit.empty()) {
            ctx.ReportLines.push_back(RowNotCarried(label, CardKey(row), misfit));
            row.skipInsert = true;
          }
        }
        if (!row.skipInsert) {
          ctx.TargetInsertQuery.ExecutePrepared();
          if (family.auditId != 0)
            copier.WriteRecInfo(ctx.TargetLookupQuery, family.auditId, newId);
          row.targetId = newId;
          row.inserted = true;
          ++inserted;
          if (family.afterInsert) family.afterInsert(row);
        }
      } else if (row.targetId >= 0 && (transfer || family.mendsInLinkOnlyMode) &&
                 family.onCounterpart) {
        family.onCounterpart(row);
      }

      if (family.linkNo) ctx.Links.LinkAdd(*family.linkNo, row.sourceId, row.targetId);
      if (periodicCommits && number % family.commitEvery == 0 && ctx.New.TransactionActive())
        ctx.New.CommitRetaining();
    } catch (const std::runtime_error& e) {
      // The report names the table; the database's message says why.
      NoteIgnoredError(ctx, label, e);
      if (family.skipFailingRows) continue;
      ok = false;
      break;
    }
  }
  ctx.SourceQuery.Close();

  if (transfer && family.finish) family.finish(ok);
  if (!ok && drewIds) {
    // What FinishTable's rollback would have left: back to the last point, the rows before it
    // kept as the committing draw kept them. FinishTable then finds nothing more to roll back.
    points.Undo();
    points.Finish();
  }
  if (finishing)
    copier.FinishTable(ctx.TargetInsertQuery, label, true, ok);
  else if (!ok)
    // A family that does not finish its table (link-only mode, a repeat run) still says that it
    // failed, since its cards are then missing from the link table; the transaction is left as
    // it stands.
    copier.FinishTable(ctx.TargetInsertQuery, label, false, false);
  if (triggers.Holding()) copier.RestoreTriggers(ctx.TargetLookupQuery, triggers);
  // A failed family's rows went back with its rollback: only a whole family counts.
  if (ok && inserted > 0) ctx.CountCarried(family.part + " (" + family.table + ")", inserted);
  PauseForTestsAt("card:" + family.table);
  return ok;
}

namespace {

// The generator's next value, without the commit of RecordCopier::NextId. The rows copied here
// belong to a row of their own (a card, a plan) or a table copy that commits at its end: the
// owning row's ID draw set the point that keeps what came before it, and a commit inside the row
// would only leave part of a failing row behind (and cost a page write per row).
int DrawId(TransferContext& ctx, const std::string& generator) {
  return devir::DrawId(ctx.TargetLookupQuery, generator);
}

// A free ID for a row whose own ID the target already uses: the generator's next value, raised
// above the table's highest ID when rows came in under their source IDs past it.
int FreeId(TransferContext& ctx, RecordCopier& copier, const std::string& table,
           const std::string& generator) {
  const int next = DrawId(ctx, generator);
  WorkQuery& q = ctx.TargetLookupQuery;
  q.Open("Select Max(ID) From " + table);
  const int highest = q.Next() && !q[0].IsNull() ? q[0].AsInt() : 0;
  q.Close();
  if (next > highest) return next;
  copier.SetGenerator(q, generator, highest + 1);
  return highest + 1;
}

}  // namespace

int CopyRows(TransferContext& ctx, const RowCopy& copy) {
  RecordCopier copier(ctx);
  WorkQuery& from = copy.source ? *copy.source : ctx.SourceDetailQuery;
  WorkQuery& to = copy.target ? *copy.target : ctx.TargetDetailQuery;
  // One statement text per table: the owner goes in as a parameter, so the query is prepared
  // once for all cards.
  if (copy.params.empty())
    copier.OpenTable(from, copy.table, copy.where);
  else
    copier.OpenSelect(from, "Select * from " + copy.table + " Where " + copy.where, copy.params);
  if (!from.Next()) return 0;
  const std::string insertSql = copier.InsertSqlFor(from, copy.table);
  int written = 0;
  int number = 0;
  do {
    ++number;
    try {
      if (copy.reportRows) ctx.Progress.ReportRow(number, ctx.RowCount);
      db::Statement& insert = to.Prepare(insertSql);
      RecordCopier::CopyFieldValues(from, to, true);
      if (!copy.ownerColumn.empty()) insert.Set(copy.ownerColumn, copy.ownerId);
      for (const auto& fk : copy.foreignKeys)
        insert.Set(fk.column, ctx.Links.LinkTarget(fk.linkNo, from[fk.column].AsInt(-1)));
      if (copy.rowHook && !copy.rowHook(from, insert)) continue;
      const int sourceId = from["ID"].AsInt(-1);
      int newId = sourceId;
      if (!copy.generator.empty()) {
        newId = DrawId(ctx, copy.generator);
        insert.Set("ID", newId);
      }
      // A row the target cannot hold is named and left out; the others go on.
      const std::string misfit = copier.Misfit(to, copy.table);
      if (!misfit.empty()) {
        ctx.ReportLines.push_back(RowNotCarried(copy.table, std::to_string(sourceId), misfit));
        continue;
      }
      try {
        to.ExecutePrepared();
      } catch (const db::DbError& e) {
        // A kept ID the target already uses: the row comes in under a free one instead of
        // being lost. Any other failure (or a second one) is the row's error.
        if (copy.clashGenerator.empty() || e.Code() != db::codes::kUniqueViolation) throw;
        newId = FreeId(ctx, copier, copy.table, copy.clashGenerator);
        to.Prepare(insertSql).Set("ID", newId);
        to.ExecutePrepared();
      }
      if (copy.linkNo) ctx.Links.LinkAdd(*copy.linkNo, sourceId, newId);
      ++written;
    } catch (const std::runtime_error& e) {
      if (!copy.skipFailingRows) throw;
      NoteIgnoredError(ctx, copy.table, e);
    }
  } while (from.Next());
  return written;
}

bool CopyRowsGuarded(TransferContext& ctx, const RowCopy& copy) {
  try {
    CopyRows(ctx, copy);
    return true;
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, copy.table, e);
    return false;
  }
}

const OptionNode* CardOption(TransferContext& ctx, std::string_view caption) {
  const OptionNode* row = FindRowByPath(ctx.Options.Trees().cards, caption);
  // The tree is fixed: a caption it lacks is a misspelling, not an absent row.
  if (!row) throw std::logic_error("the cards tree has no row \"" + std::string(caption) + "\"");
  return row;
}

bool TransferOn(const OptionNode* row) {
  return row == nullptr || RowValue(*row) == words::kTransfer;
}

std::string Utf8Left(std::string_view text, size_t n) {
  size_t i = 0;
  for (size_t count = 0; i < text.size() && count < n; ++count) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return std::string(text.substr(0, i));
}

}  // namespace devir
