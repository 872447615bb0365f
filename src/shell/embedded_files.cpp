/*
 * Looks up built-in files by walking EmbeddedFileTable up to the entry whose name is null,
 * matching one name exactly for its text or every name by prefix.
 */
#include "shell/embedded_files.h"

#include <stdexcept>

namespace devir {

std::string_view EmbeddedFileText(std::string_view name) {
  for (const EmbeddedFile* f = EmbeddedFileTable(); f->name; ++f)
    if (name == f->name) return {f->text, f->size};
  throw std::runtime_error("no built-in file " + std::string(name));
}

std::vector<std::string> EmbeddedFileNames(std::string_view prefix) {
  std::vector<std::string> names;
  for (const EmbeddedFile* f = EmbeddedFileTable(); f->name; ++f)
    if (std::string_view(f->name).substr(0, prefix.size()) == prefix) names.emplace_back(f->name);
  return names;
}

}  // namespace devir
