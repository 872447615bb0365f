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

void LoadFilterBytes(OptionTree& tree, std::string_view bytes) {
  const NameValueLines lines = SplitLines(db::Win1254ToUtf8(bytes));
  if (lines.empty() || lines.front() != tree.name)
    throw FilterFileRefused("Yüklenenecek filitre " + std::string(FilterTreeLabel(tree)) +
                            " Aktarılsına ait değildir!");
  const std::vector<OptionNode*> rows = tree.DepthFirst();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i + 1 >= lines.size())
      throw std::runtime_error("Filtre dosyası eksik: " + std::to_string(rows.size()) +
                               " satır değer gerekirken " + std::to_string(lines.size() - 1) +
                               " satır var; ilk " + std::to_string(i) + " satır yüklendi.");
    rows[i]->value = lines[i + 1];
  }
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
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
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
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    ThrowFileError("Filtre dosyası yazılamadı", file, ec.value());
  }
}

void LoadFilterFile(OptionTree& tree, const std::filesystem::path& file) {
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) ThrowFileError("Filtre dosyası açılamadı", file, errno);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) ThrowFileError("Filtre dosyası okunamadı", file, errno);
  LoadFilterBytes(tree, bytes.str());
}

}  // namespace devir
