// `devir companies` run as a program over an integration database: listed and hidden
// companies, plain and enciphered paths, and paths that do not decode shown in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "db/database.h"
#include "shell/server_account.h"
#include "shell/settings.h"
#include "shell/suite_cipher.h"
#include "support/run_devir.h"
#include "support/test_db.h"

namespace devir {
namespace {

// The characters [from, to) of a UTF-8 line, counted as characters, without trailing blanks.
std::string Cells(const std::string& line, size_t from, size_t to) {
  // The index advances only at a byte that does not match 10xxxxxx, that is, at the first byte of
  // a character. For example, "Ş" is two bytes, and its second byte keeps the first byte's index,
  // so a multi-byte character is never split between two cells.
  std::string out;
  size_t index = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 && i > 0) ++index;
    if (index >= from && index < to) out += line[i];
  }
  // If the cell holds only blanks, find_last_not_of returns npos. Adding 1 then wraps to 0, and
  // the result is empty.
  return out.erase(out.find_last_not_of(' ') + 1);
}

// Character position of `word` in a line of ASCII captions.
size_t ColumnOf(const std::string& header, const std::string& word) {
  const size_t at = header.find(word);
  // The test throws when a caption is missing, so a changed header fails loudly instead of cutting
  // rows at wrong positions.
  if (at == std::string::npos) throw std::runtime_error("no column " + word + " in: " + header);
  // The header is ASCII, so this byte offset equals the character position that Cells counts in.
  return at;
}

struct Row {
  std::string kod, adi, gizle, path;  // path: what the list shows
};

// Rows as listed: every line after the header, cut at the header's column positions.
std::vector<Row> ParseList(const std::string& out) {
  std::vector<std::string> lines;
  // Only lines ending in '\n' are taken, so any text after the last newline is dropped.
  for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(out.substr(start, end - start));
  if (lines.empty()) throw std::runtime_error("no output");
  const std::string& header = lines.front();
  const size_t adi = ColumnOf(header, "ADI"), gizle = ColumnOf(header, "GIZLE"),
               path = ColumnOf(header, "PATH");
  std::vector<Row> rows;
  // Each row is cut as KOD up to ADI, ADI up to GIZLE, GIZLE up to PATH, and PATH to the end of
  // the line.
  for (size_t i = 1; i < lines.size(); ++i)
    rows.push_back({Cells(lines[i], 0, adi), Cells(lines[i], adi, gizle),
                    Cells(lines[i], gizle, path), Cells(lines[i], path, std::string::npos)});
  return rows;
}

