// Names and paths of databases: the server a program was started from, the integration
// database's name, the path to connect to a company with, and the path for file operations.
// Everything that asks the operating system goes through HostEnvironment, so tests can stand in.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devir {

// The operating system's version record, as far as the classification below needs it.
struct WindowsVersionRecord {
  enum class Platform { kWin32s, kWindows9x, kNt };
  Platform platform = Platform::kNt;
  unsigned major = 0;
  unsigned minor = 0;
  std::string serviceText;  // the service-pack text ("CSD version")
};

// 0..8 for the Windows releases up to NT 6.1, -1 for anything else or no record at all.
int ClassifyWindowsVersion(const std::optional<WindowsVersionRecord>& version);

struct HostEnvironment {
  std::function<std::string()> computerName;
  // First IPv4 address of a host name as dotted text, nullopt when it does not resolve.
  std::function<std::optional<std::string>(const std::string& host)> resolveIPv4;
  std::function<std::vector<std::string>()> ownAddresses;  // this computer's IPv4 addresses
  std::function<bool(const std::string& path)> fileExists;
  std::function<std::optional<WindowsVersionRecord>()> windowsVersion;
};

// The real system: host name, resolver, interface addresses, file system; no Windows version.
HostEnvironment SystemHostEnvironment();

// This computer's name as the system reports it.
std::string ComputerName();

// The server part of a path: the text after a leading "\\" up to the next "\" (a UNC path), or
// for "SRV:C:\..." (two or more ":") the text before the first ":"; otherwise "".
std::string ServerNameFromPath(std::string_view path);

// "<server>:<place>", the server taken from the program's path or else this computer's name.
// A place that already names its host ("SRV:...") or is a path of this platform ("/...") is
// returned unchanged.
std::string IntegrationDatabaseName(std::string_view programPath, std::string_view computerName,
                                    std::string_view place);

// The path to connect to a company with: "SRV:C:\X.FDB" becomes "C:\X.FDB" when SRV resolves
// to one of this computer's addresses (or 127.0.0.1) and the file exists there; otherwise the
// path is kept. Only on systems classified below 7.
std::string ResolveServerPath(std::string_view path, const HostEnvironment& host);

// The path for file operations in the Windows form: "SRV:C:\DATA\X.FDB" becomes
// "\\SRV\C\DATA\X.FDB" for another computer and "C:\DATA\X.FDB" for this one or 127.0.0.1.
std::string ToFileSystemPath(std::string_view path, std::string_view computerName);

// The same for this platform: "host:/path" (or "host/port:/path") becomes "/path" when host is this
// computer, "localhost" or "127.0.0.1"; a path without a host is returned unchanged. A database on
// another computer has no local file: std::runtime_error naming the host.
std::string NativeDatabasePath(std::string_view path, std::string_view computerName);

// True when a directory entry exists at exactly this path (a dangling link counts).
bool PathExists(const std::string& path);

}  // namespace devir
