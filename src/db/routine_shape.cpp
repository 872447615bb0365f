/*
 * Reads the shape of a stored procedure, function, table or trigger from the Firebird system
 * tables, and parses the same shape out of the text of a CREATE statement, so that a database
 * object and its script can be compared as plain strings. NormalizedSql gives both sides one
 * spelling: it drops comments, keeps a space only between two word characters, and upper-cases
 * everything outside quotes. Parameters become comma-joined entries "IN name type", "OUT name
 * type" and "RETURNS type", with the catalogue side spelled by TypeText and the script side by
 * CanonicalType. The parsers walk the normalized text with NextWord, Parenthesized, SplitTopLevel
 * and FindWord, each moving a shared position forward.
 */
#include "db/routine_shape.h"

#include <cctype>

namespace devir::db {

namespace {

// Bytes of 0x80 and above count as word characters, so a UTF-8 identifier is never split inside a
// multi-byte character.
bool WordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Only spaces are cut at the front, and spaces and semicolons at the back: catalogue names come
// space-padded, and normalized text has no other whitespace.
std::string Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == ';')) s.remove_suffix(1);
  return std::string(s);
}

// Splits at commas outside parentheses and quotes.
std::vector<std::string> SplitTopLevel(std::string_view s) {
  std::vector<std::string> parts;
  int depth = 0;
  char quote = 0;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      parts.push_back(Trimmed(s.substr(start, i - start)));
      start = i + 1;
    }
  }
  // The tail after the last comma is kept only when it is not empty, so an empty input gives no
  // parts.
  if (start < s.size()) parts.push_back(Trimmed(s.substr(start)));
  return parts;
}

// The text between the parenthesis at `open` and the one that closes it; `open` moves past it.
std::optional<std::string_view> Parenthesized(std::string_view s, size_t& open) {
  // Returns nothing, with `open` unchanged, when `open` is not at a '(' or that parenthesis is
  // never closed. Example: "(A INT) AS" with open 0 gives "A INT" and moves open to 7.
  if (open >= s.size() || s[open] != '(') return std::nullopt;
  int depth = 0;
  char quote = 0;
  for (size_t i = open; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      const std::string_view inner = s.substr(open + 1, i - open - 1);
      open = i + 1;
      return inner;
    }
  }
  return std::nullopt;
}

// The next word at `pos` (after one space), moving past it.
std::string_view NextWord(std::string_view s, size_t& pos) {
  // At most one space is skipped, since normalized text never has two. At a character that is not
  // a word character, such as '(', the word is empty and pos stays there.
  if (pos < s.size() && s[pos] == ' ') ++pos;
  const size_t start = pos;
  while (pos < s.size() && WordChar(s[pos])) ++pos;
  return s.substr(start, pos - start);
}

// Where `word` stands alone in `s` from `pos` on.
size_t FindWord(std::string_view s, std::string_view word, size_t pos) {
  // A hit counts only with no word character on either side, so "AS" is not found inside "CAST" or
  // "ALIAS".
  for (size_t at = s.find(word, pos); at != std::string_view::npos; at = s.find(word, at + 1)) {
    const bool before = at == 0 || !WordChar(s[at - 1]);
    const bool after = at + word.size() >= s.size() || !WordChar(s[at + word.size()]);
    if (before && after) return at;
  }
  return std::string_view::npos;
}

