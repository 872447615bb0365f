/*
 * Tests saving and loading option-tree filter files. A file holds the tree's name, then each row's
 * value in depth-first order, in code page 1254 with CR LF line ends, and it loads back into a
 * tree. The helpers build the expected bytes on their own: Values lists row values in file order,
 * DefaultLines puts the tree name in front, and Cp1254 turns the Turkish letters the test texts
 * use into single bytes. Each test gets its own temporary folder, a trees_ set it may change, and
 * a const defaults_ set to compare against.
 */
#include "options/filter_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "options/option_editing.h"
#include "shell/name_value.h"

namespace devir {
namespace {

// The rows' values in DepthFirst order, which is the order the file holds them, so comparing two
// of these lists checks every row at once.
std::vector<std::string> Values(const OptionTree& tree) {
  std::vector<std::string> out;
  for (const OptionNode* row : tree.DepthFirst()) out.push_back(row->value);
  return out;
}

// Value lines of a file for `tree` made of its default values, as text (UTF-8, LF-free).
NameValueLines DefaultLines(const OptionTree& tree) {
  NameValueLines lines{tree.name};
  for (const std::string& v : Values(tree)) lines.push_back(v);
  return lines;
}

// Looks at each two-byte window of the joined text; a listed two-byte UTF-8 letter becomes its
// single byte, and any other byte is copied alone. Only these six letters are mapped. JoinLines
// must end every line with CR LF, since a later test compares saved bytes with this text whole.
std::string Cp1254(const NameValueLines& lines) {
  // "ı" is 0xFD, "ş" 0xFE, "ğ" 0xF0, "ö" 0xF6, "ü" 0xFC in code page 1254.
  std::string text = JoinLines(lines);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string two = text.substr(i, 2);
    if (two == "ı")
      out += '\xFD';
    else if (two == "ş")
      out += '\xFE';
    else if (two == "ğ")
      out += '\xF0';
    else if (two == "ö")
      out += '\xF6';
    else if (two == "ü")
      out += '\xFC';
    else if (two == "Ç")
      out += '\xC7';
    else {
      out += text[i];
      continue;
    }
    // Skips the letter's second byte; the unmatched branch's continue avoids this so it uses up
    // one byte only.
    ++i;
  }
  return out;
}

class FilterFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test name make the folder unique to this test, and TearDown removes
    // it with everything in it.
    dir_ = std::filesystem::temp_directory_path() /
           ("devir_filter_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir_;
  // Tests load into and change trees_; defaults_ is built separately and never changed, so it
  // keeps every default value for comparison.
  OptionTrees trees_ = BuildOptionTrees();
  const OptionTrees defaults_ = BuildOptionTrees();
};

TEST_F(FilterFileTest, SavedValuesLoadBackIntoAFreshTree) {
  for (OptionTree* tree : {&trees_.cards, &trees_.movements}) {
    SCOPED_TRACE(tree->name);
    // Change every row (value rows to their last allowed word or another number).
    for (OptionNode* row : tree->DepthFirst()) {
      // List rows take their last allowed word and number rows take "7"; rows of other editors
      // keep their values.
      if (row->editor == EditorKind::kList) row->value = row->allowedValues.back();
      if (row->editor == EditorKind::kNumber) row->value = "7";
    }
    const std::filesystem::path file = dir_ / (tree->name + ".dfd");
    SaveFilterFile(*tree, file);
    SaveFilterFile(*tree, file);  // an existing file is replaced

    OptionTrees fresh = BuildOptionTrees();
    // The target is a fresh tree of the same kind, because the other tree refuses this file.
    OptionTree& target = tree->kind == TreeKind::kCards ? fresh.cards : fresh.movements;
    LoadFilterFile(target, file);
    EXPECT_EQ(Values(target), Values(*tree));
    // Loading sets values without marking any row as edited.
    for (const OptionNode* row : target.DepthFirst()) EXPECT_FALSE(row->edited);
  }
}

TEST_F(FilterFileTest, FileIsCodePage1254WithCrLfInDepthFirstOrder) {
  const std::filesystem::path file = dir_ / "cards.dfd";
  SaveFilterFile(trees_.cards, file);
  const std::string bytes = ReadBytes(file);
  EXPECT_EQ(bytes, Cp1254(DefaultLines(defaults_.cards)));
  // The name line comes first, then the first rows' values in file order.
  EXPECT_TRUE(bytes.starts_with("FilterTree\r\nAktar\xFDlacak\r\nOlu\xFEturulacak\r\n"));
  size_t lines = 0;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n') {
      ++lines;
      // Each LF must follow a CR. i is never 0 here because the file starts with the tree name.
      EXPECT_EQ(bytes[i - 1], '\r') << "line " << lines;
    }
  // This is the name line plus one line for each depth-first row of the cards tree.
  EXPECT_EQ(lines, 49u);

