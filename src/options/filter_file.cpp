/*
 * Converts an option tree to and from a filter file: the tree's name on the first line, then one
 * value per node in depth-first order, stored in code page 1254. Saving writes a temporary file
 * and renames it over the target. Loading checks the name line first, then assigns values in the
 * same order. It also reports whether the bytes look like UTF-8, although they are always decoded
 * as 1254.
 */
#include "options/filter_file.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "db/charset.h"
#include "shell/name_value.h"

namespace devir {

std::string_view FilterTreeLabel(const OptionTree& tree) {
  return tree.kind == TreeKind::kMovements ? "Hareketler" : "Kart/Bakiye";
}

std::string FilterFileBytes(const OptionTree& tree) {
  NameValueLines lines{tree.name};
  for (const OptionNode* row : tree.DepthFirst()) lines.push_back(row->value);
  return db::Utf8ToWin1254(JoinLines(lines));
}

namespace {

// Valid UTF-8 with at least one sequence beyond ASCII. Text in code page 1254 with Turkish
// letters is practically never valid UTF-8.
bool LooksLikeUtf8(std::string_view bytes) {
  bool multibyte = false;
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // n is the count of continuation bytes implied by the lead byte. For example, 0xC5 gives n=1
    // and 0xE2 gives n=2; 9 marks a byte that cannot start a sequence.
    size_t n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 9;
    // i + n reaching the end means the sequence is cut short; a lone 0xC5 as the last byte fails
    // here.
    if (n == 9 || i + n >= bytes.size()) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    multibyte |= n > 0;
    i += n + 1;
  }
  return multibyte;
}

}  // namespace

FilterLoad LoadFilterBytes(OptionTree& tree, std::string_view bytes) {
  FilterLoad load;
  load.looksLikeUtf8 = LooksLikeUtf8(bytes);
  const NameValueLines lines = SplitLines(db::Win1254ToUtf8(bytes));
  if (lines.empty() || lines.front() != tree.name)
    throw FilterFileRefused("Yüklenenecek filitre " + std::string(FilterTreeLabel(tree)) +
                            " Aktarılsına ait değildir!");
  const std::vector<OptionNode*> rows = tree.DepthFirst();
  for (size_t i = 0; i < rows.size(); ++i) {
    // Example: three rows but only the name line and two values (lines.size() 3). At i=2 this
    // throws, and rows 0 and 1 keep their new values. Lines beyond the rows are ignored.
    if (i + 1 >= lines.size())
      throw std::runtime_error("Filtre dosyası eksik: " + std::to_string(rows.size()) +
                               " satır değer gerekirken " + std::to_string(lines.size() - 1) +
                               " satır var; ilk " + std::to_string(i) + " satır yüklendi.");
    rows[i]->value = lines[i + 1];
  }
  return load;
}

namespace {

// What failed, the file, and the system's reason (errno of the failed call), on two lines.
[[noreturn]] void ThrowFileError(std::string_view what, const std::filesystem::path& file,
                                 int error) {
  throw std::runtime_error(std::string(what) + ": " + file.string() + "\r\n" +
                           std::generic_category().message(error != 0 ? error : EIO));
}

}  // namespace

void SaveFilterFile(const OptionTree& tree, const std::filesystem::path& file) {
  const std::string bytes = FilterFileBytes(tree);
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  {
    // Cleared so that an errno left by an earlier call is not reported for this open.
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // Captured at once; the later write and close could overwrite errno.
    const int openError = out ? 0 : errno;
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (out) out.close();
    if (!out) {
      const int error = openError != 0 ? openError : errno;
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      ThrowFileError("Filtre dosyası yazılamadı", file, error);
    }
  }
  std::error_code ec;
  // The target is only replaced by a completely written file. On any failure the temporary file is
  // removed.
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    ThrowFileError("Filtre dosyası yazılamadı", file, ec.value());
  }
}

FilterLoad LoadFilterFile(OptionTree& tree, const std::filesystem::path& file) {
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) ThrowFileError("Filtre dosyası açılamadı", file, errno);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // Only a read error is checked. An empty file reaches LoadFilterBytes as empty bytes.
  if (in.bad()) ThrowFileError("Filtre dosyası okunamadı", file, errno);
  return LoadFilterBytes(tree, bytes.str());
}

}  // namespace devir
