#include "cards/chart_of_accounts.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cards/card_copy.h"
#include "engine/record_copier.h"
#include "engine/trigger_switch.h"
#include "shell/name_value.h"

namespace devir {

namespace {

constexpr const char* kChartOption = "Muhasebe Hesap Kartları";

// Tables replaced as a whole with the chart, rows keeping their IDs.
struct WholeTable {
  const char* table;
  const char* generator;
};
constexpr WholeTable kChartTables[] = {
    {"MUH_BILANCO", "GEN_MUH_BILANCO_ID"},
    {"GELIR_TABLO", "GEN_GELIR_TABLO_ID"},
    {"MUH_FIS_TEMPLATE", "GEN_MUH_FIS_TEMPLATE_ID"},
    {"MUH_FIS_TEMP_HAREKET", "GEN_MUH_FIS_TEMP_HAREKET_ID"},
    {"MUH_FIS_TEMP_STOK", "GEN_MUH_FIS_TEMP_STOK_ID"},
};

// Every account reference of the target, reset before the source chart comes in.
constexpr const char* kResetAccountReferences[] = {
    "Update STOK Set MUHHES_YI_ALIS=-1,MUHHES_YI_ALISIADE=-1,MUHHES_YI_SATIS=-1,"
    "MUHHES_YI_SATISIADE=-1,MUHHES_YD_SATIS=-1,MUHHES_YD_SATISIADE=-1,MUHHES_FFARK_ALIS=-1,"
    "MUHHES_FFARK_SATIS=-1",
    "Update SBT_KIYMET Set SBTKIYMETHES_ID=-1,MHES_AKH_ID=-1,MHES_SKH_ID=-1,MHES_SKAR_ID=-1,"
    "MHES_SZARAR_ID=-1,MHES_AMORT_GIDER_ID=-1,MHES_BIRIK_AMORT_ID=-1",
    "Update CARI Set MUHHES_ALIS=-1,MUHHES_SATIS=-1",
    "Update KASA Set MUHHES_KASA=-1",
    "Update Banka_Hesap Set MUHHES_BANKAMEVDUAT=-1,MUHHES_KESILENCEK=-1,MUHHES_TAKASCEK=-1,"
    "MUHHES_TAHSILSENET=-1,MUHHES_TEMINATCEK=-1,MUHHES_TEMINATSENET=-1,MUHHES_POS=-1",
    "Update KDV Set MUHHES_ALIS=-1,MUHHES_ALISIADE=-1,MUHHES_SATIS=-1,MUHHES_SATISIADE=-1",
};
constexpr const char* kResetMovementAccounts = "Update MUH_HAREKET Set HESID=-1";

// Parameter sections holding account IDs, with their keys.
std::vector<std::string> AccountingParameterKeys() {
  std::vector<std::string> keys = {"001", "002", "004", "005", "006", "009", "011",
                                   "012", "013", "015", "017", "018", "019", "020",
                                   "025", "026", "027", "028", "029"};
  for (int k = 31; k <= 36; ++k) keys.push_back("0" + std::to_string(k));
  keys.insert(keys.end(), {"038", "039"});
  for (int k = 71; k <= 87; ++k) keys.push_back("0" + std::to_string(k));
  return keys;
}
std::vector<std::string> LedgerParameterKeys() {
  std::vector<std::string> keys;
  for (int k = 1; k <= 33; ++k) {
    std::string key = std::to_string(k);
    keys.push_back(std::string(3 - key.size(), '0') + key);
  }
  return keys;
}

// Card families whose account columns are restored, account by account, when they stay in the
// target; in this order.
struct CardsWithAccounts {
  const char* option;
  const char* table;
  const char* key;
  const char* kind;  // Stok's card kind filter; nullptr for the other tables
  std::vector<std::string> columns;
};
const std::vector<CardsWithAccounts>& CardFamiliesWithAccounts() {
  static const std::vector<CardsWithAccounts> families = {
      {"Stok Kartları",
       "Stok",
       "Kod",
       "KARTTIPI = 'S'",
       {"MUHHES_YI_ALIS", "MUHHES_YI_ALISIADE", "MUHHES_YI_SATIS", "MUHHES_YI_SATISIADE",
        "MUHHES_YD_SATIS", "MUHHES_YD_SATISIADE", "MUHHES_FFARK_ALIS", "MUHHES_FFARK_SATIS"}},
      {"Hizmet / Masraf Kartları",
       "Stok",
       "Kod",
       "KARTTIPI = 'H'",
       {"MUHHES_YI_ALIS", "MUHHES_YI_SATIS"}},
      {"Sabit Kıymet Kartları",
       "SBT_KIYMET",
       "Kod",
       nullptr,
       {"SBTKIYMETHES_ID", "MHES_AKH_ID", "MHES_SKH_ID", "MHES_SKAR_ID", "MHES_SZARAR_ID",
        "MHES_AMORT_GIDER_ID", "MHES_BIRIK_AMORT_ID"}},
      {"Cari Kartları", "CARI", "Kod", nullptr, {"MUHHES_ALIS", "MUHHES_SATIS"}},
      {"Kasa Kartları", "KASA", "Kod", nullptr, {"MUHHES_KASA"}},
      {"Banka Kartları",
       "Banka_Hesap",
       "HESNO",
       nullptr,
       {"MUHHES_BANKAMEVDUAT", "MUHHES_KESILENCEK", "MUHHES_TAKASCEK", "MUHHES_TAHSILSENET",
        "MUHHES_TEMINATCEK", "MUHHES_TEMINATSENET", "MUHHES_POS"}},
  };
  return families;
}

// The statements of one family's restore, built once per run.
struct Restore {
  const CardsWithAccounts* family;
  std::string sourceRows;  // source cards using the account (:HESID) in any column
  std::string targetRow;   // the target card with the same key
};

std::string ColumnList(const CardsWithAccounts& f) {
  std::string list = f.key;
  for (const auto& c : f.columns) list += "," + c;
  return list;
}

Restore BuildRestore(const CardsWithAccounts& f) {
  std::string uses;
  for (const auto& c : f.columns) uses += (uses.empty() ? "" : " Or ") + c + "=:HESID";
  const std::string where =
      f.kind ? std::string("Where ") + f.kind + " AND (" + uses + ")" : "Where " + uses;
  return {&f, "Select " + ColumnList(f) + " From " + f.table + " " + where,
          "Select " + ColumnList(f) + " From " + f.table + " Where " + f.key + "=:SFValue"};
}

// Restores, account by account, the account references of the cards that stay in the target:
// a target card whose column is -1 gets the account that the source card with the same key
// uses there.
class AccountRestorer {
 public:
  explicit AccountRestorer(TransferContext& ctx) : ctx_(ctx), copier_(ctx) {
    for (const auto& f : CardFamiliesWithAccounts())
      if (!TransferOn(CardOption(ctx, f.option))) restores_.push_back(BuildRestore(f));
  }