// A declared type cut before its clauses, with the short spellings written out.
std::string CanonicalType(std::string_view declared) {
  std::string type(declared);
  // A PSQL default written as "= 0" is cut off first: "NUMERIC(9,2) = 0" leaves "NUMERIC(9,2)"
  // after trimming.
  if (const size_t at = type.find('='); at != std::string::npos) type.erase(at);
  for (const char* clause : {"DEFAULT", "NOT NULL", "PRIMARY KEY", "CHARACTER SET", "COLLATE",
                             "UNIQUE", "REFERENCES", "CHECK"}) {
    // The search starts at 1, so a clause word at the very start of the text is not cut.
    const size_t at = FindWord(type, clause, 1);
    if (at != std::string::npos) type.erase(at);
  }
  type = Trimmed(type);
  if (type == "INT") return "INTEGER";
  // The precision and scale of an exact numeric are kept exactly as written.
  if (type.rfind("DECIMAL(", 0) == 0 || type.rfind("NUMERIC(", 0) == 0) return type;
  if (type == "CHAR" || type == "CHARACTER") return "CHAR(1)";
  // substr(9) keeps the "(n)": "CHARACTER(10)" becomes "CHAR(10)".
  if (type.rfind("CHARACTER(", 0) == 0) return "CHAR" + type.substr(9);
  // substr(17) keeps the "(n)": "CHARACTER VARYING(20)" becomes "VARCHAR(20)".
  if (type.rfind("CHARACTER VARYING(", 0) == 0) return "VARCHAR" + type.substr(17);
  return type;
}

// "NAME TYPE ..." as "NAME TYPE"; the name as written.
std::pair<std::string, std::string> NameAndType(std::string_view declaration) {
  // Example: "B NUMERIC(9,2) DEFAULT 0" gives {"B", "NUMERIC(9,2)"}.
  size_t pos = 0;
  const std::string_view name = NextWord(declaration, pos);
  return {std::string(name), CanonicalType(declaration.substr(pos))};
}

// NULL reads as an empty string.
std::string Text(const Value& v) { return v.IsNull() ? std::string() : Trimmed(v.AsString()); }

// Reads five consecutive columns from `first` in the order every query here selects them: field
// type, sub type, precision, scale, character length.
std::string TypeOf(const std::vector<Value>& row, size_t first) {
  return TypeText(row[first].AsInt(), row[first + 1].AsInt(), row[first + 2].AsInt(),
                  row[first + 3].AsInt(), row[first + 4].AsInt());
}

}  // namespace

std::string NormalizedSql(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pendingSpace = false;
  // A pending space is written only between two word characters: "a  ,  b" becomes "A,B" and
  // "select   x" becomes "SELECT X".
  auto emit = [&](char c) {
    if (pendingSpace && !out.empty() && WordChar(out.back()) && WordChar(c)) out += ' ';
    pendingSpace = false;
    out += c;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The loop's ++i then steps past the newline; pendingSpace keeps the words on either side of
    // the comment apart.
    if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      while (i < text.size() && text[i] != '\n') ++i;
      pendingSpace = true;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      // end + 1 lands on the '/', which the loop's ++i steps past; an unclosed comment swallows
      // the rest of the text.
      i = end == std::string_view::npos ? text.size() : end + 1;
      pendingSpace = true;
    } else if (c == '\'' || c == '"') {
      // The quoted text is copied unchanged up to and including the closing quote, and no space is
      // kept after it: "'x' AS" becomes "'x'AS". An unclosed quote copies the rest of the text.
      emit(c);
      for (++i; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == c) break;
      }
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      pendingSpace = true;
    } else {
      emit(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
  }
  return out;
}

std::string TypeText(int fieldType, int subType, int precision, int scale, int charLength) {
  const auto exact = [&](const char* plain) -> std::string {
    // A type with sub type 0 and scale 0 keeps its plain name. Otherwise sub type 2 gives DECIMAL
    // and anything else NUMERIC: code 8 with sub type 1, precision 9 and scale -2 gives
    // "NUMERIC(9,2)".
    if (subType == 0 && scale == 0) return plain;
    return std::string(subType == 2 ? "DECIMAL(" : "NUMERIC(") + std::to_string(precision) + "," +
           std::to_string(-scale) + ")";
  };
  switch (fieldType) {
    case 7:
      return exact("SMALLINT");
    case 8:
      return exact("INTEGER");
    case 16:
      return exact("BIGINT");
    case 10:
      return "FLOAT";
    case 27:
      return "DOUBLE PRECISION";
    case 12:
      return "DATE";
    case 13:
      return "TIME";
    case 35:
      return "TIMESTAMP";
    case 23:
      return "BOOLEAN";
    case 14:
      return "CHAR(" + std::to_string(charLength) + ")";
    case 37:
      return "VARCHAR(" + std::to_string(charLength) + ")";
    case 261:
      return "BLOB SUB_TYPE " + std::to_string(subType);
    default:
      // Codes not listed still give a comparable text, such as "TYPE 9".
      return "TYPE " + std::to_string(fieldType);
  }
}

