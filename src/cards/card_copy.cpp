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

namespace {

// What a family does in this run, decided once from its flags, the options and the target's
// transfer mark.
struct CopyPolicy {
  bool transfer;         // carried: mandatory, or its option is on (else it only links)
  bool writing;          // cards the target lacks are inserted
  bool finishing;        // its table is finished (committed, or rolled back on failure)
  bool switchTriggers;   // the option's triggers are switched off while it copies
  bool periodicCommits;  // commits every commitEvery rows
  bool mending;          // a card the target holds already goes to onCounterpart
};

CopyPolicy PolicyFor(const TransferContext& ctx, const CardFamily& family) {
  CopyPolicy p;
  p.transfer = family.mandatory || TransferOn(family.option);
  const bool repeat = family.mandatory && ctx.Facts.MandatoryDone;
  p.writing = p.transfer && (!repeat || family.writesOnRepeatRun);
  p.finishing = p.transfer && (!repeat || family.finishesOnRepeatRun);
  p.switchTriggers = p.transfer && !family.mandatory && family.switchTriggers;
  p.periodicCommits = !family.mandatory && family.commitEvery > 0;
  p.mending = (p.transfer || family.mendsInLinkOnlyMode) && bool(family.onCounterpart);
  return p;
}

// One pass over a family's source rows: each row matched, then inserted or mended, then linked.
class CardPass {
 public:
  CardPass(TransferContext& ctx, RecordCopier& copier, const CardFamily& family,
           const CopyPolicy& policy)
      : ctx_(ctx),
        copier_(copier),
        family_(family),
        policy_(policy),
        label_(family.label.empty() ? family.table : family.label),
        insertSql_(copier.InsertSqlFor(ctx.SourceQuery, family.table)),
        points_(ctx.New, kRowsPerCommit) {}

  // Over every row; false when a row's error ended the pass.
  bool Run() {
    bool ok = true;
    int number = 0;
    const auto reading = ctx_.SourceQuery.Read();
    while (ctx_.SourceQuery.Next()) {
      ++number;
      CardRow row(ctx_, copier_, family_, number, policy_.writing);
      try {
        CopyRow(row);
      } catch (const std::runtime_error& e) {
        // The report names the table; the database's message says why.
        NoteIgnoredError(ctx_, label_, e);
        if (family_.skipFailingRows) continue;
        ok = false;
        break;
      }
    }
    ctx_.SourceQuery.Close();
    return ok;
  }

  // What a failed pass leaves where the table is not finished by a rollback of its own: back to
  // the last point, the rows before it kept as the committing draw kept them.
  void UndoAfterFailure() {
    if (!drewIds_) return;
    points_.Undo();
    points_.Finish();
  }

  int Inserted() const { return inserted_; }
  const std::string& Label() const { return label_; }

 private:
  void CopyRow(CardRow& row) {
    ctx_.Progress.ReportRow(row.number, ctx_.RowCount);
    row.sourceId = row.Source(family_.idColumn).AsInt(-1);
    row.targetId = family_.match ? family_.match(row) : MatchByKey(row);
    if (row.targetId < 0 && policy_.writing &&
        (family_.requiredKey.empty() || row.Translated(family_.requiredKey) > 0) &&
        (!family_.insertable || family_.insertable(row)))
      Insert(row);
    else if (row.targetId >= 0 && policy_.mending)
      family_.onCounterpart(row);

    if (family_.linkNo) ctx_.Links.LinkAdd(*family_.linkNo, row.sourceId, row.targetId);
    if (policy_.periodicCommits && row.number % family_.commitEvery == 0 &&
        ctx_.New.TransactionActive())
      ctx_.New.CommitRetaining();
  }

