#include "engine/transfer_context.h"

#include "engine/run_stop.h"

namespace devir {

TransferContext::TransferContext(ProgressReporter& progress) : Progress(progress) {
  Out.Mismatches = &ownMismatches_;
}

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

void TransferContext::Reset() {
  StepCounter = 0;
  RowCount = 0;
  // The facts read from the databases (currency, decimals) stay: the databases are the same.
  Facts.MandatoryDone = false;
  Facts.ChartCopied = false;
  Facts.StockCardsCopied = false;
  Facts.ServiceCardsCopied = false;
  Facts.CariCardsSelected = false;
  Facts.InstallmentBondsFound = false;
  MismatchList* mismatches = Out.Mismatches;
  Out = RunOutputs{};
  Out.Mismatches = mismatches;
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