std::optional<RoutineShape> ReadRoutineShape(Transaction& tr, RoutineKind kind,
                                             std::string_view name) {
  // Only routines outside packages are looked up; the name must match the catalogue as stored.
  const std::vector<Value> key = {std::string(name)};
  RoutineShape shape;
  std::vector<std::string> parameters;
  if (kind == RoutineKind::kProcedure) {
    const auto source = QueryAll(tr,
                                 "SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE "
                                 "RDB$PROCEDURE_NAME = ? AND RDB$PACKAGE_NAME IS NULL",
                                 key);
    if (source.empty()) return std::nullopt;
    shape.body = NormalizedSql(Text(source[0][0]));
    // Ordering by parameter type and then number lists every input before every output, matching
    // the order the parser produces.
    for (const auto& row : QueryAll(
             tr,
             "SELECT P.RDB$PARAMETER_NAME, P.RDB$PARAMETER_TYPE, F.RDB$FIELD_TYPE, "
             "F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE, "
             "F.RDB$CHARACTER_LENGTH FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F ON "
             "F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE WHERE P.RDB$PROCEDURE_NAME = ? AND "
             "P.RDB$PACKAGE_NAME IS NULL ORDER BY P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER",
             key)) {
      // A parameter type of 0 marks an input; adding the bool counts the inputs.
      const bool input = row[1].AsInt() == 0;
      shape.inputs += input;
      parameters.push_back((input ? "IN " : "OUT ") + Text(row[0]) + " " + TypeOf(row, 2));
    }
  } else {
    const auto source = QueryAll(tr,
                                 "SELECT RDB$FUNCTION_SOURCE, RDB$RETURN_ARGUMENT FROM "
                                 "RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = ? AND "
                                 "RDB$PACKAGE_NAME IS NULL",
                                 key);
    if (source.empty()) return std::nullopt;
    shape.body = NormalizedSql(Text(source[0][0]));
    // The position named by RDB$RETURN_ARGUMENT is the return value. It becomes the RETURNS entry
    // and is appended after all inputs, the same order ParseRoutineDefinition uses.
    const int returned = source[0][1].AsInt();
    std::string result;
    // With the LEFT JOIN and COALESCE, an argument without a matching RDB$FIELDS row still gets
    // its type from its own columns.
    for (const auto& row : QueryAll(
             tr,
             "SELECT A.RDB$ARGUMENT_NAME, A.RDB$ARGUMENT_POSITION, COALESCE(F.RDB$FIELD_TYPE, "
             "A.RDB$FIELD_TYPE), COALESCE(F.RDB$FIELD_SUB_TYPE, A.RDB$FIELD_SUB_TYPE), "
             "COALESCE(F.RDB$FIELD_PRECISION, A.RDB$FIELD_PRECISION), COALESCE(F.RDB$FIELD_SCALE, "
             "A.RDB$FIELD_SCALE), COALESCE(F.RDB$CHARACTER_LENGTH, A.RDB$CHARACTER_LENGTH) FROM "
             "RDB$FUNCTION_ARGUMENTS A LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
             "A.RDB$FIELD_SOURCE WHERE A.RDB$FUNCTION_NAME = ? AND A.RDB$PACKAGE_NAME IS NULL "
             "ORDER BY A.RDB$ARGUMENT_POSITION",
             key)) {
      if (row[1].AsInt() == returned) {
        result = "RETURNS " + TypeOf(row, 2);
        continue;
      }
      ++shape.inputs;
      parameters.push_back("IN " + Text(row[0]) + " " + TypeOf(row, 2));
    }
    if (!result.empty()) parameters.push_back(result);
  }
  // Entries are joined with a bare comma, the same joining ParseRoutineDefinition uses.
  for (const std::string& p : parameters)
    shape.parameters += (shape.parameters.empty() ? "" : ",") + p;
  return shape;
}

