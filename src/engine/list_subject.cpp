/*
 * Renders a ListSubject for saved lists: a dotted date, a subject line, and three columns added to
 * CSV. WithSubjectColumns scans the CSV once, tracking quotes, and inserts text before each
 * unquoted CR LF.
 */
#include "engine/list_subject.h"

#include <cstdio>

namespace devir {

std::string DisplayDate(const db::Date& d) {
  char text[16];
  // Day, month and year are zero-padded: 1 March 2026 gives "01.03.2026".
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", d.day, d.month, d.year);
  return text;
}

std::string SubjectLine(const ListSubject& s) {
  return "Devir Yapılacak Firma: " + s.source + ", Yeni Çalışılacak Firma: " + s.target +
         ", Devir Tarihi: " + DisplayDate(s.date);
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string WithSubjectColumns(const std::string& csv, const ListSubject& s) {
  if (s.empty()) return csv;
  const std::string header = ";Devir Yapılacak Firma;Yeni Çalışılacak Firma;Devir Tarihi";
  const std::string fields =
      ";" + CsvField(s.source) + ";" + CsvField(s.target) + ";" + DisplayDate(s.date);
  std::string out;
  bool quoted = false, first = true;
  for (size_t i = 0; i < csv.size(); ++i) {
    if (csv[i] == '"') quoted = !quoted;  // a doubled quote toggles twice
    // A line break inside a quoted field belongs to the field.
    if (!quoted && csv.compare(i, 2, "\r\n") == 0) {
      // Inserted before the CR, so the columns end the line: "a;b\r\nc;d\r\n" becomes
      // "a;b;<labels>\r\nc;d;<fields>\r\n".
      out += first ? header : fields;
      first = false;
    }
    out += csv[i];
  }
  return out;
}

}  // namespace devir
