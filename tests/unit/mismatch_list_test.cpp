/*
 * Tests the mismatch list's two outputs, a fixed-width text report and a semicolon-separated CSV,
 * both with CR LF line ends and written to disk in code page 1254. Each row holds a code, a name,
 * three amounts, a debit/credit word and a currency. SetSubject adds the two firms and the
 * transfer date: a first line in the text, and three more columns on every CSV row. Also covered
 * are FitToWidth, amount formatting, CSV quoting, write errors and RecordCopier::RoundDecimals.
 */
#include "engine/mismatch_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/record_copier.h"
#include "support/test_db.h"

namespace devir {
namespace {

MismatchList TwoRows() {
  MismatchList list;
  // The fields follow the header's column order: code, name, three amounts, debit/credit word,
  // currency.
  list.Add({"C01", "Ankara Gıda", 5, 1235, 12.13, "BORÇ", "USD"});
  // A 25-character code for a 20-wide column and a name longer than 40 characters test cutting.
  list.Add({"BANKA-HESAP-0000000012345",
            "Çok uzun bir banka adı ki kırk karakteri aşıyor gerçekten", -12.13, 0.5, 1234567.89,
            "ALACAK", "TL"});
  return list;
}

TEST(MismatchListText, FixedWidthsHeaderRuleAndRows) {
  const std::string expected =
      // Labels are fitted like values: longer ones are cut to their width.
      "Cari/Kasa/Banka Kodu Cari/Kasa/Banka Adı                      "
      "İ.D.Bakiye Y.P.B.Baki R.P.B.Baki Borç/Alaca Dövizi    \r\n"
      "-------------------- ---------------------------------------- "
      "---------- ---------- ---------- ---------- ----------\r\n"
      // A 3-character code is followed by 17 blanks; amounts are right-aligned in 10.
      "C01                  Ankara Gıda                              "
      "         5       1235      12.13 BORÇ       USD       \r\n"
      // Longer texts are cut to their width, counted in characters, not bytes.
      "BANKA-HESAP-00000000 Çok uzun bir banka adı ki kırk karakteri "
      "    -12.13        0.5 1234567.89 ALACAK     TL        \r\n";
  // The columns are 20 and 40 wide, then five of 10, each followed by one blank; even the last
  // column is padded before CR LF.
  EXPECT_EQ(MismatchListText(TwoRows()), expected);
}

TEST(MismatchListText, AmountWiderThanItsColumnIsNeverCut) {
  // Cutting "12345678901.5" to 10 characters would write a different amount.
  MismatchList list;
  // A 13-character amount is written whole, pushing the columns after it right.
  list.Add({"K1", "Kasa", 12345678901.5, 1, 1, "BORÇ", "TL"});
  const std::string text = MismatchListText(list);
  EXPECT_NE(text.find(" 12345678901.5          1 "), std::string::npos) << text;
}

TEST(MismatchListText, EmptyListKeepsHeaderAndRule) {
  const std::string text = MismatchListText(MismatchList{});
  // Only the header and the rule line remain.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_TRUE(text.starts_with("Cari/Kasa/Banka Kodu "));
}

TEST(MismatchListText, FitToWidth) {
  struct Case {
    std::string text;
    int width;
    bool right;
    std::string expected;
  } cases[] = {
      {"5", 10, true, "         5"}, {"ab", 4, false, "ab  "},
      {"ĞÜŞİÖÇ", 4, false, "ĞÜŞİ"},  {"ış", 3, true, " ış"},
      {"", 2, false, "  "},          {"12345678901", 10, true, "1234567890"},
  };
  // FitToWidth itself cuts numbers too, so amounts are kept whole by the text writer, not by this
  // function. Multi-byte letters count as one character each.
  for (const Case& c : cases)
    EXPECT_EQ(FitToWidth(c.text, c.width, c.right), c.expected) << c.text << " / " << c.width;
}

TEST(MismatchListText, AmountsInPlainForm) {
  struct Case {
    double value;
    const char* expected;
  } cases[] = {{5, "5"},    {12.13, "12.13"}, {-12.13, "-12.13"},        {1235, "1235"},
               {-0.0, "0"}, {0.1, "0.1"},     {1234567.89, "1234567.89"}};
  for (const Case& c : cases) EXPECT_EQ(FormatMismatchAmount(c.value), c.expected);
}

TEST(MismatchListCsv, HeaderAndSemicolonSeparatedRows) {
  MismatchList list;
  list.Add({"C01", "Ankara Gıda", 5, 1235, 12.13, "BORÇ", "USD"});
  // CSV labels are written in full, not cut to the text widths.
  EXPECT_EQ(MismatchListCsv(list),
            "Cari/Kasa/Banka Kodu;Cari/Kasa/Banka Adı;İ.D.Bakiye;Y.P.B.Bakiye;R.P.B.Bakiye;"
            "Borç/Alacak;Dövizi\r\n"
            "C01;Ankara Gıda;5;1235;12.13;BORÇ;USD\r\n");
}

TEST(MismatchListCsv, FieldHoldingTheDelimiterCannotShiftColumns) {
  MismatchList list;
  list.Add({"C;1", "Ali \"Usta\" Ltd", 1, 1, 1, "BORÇ", "TL"});
  // Skips the header. Fields holding ';' or '"' are quoted with inner quotes doubled; the other
  // fields stay plain.
  EXPECT_EQ(MismatchListCsv(list).substr(MismatchListCsv(list).find("\r\n") + 2),
            "\"C;1\";\"Ali \"\"Usta\"\" Ltd\";1;1;1;BORÇ;TL\r\n");
}

TEST(MismatchListSubject, TextNamesItFirstAndCsvInColumnsOfEveryRow) {
  MismatchList list = TwoRows();
  // The date is written as day.month.year, with two-digit day and month.
  list.SetSubject({"DEMO2025", "YENİ2026", db::Date{2026, 1, 1}});
  const std::string text = MismatchListText(list);
  EXPECT_TRUE(
      text.starts_with("Devir Yapılacak Firma: DEMO2025, Yeni Çalışılacak Firma: "
                       "YENİ2026, Devir Tarihi: 01.01.2026\r\n"
                       "Cari/Kasa/Banka Kodu "))
      << text;
  // One header row of columns: the subject is three more columns, repeated on every row, so that
  // a sorted or filtered sheet keeps it.
  const std::string csv = MismatchListCsv(list);
  EXPECT_TRUE(
      csv.starts_with("Cari/Kasa/Banka Kodu;Cari/Kasa/Banka Adı;İ.D.Bakiye;Y.P.B.Bakiye;"
                      "R.P.B.Bakiye;Borç/Alacak;Dövizi;Devir Yapılacak Firma;"
                      "Yeni Çalışılacak Firma;Devir Tarihi\r\nC01;"))
      << csv;
  // One header line and two rows.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
  for (size_t at = csv.find("\r\n") + 2; at < csv.size(); at = csv.find("\r\n", at) + 2) {
    const std::string row = csv.substr(at, csv.find("\r\n", at) - at);
    EXPECT_TRUE(row.ends_with(";DEMO2025;YENİ2026;01.01.2026")) << row;
    // Nine semicolons make ten columns on each row, because none of these fields holds a ';'.
    EXPECT_EQ(std::count(row.begin(), row.end(), ';'), 9) << row;
  }
  // Both files stay in code page 1254: the line holds only its letters.
  test::TempDir dir;
  // No expectation follows: an exception from either save fails the test.
  SaveMismatchText(list, dir.File("Devir_Bakiye.TXT"));
  SaveMismatchCsv(list, dir.File("Devir_Bakiye.CSV"));
}

TEST(MismatchListSubject, LineBreakInsideAQuotedFieldIsNoRowEnd) {
  MismatchList list;
  // The CR LF inside the name is kept inside its quoted field.
  list.Add({"C;1", "Ali\r\nUsta", 1, 1, 1, "BORÇ", "TL"});
  list.SetSubject({"A", "B", db::Date{2026, 3, 1}});
  EXPECT_EQ(MismatchListCsv(list).substr(MismatchListCsv(list).find("\r\n") + 2),
            "\"C;1\";\"Ali\r\nUsta\";1;1;1;BORÇ;TL;A;B;01.03.2026\r\n");
}

TEST(MismatchListFiles, WrittenInCodePage1254) {
  test::TempDir dir;
  MismatchList list;
  list.Add({"C01", "Işık", 1, 2, 3, "BORÇ", "TL"});
  SaveMismatchText(list, dir.File("Devir_Bakiye.TXT"));
  SaveMismatchCsv(list, dir.File("Devir_Bakiye.CSV"));

  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string csv = read(dir.File("Devir_Bakiye.CSV"));
  // "ş" is 0xFE, "ı" 0xFD, "Ç" 0xC7 in code page 1254.
  EXPECT_NE(csv.find("C01;I\xFE\xFDk;1;2;3;BOR\xC7;TL\r\n"), std::string::npos) << csv;
  const std::string text = read(dir.File("Devir_Bakiye.TXT"));
  // The code is padded to 20 characters plus a blank before the name.
  EXPECT_NE(text.find("C01                  I\xFE\xFDk"), std::string::npos) << text;
}

TEST(MismatchListFiles, UnwritableFileIsAnError) {
  // Writing into a folder that does not exist throws.
  EXPECT_THROW(SaveMismatchText(TwoRows(), "/nonexistent-folder/Devir_Bakiye.TXT"),
               std::runtime_error);
}

TEST(MismatchRounding, HalfAwayFromZero) {
  struct Case {
    int decimals;
    double value, expected;
  } cases[] = {{2, 12.125, 12.13},  {2, -12.125, -12.13}, {0, 1234.5, 1235},
               {0, -1234.5, -1235}, {2, 12.124, 12.12},   {4, 0.00005, 0.0001}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(RecordCopier::RoundDecimals(c.decimals, c.value), c.expected)
        << c.value << " to " << c.decimals;
}

}  // namespace
}  // namespace devir
