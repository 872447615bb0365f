// `devir options` run as a program: filter files it saves load back, in the command and in the
// window's loader, with every value; bad input is refused with exit status 2 and nothing saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "options/filter_file.h"
#include "options/option_editing.h"
#include "options/transfer_options.h"
#include "support/run_devir.h"
#include "support/test_db.h"

namespace devir {
namespace {

// Reads the file in binary so that CR bytes and code page bytes compare exactly.
std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Puts the "options" subcommand in front of the arguments. The result carries the exit status
// together with the output and error text used below.
test::CommandResult RunOptions(std::vector<std::string> args) {
  args.insert(args.begin(), "options");
  return test::RunDevir(args);
}

// SetMovementRun decides which tree ActiveTree returns.
OptionTree& ActiveTree(TransferOptions& options, bool movements) {
  options.SetMovementRun(movements);
  return options.ActiveTree();
}

// One "--set" per editable row, each to a value other than its default, so that a value lost,
// shifted or mangled on the way through the file shows.
std::vector<std::string> ChangeEveryRow(const OptionTree& tree) {
  std::vector<std::string> args;
  auto change = [&](const std::string& path, const OptionNode& row) {
    std::string value;
    // A number row gets its day count plus 7, so "100" becomes "107".
    if (row.editor == EditorKind::kNumber) value = std::to_string(DayCount(row) + 7);
    // A list row gets its last allowed value, or its first value if the last one is already the
    // current value. Rows with no editor get no "--set".
    if (row.editor == EditorKind::kList)
      value = row.allowedValues.back() != row.value ? row.allowedValues.back()
                                                    : row.allowedValues.front();
    if (row.editor != EditorKind::kNone) args.insert(args.end(), {"--set", path + "=" + value});
  };
  for (const OptionNode& top : tree.rows) {
    change(top.caption, top);
    // Child paths take the "top/child" form that SetValueByPath reads.
    for (const OptionNode& child : top.children) change(top.caption + "/" + child.caption, child);
  }
  return args;
}

class OptionsCommandTest : public ::testing::TestWithParam<bool> {};

TEST_P(OptionsCommandTest, SavedFilterLoadsBackEveryValue) {
  const bool movements = GetParam();
  test::TempDir dir;
  const std::string saved = dir.File("f.dfd"), resaved = dir.File("g.dfd");
  TransferOptions defaults;
  std::vector<std::string> args = ChangeEveryRow(ActiveTree(defaults, movements));
  // Requiring more than ten changes keeps an almost empty argument list from passing the test by
  // accident.
  ASSERT_GT(args.size(), 10u);
  if (movements) args.insert(args.begin(), "--movements");
  args.insert(args.end(), {"--save", saved});

  const test::CommandResult save = RunOptions(args);
  ASSERT_EQ(save.status, 0) << save.err;

  // What the same changes give in the program's own option model.
  TransferOptions expected;
  OptionTree& expectedTree = ActiveTree(expected, movements);
  // The bound i + 1 keeps args[i + 1] in range. The "--save" pair appended last can never be
  // mistaken for a "--set".
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--set") ApplyOptionAssignment(expectedTree, args[i + 1]);

  // The window's loader reads every value back.
  TransferOptions window;
  OptionTree& loaded = ActiveTree(window, movements);
  LoadFilterFile(loaded, saved);
  const auto want = expectedTree.DepthFirst();
  const auto got = loaded.DepthFirst();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i]->value, want[i]->value) << "row " << want[i]->caption;

  // And so does the command: same tree printed, same file saved again.
  std::vector<std::string> reload{"--filter", saved, "--save", resaved};
  if (movements) reload.insert(reload.begin(), "--movements");
  const test::CommandResult load = RunOptions(reload);
  ASSERT_EQ(load.status, 0) << load.err;
  // Loading the saved file must give the same printed tree and a byte-identical file when saved
  // again.
  EXPECT_EQ(load.out, save.out);
  EXPECT_EQ(ReadBytes(resaved), ReadBytes(saved));
}

