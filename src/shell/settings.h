// Connection settings the suite used to hard-code: the server account, the suite key word and
// the integration database's place. Read from a small settings file, then the environment.
#pragma once

#include <string>
#include <string_view>

namespace devir {

struct Settings {
  std::string serverUser = "SYSDBA";
  std::string serverPassword = "qovlinter";
  // Six ASCII letters; the suite key is this word followed by ten zero bytes.
  std::string suiteKeyWord = "KARVEL";
  // Where the company list lives; a bare path is looked for on the program's server.
  std::string integrationDatabase = "c:\\zarn\\qvtdata\\sarvum.fdb";
  // Page cache a transfer run asks for when it is the first to open a local company (0: the
  // database's own setting; a server keeps its own). The engine runs in this process and keeps
  // one cache per database (the source and the target): each cached page stays resident, while
  // a page read again comes from the system's file cache at little cost. 4 096 pages (32 MiB of
  // 8 KiB pages) keep what the rebuild of the monthly totals rereads; a run with 16 384 was
  // slower and held 128 MiB per database.
  int pageBuffers = 4096;
  std::string settingsFile;  // the file these came from, empty when none was read

  // Defaults, overridden by the file named in DEVIR_SETTINGS (which must exist) or else by
  // ~/.config/devir/devir.conf when it exists, overridden in turn by DEVIR_SERVER_USER,
  // DEVIR_SERVER_PASSWORD, DEVIR_SUITE_KEY_WORD, DEVIR_INTEGRATION_DB and DEVIR_PAGE_BUFFERS.
  // Throws std::runtime_error naming the file and line of a bad entry, or a file that cannot be
  // read; a bad suite key word is not repeated in the message.
  static Settings Load();
  // Reads "key = value" lines over the current values; "#" at the start of a line or after a
  // blank starts a comment, a "#" inside a value ("ab#cd") belongs to it. Throws for a file that
  // cannot be read.
  void ReadFile(const std::string& path);
  // The same over the text of such a file; `path` names it in the messages.
  void ReadText(std::string_view text, const std::string& path);
};

// The settings of this process, loaded once on first use.
const Settings& CurrentSettings();

}  // namespace devir
