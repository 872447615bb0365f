// What a saved list is about: the company carried from, the new period's company and the transfer
// date. A text list names them in its first line; a CSV list repeats them in three columns at the
// end of every row, so that its one header row stays the columns' and a row sorted, filtered or
// pasted among other companies' rows still says where it comes from.
#pragma once

#include <string>

#include "db/value.h"

namespace devir {

struct ListSubject {
  std::string source;  // the source's code
  std::string target;  // the target's code or the new company's
  db::Date date;
  bool empty() const { return source.empty() && target.empty(); }
};

// "01.03.2026".
std::string DisplayDate(const db::Date& date);

// "Devir Yapılacak Firma: KAYNAK, Yeni Çalışılacak Firma: HEDEF, Devir Tarihi: 01.01.2026"; only
// letters code page 1254 has.
std::string SubjectLine(const ListSubject& subject);

// A field of a ";"-separated list: quoted only when it holds ";", a quote or a line break, so
// that it cannot shift the columns.
std::string CsvField(const std::string& text);

// `csv` (a header row, then rows, each ended by CR LF; fields as CsvField writes them) with the
// subject's three columns added at the end of the header and of every row; as it is when the
// subject is empty.
std::string WithSubjectColumns(const std::string& csv, const ListSubject& subject);

}  // namespace devir
