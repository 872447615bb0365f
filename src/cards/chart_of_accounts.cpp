#include "cards/chart_of_accounts.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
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
    // The five accounts after the eight would otherwise keep IDs of the old chart, which name
    // other accounts (or none) in the new one.
    "Update STOK Set MUHHES_YI_ALIS=-1,MUHHES_YI_ALISIADE=-1,MUHHES_YI_SATIS=-1,"
    "MUHHES_YI_SATISIADE=-1,MUHHES_YD_SATIS=-1,MUHHES_YD_SATISIADE=-1,MUHHES_FFARK_ALIS=-1,"
    "MUHHES_FFARK_SATIS=-1,MUHHES_SAIR_GIRISLER=-1,MUHHES_SAIR_CIKISLAR=-1,MUHHES_FIRE=-1,"
    "MUHHES_SARF=-1,MUHHES_URETIMDEN_GIRIS=-1",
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

// Every account column of the target's cards, as the reset above clears them.
struct AccountColumns {
  const char* table;
  std::vector<std::string> columns;
};
const std::vector<AccountColumns>& CardAccountColumns() {
  static const std::vector<AccountColumns> tables = {
      {"STOK",
       {"MUHHES_YI_ALIS", "MUHHES_YI_ALISIADE", "MUHHES_YI_SATIS", "MUHHES_YI_SATISIADE",
        "MUHHES_YD_SATIS", "MUHHES_YD_SATISIADE", "MUHHES_FFARK_ALIS", "MUHHES_FFARK_SATIS",
        "MUHHES_SAIR_GIRISLER", "MUHHES_SAIR_CIKISLAR", "MUHHES_FIRE", "MUHHES_SARF",
        "MUHHES_URETIMDEN_GIRIS"}},
      {"SBT_KIYMET",
       {"SBTKIYMETHES_ID", "MHES_AKH_ID", "MHES_SKH_ID", "MHES_SKAR_ID", "MHES_SZARAR_ID",
        "MHES_AMORT_GIDER_ID", "MHES_BIRIK_AMORT_ID"}},
      {"CARI", {"MUHHES_ALIS", "MUHHES_SATIS"}},
      {"KASA", {"MUHHES_KASA"}},
      {"BANKA_HESAP",
       {"MUHHES_BANKAMEVDUAT", "MUHHES_KESILENCEK", "MUHHES_TAKASCEK", "MUHHES_TAHSILSENET",
        "MUHHES_TEMINATCEK", "MUHHES_TEMINATSENET", "MUHHES_POS"}},
      {"KDV", {"MUHHES_ALIS", "MUHHES_ALISIADE", "MUHHES_SATIS", "MUHHES_SATISIADE"}},
  };
  return tables;
}

constexpr const char* kRestoreMovementAccounts =
    "Update MUH_HAREKET Set HESID=Coalesce((Select M.ID From MUH_HESAP M Where "
    "M.KOD=MUH_HAREKET.HESKODU),-1)";
constexpr const char* kMovementsWithoutAccount =
    "Select HESKODU, Count(*) From MUH_HAREKET Where HESID=-1 Group By HESKODU";

// What a copy of the chart must not lose of the target: its ledger lines find their accounts
// again by their own code (HESKODU), and the target's own accounts (codes the source chart
// lacks) stay, with their parents, under new IDs after the source's, the cards that used them
// pointing to them again where the source gave them no account. Lines whose code names no
// account are listed in the report.
//
// The own accounts go back in the transaction that empties the chart, with the card references
// to them, so that a run killed at any later moment leaves them in the target: the next run
// finds them again as its own (their codes are still the source's lacks) and moves them alike.
class TargetChartKeeper {
 public:
  explicit TargetChartKeeper(TransferContext& ctx) : ctx_(ctx) {}

  // Before the target's chart is deleted, in the transaction that deletes it.
  void Capture() {
    int64_t sourceHighest = 0;
    for (ctx_.SourceCountQuery.Open("Select ID, KOD From MUH_HESAP");
         ctx_.SourceCountQuery.Next();) {
      const int id = ctx_.SourceCountQuery[0].AsInt();
      sourceIds_[ctx_.SourceCountQuery[1].AsString()] = id;
      sourceAccounts_.insert(id);
      sourceHighest = std::max<int64_t>(sourceHighest, id);
    }

    WorkQuery& q = ctx_.TargetLookupQuery;
    std::map<int, std::string> codes;  // the target's whole chart, by ID
    std::map<int, int> owners;
    for (q.Open("Select * From MUH_HESAP"); q.Next();) {
      const int id = q["ID"].AsInt();
      const std::string code = q["KOD"].AsString();
      codes[id] = code;
      owners[id] = q["MUHHES_OWNERID"].AsInt(-1);
      if (!sourceIds_.count(code)) kept_[id] = q.Row();
    }
    columns_ = q.Columns();
    if (kept_.empty()) return;

    // After every account the source brings, in the order they had; the account loop sets the
    // generator past the source's highest ID, and Restore past these.
    int64_t next = sourceHighest + 1;
    for (const auto& [oldId, row] : kept_) {
      newIds_[oldId] = static_cast<int>(++next);
      keptIds_.insert(newIds_[oldId]);
    }
    for (const auto& [oldId, row] : kept_) parents_[oldId] = NewOwner(owners[oldId], codes);

    for (const AccountColumns& t : CardAccountColumns()) {
      std::string sql = "Select ID";
      for (const auto& c : t.columns) sql += "," + c;
      for (q.Open(sql + " From " + t.table); q.Next();) {
        for (size_t i = 0; i < t.columns.size(); ++i) {
          const auto it = newIds_.find(q[i + 1].AsInt(-1));
          if (it != newIds_.end())
            references_.push_back({t.table, t.columns[i], q[0].AsInt(), it->second});
        }
      }
    }
  }

