// The parameter sections (PARAMETRE, one row per module section holding "name=value" lines).
// Each section is carried whole and overwrites the target's; the keys that hold card IDs are
// translated through the link table, and a few sections bring their own tables along
// (exchange-rate links, withholding, personnel extra payments, the barcode counter). Runs after
// every card family has written its links.
#include "cards/parameters.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "cards/card_copy.h"
#include "cards/card_families.h"
#include "cards/mandatory_cards.h"
#include "shell/name_value.h"

namespace devir {

namespace {

// Keys holding card IDs, translated through one link table number.
struct KeyRule {
  std::vector<std::string> keys;
  LinkNo linkNo;
  bool keepMinusTwo = false;  // -2 ("all") stays as it is
};

std::vector<std::string> Keys(std::initializer_list<const char*> keys) {
  return {keys.begin(), keys.end()};
}

// "001".."nnn" style keys of `width` digits from `first` to `last`.
std::vector<std::string> KeyRange(int first, int last, int width) {
  std::vector<std::string> keys;
  for (int n = first; n <= last; ++n) {
    std::string key = std::to_string(n);
    keys.push_back(std::string(static_cast<size_t>(width) - key.size(), '0') + key);
  }
  return keys;
}

std::vector<KeyRule> RulesOf(int section) {
  switch (section) {
    case 10000:
      return {{Keys({"81", "82"}), LinkNo::kManagers},
              {Keys({"87"}), LinkNo::kWorkplaces},
              {Keys({"36", "35", "50"}), LinkNo::kCurrencies},
              {Keys({"23", "37", "38"}), LinkNo::kGroups}};
    case 10300: {
      std::vector<std::string> keys = Keys({"001", "002", "004", "005", "006", "009", "011", "012",
                                            "013", "015", "017", "018", "019", "020"});
      for (const auto& range :
           {KeyRange(25, 29, 3), KeyRange(31, 36, 3), Keys({"038", "039"}), KeyRange(71, 87, 3)})
        keys.insert(keys.end(), range.begin(), range.end());
      return {{keys, LinkNo::kLedgerAccounts}};
    }
    case 11000:
      return {{Keys({"002"}), LinkNo::kVatRates},
              {Keys({"003"}), LinkNo::kGroups},
              {Keys({"074"}), LinkNo::kDepartments},
              {Keys({"080", "081"}), LinkNo::kGroups, true}};
    case 11100:
    case 13400:
    case 13500:
      return section == 11100 ? std::vector<KeyRule>{{Keys({"002"}), LinkNo::kVatRates},
                                                     {Keys({"003"}), LinkNo::kGroups}}
                              : std::vector<KeyRule>{{Keys({"01"}), LinkNo::kVatRates},
                                                     {Keys({"02"}), LinkNo::kGroups}};
    case 11200:
      return {{Keys({"03", "04", "05", "06"}), LinkNo::kGroups}};
    case 11700:
      return {{Keys({"003"}), LinkNo::kBankAccounts}};
    case 12700:
      return {{Keys({"48", "49", "50"}), LinkNo::kGroups}};
    case 13401:
      return {{KeyRange(1, 33, 3), LinkNo::kLedgerCards}};
    case 14002:
      return {{Keys({"30"}), LinkNo::kGroups}};
    default:
      return {};
  }
}

// A value read as a number; missing or not a number counts as -1.
int NumberOf(const NameValueLines& lines, const std::string& key) {
  return ParamInt(lines, key, -1);
}

void ApplyKeyRules(TransferContext& ctx, int section, NameValueLines& lines) {
  for (const KeyRule& rule : RulesOf(section)) {
    for (const std::string& key : rule.keys) {
      const int value = NumberOf(lines, key);
      if (rule.keepMinusTwo && value == -2) continue;
      SetLineValue(lines, key, std::to_string(ctx.Links.LinkTarget(rule.linkNo, value)));
    }
  }
}

// Per-user defaults ("DEF_DEPO_<user>=<depot>", "DEF_KASA_<user>=<cash box>"): the user part
// through the users' link, the value through `linkNo`; "-1" is the default of every user. A
// line of a user who was not carried is dropped. A user part that is not a number fails the
// section.
void TranslateUserDefaults(TransferContext& ctx, NameValueLines& lines, const std::string& prefix,
                           LinkNo linkNo) {
  NameValueLines out;
  for (const std::string& line : lines) {
    const size_t eq = line.find('=');
    const std::string name = line.substr(0, eq);
    if (name.compare(0, prefix.size(), prefix) != 0) {
      out.push_back(line);
      continue;
    }
    const std::string userPart = name.substr(prefix.size(), 10);
    const std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
    const int translated = ctx.Links.LinkTarget(linkNo, ToIntDef(value, -1));
    if (userPart == "-1") {
      out.push_back(name + "=" + std::to_string(translated));
      continue;
    }
    const std::optional<int> user = ParseInt(userPart);
    if (!user) throw std::runtime_error("\"" + name + "\" kullanıcı numarası sayı değil");
    const int targetUser = ctx.Links.LinkTarget(LinkNo::kUsers, *user);
    if (targetUser < 0) continue;
    out.push_back(prefix + std::to_string(targetUser) + "=" + std::to_string(translated));
  }
  lines = std::move(out);
}

// The section's own tables, then its keys.
void TranslateSection(TransferContext& ctx, int section, NameValueLines& lines) {
  switch (section) {
    case 10200:
      CopyExchangeRateLinks(ctx);
      break;
    case 11000:
      CopyBarcodeCounter(ctx);
      break;
    case 11500:
      TranslateUserDefaults(ctx, lines, "DEF_DEPO_", LinkNo::kDepots);
      break;
    case 11800:
      // The key names each user's default cash box.
      TranslateUserDefaults(ctx, lines, "DEF_KASA_", LinkNo::kCashBoxes);
      break;
    case 12700:
      CopyWithholding(ctx);
      break;
    case 14002:
      CopyPersonnelExtraPayments(ctx);
      break;
  }
  ApplyKeyRules(ctx, section, lines);
}

}  // namespace

std::string TranslateParameterText(TransferContext& ctx, int section, std::string_view text) {
  NameValueLines lines = SplitLines(text);
  TranslateSection(ctx, section, lines);
  return JoinLines(lines);
}

bool CopyParameters(TransferContext& ctx, int section) {
  RecordCopier copier(ctx);
  ctx.StartStep(kMandatoryPart, "Paremetreler Devrediliyor");
  const std::string filter =
      section == kAllParameterSections ? "1=1" : "BolumID=" + std::to_string(section);
  ctx.RowCount = copier.CountRows(ctx.SourceCountQuery, "PARAMETRE", filter);
  if (ctx.RowCount == 0) return true;
  copier.OpenTable(ctx.SourceQuery, "PARAMETRE", filter);
  const std::string insertSql = copier.InsertSqlFor(ctx.SourceQuery, "PARAMETRE");

  bool ok = true;
  int number = 0;
  const auto reading = ctx.SourceQuery.Read();
  while (ctx.SourceQuery.Next()) {
    ++number;
    try {
      ctx.Progress.ReportRow(number, ctx.RowCount);
      const int rowSection = ctx.SourceQuery["BOLUMID"].AsInt();
      const std::string text =
          TranslateParameterText(ctx, rowSection, ctx.SourceQuery["PARAMETRE"].AsString());
      const db::Value key[] = {rowSection};
      if (copier.LookupId(ctx.TargetLookupQuery, "PARAMETRE", "BOLUMID=:BOLUMID", "ID", key) < 0) {
        ctx.TargetInsertQuery.Prepare(insertSql);
        RecordCopier::CopyFieldValues(ctx.SourceQuery, ctx.TargetInsertQuery, true);
        db::Statement& insert = ctx.TargetInsertQuery.Statement();
        insert.Set("ID", copier.NextId(ctx.TargetLookupQuery, "PARAMETRE_ID_GEN"));
        insert.Set("PARAMETRE", text);
        ctx.TargetInsertQuery.ExecutePrepared();
      } else {
        const db::Value values[] = {text, rowSection};
        ctx.TargetInsertQuery.Execute(
            "UPDATE PARAMETRE SET PARAMETRE=:PARAMETRE WHERE BOLUMID=:BOLUMID", values);
      }
    } catch (const std::runtime_error& e) {
      NoteIgnoredError(ctx, "PARAMETRE", e);
      ok = false;
      break;
    }
  }
  ctx.SourceQuery.Close();
  copier.FinishTable(ctx.TargetInsertQuery, "PARAMETRE", true, ok);
  return ok;
}

}  // namespace devir