  void RestoreAccount(int accountId) {
    for (const auto& r : restores_) {
      // The account's marker appears once per column: bound by name, it fills them all.
      ctx_.SourceDetailQuery.Prepare(r.sourceRows).Set("HESID", accountId);
      ctx_.SourceDetailQuery.OpenPrepared();
      while (ctx_.SourceDetailQuery.Next()) {
        const db::Value key = ctx_.SourceDetailQuery[0];
        const std::vector<db::Value> source = ctx_.SourceDetailQuery.Row();
        RestoreCard(r, key, source, accountId);
      }
    }
  }

 private:
  void RestoreCard(const Restore& r, const db::Value& key, const std::vector<db::Value>& source,
                   int accountId) {
    const db::Value keyParam[] = {key};
    WorkQuery& lookup = ctx_.TargetLookupQuery;
    lookup.Open(r.targetRow, keyParam);
    if (!lookup.Next()) return;
    std::string set;
    for (size_t i = 0; i < r.family->columns.size(); ++i) {
      if (lookup[i + 1].AsInt(-1) != -1 || source[i + 1].AsInt(-1) != accountId) continue;
      set += (set.empty() ? "" : ",") + r.family->columns[i] + "=" + std::to_string(accountId);
    }
    lookup.Close();
    if (set.empty()) return;
    copier_.ExecUpdate(ctx_.TargetDetailQuery, false, r.family->table, set,
                       std::string(r.family->key) + "=:KEY", keyParam);
    if (++updates_ % 300 == 0) ctx_.New.CommitRetaining();
  }