// Takes each IN entry's text from "IN " up to the next space: "IN A INTEGER,OUT B VARCHAR(10)"
// gives {"A"}. An entry with no space after its name gives the rest of the entry.
std::vector<std::string> InputNames(std::string_view parameters) {
  std::vector<std::string> names;
  for (const std::string& parameter : SplitTopLevel(parameters))
    if (parameter.starts_with("IN "))
      names.push_back(parameter.substr(3, parameter.find(' ', 3) - 3));
  return names;
}

std::optional<RoutineDefinition> ParseRoutineDefinition(std::string_view statement) {
  const std::string s = NormalizedSql(statement);
  size_t pos = 0;
  // Only CREATE, or CREATE OR ALTER, of a PROCEDURE or FUNCTION is read; any other statement gives
  // nothing.
  if (NextWord(s, pos) != "CREATE") return std::nullopt;
  std::string_view word = NextWord(s, pos);
  if (word == "OR") {
    if (NextWord(s, pos) != "ALTER") return std::nullopt;
    word = NextWord(s, pos);
  }
  RoutineDefinition def;
  if (word == "PROCEDURE")
    def.kind = RoutineKind::kProcedure;
  else if (word == "FUNCTION")
    def.kind = RoutineKind::kFunction;
  else
    return std::nullopt;
  def.name = std::string(NextWord(s, pos));
  // NextWord stops before a space, so the single space before the input list is skipped here.
  if (pos < s.size() && s[pos] == ' ') ++pos;
  std::vector<std::string> parameters;
  if (const auto inputs = Parenthesized(s, pos)) {
    for (const std::string& p : SplitTopLevel(*inputs)) {
      const auto [name, type] = NameAndType(p);
      parameters.push_back("IN " + name + " " + type);
      ++def.shape.inputs;
    }
  }
  // The body is what follows the first AS outside the header's parentheses.
  for (;;) {
    if (pos < s.size() && s[pos] == ' ') ++pos;
    if (pos >= s.size()) return std::nullopt;
    // A parenthesized list after the inputs is taken as output parameters, which is how a
    // procedure's RETURNS (...) is read: the RETURNS word itself falls through the loop as an
    // ignored word.
    if (s[pos] == '(') {
      for (const std::string& p : SplitTopLevel(*Parenthesized(s, pos))) {
        const auto [name, type] = NameAndType(p);
        parameters.push_back("OUT " + name + " " + type);
      }
      continue;
    }
    word = NextWord(s, pos);
    // A character that starts no word, such as '=' or ';', ends the parse with nothing.
    if (word.empty()) return std::nullopt;
    if (word == "AS") break;
    // A function's return type is everything up to the next standalone AS; pos is set to that AS,
    // so the next turn reads it and leaves the loop. Other words, such as DETERMINISTIC, are
    // skipped.
    if (word == "RETURNS" && def.kind == RoutineKind::kFunction) {
      const size_t as = FindWord(s, "AS", pos);
      if (as == std::string::npos) return std::nullopt;
      parameters.push_back("RETURNS " + CanonicalType(Trimmed(s.substr(pos, as - pos))));
      pos = as;
    }
  }
  // The body is the rest of the statement after AS, with trailing spaces and semicolons cut.
  def.shape.body = Trimmed(s.substr(pos));
  for (const std::string& p : parameters)
    def.shape.parameters += (def.shape.parameters.empty() ? "" : ",") + p;
  return def;
}