  // The row as a new card under a new ID with its foreign keys translated, unless a hook or its
  // misfit leaves it out.
  void Insert(CardRow& row) {
    ctx_.TargetInsertQuery.Prepare(insertSql_);
    RecordCopier::CopyFieldValues(ctx_.SourceQuery, ctx_.TargetInsertQuery, true);
    row.newId = NewId(row);
    if (!family_.generator.empty()) row.Set(family_.idColumn, row.newId);
    for (const auto& fk : family_.foreignKeys) row.Set(fk.column, row.Translated(fk.column));
    if (family_.beforeInsert) family_.beforeInsert(row);
    if (row.skipInsert) return;
    // A card the target cannot hold is named and left out; the others go on.
    const std::string misfit = copier_.Misfit(ctx_.TargetInsertQuery, family_.table);
    if (!misfit.empty()) {
      ctx_.Out.ReportLines.push_back(RowNotCarried(label_, CardKey(row), misfit));
      row.skipInsert = true;
      return;
    }
    ctx_.TargetInsertQuery.ExecutePrepared();
    if (family_.auditId != 0)
      copier_.WriteRecInfo(ctx_.TargetLookupQuery, family_.auditId, row.newId);
    row.targetId = row.newId;
    row.inserted = true;
    ++inserted_;
    if (family_.afterInsert) family_.afterInsert(row);
  }

  // A row's ID draw is the point up to which a later failing row leaves the work in place
  // (FinishTable rolls back to it). Where FinishTable runs, that point is a savepoint and the
  // rows are committed in batches; otherwise the draw commits.
  int NewId(const CardRow& row) {
    if (family_.generator.empty()) return row.sourceId;
    if (!policy_.finishing) return copier_.NextId(ctx_.TargetLookupQuery, family_.generator);
    points_.Point();
    drewIds_ = true;
    return DrawId(ctx_, family_.generator);
  }

  TransferContext& ctx_;
  RecordCopier& copier_;
  const CardFamily& family_;
  const CopyPolicy& policy_;
  const std::string label_;
  const std::string insertSql_;
  CommitPoints points_;
  bool drewIds_ = false;
  int inserted_ = 0;
};

}  // namespace

bool CopyCards(TransferContext& ctx, const CardFamily& family) {
  RecordCopier copier(ctx);
  const CopyPolicy policy = PolicyFor(ctx, family);

  ctx.StartStep(family.part, policy.transfer ? family.info : family.linkOnlyInfo);
  // A database without the family's table has nothing to carry or to link to. Where the source
  // has rows to carry and the target lacks the table, the run's checks refused before.
  if (!ctx.SourceShapes.Exists(ctx.Old.Transaction(), family.table) ||
      !ctx.TargetShapes.Exists(ctx.New.Transaction(), family.table))
    return true;
  ctx.RowCount = copier.CountRows(ctx.SourceCountQuery, family.table, family.filter);
  if (ctx.RowCount == 0) return true;
  copier.OpenTable(ctx.SourceQuery, family.table, family.filter);

  TriggerSwitch triggers(ctx.Out.Warnings);
  if (policy.switchTriggers)
    copier.OptionOn(ctx.TargetLookupQuery, family.table, family.option, true, triggers);
  if (policy.transfer && family.prepare) family.prepare();

  CardPass pass(ctx, copier, family, policy);
  const bool ok = pass.Run();

  if (policy.transfer && family.finish) family.finish(ok);
  // FinishTable then finds nothing more to roll back.
  if (!ok) pass.UndoAfterFailure();
  if (policy.finishing)
    copier.FinishTable(ctx.TargetInsertQuery, pass.Label(), true, ok);
  else if (!ok)
    // A family that does not finish its table (link-only mode, a repeat run) still says that it
    // failed, since its cards are then missing from the link table; the transaction is left as
    // it stands.
    copier.FinishTable(ctx.TargetInsertQuery, pass.Label(), false, false);
  if (triggers.Holding()) copier.RestoreTriggers(ctx.TargetLookupQuery, triggers);
  // A failed family's rows went back with its rollback: only a whole family counts.
  if (ok && pass.Inserted() > 0)
    ctx.Out.CountCarried(family.part + " (" + family.table + ")", pass.Inserted());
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
  const auto reading = from.Read();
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
        ctx.Out.ReportLines.push_back(RowNotCarried(copy.table, std::to_string(sourceId), misfit));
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
  const OptionNode* row = FindRowByPath(ctx.In.Options.Trees().cards, caption);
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
