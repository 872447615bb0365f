/*
 * Builds the shared description of the mandatory families and runs those families in a fixed
 * order. Currencies come first, so the local currency is translated right after them.
 */
#include "cards/mandatory_cards.h"

#include "cards/card_copy.h"
#include "cards/chart_of_accounts.h"
#include "shell/company_parameters.h"

namespace devir {

// Callers add the match key, generator, link number, foreign keys and hooks.
CardFamily MandatoryFamily(const char* table, const char* info) {
  CardFamily family;
  family.table = table;
  family.mandatory = true;
  family.part = kMandatoryPart;
  family.info = info;
  return family;
}

int SourceLocalCurrencyInTarget(TransferContext& ctx) {
  const auto general = ReadParameterSection(ctx.Old.Transaction(), kGeneralParameters);
  // Key "36" of the general section, read as -1 when absent, is looked up through the currency
  // links written just before.
  return ctx.Links.LinkTarget(LinkNo::kCurrencies, ParamInt(general, "36", -1));
}

void MandatoryCards(TransferContext& ctx) {
  TransferCurrencies(ctx);
  // In a repeat run the run takes the target's own local currency instead.
  if (!ctx.Facts.MandatoryDone) ctx.Facts.LocalCurrencyId = SourceLocalCurrencyInTarget(ctx);
  TransferUsers(ctx);
  TransferGroups(ctx);
  TransferBranches(ctx);
  TransferAuthorizationCodes(ctx);
  // Depots come after groups, branches and authorization codes, since they translate references
  // through all three.
  TransferDepots(ctx);
  TransferChartOfAccounts(ctx);
  TransferVatRates(ctx);
  TransferDepartments(ctx);
  TransferBarcodePlu(ctx);
  TransferPaymentPlans(ctx);
  TransferSskDeductions(ctx);
  TransferBranchDepotUsers(ctx);
  TransferBranchUserRights(ctx);
  TransferUserAuthorizationCodes(ctx);
}

}  // namespace devir