// Columns come in field-position order, names trimmed of their padding and types spelled by
// TypeText; an unknown table gives an empty list.
std::vector<ColumnType> ReadColumnTypes(Transaction& tr, std::string_view table) {
  std::vector<ColumnType> columns;
  for (const auto& row :
       QueryAll(tr,
                "SELECT R.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, "
                "F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE, F.RDB$CHARACTER_LENGTH FROM "
                "RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                "WHERE R.RDB$RELATION_NAME = ? ORDER BY R.RDB$FIELD_POSITION",
                {std::string(table)}))
    columns.push_back({Text(row[0]), TypeOf(row, 1)});
  return columns;
}

std::optional<std::pair<std::string, std::vector<ColumnType>>> ParseTableDefinition(
    std::string_view statement) {
  const std::string s = NormalizedSql(statement);
  size_t pos = 0;
  // Only "CREATE TABLE name (...)" is read; the table name comes back upper-cased unless it was
  // quoted.
  if (NextWord(s, pos) != "CREATE" || NextWord(s, pos) != "TABLE") return std::nullopt;
  std::pair<std::string, std::vector<ColumnType>> table;
  table.first = std::string(NextWord(s, pos));
  if (pos < s.size() && s[pos] == ' ') ++pos;
  const auto list = Parenthesized(s, pos);
  if (!list) return std::nullopt;
  for (const std::string& item : SplitTopLevel(*list)) {
    auto [name, type] = NameAndType(item);
    // An item whose first word opens a table constraint is not a column and is passed over.
    if (name == "CONSTRAINT" || name == "PRIMARY" || name == "FOREIGN" || name == "UNIQUE" ||
        name == "CHECK")
      continue;
    table.second.push_back({std::move(name), std::move(type)});
  }
  return table;
}

// Only active, non-system triggers of the table, ordered by name.
std::vector<TriggerShape> ActiveTriggers(Transaction& tr, std::string_view table) {
  std::vector<TriggerShape> triggers;
  for (const auto& row : QueryAll(tr,
                                  "SELECT RDB$TRIGGER_NAME, RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
                                  "WHERE RDB$RELATION_NAME = ? AND COALESCE(RDB$TRIGGER_INACTIVE, "
                                  "0) = 0 AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1",
                                  {std::string(table)})) {
    // The catalogue keeps a trigger's source from its AS on.
    std::string body = NormalizedSql(Text(row[1]));
    // The leading AS is removed only as a whole word, so a body starting with a word such as
    // "ASSIGN" stays as it is.
    if (body.rfind("AS", 0) == 0 && (body.size() == 2 || !WordChar(body[2])))
      body = Trimmed(body.substr(2));
    triggers.push_back({Text(row[0]), std::move(body)});
  }
  return triggers;
}

std::optional<std::pair<std::string, TriggerShape>> ParseTriggerDefinition(
    std::string_view statement) {
  const std::string s = NormalizedSql(statement);
  size_t pos = 0;
  if (NextWord(s, pos) != "CREATE") return std::nullopt;
  std::string_view word = NextWord(s, pos);
  if (word == "OR") {
    if (NextWord(s, pos) != "ALTER") return std::nullopt;
    word = NextWord(s, pos);
  }
  if (word != "TRIGGER") return std::nullopt;
  std::pair<std::string, TriggerShape> trigger;
  trigger.second.name = std::string(NextWord(s, pos));
  // Only the form "TRIGGER name FOR table" is read; a trigger declared with ON or with its firing
  // clauses before FOR gives nothing.
  if (NextWord(s, pos) != "FOR") return std::nullopt;
  trigger.first = std::string(NextWord(s, pos));
  const size_t as = FindWord(s, "AS", pos);
  if (as == std::string::npos) return std::nullopt;
  // as + 2 steps past the AS itself, leaving the body in the same form ActiveTriggers produces.
  trigger.second.body = Trimmed(s.substr(as + 2));
  return trigger;
}

}  // namespace devir::db
