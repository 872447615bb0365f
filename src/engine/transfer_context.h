// The state of one transfer run, in four groups: the resources (source and target connections
// with their work datasets, the link map, the tables' shapes, progress), the inputs the request
// set (`In`), the facts one phase finds and another goes by (`Facts`), and what the run tells at
// its end (`Out`: report lines, notes, warnings, rows carried, mismatches). Every phase takes it
// by reference as its first argument. It knows no window: options are plain values and progress
// goes through a ProgressReporter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/value.h"
#include "engine/connection.h"
#include "engine/id_link_map.h"
#include "engine/mismatch_list.h"
#include "engine/progress_reporter.h"
#include "engine/table_shape.h"
#include "engine/work_query.h"
#include "options/transfer_options.h"

namespace devir {

struct RunInputs {
  std::string SourcePath, TargetPath;
  std::string SourceUser, SourcePassword, TargetUser, TargetPassword;
  int TargetUserId = -1;
  db::Date SourcePeriodStart;
  db::Date TransferDate;
  std::string SourceCompanyName;
  int SourceHidden = 0;
  std::string NewFirmaName;       // code of the company a movement run creates
  std::string TargetCompanyCode;  // code of the target picked for a cards run
  bool CardsMode = true;          // a cards run; IDs are translated only then
  TransferOptions Options;        // both trees and the four check boxes, as plain values
};

struct RunFacts {
  bool MandatoryDone = false;       // the target's transfer mark "1000" is "1"
  bool ChartCopied = false;         // the chart of accounts was copied in this run
  bool StockCardsCopied = false;    // stock cards (type "S") copied in this run
  bool ServiceCardsCopied = false;  // service/expense cards (type "H") copied in this run
  bool CariCardsSelected = false;   // the current-account cards row is to be transferred
  bool InstallmentBondsFound = false;
  int LocalCurrencyId = -1;
  int16_t RateDecimals = 0;         // parameter "48" of section 10000
  int16_t AmountDecimals = 0;       // parameter "33"
  int16_t LocalAmountDecimals = 0;  // parameter "34"
  bool SingleCurrencyCheck = false;
  int NewCompanyId = -1;  // FIRMA.ID a movement run registered
};

struct RunOutputs {
  std::vector<std::string> ReportLines;  // "Devir Raporu"
  // How the run did what it may do more than one way (how each total was rebuilt): for the
  // record, not a failure.
  std::vector<std::string> Notes;
  std::string EndMessage1, EndMessage2;
  // Things the run could not undo by itself (a trigger that could not be switched on again);
  // shown at the end of the run.
  std::vector<std::string> Warnings;
  // Rows written per family, in the order the families ran ("Cari Kartları (CARI)", 120).
  RowTally Carried;
  void CountCarried(const std::string& family, int rows) { AddRows(Carried, family, rows); }
  // The mismatched-balance list the balance phases fill through AddMismatchRow(ctx, ...): the
  // runner points it at the list its front end shows; a context on its own keeps the rows in a
  // list of its own.
  MismatchList* Mismatches = nullptr;
};

struct TransferContext {
  explicit TransferContext(ProgressReporter& progress);
  TransferContext(const TransferContext&) = delete;
  TransferContext& operator=(const TransferContext&) = delete;
  ~TransferContext();

  // Connections (OldDatabase/OldTransaction, NewDatabase/NewTransaction).
  Connection Old;  // source
  Connection New;  // target

  // Work datasets, unidirectional, one role each.
  WorkQuery SourceQuery{Old, "SourceQuery"};              // main cursor over the source table
  WorkQuery SourceCountQuery{Old, "SourceCountQuery"};    // counts, small look-ups, updates
  WorkQuery SourceDetailQuery{Old, "SourceDetailQuery"};  // detail rows of the card copied
  WorkQuery TargetInsertQuery{New, "TargetInsertQuery"};  // the INSERT (or UPDATE) being written
  WorkQuery TargetLookupQuery{New, "TargetLookupQuery"};  // key look-ups, triggers, generators
  WorkQuery TargetDetailQuery{New, "TargetDetailQuery"};  // detail rows written
  WorkQuery LinkQuery{New, "LinkQuery"};                  // the link table only
  WorkQuery TargetProc{New, "TargetProc"};                // stored-procedure calls
  WorkQuery OldQuery{Old, "OldQuery"};                    // whole-table copies, source side
  WorkQuery NewQuery{New, "NewQuery"};                    // whole-table copies, target side

  // Source ID -> target ID per table number, in the target's LINKTABLE.
  IdLinkMap Links{*this};

  // The tables of each database as the copies found them (columns, widths, NOT NULL).
  TableShapes SourceShapes, TargetShapes;

  ProgressReporter& Progress;

  // The run's counters; Reset() sets them back at every run start.
  int StepCounter = 0;  // steps started; the overall bar's position
  int RowCount = 0;     // rows of the current source table; the current bar's maximum

  // What the run was asked to do: set when the request is taken (a movement run's target path
  // follows its copy), read by the phases.
  RunInputs In;
  // What a phase found out and a later phase goes by.
  RunFacts Facts;
  // What the run has to tell at its end.
  RunOutputs Out;

  // A phase begins: StepCounter + 1, shown as the overall bar's position with the phase's part
  // and info texts (an empty text clears its label: a text of the phase before would be stale)
  // and an empty current bar. A safe point to stop at: throws RunStopped (engine/run_stop.h) when
  // a stop was asked for.
  void StartStep(std::string_view part, std::string_view info);

  // Counters 0, the phases' flags false, the outputs empty: the start of a run.
  void Reset();
  // Closes every dataset's cursor and frees its statements (before a disconnect or a DROP).
  void FreeDatasets();
  // FreeDatasets, then both connections rolled back and detached.
  void CloseConnections();

 private:
  MismatchList ownMismatches_;
};

}  // namespace devir