  SaveFilterFile(trees_.movements, dir_ / "movements.dfd");
  const std::string movements = ReadBytes(dir_ / "movements.dfd");
  // The movement tree's first row is a grouping row, so its value line is empty.
  EXPECT_TRUE(movements.starts_with("HareketFilterTree\r\n\r\nAktar\xFDlacak\r\n"))
      << "a grouping row gives an empty line";
}

TEST_F(FilterFileTest, FileOfTheOtherRunIsRefusedAndChangesNothing) {
  NameValueLines lines = DefaultLines(defaults_.movements);
  // Only one value changes; the first line still names the movement tree. That name is what makes
  // the load refuse, and the cards tree must stay at its defaults.
  lines[2] = "Aktarılmayacak";
  try {
    LoadFilterBytes(trees_.cards, Cp1254(lines));
    FAIL() << "a movement filter loaded into the cards tree";
  } catch (const FilterFileRefused& e) {
    EXPECT_EQ(std::string(e.what()), "Yüklenenecek filitre Kart/Bakiye Aktarılsına ait değildir!");
  }
  EXPECT_EQ(Values(trees_.cards), Values(defaults_.cards));

  try {
    LoadFilterBytes(trees_.movements, Cp1254(DefaultLines(defaults_.cards)));
    FAIL() << "a cards filter loaded into the movement tree";
  } catch (const FilterFileRefused& e) {
    EXPECT_EQ(std::string(e.what()), "Yüklenenecek filitre Hareketler Aktarılsına ait değildir!");
  }
  // Empty input is refused, and so is a name that differs only in case, so the name line must
  // match exactly.
  EXPECT_THROW(LoadFilterBytes(trees_.cards, ""), FilterFileRefused);
  EXPECT_THROW(LoadFilterBytes(trees_.cards, "filtertree\r\n"), FilterFileRefused);
}

TEST_F(FilterFileTest, ShortFileStopsWithRowsReadKeepingTheirValues) {
  NameValueLines lines{"FilterTree"};
  for (int i = 0; i < 10; ++i) lines.push_back("X" + std::to_string(i));
  // Ten values for a tree with more rows: the load throws after setting the first ten rows, and
  // those rows keep what they read.
  EXPECT_THROW(LoadFilterBytes(trees_.cards, JoinLines(lines)), std::runtime_error);
  const std::vector<OptionNode*> rows = trees_.cards.DepthFirst();
  const std::vector<std::string> before = Values(defaults_.cards);
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i]->value, i < 10 ? "X" + std::to_string(i) : before[i]) << i;
}

TEST_F(FilterFileTest, ExtraLinesIgnoredAndUnknownValuesLoadedAsTheyAre) {
  NameValueLines lines = DefaultLines(defaults_.movements);
  // lines[0] is the name, so lines[n] belongs to the nth depth-first row; lines[2] is Row(1, 1)
  // and lines[12] is Row(3, 2).
  lines[2] = "Belki";                 // Eksi Bakiyeler: not one of its words
  lines[12] = "on beş";               // a day count that is no number
  lines.push_back("Aktarılmayacak");  // beyond the last row
  lines.push_back("");
  // The extra "\n\r\n" adds more line ends, which are ignored along with the extra lines.
  LoadFilterBytes(trees_.movements, Cp1254(lines) + "\n\r\n");  // LF and CR LF both end lines
  EXPECT_EQ(trees_.movements.Row(1, 1).value, "Belki");
  EXPECT_EQ(trees_.movements.Row(3, 2).value, "on beş");
  // A day-count value that is not a number reads as 0.
  EXPECT_EQ(DayCount(trees_.movements.Row(3, 2)), 0);
  // Unchanged later rows keep their defaults, so the odd values did not shift later rows.
  EXPECT_EQ(trees_.movements.Row(9, 1).value, "100");
}

