#include "engine/transfer_context.h"

#include "engine/run_stop.h"

namespace devir {

TransferContext::TransferContext(ProgressReporter& progress) : Progress(progress) {}

TransferContext::~TransferContext() {
  // Statements go before the attachments they were prepared on.
  FreeDatasets();
}

void TransferContext::StartStep(std::string_view part, std::string_view info) {
  // A step boundary is a safe point to stop at: the step before it finished its table.
  StopIfRequested();
  ++StepCounter;
  Progress.BeginStep(part, info, StepCounter);
}

void TransferContext::CountCarried(const std::string& family, int rows) {
  AddRows(Carried, family, rows);
}

void TransferContext::Reset() {
  StepCounter = 0;
  RowCount = 0;
  MandatoryDone = false;
  ChartCopied = false;
  StockCardsCopied = false;
  ServiceCardsCopied = false;
  CariCardsSelected = false;
  InstallmentBondsFound = false;
  ReportLines.clear();
  Notes.clear();
  EndMessage1.clear();
  EndMessage2.clear();
  Warnings.clear();
  Carried.clear();
  New.ClearTally();
  Links.ClearCache();
}

void TransferContext::FreeDatasets() {
  for (WorkQuery* q :
       {&SourceQuery, &SourceCountQuery, &SourceDetailQuery, &TargetInsertQuery, &TargetLookupQuery,
        &TargetDetailQuery, &LinkQuery, &TargetProc, &OldQuery, &NewQuery})
    q->Free();
}

void TransferContext::CloseConnections() {
  FreeDatasets();
  Old.Disconnect();
  New.Disconnect();
}

}  // namespace devir
