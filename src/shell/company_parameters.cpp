/*
 * Reads and rewrites a company database's settings outside its records: parameter sections come
 * from the PARAMETRE_GET procedure as name=value lines, and the schema version and the transfer
 * marks come from the first GDBINFO row. Transfer marks live as name=value lines inside the single
 * text GDBINFO.DEVIR, so each change reads the whole text, edits one line and writes it all back.
 * MarkFirstRunDone relies on ClearTransferMark not committing, so that the removal and the new
 * mark land in the same CommitRetaining.
 */
#include "shell/company_parameters.h"

#include <optional>
#include <stdexcept>

namespace devir {
namespace {

// The first row's column of "SELECT * FROM GDBINFO"; nullopt without a row.
std::optional<std::string> ReadGdbInfo(db::Transaction& tr, std::string_view column) {
  // Only the first row is read; any further GDBINFO rows are ignored, and the column is looked up
  // by the name the caller passes.
  db::Statement query(tr, "SELECT * FROM GDBINFO");
  db::Cursor rows = query.Open();
  if (!rows.Next()) return std::nullopt;
  std::string value = rows[column].AsString();
  rows.Close();
  return value;
}

}  // namespace

NameValueLines ReadParameterSection(db::Transaction& tr, int section) {
  db::Statement query(tr, "SELECT * FROM PARAMETRE_GET(?)");
  query.Set(0, section);
  db::Cursor rows = query.Open();
  // Without a row the section is an empty list of lines, which ParamFlag and ParamInt then search
  // like any other.
  if (!rows.Next()) return {};
  NameValueLines lines = SplitLines(rows["PARAMETRE"].AsString());
  rows.Close();
  return lines;
}

bool ParamFlag(db::Transaction& tr, std::string_view key) {
  return ParamFlag(ReadParameterSection(tr, kGeneralParameters), key);
}

int ParamInt(db::Transaction& tr, std::string_view key, int fallback) {
  return ParamInt(ReadParameterSection(tr, kGeneralParameters), key, fallback);
}

std::string ReadDatabaseVersion(db::Transaction& tr) {
  return ReadGdbInfo(tr, "VERSIYON").value_or("");
}

std::string ReadTransferMark(db::Transaction& tr, std::string_view key) {
  return LineValue(SplitLines(ReadGdbInfo(tr, "DEVIR").value_or("")), key);
}

void WriteTransferMark(db::Transaction& tr, std::string_view key, std::string_view value) {
  const auto text = ReadGdbInfo(tr, "DEVIR");
  if (!text)
    throw std::runtime_error("GDBINFO has no row; the transfer mark " + std::string(key) +
                             " cannot be written");
  NameValueLines lines = SplitLines(*text);
  SetLineValue(lines, key, value);
  // The UPDATE has no WHERE, so every GDBINFO row gets the text that was read from the first one.
  db::Statement update(tr, "UPDATE GDBINFO SET DEVIR = :DEVIR");
  update.Set("DEVIR", JoinLines(lines)).Execute();
  tr.CommitRetaining();
}

void ClearTransferMark(db::Transaction& tr, std::string_view key, bool commit) {
  const auto text = ReadGdbInfo(tr, "DEVIR");
  if (!text) return;
  NameValueLines lines = SplitLines(*text);
  const size_t before = lines.size();
  // Only a line that begins with exactly "key=" is removed: clearing "1000" leaves "1000_GRUP"
  // alone, because the character after the key must be '='.
  std::erase_if(lines, [&](const std::string& line) {
    return line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
           line[key.size()] == '=';
  });
  // When nothing was removed there is neither a write nor a commit.
  if (lines.size() == before) return;
  db::Statement update(tr, "UPDATE GDBINFO SET DEVIR = :DEVIR");
  update.Set("DEVIR", JoinLines(lines)).Execute();
  if (commit) tr.CommitRetaining();
}

void MarkFirstRunDone(db::Transaction& tr) {
  ClearTransferMark(tr, kFirstRunGroupsMark, false);
  WriteTransferMark(tr, kFirstRunDoneMark, "1");
}

}  // namespace devir
