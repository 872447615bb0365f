/*
 * Scans SQL text byte by byte for named parameters and for statement ends. Skippable recognises
 * string literals, quoted names and comments so that nothing inside them is read as SQL.
 * LeadingWords and StartsPsql read a statement's first words to tell whether it opens a PSQL body,
 * whose ":variables" and ";" belong to that body. ParseParameters then rewrites markers to "?",
 * and SplitScript cuts at ";" while tracking BEGIN/END depth.
 */
#include "db/sql_text.h"

#include <cctype>

namespace devir::db {

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}
namespace {

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// Length of a string literal, quoted name or comment starting at i, or 0 when none starts there.
size_t Skippable(std::string_view s, size_t i) {
  const size_t n = s.size();
  if (s[i] == '\'' || s[i] == '"') {
    const char q = s[i];
    size_t j = i + 1;
    while (j < n) {
      if (s[j] == q) {
        // A doubled quote inside ('it''s') is an escaped quote, not the end.
        if (j + 1 < n && s[j + 1] == q) {
          j += 2;
          continue;
        }
        return j + 1 - i;
      }
      ++j;
    }
    return n - i;
  }
  if (s.compare(i, 2, "--") == 0) {
    const size_t e = s.find('\n', i);
    return (e == std::string_view::npos ? n : e) - i;
  }
  if (s.compare(i, 2, "/*") == 0) {
    const size_t e = s.find("*/", i + 2);
    return (e == std::string_view::npos ? n : e + 2) - i;
  }
  return 0;
}

// The leading words of a statement, comments skipped, upper-cased, at most `count`.
std::vector<std::string> LeadingWords(std::string_view s, size_t count) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size() && words.size() < count) {
    // Comments are stepped over, but a string or quoted name falls through to the last branch and
    // ends the word list.
    if (const size_t k = Skippable(s, i); k > 0 && s[i] != '\'' && s[i] != '"') {
      i += k;
    } else if (IsWordChar(s[i])) {
      size_t j = i;
      while (j < s.size() && IsWordChar(s[j])) ++j;
      words.push_back(AsciiUpper(s.substr(i, j - i)));
      i = j;
    } else if (std::isspace(static_cast<unsigned char>(s[i]))) {
      ++i;
    } else {
      break;
    }
  }
  return words;
}

// True when the statement text begun so far opens a PSQL body.
bool StartsPsql(std::string_view s) {
  const auto w = LeadingWords(s, 5);
  if (w.empty()) return false;
  if (w[0] == "EXECUTE") return w.size() > 1 && w[1] == "BLOCK";
  if (w[0] != "CREATE" && w[0] != "ALTER" && w[0] != "RECREATE") return false;
  for (size_t k = 1; k < w.size(); ++k) {
    if (w[k] == "PROCEDURE" || w[k] == "TRIGGER" || w[k] == "FUNCTION" || w[k] == "PACKAGE")
      return true;
    // Only OR and ALTER may stand between the verb and the routine word: "CREATE OR ALTER TRIGGER"
    // opens PSQL, "CREATE TABLE" does not.
    if (w[k] != "OR" && w[k] != "ALTER") return false;
  }
  return false;
}

}  // namespace

ParsedSql ParseParameters(std::string_view sql) {
  ParsedSql out;
  // A PSQL statement comes back unchanged with no names, so its ":variables" reach the server as
  // written.
  if (StartsPsql(sql)) {
    out.sql = std::string(sql);
    return out;
  }
  out.sql.reserve(sql.size());
  size_t i = 0;
  const size_t n = sql.size();
  while (i < n) {
    if (const size_t k = Skippable(sql, i); k > 0) {
      out.sql.append(sql.substr(i, k));
      i += k;
    } else if (sql[i] == '?') {
      // A literal "?" gets an empty name so that names stays aligned with marker positions.
      out.names.emplace_back();
      out.sql += '?';
      ++i;
    } else if (sql[i] == ':' && i + 1 < n && IsWordChar(sql[i + 1]) &&
               (i == 0 || !IsWordChar(sql[i - 1]))) {
      // A colon starts a name only when a word character follows and none precedes, so "a:b" and
      // "::" are copied as written; "WHERE id = :id" becomes "WHERE id = ?" with names {"ID"}.
      size_t j = i + 1;
      while (j < n && IsWordChar(sql[j])) ++j;
      out.names.push_back(AsciiUpper(sql.substr(i + 1, j - i - 1)));
      out.sql += '?';
      i = j;
    } else {
      out.sql += sql[i++];
    }
  }
  return out;
}

std::vector<std::string> SplitScript(std::string_view script) {
  std::vector<std::string> out;
  size_t start = 0, i = 0;
  const size_t n = script.size();
  bool psql = false;
  bool asSeen = false;  // declarations between AS and BEGIN end in ";" too
  bool inBody = false;
  int depth = 0;
  auto flush = [&](size_t end) {
    std::string_view stmt = script.substr(start, end - start);
    // Keep the text but drop statements that are only blanks and comments.
    {
      size_t a = 0;
      while (a < stmt.size()) {
        if (std::isspace(static_cast<unsigned char>(stmt[a]))) {
          ++a;
        } else if (const size_t k = Skippable(stmt, a);
                   k > 0 && stmt[a] != '\'' && stmt[a] != '"') {
          a += k;
        } else {
          break;
        }
      }
      if (a < stmt.size()) {
        size_t b = stmt.size();
        while (b > a && std::isspace(static_cast<unsigned char>(stmt[b - 1]))) --b;
        out.emplace_back(stmt.substr(a, b - a));
      }
    }
    start = end + 1;
    psql = asSeen = inBody = false;
    depth = 0;
  };
  while (i < n) {
    if (const size_t k = Skippable(script, i); k > 0) {
      i += k;
      continue;
    }
    const char c = script[i];
    if (IsWordChar(c) && (i == 0 || !IsWordChar(script[i - 1]))) {
      size_t j = i;
      while (j < n && IsWordChar(script[j])) ++j;
      const std::string w = AsciiUpper(script.substr(i, j - i));
      // The statement's text up to this word is rechecked at each word until it is found to open a
      // PSQL body.
      if (!psql && !inBody) psql = StartsPsql(script.substr(start, j - start));
      if (psql) {
        if (w == "AS") {
          asSeen = true;
        } else if (w == "BEGIN" || (inBody && w == "CASE")) {
          inBody = true;
          ++depth;
        } else if (w == "END" && inBody) {
          --depth;
        }
      }
      i = j;
      continue;
    }
    // Outside PSQL, or before a routine's AS, ";" ends the statement; after AS it does so only
    // once BEGIN was seen and depth is back to 0, so "AS DECLARE x INT; BEGIN x = 1; END;" splits
    // only at the last ";".
    if (c == ';' && (!psql || !asSeen || (inBody && depth == 0))) {
      flush(i);
      ++i;
      continue;
    }
    ++i;
  }
  if (start < n) flush(n);
  return out;
}

}  // namespace devir::db
