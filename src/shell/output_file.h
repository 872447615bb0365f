// Files written for the user (a run's report, the mismatched-balance list, the tie-out and the
// check): whole or not at all, so that a full disk or a folder gone leaves no half file.
#pragma once

#include <string>
#include <string_view>

namespace devir {

// Writes `text` into a new file beside `file` and renames it over `file` once it is complete on
// disk: a reader never finds it half written, and a failure leaves what stood there before (the
// new file is removed again). An existing file keeps its permissions. Throws std::runtime_error
// naming the file and the system's reason ("Dosya yazılamadı: <file>" CR LF <reason>).
void WriteWholeFile(const std::string& file, std::string_view text);

}  // namespace devir
