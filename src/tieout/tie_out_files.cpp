// The tie-out report as text, CSV and JSON.
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "db/charset.h"
#include "shell/output_file.h"
#include "tieout/tie_out.h"

namespace devir {
namespace {

// An amount as the report prints it: 2 decimals when the rest are zeros, else all 4.
std::string Amount(const db::Decimal& d) {
  // Rescales to 4 decimals first, then looks at the last two of those digits. For example, 12.5
  // becomes 125000 units; 125000 % 100 is 0, so it prints as {1250, 2}, "12.50". 1.234 becomes
  // 12340 units; 12340 % 100 is 40, so all four decimals stay: "1.2340". Negative amounts work the
  // same way, since a negative multiple of 100 also leaves remainder 0.
  const db::Decimal four = d.Rescaled(4);
  if (four.units % 100 == 0) return db::Decimal{four.units / 100, 2}.ToString();
  return four.ToString();
}

std::string Pad(const std::string& text, size_t width) {
  // Width in characters: UTF-8 continuation bytes take no column.
  size_t columns = 0;
  // Counts every byte that is not of the form 10xxxxxx. For example, "Adı" is 4 bytes but 3
  // columns, so padding it to 30 adds 27 spaces.
  for (unsigned char c : text) columns += (c & 0xC0) != 0x80;
  // Text already as wide as the column, or wider, is not cut: it gets one space so the next column
  // stays apart, and the rows after it shift right.
  return columns >= width ? text + " " : text + std::string(width - columns, ' ');
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          // Six characters plus the terminating NUL fit in the 8-byte buffer.
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace

namespace {

// The header and each row use the same widths (10, 20, 30, 28, 12, 18, 18), so change them
// together. The caller names the two amount columns. The last column, the difference, is not
// padded.
void DifferenceTable(std::ostringstream& out, const std::vector<TieOutDifference>& differences,
                     const char* source, const char* target) {
  out << Pad("Defter", 10) << Pad("Kod", 20) << Pad("Adı", 30) << Pad("Ayrıntı", 28)
      << Pad("Ölçü", 12) << Pad(source, 18) << Pad(target, 18) << "Fark\n";
  for (const TieOutDifference& d : differences)
    out << Pad(LedgerLabel(d.ledger), 10) << Pad(d.code, 20) << Pad(d.name, 30) << Pad(d.detail, 28)
        << Pad(d.measure, 12) << Pad(Amount(d.source), 18) << Pad(Amount(d.target), 18)
        << Amount(d.Difference()) << "\n";
}

}  // namespace

// The sections come in a fixed order: title, unfinished run, per-ledger counts, verdict or
// differences, exclusions, then monthly totals. Empty lists drop their sections, except the ledger
// lines and the verdict.
std::string TieOutText(const TieOutReport& r) {
  std::ostringstream out;
  out << "Devir Mutabakatı (" << r.transferDate.ToString() << ")\n\n";
  // A run that did not finish comes first: its figures say nothing until it is run again.
  if (!r.leftovers.empty()) {
    out << "Yarıda kalmış devir\n";
    for (const std::string& line : r.leftovers) out << "  " << line << "\n";
    out << "\n";
  }
  for (const TieOutLedgerSummary& l : r.ledgers) {
    out << Pad(LedgerLabel(l.ledger), 10);
    // A skipped ledger shows only the marker, with no counts.
    if (l.skipped)
      out << "karşılaştırılmadı\n";
    else
      out << l.positions << " pozisyon, " << l.differences << " fark, " << l.exclusions
          << " kapsam dışı\n";
  }
  out << "\n";
  if (r.Clean()) {
    out << "Fark yok: yeni dönemin açılışı eski dönemin kapanışıyla aynı.\n";
  } else if (r.differences.empty()) {
    out << "Açılışlar eski dönemin kapanışıyla aynı.\n";
  } else {
    out << "Farklar (" << r.differences.size() << ")\n";
    DifferenceTable(out, r.differences, "Kaynak", "Hedef");
  }
  if (!r.exclusions.empty()) {
    out << "\nKapsam dışı (" << r.exclusions.size() << ")\n";
    for (const TieOutExclusion& e : r.exclusions) {
      out << Pad(LedgerLabel(e.ledger), 10);
      // An exclusion without a code prints only its ledger and reason. The row columns and the
      // amount are left out.
      if (!e.code.empty())
        out << Pad(e.code, 20) << Pad(e.name, 30) << Pad(e.detail, 28) << Pad(e.measure, 12)
            << Pad(Amount(e.amount), 18);
      out << e.reason << "\n";
    }
  }
  // Skipped monthly comparisons carry their reason (why). The others show counts only, without
  // exclusions.
  if (!r.totals.empty()) {
    out << "\nAylık toplamlar: hedefin aylık dosyaları kendi hareketlerine karşı\n";
    for (const TieOutLedgerSummary& l : r.totals) {
      out << Pad(LedgerLabel(l.ledger), 10);
      if (l.skipped)
        out << "karşılaştırılmadı: " << l.why << "\n";
      else
        out << l.positions << " pozisyon, " << l.differences << " fark\n";
    }
    if (r.totalsDifferences.empty()) {
      out << "Aylık toplamlar hareketlerle aynı.\n";
    } else {
      out << "Aylık toplam farkları (" << r.totalsDifferences.size() << ")\n";
      // Here the lines are the source and the monthly totals the target, so the amount columns get
      // those titles.
      DifferenceTable(out, r.totalsDifferences, "Hareketler", "Aylık");
    }
  }
  return out.str();
}

// Writes a semicolon-separated file with CR LF line ends. Every row has the ten header columns,
// and the first column holds the row kind. Text fields go through CsvField. The measure and the
// amounts are written as they are.
std::string TieOutCsv(const TieOutReport& r) {
  std::ostringstream out;
  out << "Tür;Defter;Kod;Adı;Ayrıntı;Ölçü;Kaynak;Hedef;Fark;Açıklama\r\n";
  // Nine semicolons put the unfinished-run text in the tenth column, Açıklama.
  for (const std::string& line : r.leftovers)
    out << "Yarıda kalmış devir;;;;;;;;;" << CsvField(line) << "\r\n";
  for (const TieOutDifference& d : r.differences)
    out << "Fark;" << LedgerLabel(d.ledger) << ";" << CsvField(d.code) << ";" << CsvField(d.name)
        << ";" << CsvField(d.detail) << ";" << d.measure << ";" << Amount(d.source) << ";"
        << Amount(d.target) << ";" << Amount(d.Difference()) << ";\r\n";
  for (const TieOutExclusion& e : r.exclusions)
    out << "Kapsam dışı;" << LedgerLabel(e.ledger) << ";" << CsvField(e.code) << ";"
        << CsvField(e.name) << ";" << CsvField(e.detail) << ";" << e.measure << ";"
        << (e.code.empty() ? "" : Amount(e.amount)) << ";;;" << CsvField(e.reason) << "\r\n";
  // The monthly totals: what the target's lines book (Kaynak) and what its totals hold (Hedef).
  for (const TieOutDifference& d : r.totalsDifferences)
    out << "Aylık fark;" << LedgerLabel(d.ledger) << ";" << CsvField(d.code) << ";"
        << CsvField(d.name) << ";" << CsvField(d.detail) << ";" << d.measure << ";"
        << Amount(d.source) << ";" << Amount(d.target) << ";" << Amount(d.Difference())
        << ";Aylık toplam hareketlerle uyuşmuyor\r\n";
  // Only skipped monthly comparisons get a row here. Counts of compared ledgers appear in the text
  // and JSON forms only.
  for (const TieOutLedgerSummary& l : r.totals)
    if (l.skipped)
      out << "Aylık karşılaştırılmadı;" << LedgerLabel(l.ledger) << ";;;;;;;;" << CsvField(l.why)
          << "\r\n";
  // The finished text goes, together with r.subject, through WithSubjectColumns, and then from
  // UTF-8 to Windows-1254. The CSV is therefore returned as Windows-1254 bytes, not UTF-8.
  return db::Utf8ToWin1254(WithSubjectColumns(out.str(), r.subject));
}

namespace {

// Writes only the elements, each on its own line, with a comma before all but the first. The
// caller writes the brackets, so an empty list comes out as "[\n  ]". "why" is written only when
// it is non-empty.
void JsonSummaries(std::ostringstream& out, const std::vector<TieOutLedgerSummary>& summaries) {
  for (size_t i = 0; i < summaries.size(); ++i) {
    const TieOutLedgerSummary& l = summaries[i];
    out << (i ? "," : "") << "\n    {\"ledger\": " << JsonString(LedgerLabel(l.ledger))
        << ", \"positions\": " << l.positions << ", \"differences\": " << l.differences
        << ", \"exclusions\": " << l.exclusions
        << ", \"skipped\": " << (l.skipped ? "true" : "false");
    if (!l.why.empty()) out << ", \"why\": " << JsonString(l.why);
    out << "}";
  }
}

// Amounts are JSON strings holding Amount's text, so a reader gets the same 2 or 4 decimals as in
// the text and CSV forms, not a number.
void JsonDifferences(std::ostringstream& out, const std::vector<TieOutDifference>& differences) {
  for (size_t i = 0; i < differences.size(); ++i) {
    const TieOutDifference& d = differences[i];
    out << (i ? "," : "") << "\n    {\"ledger\": " << JsonString(LedgerLabel(d.ledger))
        << ", \"code\": " << JsonString(d.code) << ", \"name\": " << JsonString(d.name)
        << ", \"detail\": " << JsonString(d.detail) << ", \"measure\": " << JsonString(d.measure)
        << ", \"source\": " << JsonString(Amount(d.source))
        << ", \"target\": " << JsonString(Amount(d.target))
        << ", \"difference\": " << JsonString(Amount(d.Difference())) << "}";
  }
}

}  // namespace

// The keys come in a fixed order. "clean" is Clean() of the report, and each list is present even
// when it is empty.
std::string TieOutJson(const TieOutReport& r) {
  std::ostringstream out;
  out << "{\n  \"transferDate\": " << JsonString(r.transferDate.ToString())
      << ",\n  \"clean\": " << (r.Clean() ? "true" : "false") << ",\n  \"leftovers\": [";
  for (size_t i = 0; i < r.leftovers.size(); ++i)
    out << (i ? "," : "") << "\n    " << JsonString(r.leftovers[i]);
  out << "\n  ],\n  \"ledgers\": [";
  JsonSummaries(out, r.ledgers);
  out << "\n  ],\n  \"differences\": [";
  JsonDifferences(out, r.differences);
  out << "\n  ],\n  \"exclusions\": [";
  for (size_t i = 0; i < r.exclusions.size(); ++i) {
    const TieOutExclusion& e = r.exclusions[i];
    out << (i ? "," : "") << "\n    {\"ledger\": " << JsonString(LedgerLabel(e.ledger))
        << ", \"code\": " << JsonString(e.code) << ", \"name\": " << JsonString(e.name)
        << ", \"detail\": " << JsonString(e.detail) << ", \"measure\": " << JsonString(e.measure)
        << ", \"amount\": " << JsonString(Amount(e.amount))
        << ", \"reason\": " << JsonString(e.reason) << "}";
  }
  // The monthly totals: `source` what the target's lines book, `target` what its totals hold.
  out << "\n  ],\n  \"totals\": [";
  JsonSummaries(out, r.totals);
  out << "\n  ],\n  \"totalsDifferences\": [";
  JsonDifferences(out, r.totalsDifferences);
  out << "\n  ]\n}\n";
  return out.str();
}

void WriteTieOutFile(const std::string& file, const std::string& text) {
  // The text is handed over as given: a CSV from TieOutCsv is already in Windows-1254.
  WriteWholeFile(file, text);
}

}  // namespace devir