  TransferContext& ctx_;
  RecordCopier copier_;
  std::vector<Restore> restores_;
  int updates_ = 0;
};

void ResetParameterSection(WorkQuery& q, int section, const std::vector<std::string>& keys) {
  const std::string where = " Where BolumID = " + std::to_string(section);
  q.Open("Select Parametre From Parametre" + where);
  NameValueLines lines = q.Next() ? SplitLines(q[0].AsString()) : NameValueLines{};
  q.Close();
  for (const auto& key : keys) SetLineValue(lines, key, "-1");
  const db::Value text[] = {JoinLines(lines)};
  q.Execute("update Parametre set Parametre=:Parametre" + where, text);
  q.Commit();
}

// The target's chart, its monthly totals, layouts and templates replaced, every account
// reference reset. Errors propagate.
void PrepareChartCopy(TransferContext& ctx) {
  RecordCopier copier(ctx);
  WorkQuery& q = ctx.TargetLookupQuery;
  q.Execute("Delete from MUH_HESAP");
  q.Execute("Delete from MUH_AYLIK");
  for (const auto& t : kChartTables) copier.CopyTable(t.table, t.table, false, true, t.generator);
  ctx.New.CommitRetaining();

  for (const char* sql : kResetAccountReferences) {
    q.Execute(sql);
    q.Commit();
  }
  TriggerSwitch triggers(ctx.Warnings);
  triggers.SwitchOff(ctx.New, copier.ListTriggers(q, "MUH_HAREKET"));
  q.Execute(kResetMovementAccounts);
  q.Commit();
  triggers.Restore();

  ResetParameterSection(q, 10300, AccountingParameterKeys());
  ResetParameterSection(q, 13401, LedgerParameterKeys());
}

}  // namespace

bool TransferChartOfAccounts(TransferContext& ctx) {
  const OptionNode* option = CardOption(ctx, kChartOption);
  const bool copy = TransferOn(option);

  CardFamily family;
  family.table = "MUH_HESAP";
  family.label = "MUH_HESAP";
  family.part = "Muhasebe Kartları";
  family.info = family.linkOnlyInfo = "Kartlar Aktarılıyor";
  family.option = option;
  family.switchTriggers = false;
  family.commitEvery = 0;
  family.tableNo = "5";
  // A copy goes into an emptied chart: every account is inserted under its own ID.
  if (!copy) family.matchKey = "KOD=:KOD";
  family.foreignKeys = {{"OZELGRUP1", "3"}, {"OZELGRUP2", "3"}, {"OZELGRUP3", "3"},
                        {"OZELGRUP4", "3"}, {"OZELGRUP5", "3"}, {"YETKIKODID", "214"}};

  int highestId = 0;
  std::unique_ptr<AccountRestorer> restorer;
  family.prepare = [&] {
    PrepareChartCopy(ctx);
    restorer = std::make_unique<AccountRestorer>(ctx);
  };
  family.beforeInsert = [&](CardRow& row) { highestId = std::max(highestId, row.sourceId); };
  family.afterInsert = [&](CardRow& row) { restorer->RestoreAccount(row.targetId); };
  family.finish = [&](bool ok) {
    CopyDeclarations(ctx, 0);
    if (!ok) return;
    RecordCopier(ctx).SetGenerator(ctx.TargetLookupQuery, "MUH_HESAP_ID_GEN", highestId + 1);
    ctx.ChartCopied = true;
  };
  return CopyCards(ctx, family);
}

bool CopyDeclarations(TransferContext& ctx, int ledgerKind) {
  RecordCopier copier(ctx);
  const std::string where = "DEFTERTURU=" + std::to_string(ledgerKind);
  try {
    ctx.TargetInsertQuery.Execute("delete from MUH_BEYANNAME_TANIMI where " + where);
    if (copier.CountRows(ctx.SourceCountQuery, "MUH_BEYANNAME_TANIMI", where) > 0) {
      ctx.Progress.Report({.info = "Beyanname Tanımları"});
      RowCopy declarations;
      declarations.table = "MUH_BEYANNAME_TANIMI";
      declarations.where = where;
      declarations.source = &ctx.SourceQuery;
      declarations.target = &ctx.TargetInsertQuery;
      declarations.generator = "GEN_MUH_BEYANNAME_TANIMI_ID";
      declarations.foreignKeys = {{"KARTID", ledgerKind == 0 ? "5" : "100"}};
      CopyRows(ctx, declarations);
    }
    // Every row but the last was committed with the next row's ID; a rollback by the caller's
    // FinishTable (after a failed account loop) must not take the last one away.
    ctx.New.CommitRetaining();
    return true;
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, "MUH_BEYANNAME_TANIMI", e);
    return false;
  }
}

}  // namespace devir