  // Right after the chart is emptied: the own accounts under their new IDs.
  void PutBack() {
    if (kept_.empty()) return;
    std::string names, markers;
    for (const auto& c : columns_) {
      names += (names.empty() ? "" : ",") + c.name;
      markers += (markers.empty() ? ":" : ",:") + c.name;
    }
    const std::string insertSql = "Insert Into MUH_HESAP (" + names + ") VALUES (" + markers + ")";
    for (const auto& [oldId, row] : kept_) {
      db::Statement& insert = ctx_.TargetDetailQuery.Prepare(insertSql);
      for (size_t i = 0; i < row.size(); ++i) insert.Set(i, row[i]);
      insert.Set("ID", newIds_.at(oldId));
      insert.Set("MUHHES_OWNERID", parents_.at(oldId));
      ctx_.TargetDetailQuery.ExecutePrepared();
    }
  }

  // After the account references were reset, before anything is committed: the cards that used
  // an own account use it again.
  void PointCardsBack(bool onlyWhereNone) {
    for (const Reference& r : references_) {
      const db::Value values[] = {r.account, r.rowId};
      ctx_.TargetLookupQuery.Execute(std::string("Update ") + r.table + " Set " + r.column +
                                         "=:ACCOUNT Where ID=:ID" +
                                         (onlyWhereNone ? " And " + r.column + "=-1" : ""),
                                     values);
    }
  }

  // An own account a card still holds counts as none for the source's accounts.
  bool IsKept(int accountId) const { return keptIds_.count(accountId) > 0; }

  // After the source chart is in, the account loop done (also when it failed). Commits.
  void Restore() {
    RecordCopier copier(ctx_);
    WorkQuery& q = ctx_.TargetLookupQuery;
    try {
      if (!kept_.empty()) {
        // The next account drawn follows every account there, whatever the loop set.
        q.Open("Select Max(ID) From MUH_HESAP");
        const int64_t highest = q.Next() ? q[0].AsInt64(0) : 0;
        q.Close();
        if (copier.GetGenerator(q, kGenerator) < highest)
          copier.SetGenerator(q, kGenerator, highest);
        // A card family carried in this run may have set its matched cards' accounts anew.
        PointCardsBack(true);
      }

      TriggerSwitch triggers(ctx_.Out.Warnings);
      triggers.SwitchOff(ctx_.New, copier.ListTriggers(q, "MUH_HAREKET"));
      q.Execute(kRestoreMovementAccounts);
      q.Commit();
      triggers.Restore();
      for (q.Open(kMovementsWithoutAccount); q.Next();) {
        const std::string code = q[0].AsString();
        const std::string lines = q[1].AsString();
        ctx_.Out.ReportLines.push_back(
            code.empty() ? "MUH_HAREKET: hesap kodu boş " + lines + " satırın hesabı -1 kaldı."
                         : "MUH_HAREKET: " + code + " kodlu hesap yeni hesap planında yok; " +
                               lines + " satırın hesabı -1 kaldı.");
      }
      ctx_.New.CommitRetaining();
    } catch (const std::runtime_error& e) {
      NoteIgnoredError(ctx_, "MUH_HAREKET", e);
      ctx_.Out.ReportLines.emplace_back("Muhasebe hareketlerinin hesapları geri yüklenemedi!");
    }
  }

 private:
  static constexpr const char* kGenerator = "MUH_HESAP_ID_GEN";
  struct Reference {
    const char* table;
    std::string column;
    int rowId;
    int account;  // the new ID
  };

  // The parent of a kept account in the new chart: a kept account, or the source's account with
  // the old parent's code, under the ID the copy gives it (the source's own). A parent the
  // target no longer holds but the source does was set so by an earlier run that was killed.
  int NewOwner(int oldOwner, const std::map<int, std::string>& codes) const {
    if (const auto it = newIds_.find(oldOwner); it != newIds_.end()) return it->second;
    const auto code = codes.find(oldOwner);
    if (code == codes.end()) return sourceAccounts_.count(oldOwner) ? oldOwner : -1;
    const auto source = sourceIds_.find(code->second);
    return source == sourceIds_.end() ? -1 : source->second;
  }

