// Maintenance agreements (CRM_BAKIM_FIS) still running at the transfer date, with their agreed
// visits, covered services and follow-up forms (linked under "200", "201", "202"), then the
// service requests raised on the forms carried. Only when "Bakim Anlaşmaları" says so; otherwise
// nothing at all. An agreement a run already carried (same number and account) is not carried
// again.
#include <string>

#include "cards/card_copy.h"
#include "cards/card_families.h"

namespace devir {

namespace {

constexpr const char* kCaption = "Bakim Anlaşmaları";

std::vector<ForeignKey> WithSpecialGroups(std::vector<ForeignKey> keys) {
  for (int i = 1; i <= 5; ++i) keys.push_back({"OZELGRUP" + std::to_string(i), LinkNo::kGroups});
  return keys;
}

// An agreement is carried when it runs on at the transfer date and its account, if it has one,
// was carried.
bool StillRunning(CardRow& row) {
  const db::Value& end = row.Source("SOZLESME_BITTARIH");
  if (end.IsNull() || end.AsDate() < row.ctx.In.TransferDate) return false;
  return row.Source("CARIID").AsInt(-1) == -1 || row.Translated("CARIID") >= 0;
}

RowCopy AgreementRows(const char* table, const char* ownerColumn, const CardRow& row) {
  RowCopy copy;
  copy.table = table;
  copy.where = std::string(ownerColumn) + "=:" + ownerColumn;
  copy.params = {row.sourceId};
  copy.generator = std::string(table) + "_ID_GEN";
  copy.ownerColumn = ownerColumn;
  copy.ownerId = row.targetId;
  return copy;
}

void CopyDetails(CardRow& row) {
  TransferContext& ctx = row.ctx;
  RowCopy visits = AgreementRows("CRM_BAKIM_SERVIS", "FISID", row);
  visits.linkNo = LinkNo::kMaintenanceVisits;
  CopyRowsGuarded(ctx, visits);

  RowCopy services = AgreementRows("CRM_BAKIM_HIZMET", "FISID", row);
  services.foreignKeys = {{"ARIZAID", LinkNo::kFaultDefinitions}};
  services.linkNo = LinkNo::kMaintenanceServices;
  CopyRowsGuarded(ctx, services);

  RowCopy forms = AgreementRows("CRM_SERVIS_FIS", "CRMBAKIMID", row);
  forms.foreignKeys = WithSpecialGroups({{"CRMSERVISID", LinkNo::kMaintenanceVisits},
                                         {"CARIID", LinkNo::kCurrentAccounts},
                                         {"PERSONEL_ID", LinkNo::kUsers}});
  forms.linkNo = LinkNo::kServiceForms;
  // A form of an account that was not carried stays behind.
  forms.rowHook = [&ctx](const WorkQuery& source, db::Statement&) {
    const int account = source["CARIID"].AsInt(-1);
    return account == -1 || ctx.Links.LinkTarget(LinkNo::kCurrentAccounts, account) >= 0;
  };
  CopyRowsGuarded(ctx, forms);
}

// The requests of the forms carried.
void CopyServiceRequests(TransferContext& ctx) {
  RowCopy requests;
  requests.table = "CRM_SERVIS_ISTEK";
  requests.generator = "CRM_SERVIS_ISTEK_ID_GEN";
  requests.foreignKeys = WithSpecialGroups({{"FISID", LinkNo::kServiceForms},
                                            {"ARIZAID", LinkNo::kFaultDefinitions},
                                            {"HIZMETID", LinkNo::kMaintenanceServices}});
  requests.rowHook = [&ctx](const WorkQuery& source, db::Statement&) {
    return ctx.Links.LinkTarget(LinkNo::kServiceForms, source["FISID"].AsInt(-1)) >= 0;
  };
  CopyRowsGuarded(ctx, requests);
}

}  // namespace

bool CopyMaintenanceAgreements(TransferContext& ctx) {
  const OptionNode* option = CardOption(ctx, kCaption);
  if (!TransferOn(option)) return true;

  CardFamily family;
  family.table = "CRM_BAKIM_FIS";
  family.part = "Bakım Anlaşmaları";
  family.info = "Kartlar Devrediliyor";
  family.option = option;
  family.matchKey = "FISNO=:FISNO AND CARIID=:CARIID";
  family.matchTranslated = true;
  family.generator = "CRM_BAKIM_FIS_ID_GEN";
  family.auditId = 1051;
  family.foreignKeys = {{"CARIID", LinkNo::kCurrentAccounts},
                        {"OZELGRUP1", LinkNo::kGroups},
                        {"OZELGRUP2", LinkNo::kGroups}};
  family.insertable = StillRunning;
  family.afterInsert = CopyDetails;
  family.finish = [&ctx](bool) { CopyServiceRequests(ctx); };
  return CopyCards(ctx, family);
}

}  // namespace devir
