// The reference cards every later family depends on ("Devri Zorunlu Kartlar"): carried first in
// every cards run, whatever the option trees say, in a fixed order since each family translates
// references to the families before it. In a repeat run (MandatoryDone) most of them only match
// and record links. Each family routine returns a success flag that nobody has to read: a failed
// family is reported and the next one starts.
#pragma once

#include <string_view>

#include "engine/transfer_context.h"

namespace devir {

inline constexpr const char* kMandatoryPart = "Devri Zorunlu Kartlar";

// Every family below, the chart of accounts and LocalCurrencyId, in their order. Errors outside
// the families' row guards (the whole-table copy of PERS_SSK_KESINTI, the chart's preparation)
// propagate to the run.
void MandatoryCards(TransferContext& ctx);

// The source's local currency (key "36" of section 10000) translated into the target's.
int SourceLocalCurrencyInTarget(TransferContext& ctx);

bool TransferCurrencies(TransferContext& ctx);          // DOVIZ, link "2"
bool TransferUsers(TransferContext& ctx);               // USERS, link "1"
bool TransferGroups(TransferContext& ctx);              // GRUP, link "3"
bool TransferBranches(TransferContext& ctx);            // SUBE, link "213"
bool TransferAuthorizationCodes(TransferContext& ctx);  // YETKIKODU, link "214"
bool TransferDepots(TransferContext& ctx);              // DEPO, link "4"
bool TransferVatRates(TransferContext& ctx);            // KDV, link "6"
bool TransferDepartments(TransferContext& ctx);         // DEPARTMAN, link "7" (numbers NOSU)
bool TransferBarcodePlu(TransferContext& ctx);          // BARKOD_PLU, link "8"
bool TransferPaymentPlans(TransferContext& ctx);        // OT_PLAN with OT_PLAN_HAR, link "9"
bool TransferSskDeductions(TransferContext& ctx);       // PERS_SSK_KESINTI, whole table
// Rights joining users with branches, depots and authorization codes; no links.
bool TransferBranchDepotUsers(TransferContext& ctx);        // SUBE_DEPO_KULLANICI
bool TransferBranchUserRights(TransferContext& ctx);        // SUBE_KULLANICI_YETKI
bool TransferUserAuthorizationCodes(TransferContext& ctx);  // USERS_YETKIKODU

// A mandatory family's description with its part text, info text and table filled in.
struct CardFamily;
CardFamily MandatoryFamily(const char* table, const char* info);

}  // namespace devir