  TransferContext& ctx_;
  std::map<std::string, int> sourceIds_;  // the source's chart, by code
  std::set<int> sourceAccounts_;
  std::vector<db::Column> columns_;
  std::map<int, std::vector<db::Value>> kept_;  // by old ID
  std::map<int, int> newIds_, parents_;         // by old ID
  std::set<int> keptIds_;
  std::vector<Reference> references_;
};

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
        "MUHHES_YD_SATIS", "MUHHES_YD_SATISIADE", "MUHHES_FFARK_ALIS", "MUHHES_FFARK_SATIS",
        "MUHHES_SAIR_GIRISLER", "MUHHES_SAIR_CIKISLAR", "MUHHES_FIRE", "MUHHES_SARF",
        "MUHHES_URETIMDEN_GIRIS"}},
      {"Hizmet / Masraf Kartları",
       "Stok",
       "Kod",
       "KARTTIPI = 'H'",
       {"MUHHES_YI_ALIS", "MUHHES_YI_SATIS", "MUHHES_SAIR_GIRISLER", "MUHHES_SAIR_CIKISLAR",
        "MUHHES_FIRE", "MUHHES_SARF", "MUHHES_URETIMDEN_GIRIS"}},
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
  AccountRestorer(TransferContext& ctx, const TargetChartKeeper& keeper)
      : ctx_(ctx), copier_(ctx), keeper_(keeper) {
    for (const auto& f : CardFamiliesWithAccounts())
      if (!TransferOn(CardOption(ctx, f.option))) restores_.push_back(BuildRestore(f));
  }

  void RestoreAccount(int accountId) {
    for (const auto& r : restores_) {
      // The account's marker appears once per column: bound by name, it fills them all.
      ctx_.SourceDetailQuery.Prepare(r.sourceRows).Set("HESID", accountId);
      ctx_.SourceDetailQuery.OpenPrepared();
      const auto reading = ctx_.SourceDetailQuery.Read();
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
      const int held = lookup[i + 1].AsInt(-1);
      if ((held != -1 && !keeper_.IsKept(held)) || source[i + 1].AsInt(-1) != accountId) continue;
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
  const TargetChartKeeper& keeper_;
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
// reference reset; the target's own accounts and the card references to them are put back in the
// same transaction, before anything is committed. Errors propagate.
void PrepareChartCopy(TransferContext& ctx, TargetChartKeeper& keeper) {
  RecordCopier copier(ctx);
  WorkQuery& q = ctx.TargetLookupQuery;
  keeper.Capture();
  q.Execute("Delete from MUH_HESAP");
  q.Execute("Delete from MUH_AYLIK");
  keeper.PutBack();
  for (const char* sql : kResetAccountReferences) q.Execute(sql);
  keeper.PointCardsBack(false);
  for (const auto& t : kChartTables) copier.CopyTable(t.table, t.table, false, true, t.generator);
  ctx.New.CommitRetaining();

  // The lines find their accounts again by their code (also in the run after a kill here).
  TriggerSwitch triggers(ctx.Out.Warnings);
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
  family.linkNo = LinkNo::kLedgerAccounts;
  // A copy goes into an emptied chart: every account is inserted under its own ID.
  if (!copy) family.matchKey = "KOD=:KOD";
  family.foreignKeys = {
      {"OZELGRUP1", LinkNo::kGroups}, {"OZELGRUP2", LinkNo::kGroups},
      {"OZELGRUP3", LinkNo::kGroups}, {"OZELGRUP4", LinkNo::kGroups},
      {"OZELGRUP5", LinkNo::kGroups}, {"YETKIKODID", LinkNo::kAuthorizationCodes}};

  int highestId = 0;
  std::unique_ptr<AccountRestorer> restorer;
  TargetChartKeeper keeper(ctx);
  family.prepare = [&] {
    PrepareChartCopy(ctx, keeper);
    restorer = std::make_unique<AccountRestorer>(ctx, keeper);
  };
  family.beforeInsert = [&](CardRow& row) { highestId = std::max(highestId, row.sourceId); };
  family.afterInsert = [&](CardRow& row) { restorer->RestoreAccount(row.targetId); };
  family.finish = [&](bool ok) {
    CopyDeclarations(ctx, 0);
    if (ok) {
      RecordCopier(ctx).SetGenerator(ctx.TargetLookupQuery, "MUH_HESAP_ID_GEN", highestId + 1);
      ctx.Facts.ChartCopied = true;
    }
    keeper.Restore();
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
      declarations.foreignKeys = {
          {"KARTID", ledgerKind == 0 ? LinkNo::kLedgerAccounts : LinkNo::kLedgerCards}};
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
