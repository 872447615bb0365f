/*
 * Reads a table's columns from the Firebird system tables into a TableShape and checks, before and
 * during a run, whether the target can take what is written to it. CompareShapes gives each run
 * table refusals (a missing target table, a required column nothing fills) and kValuesDropped
 * notes (source values the target has no column for). RowsThatDoNotFit lists source rows that are
 * too long or null for the target. Misfit and InsertMisfit check a prepared insert's values.
 * TableShapes caches shapes by name. Names are compared in ASCII uppercase throughout.
 */
#include "engine/table_shape.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "db/sql_text.h"

namespace devir {

namespace {

// RDB$FIELD_TYPE codes of CHAR and VARCHAR; only these columns count as text with a length.
constexpr int kCharType = 14;
constexpr int kVarcharType = 37;

// Trigger types that fire before an insert: alone, or with an update and/or a delete.
constexpr const char* kBeforeInsertTypes = "1, 17, 25, 113";

// Characters of UTF-8 text, trailing blanks left out.
int CharactersOf(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), giving characters. For
  // example "ÇAY  " loses its two trailing blanks, and the two bytes of Ç count once, giving 3.
  int n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// A null value reads as an empty string, so a null trigger source matches nothing.
std::string Text(const db::Value& v) { return v.IsNull() ? std::string() : v.AsString(); }

// A name as a regular expression matching it literally ("$" is a letter of identifiers).
std::string RegexLiteral(std::string_view name) {
  std::string out;
  for (char c : name) {
    // Escapes every punctuation character except "_", "$" included, so "A$B" becomes "A\$B".
    if (std::ispunct(static_cast<unsigned char>(c)) && c != '_') out += '\\';
    out += c;
  }
  return out;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  // Blanks are removed at both ends: first the back, then the front through substr.
  return s.substr(i);
}

}  // namespace

const ColumnShape* TableShape::Find(std::string_view column) const {
  // Looks the name up in ASCII uppercase and returns nullptr for a column the table lacks, or for
  // any column of a missing table.
  const auto it = index_.find(db::AsciiUpper(column));
  return it == index_.end() ? nullptr : &columns[it->second];
}

TableShape ReadTableShape(db::Transaction& tr, std::string_view table) {
  TableShape shape;
  shape.table = db::AsciiUpper(table);
  shape.exists =
      !tr.QueryValue("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", {shape.table})
           .IsNull();
  // A missing table keeps its columns empty, so every Find on it returns nullptr.
  if (!shape.exists) return shape;
  // The columns come in declared position order. The null flag is the column's own, else its
  // domain's, else 0. A default counts when the column or its domain has one, or the column is an
  // identity.
  for (const auto& r : db::QueryAll(
           tr,
           "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, "
           "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
           "IIF(RF.RDB$DEFAULT_SOURCE IS NULL AND F.RDB$DEFAULT_SOURCE IS NULL AND "
           "RF.RDB$IDENTITY_TYPE IS NULL, 0, 1), IIF(F.RDB$COMPUTED_BLR IS NULL, 0, 1) "
           "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
           "RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION",
           {shape.table})) {
    ColumnShape c;
    c.name = r[0].AsString();
    const int type = r[1].AsInt(0);
    c.text = type == kCharType || type == kVarcharType;
    // RDB$CHARACTER_LENGTH is in characters, which matches CharactersOf and CHAR_LENGTH below;
    // non-text columns get 0.
    c.length = c.text ? r[2].AsInt(0) : 0;
    c.notNull = r[3].AsInt(0) != 0;
    c.hasDefault = r[4].AsInt(0) != 0;
    c.computed = r[5].AsInt(0) != 0;
    // The index is recorded before push_back, so columns.size() is exactly the new column's
    // position.
    shape.index_.emplace(db::AsciiUpper(c.name), shape.columns.size());
    shape.columns.push_back(std::move(c));
  }
  return shape;
}

std::set<std::string> ColumnsFilledByTriggers(db::Transaction& tr, std::string_view table) {
  std::set<std::string> filled;
  const TableShape shape = ReadTableShape(tr, table);
  for (const auto& r : db::QueryAll(
           tr,
           std::string("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = ? "
                       "AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0 AND RDB$TRIGGER_TYPE IN (") +
               kBeforeInsertTypes + ")",
           {shape.table})) {
    // Uppercased so that the regex, built from uppercase-stored names, matches source written in
    // any case.
    const std::string source = db::AsciiUpper(Text(r[0]));
    for (const ColumnShape& c : shape.columns) {
      // Matches an assignment such as `NEW.KOD =` or `new . "KOD"=`, with blanks and quotes
      // optional around the name.
      const std::regex assigned("\\bNEW\\s*\\.\\s*\"?" + RegexLiteral(c.name) + "\"?\\s*=");
      if (std::regex_search(source, assigned)) filled.insert(c.name);
    }
  }
  return filled;
}

const TableShape& TableShapes::Of(db::Transaction& tr, std::string_view table) {
  const std::string key = db::AsciiUpper(table);
  auto it = shapes_.find(key);
  // Each table is read once per TableShapes, under its uppercase name, so "cari" and "CARI" share
  // one entry.
  if (it == shapes_.end()) it = shapes_.emplace(key, ReadTableShape(tr, key)).first;
  return it->second;
}

std::string Misfit(const ColumnShape& column, const db::Value& value) {
  // An empty result means the value fits. A null misfits only a NOT NULL column; the column's
  // default is not considered here.
  if (value.IsNull())
    return column.notNull ? column.name + " boş, hedefte boş geçilemez" : std::string();
  // Only text values into text columns are measured; a value of 45 characters into a 30-character
  // column gives "KOD 45 karakter, hedefte en çok 30".
  if (!column.text || value.GetKind() != db::Value::Kind::Text) return {};
  const int n = CharactersOf(value.Text());
  if (n <= column.length) return {};
  return column.name + " " + std::to_string(n) + " karakter, hedefte en çok " +
         std::to_string(column.length);
}

std::string InsertMisfit(const db::Statement& insert, const TableShape& target) {
  // Returns the first misfit in parameter order; parameters naming no column of the target are
  // skipped.
  for (size_t i = 0; i < insert.ParameterCount(); ++i) {
    const ColumnShape* column = target.Find(insert.ParameterName(i));
    if (!column) continue;
    std::string why = Misfit(*column, insert.ParameterValue(i));
    if (!why.empty()) return why;
  }
  return {};
}

std::vector<std::string> InsertColumns(std::string_view insertSql) {
  std::vector<std::string> columns;
  // Takes the text between the first "(" and the next ")". For example "INSERT INTO T (ID,
  // \"Kod\") VALUES" gives ID and KOD.
  const size_t open = insertSql.find('(');
  const size_t close = insertSql.find(')', open);
  if (open == std::string_view::npos || close == std::string_view::npos) return columns;
  std::string list(insertSql.substr(open + 1, close - open - 1));
  size_t start = 0;
  // The `<=` lets the segment after the last comma be read; empty segments, including that of
  // "()", are dropped.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string name = Trimmed(list.substr(start, comma - start));
    std::erase(name, '"');
    if (!name.empty()) columns.push_back(db::AsciiUpper(name));
    start = comma + 1;
  }
  return columns;
}

