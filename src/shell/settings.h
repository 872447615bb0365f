// Connection settings the suite used to hard-code: the server account, the suite key word and
// the integration database's place. Read from a small settings file, then the environment.
#pragma once

#include <string>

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

  // Defaults, overridden by the file named in DEVIR_SETTINGS (or ~/.config/devir/devir.conf),
  // overridden in turn by DEVIR_SERVER_USER, DEVIR_SERVER_PASSWORD, DEVIR_SUITE_KEY_WORD,
  // DEVIR_INTEGRATION_DB and DEVIR_PAGE_BUFFERS. Throws std::runtime_error naming the file and
  // line of a bad entry.
  static Settings Load();
  // Reads "key = value" lines ('#' starts a comment) over the current values.
  void ReadFile(const std::string& path);
};

// The settings of this process, loaded once on first use.
const Settings& CurrentSettings();

}  // namespace devir