TEST_P(OptionsCommandTest, FileIsCodePage1254WithCrLf) {
  const bool movements = GetParam();
  test::TempDir dir;
  const std::string file = dir.File("f.dfd");
  std::vector<std::string> args{"--save", file};
  if (movements) args.insert(args.begin(), "--movements");
  ASSERT_EQ(RunOptions(args).status, 0);

  const std::string bytes = ReadBytes(file);
  TransferOptions options;
  const OptionTree& tree = ActiveTree(options, movements);
  size_t lines = 0;
  // Counts every LF and requires a CR right before it, so a bare LF anywhere fails the test.
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
    ++lines;
  }
  // There is one line for the tree name plus one per row, so the cards file has 1 + 48 = 49 lines.
  EXPECT_EQ(lines, 1 + tree.DepthFirst().size());
  EXPECT_TRUE(bytes.ends_with("\r\n"));
  EXPECT_TRUE(bytes.starts_with(tree.name + "\r\n"));
  // "Aktarılacak" in code page 1254: "ı" is the single byte 0xFD, not UTF-8's C4 B1.
  EXPECT_NE(bytes.find("Aktar\xFDlacak\r\n"), std::string::npos);
  // The two-byte UTF-8 form of "ı" must appear nowhere in the file.
  EXPECT_EQ(bytes.find("\xC4\xB1"), std::string::npos);
}

// A parameter of true runs each test on the movements tree, and false runs it on the cards tree.
// The instances are named after the tree they use.
INSTANTIATE_TEST_SUITE_P(BothTrees, OptionsCommandTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Movements" : "Cards"; });

TEST(OptionsCommandRefusal, BadInputExitsTwoAndSavesNothing) {
  test::TempDir dir;
  const std::string cardsFilter = dir.File("cards.dfd");
  // A valid cards filter, saved here for the case that loads it into a movements run.
  ASSERT_EQ(RunOptions({"--save", cardsFilter}).status, 0);
  {
    // Holds the tree name and a single value, fewer lines than the cards tree has rows.
    std::ofstream shortFile(dir.File("short.dfd"), std::ios::binary);
    shortFile << "FilterTree\r\nAktar\xFDlacak\r\n";
  }
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> messageParts;
  };
  // Each entry in messageParts must appear somewhere in the error text.
  const Case cases[] = {
      {{"--set", "Stok Kartları/Eksi Bakiyeler=Evet"},
       {"\"Evet\"", "\"Aktarılacak\", \"Aktarılmayacak\""}},
      // A good change before a bad one is not saved either.
      {{"--set", "Stok Kartları=Aktarılmayacak", "--set",
        "Cari Kartları/Bakiye Aktarım Şekli=Bakiye"},
       {"\"Borç Alacak Aktarılsın\", \"Bakiye Aktarılsın\", \"Vadeler/Taksitler Aktarılsın\""}},
      {{"--set", "Stok Kartları/Stok Bakiyesi=Aktarılacak"}, {"Stok Kartları/Stok Bakiyesi"}},
      {{"--set", "Firma Çek Kartları/Vadesi Geçmiş Çeklerin Gün Sayısı=on"}, {"whole number"}},
      {{"--movements", "--set", "Teknik Servis Kartları=Aktarılmayacak"}, {"cannot be changed"}},
      {{"--set", "Stok Kartları"}, {"Row/Child row=Value"}},
      {{"--movements", "--filter", cardsFilter},
       {"Yüklenenecek filitre Hareketler Aktarılsına ait değildir!"}},
      {{"--filter", dir.File("short.dfd")}, {"Filtre dosyası eksik"}},
      {{"--filter", dir.File("missing.dfd")}, {"missing.dfd"}},
      {{"--sett", "Stok Kartları=Aktarılacak"}, {"--sett", "usage"}},
      {{"--set"}, {"--set", "usage"}},
  };
  const std::string output = dir.File("out.dfd");
  for (const Case& c : cases) {
    // "--save" comes first, so even a refusal found after it must keep the file from being
    // written.
    std::vector<std::string> args{"--save", output};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::CommandResult r = RunOptions(args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(r.status, 2);
    for (const std::string& part : c.messageParts)
      EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(output));
  }
}

}  // namespace
}  // namespace devir