// Loaded as they stand, but named: each row whose value no editor offers, with its captions.
TEST_F(FilterFileTest, ValuesNoEditorOffersAreListedWithTheirRows) {
  // Every default value is one its editor offers.
  EXPECT_TRUE(ValuesOutsideLists(defaults_.cards).empty());
  EXPECT_TRUE(ValuesOutsideLists(defaults_.movements).empty());

  // The file line of a row of HareketFilterTree.
  const auto line = [&](std::string_view path) {
    // The lambda copies the tree so that find compares pointers within one tree. The row's 1-based
    // depth-first position is its index in lines, because lines[0] is the name.
    OptionTree tree = defaults_.movements;
    const OptionNode* row = FindRowByPath(tree, path);
    const auto rows = tree.DepthFirst();
    return static_cast<size_t>(std::find(rows.begin(), rows.end(), row) - rows.begin()) + 1;
  };
  const std::string stock = "Stok Kartları", negative = "Stok Kartları/Eksi Bakiyeler",
                    orderDays = "Sipariş/Kapanmamış Sipariş Fişlerinin Gün sayısı",
                    planDays = "Üretim Planlama Fişleri/Planlanmış Üretim Fişlerinin Gün Sayısı",
                    chequeDays = "Müşteri Çek Kartları/Vadesi Geçmiş Eldeki Çeklerin Gün Sayısı",
                    bondDays = "Müşteri Senet Kartları/Vadesi Geçmiş Eldeki Senetlerin Gün Sayısı";
  NameValueLines lines = DefaultLines(defaults_.movements);
  lines[line(stock)] = "Aktarılmayacak";  // a row a movement run cannot change
  lines[line(negative)] = "Belki";        // not one of its words
  lines[line(orderDays)] = "abc";         // day counts: no number, negative, too long
  lines[line(planDays)] = "-5";
  lines[line(chequeDays)] = "123456789012345678901";
  // 99999 is absent from the expected list, while the 21-digit count is listed.
  lines[line(bondDays)] = "99999";  // the largest the editor takes
  LoadFilterBytes(trees_.movements, Cp1254(lines));
  const auto outside = ValuesOutsideLists(trees_.movements);
  std::vector<std::string> rows;
  for (const ValueOutsideList& v : outside) rows.push_back(v.row + "=" + v.value);
  EXPECT_EQ(rows, (std::vector<std::string>{stock + "=Aktarılmayacak", negative + "=Belki",
                                            orderDays + "=abc", planDays + "=-5",
                                            chequeDays + "=123456789012345678901"}));
  // The description names each row by its path, followed by its value in quotes.
  EXPECT_NE(DescribeValuesOutsideLists(outside).find(negative + ": \"Belki\""), std::string::npos);
}

// A file some editor saved in UTF-8: its Turkish letters come in as two characters each, so the
// words no longer match; the load says what happened.
TEST_F(FilterFileTest, Utf8FileIsLoadedAsItStandsAndRecognised) {
  const std::string utf8 = JoinLines(DefaultLines(defaults_.cards));
  // The UTF-8 bytes still decode as code page 1254, so the load succeeds; the letters become two
  // characters each and are flagged by looksLikeUtf8.
  const FilterLoad load = LoadFilterBytes(trees_.cards, utf8);
  EXPECT_TRUE(load.looksLikeUtf8);
  EXPECT_NE(trees_.cards.Row(1).value, "Aktarılacak");
  EXPECT_FALSE(ValuesOutsideLists(trees_.cards).empty());
  // A real code page 1254 file of the same lines is not flagged.
  EXPECT_FALSE(LoadFilterBytes(trees_.cards, Cp1254(DefaultLines(defaults_.cards))).looksLikeUtf8);
}

TEST_F(FilterFileTest, BytesOutsideCodePage1254AreRefusedBeforeAnyChange) {
  NameValueLines lines = DefaultLines(defaults_.cards);
  // lines[1] is the first row's value. Unlike the short file, this load is refused before any row
  // is set.
  lines[1] = "A\x81";  // undefined in code page 1254
  EXPECT_THROW(LoadFilterBytes(trees_.cards, JoinLines(lines)), std::runtime_error);
  EXPECT_EQ(Values(trees_.cards), Values(defaults_.cards));
}

TEST_F(FilterFileTest, MissingFileIsAnErrorNamingIt) {
  try {
    // The error message must contain the file's name.
    LoadFilterFile(trees_.cards, dir_ / "none.dfd");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("none.dfd"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace devir
