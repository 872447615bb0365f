// Bank accounts (BANKA_HESAP), active ones only, matched by account number and linked under "80".
// An account the target already has in another currency is switched to the source's currency
// while it has no movements there; once it has some, the source account gets a companion account
// ("-DEVİRDEN") that takes its balance instead. An account in the same currency takes the
// source's POS settings.
#include <stdexcept>
#include <string>
#include <vector>

#include "cards/card_copy.h"
#include "cards/card_families.h"
#include "engine/record_copier.h"

namespace devir {

namespace {

constexpr const char* kCompanionSuffix = "-DEVİRDEN";
constexpr const char* kLedgerAccounts[] = {"MUHHES_BANKAMEVDUAT", "MUHHES_KESILENCEK",
                                           "MUHHES_TAKASCEK",     "MUHHES_TAHSILSENET",
                                           "MUHHES_TEMINATCEK",   "MUHHES_TEMINATSENET"};

// "Update Banka_Hesap Set <column>=:<column>,... Where ID=:ID" with the values bound, the
// foreign keys translated.
class CounterpartUpdate {
 public:
  explicit CounterpartUpdate(CardRow& row) : row_(row) {}

  void Source(const char* column) { Add(column, row_.Source(column)); }
  void Translated(const char* column) { Add(column, row_.Translated(column)); }
  bool Empty() const { return columns_.empty(); }

  void Run() {
    std::string set;
    for (const auto& c : columns_) set += (set.empty() ? "" : ",") + c + "=:" + c;
    values_.emplace_back(row_.targetId);
    row_.ctx.TargetLookupQuery.Execute("Update Banka_Hesap Set " + set + " Where ID=:ID", values_);
  }

 private:
  void Add(const char* column, const db::Value& value) {
    columns_.emplace_back(column);
    values_.push_back(value);
  }
  CardRow& row_;
  std::vector<std::string> columns_;
  std::vector<db::Value> values_;
};

// The ledger accounts of a target account from the source account, translated.
void TakeLedgerAccounts(CardRow& row) {
  CounterpartUpdate update(row);
  update.Translated("MUHHES_POS");
  for (const char* column : kLedgerAccounts) update.Translated(column);
  update.Run();
}

// The account that takes the balance of a source account whose counterpart keeps another
// currency: its number and bank name followed by "-DEVİRDEN", cut to their column widths. A
// companion left by an earlier run is taken again; the chart copy of this run reset its ledger
// accounts as every target account's, so it takes them from the source as a new one would. -1
// when it cannot be inserted: the source account then stays unlinked.
int Companion(CardRow& row, const CardFamily& family) {
  TransferContext& ctx = row.ctx;
  const std::string number = Utf8Left(row.Source("HESNO").AsString() + kCompanionSuffix, 20);
  const db::Value key[] = {number};
  const int earlier =
      row.copier.LookupId(ctx.TargetLookupQuery, "BANKA_HESAP", "HESNO=:HESNO", "ID", key);
  if (earlier >= 0) {
    if (ctx.Facts.ChartCopied) {
      row.targetId = earlier;
      TakeLedgerAccounts(row);
    }
    return earlier;
  }
  try {
    ctx.TargetInsertQuery.Prepare(row.copier.InsertSqlFor(ctx.SourceQuery, family.table));
    RecordCopier::CopyFieldValues(ctx.SourceQuery, ctx.TargetInsertQuery, true);
    const int id = row.copier.NextId(ctx.TargetLookupQuery, family.generator);
    row.Set("ID", id);
    row.Set("HESNO", number);
    row.Set("BANKAADI", Utf8Left(row.Source("BANKAADI").AsString() + kCompanionSuffix, 60));
    for (const auto& fk : family.foreignKeys) row.Set(fk.column, row.Translated(fk.column));
    ctx.TargetInsertQuery.ExecutePrepared();
    row.copier.WriteRecInfo(ctx.TargetLookupQuery, family.auditId, id);
    return id;
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, "BANKA_HESAP", e);
    return -1;
  }
}

// The symbol of the currency a target account keeps; "" for none.
std::string CounterpartSymbol(CardRow& row) {
  WorkQuery& q = row.ctx.TargetLookupQuery;
  const db::Value account[] = {row.targetId};
  q.Open("Select D.SEMBOL From BANKA_HESAP B Join DOVIZ D On D.ID = B.DOVIZID Where B.ID=:ID",
         account);
  std::string symbol = q.Next() ? q[0].AsString() : std::string();
  q.Close();
  return symbol;
}

// A matched account in transfer mode. Whether the source account and its counterpart keep the
// same currency is told by the symbols of their own currencies (the source's read in the
// source). The chart copy of this run reset the ledger accounts of every target account: a
// matched account then takes them from the source in every case, also one that keeps its
// currency beside a companion.
void MendCounterpart(CardRow& row, const CardFamily& family) {
  TransferContext& ctx = row.ctx;
  RecordCopier& copier = row.copier;
  const std::string sourceSymbol =
      copier.SelectField(ctx.SourceCountQuery, "DOVIZ", "SEMBOL", row.Source("DOVIZID").AsInt(-1));
  const bool pos = row.Source("USEPOS").AsInt(0) == 1;
  CounterpartUpdate update(row);
  if (sourceSymbol != CounterpartSymbol(row)) {
    const db::Value account[] = {row.targetId};
    if (copier.LookupId(ctx.TargetLookupQuery, "BANKA_HAREKET", "HESAPID=:HESAPID", "Count(*)",
                        account) > 0) {
      if (ctx.Facts.ChartCopied) TakeLedgerAccounts(row);
      row.targetId = Companion(row, family);
      return;
    }
    update.Translated("DOVIZID");
    update.Source("HESAPTIP");
    if (pos) {
      update.Source("USEPOS");
      update.Source("POSHESGUN");
    }
    if (pos || ctx.Facts.ChartCopied) update.Translated("MUHHES_POS");
    for (const char* column : kLedgerAccounts) update.Translated(column);
    update.Translated("YETKIKODID");
  } else {
    if (pos) {
      update.Source("USEPOS");
      update.Source("POSHESGUN");
    }
    if (pos || ctx.Facts.ChartCopied) update.Translated("MUHHES_POS");
    if (ctx.Facts.ChartCopied)
      for (const char* column : kLedgerAccounts) update.Translated(column);
  }
  if (!update.Empty()) update.Run();
}

}  // namespace

bool CopyBankAccountCards(TransferContext& ctx) {
  CardFamily family;
  family.table = "BANKA_HESAP";
  family.filter = "Durum=1";
  family.label = "Banka_Hesap";
  family.part = "Banka Kartları";
  family.info = "Kartlar Devrediliyor";
  family.option = CardOption(ctx, "Banka Kartları");
  family.matchKey = "HESNO=:HESNO";
  family.generator = "BANKA_HESAP_ID_GEN";
  family.linkNo = LinkNo::kBankAccounts;
  family.auditId = 1005;
  family.foreignKeys = {
      {"DOVIZID", LinkNo::kCurrencies},        {"MASRAFID", LinkNo::kStockCards},
      {"MUHHES_POS", LinkNo::kLedgerAccounts}, {"YETKIKODID", LinkNo::kAuthorizationCodes},
      {"OZELGRUP1", LinkNo::kGroups},          {"OZELGRUP2", LinkNo::kGroups}};
  for (const char* column : kLedgerAccounts)
    family.foreignKeys.push_back({column, LinkNo::kLedgerAccounts});
  family.onCounterpart = [&family](CardRow& row) {
    if (row.writing) MendCounterpart(row, family);
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