TEST(CompaniesCommand, ListsCompaniesWithDecodedPaths) {
  test::TempDir dir;
  const std::string integration = dir.File("integration.fdb");
  test::CopyTemplate("integration.fdb", integration);
  struct Firma {
    std::string kod, adi;
    int gizle;
    std::string storedPath;
    std::string shown;
  };
  // The five rows cover these cases: an enciphered path that decodes, a stored path that is not
  // hexadecimal, a hexadecimal text whose size cannot be deciphered, a plain server path shown as
  // stored, and a hidden company whose code has Turkish letters.
  const std::vector<Firma> firms = {
      {"SRC", "Kaynak Ticaret A.Ş.", 0, EncodeStoredPath("/veri/şirket/kaynak.fdb"),
       "/veri/şirket/kaynak.fdb"},
      {"BOZUK", "Bozuk Yol", 0, "C:\\VERI\\BOZUK", "<Stored text is not hexadecimal"},
      {"KISA", "Kısa Şifre", 0, "05000000ABCDEF", "<Invalid buffer size for decryption>"},
      {"TGT", "Hedef Ltd.", 0, "SRV:C:\\VERI\\HEDEF.FDB", "SRV:C:\\VERI\\HEDEF.FDB"},
      {"GİZLİ", "Gizli Firma", 1, EncodeStoredPath("/veri/gizli.fdb"), "/veri/gizli.fdb"},
  };
  {
    // The rows are committed before any child process starts, so the child sees them.
    db::Attachment att = db::Attachment::Open(integration, ServerAccount());
    db::Transaction tr(att);
    for (const Firma& f : firms)
      tr.Execute("INSERT INTO FIRMA (KOD, ADI, GIZLE, PATH) VALUES (?, ?, ?, ?)",
                 {f.kod, f.adi, f.gizle, f.storedPath});
    tr.Commit();
  }

  // The child must decode with the key this process enciphered with.
  const std::string key = "DEVIR_SUITE_KEY_WORD=" + CurrentSettings().suiteKeyWord;
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    bool hiddenListed;
  };
  // The first run names the database with a flag and hides GIZLE = 1. The second run takes the
  // database from the environment and, with --all, also lists the hidden company.
  const Case cases[] = {
      {{"--integration", integration}, {key}, false},
      {{"--all"}, {key, "DEVIR_INTEGRATION_DB=" + integration}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> args{"companies"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::CommandResult r = test::RunDevir(args, c.env);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Row> rows = ParseList(r.out);
    size_t listed = 0;
    for (const Firma& f : firms) {
      auto row =
          std::find_if(rows.begin(), rows.end(), [&](const Row& x) { return x.kod == f.kod; });
      if (f.gizle != 0 && !c.hiddenListed) {
        EXPECT_EQ(row, rows.end()) << f.kod << " is hidden";
        continue;
      }
      ++listed;
      ASSERT_NE(row, rows.end()) << f.kod << " missing from:\n" << r.out;
      EXPECT_EQ(row->adi, f.adi);
      // The GIZLE column is shown as Hayır for 0 and as Evet otherwise.
      EXPECT_EQ(row->gizle, f.gizle == 0 ? "Hayır" : "Evet");
      if (f.shown.starts_with("<")) {  // an error text: its start is enough
        // For error texts only the start is compared, since the part after it can vary.
        EXPECT_TRUE(row->path.starts_with(f.shown)) << row->path;
      } else
        EXPECT_EQ(row->path, f.shown);
    }
    // Each expected company increments listed, so equal sizes mean the list holds no company
    // besides those inserted here.
    EXPECT_EQ(rows.size(), listed) << r.out;
  }
}

TEST(CompaniesCommand, MissingIntegrationDatabaseIsNamed) {
  test::TempDir dir;
  const std::string missing = dir.File("yok.fdb");
  const test::CommandResult r = test::RunDevir({"companies", "--integration", missing});
  // A missing integration file gives status 3, names the path on standard error and prints nothing
  // on standard output.
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

// The statement profile a developer asks for: the company list's query with its counts and plan.
TEST(CompaniesCommand, StatementProfileNamesTheQueriesWithTheirPlans) {
  test::TempDir dir;
  const std::string integration = dir.File("integration.fdb");
  test::CopyTemplate("integration.fdb", integration);
  const std::string profile = dir.File("profile.tsv");
  const test::CommandResult r =
      test::RunDevir({"companies", "--integration", integration}, {"DEVIR_SQL_PROFILE=" + profile});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(profile);
  std::string header, line;
  ASSERT_TRUE(std::getline(in, header));
  EXPECT_EQ(header,
            "total_s\tprepare_s\tprepares\texecute_s\texecutes\tfetch_s\tfetches\tsql\tplan");
  bool firma = false;
  while (std::getline(in, line)) {
    // Only profile lines whose query reads FIRMA and that carry a plan are checked. The test fails
    // if there is none.
    if (line.find("FIRMA") == std::string::npos || line.find("PLAN") == std::string::npos) continue;
    firma = true;
    std::vector<std::string> cells;
    // The loop stops after the cell for which find returned npos. That last cell is taken with
    // substr(start, npos), so the final column, the plan, is included.
    for (size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
      end = line.find('\t', start);
      cells.push_back(line.substr(start, end == std::string::npos ? end : end - start));
    }
    ASSERT_EQ(cells.size(), 9u) << line;
    // Index 2 is the prepares count and index 4 the executes count, as the header orders them.
    EXPECT_GE(std::stoi(cells[2]), 1) << line;  // prepared
    EXPECT_GE(std::stoi(cells[4]), 1) << line;  // opened
  }
  EXPECT_TRUE(firma) << "no query of FIRMA with its plan in the profile";
}

}  // namespace
}  // namespace devir