std::string QuotedName(std::string_view name) {
  std::string quoted = "\"";
  // Inner quotes are doubled: a"b becomes "a""b".
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

namespace {

int64_t CountWhere(db::Transaction& tr, const std::string& table, const std::string& where) {
  // `where` is inserted as SQL text; callers pass the run table's filter.
  return tr.QueryValue("SELECT COUNT(*) FROM " + QuotedName(table) + " WHERE " + where).AsInt64();
}

ShapeFinding Refusal(const std::string& table, const std::string& column, std::string text) {
  return {ShapeFinding::Kind::kRefusal, table, column, std::move(text)};
}

std::string Under(const RunTable& t) {
  // Names the option row a finding belongs to, or nothing for a table without one.
  return t.option.empty() ? std::string() : " ('" + t.option + "' satırı)";
}

}  // namespace

std::vector<ShapeFinding> CompareShapes(db::Transaction& source, db::Transaction& target,
                                        std::span<const RunTable> tables) {
  std::vector<ShapeFinding> findings;
  for (const RunTable& t : tables) {
    const TableShape to = ReadTableShape(target, t.table);
    // For tables the run fills from its own column list: each required target column must be in
    // that list or be set by a before-insert trigger.
    if (t.filling == RunTable::Filling::kOwnColumns) {
      if (!to.exists) {
        findings.push_back(Refusal(to.table, "", to.table + ": bu tablo firmada yok" + Under(t)));
        continue;
      }
      const std::set<std::string> byTriggers = ColumnsFilledByTriggers(target, t.table);
      for (const ColumnShape& c : to.columns) {
        if (!c.Required() || byTriggers.count(c.name) ||
            std::find(t.columns.begin(), t.columns.end(), c.name) != t.columns.end())
          continue;
        findings.push_back(
            Refusal(to.table, c.name,
                    to.table + "." + c.name +
                        ": boş geçilemez ve varsayılan değeri yok; devir bu tabloya " +
                        "yazdığı kayıtlarda bu alanı doldurmaz" + Under(t)));
      }
      continue;
    }

    const TableShape from = ReadTableShape(source, t.table);
    // A table absent from the source has nothing to carry and gives no finding.
    if (!from.exists) continue;  // nothing to carry
    if (!to.exists) {
      // A missing target table is refused only when the source has rows passing the filter.
      if (CountWhere(source, from.table, t.filter) > 0)
        findings.push_back(
            Refusal(from.table, "",
                    from.table + ": hedef firmada bu tablo yok, kaynaktaki kayıtları aktarılamaz" +
                        Under(t)));
      continue;
    }
    for (const ColumnShape& c : to.columns) {
      if (!c.Required()) continue;
      const ColumnShape* s = from.Find(c.name);
      // A required target column is satisfied by a non-computed source column of the same name.
      if (s && !s->computed) continue;
      findings.push_back(Refusal(to.table, c.name,
                                 to.table + "." + c.name +
                                     ": hedef firmada boş geçilemez ve varsayılan değeri yok, " +
                                     "kaynak firmada bu alan yok" + Under(t)));
    }
    for (const ColumnShape& c : from.columns) {
      const ColumnShape* d = to.Find(c.name);
      // Only a stored source column whose target is missing or computed is counted, and only rows
      // within the filter; a count of zero gives no note.
      if (c.computed || (d && !d->computed)) continue;
      const int64_t n = CountWhere(source, from.table,
                                   "(" + t.filter + ") AND " + QuotedName(c.name) + " IS NOT NULL");
      if (n == 0) continue;
      findings.push_back({ShapeFinding::Kind::kValuesDropped, from.table, c.name,
                          from.table + "." + c.name + ": hedef firmada bu alan yok, " +
                              std::to_string(n) + " kaydın değeri aktarılmaz"});
    }
  }
  return findings;
}

std::vector<RowMisfit> RowsThatDoNotFit(db::Transaction& source, db::Transaction& target,
                                        const RunTable& t) {
  std::vector<RowMisfit> rows;
  // Only tables copied column-for-column from the source are checked row by row.
  if (t.filling != RunTable::Filling::kSourceColumns) return rows;
  const TableShape from = ReadTableShape(source, t.table);
  const TableShape to = ReadTableShape(target, t.table);
  if (!from.exists || !to.exists) return rows;
  // The key defaults to ID and appears as each row's identification in the result.
  const std::string key = QuotedName(t.key.empty() ? "ID" : t.key);
  for (const ColumnShape& s : from.columns) {
    const ColumnShape* d = to.Find(s.name);
    if (!d || d->computed || s.computed) continue;
    const std::string column = QuotedName(s.name);
    // Rows are measured only when the source column is declared longer than the target's. Trailing
    // blanks are trimmed, as in CharactersOf, so 'AB   ' in a column of length 2 fits.
    if (d->text && s.text && s.length > d->length) {
      const std::string length = "CHAR_LENGTH(TRIM(TRAILING FROM " + column + "))";
      for (const auto& r :
           db::QueryAll(source,
                        "SELECT " + key + ", " + length + " FROM " + QuotedName(from.table) +
                            " WHERE (" + t.filter + ") AND " + length + " > ?",
                        {d->length}))
        rows.push_back(
            {Text(r[0]), s.name,
             s.name + " " + Text(r[1]) + " karakter, hedefte en çok " + std::to_string(d->length)});
    }
    // Nulls are searched for only when the source allows them and the target does not.
    if (d->notNull && !s.notNull) {
      for (const auto& r :
           db::QueryAll(source, "SELECT " + key + " FROM " + QuotedName(from.table) + " WHERE (" +
                                    t.filter + ") AND " + column + " IS NULL"))
        rows.push_back({Text(r[0]), s.name, s.name + " boş, hedefte boş geçilemez"});
    }
  }
  return rows;
}

}  // namespace devir
