// Text files built into the program: the company and integration schema and the scripts a
// transfer run installs. Names are relative to the source tree ("schema/company/00_x.sql").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace devir {

struct EmbeddedFile {
  const char* name;
  const char* text;
  size_t size;
};

// Null-terminated table, sorted by name.
const EmbeddedFile* EmbeddedFileTable();

// The file's text; throws std::runtime_error when there is no such file.
std::string_view EmbeddedFileText(std::string_view name);
// Names beginning with `prefix`, in name order.
std::vector<std::string> EmbeddedFileNames(std::string_view prefix);

}  // namespace devir
