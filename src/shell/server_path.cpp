/*
 * Converts database places between "server:path", UNC and local paths: ServerNameFromPath and
 * IntegrationDatabaseName read or add the server, ResolveServerPath and ToFileSystemPath drop it
 * for this computer, and NativeDatabasePath throws for any other host.
 */
#include "shell/server_path.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace devir {
namespace {

size_t CountColons(std::string_view s) { return std::count(s.begin(), s.end(), ':'); }

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool SameHost(std::string_view a, std::string_view b) { return AsciiLower(a) == AsciiLower(b); }

std::optional<std::string> ResolveIPv4(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    return std::nullopt;
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> guard(found, freeaddrinfo);
  char text[INET_ADDRSTRLEN];
  const auto* addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  if (inet_ntop(AF_INET, &addr->sin_addr, text, sizeof text) == nullptr) return std::nullopt;
  return std::string(text);
}

std::vector<std::string> OwnAddresses() {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> guard(list, freeifaddrs);
  for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN];
    const auto* addr = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    if (inet_ntop(AF_INET, &addr->sin_addr, text, sizeof text) != nullptr) out.emplace_back(text);
  }
  return out;
}

// "SRV:..." names a host; a single letter before the colon is a drive ("C:\...").
bool NamesHost(std::string_view place) {
  const auto colon = place.find(':');
  // A colon at index 1 follows a drive letter, as in "C:\db", so a host needs two or more
  // characters before the colon with no slash or backslash among them: "a/b:c" names none.
  if (colon == std::string_view::npos || colon < 2) return false;
  return place.substr(0, colon).find_first_of("\\/") == std::string_view::npos;
}

}  // namespace

int ClassifyWindowsVersion(const std::optional<WindowsVersionRecord>& version) {
  if (!version) return -1;
  const auto& v = *version;
  using Platform = WindowsVersionRecord::Platform;
  if (v.platform == Platform::kWindows9x && v.major == 4) {
    if (v.minor == 0) return 0;
    // A 9x record of major 4, minor 10 gives 2 when the second character of serviceText is 'A' and
    // 1 otherwise; any pairing not tested here gives -1.
    if (v.minor == 10) return v.serviceText.size() > 1 && v.serviceText[1] == 'A' ? 2 : 1;
    if (v.minor == 90) return 3;
    return -1;
  }
  if (v.platform == Platform::kNt) {
    if (v.major <= 4) return 4;
    if (v.major == 5 && v.minor == 0) return 5;
    if (v.major == 5 && v.minor == 1) return 6;
    if (v.major == 6 && v.minor == 0) return 7;
    if (v.major == 6 && v.minor == 1) return 8;
  }
  return -1;
}

HostEnvironment SystemHostEnvironment() {
  // The version callback gives nullopt, so ClassifyWindowsVersion yields -1 for this environment.
  return HostEnvironment{
      .computerName = ComputerName,
      .resolveIPv4 = ResolveIPv4,
      .ownAddresses = OwnAddresses,
      .fileExists = PathExists,
      .windowsVersion = [] { return std::optional<WindowsVersionRecord>(); },
  };
}

std::string ComputerName() {
  char name[256] = {};
  // One byte of the zero-filled buffer is kept back, so a truncated name still ends in NUL; a
  // failed call gives "".
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

std::string ServerNameFromPath(std::string_view path) {
  // A double backslash anywhere starts a UNC name: "\\SRV\data\x.gdb" gives "SRV", and without a
  // later backslash the rest of the text is taken.
  if (const auto unc = path.find("\\\\"); unc != std::string_view::npos) {
    const auto begin = unc + 2;
    const auto end = path.find('\\', begin);
    return std::string(path.substr(begin, end == std::string_view::npos ? end : end - begin));
  }
  // Two colons mean server, drive and path: "SRV:C:\db" gives "SRV"; one colon is a drive alone
  // and gives "".
  if (CountColons(path) >= 2) return std::string(path.substr(0, path.find(':')));
  return "";
}

std::string IntegrationDatabaseName(std::string_view programPath, std::string_view computerName,
                                    std::string_view place) {
  // Other places get the program's server, or this computer, in front: "C:\db\x.gdb" for a program
  // at "\\SRV\app\p.exe" gives "SRV:C:\db\x.gdb".
  if (NamesHost(place) || place.starts_with('/')) return std::string(place);
  std::string server = ServerNameFromPath(programPath);
  if (server.empty()) server = computerName;
  return server + ":" + std::string(place);
}

std::string ResolveServerPath(std::string_view path, const HostEnvironment& host) {
  if (ClassifyWindowsVersion(host.windowsVersion()) >= 7 || CountColons(path) <= 1)
    return std::string(path);
  const auto colon = path.find(':');
  const std::string server(path.substr(0, colon));
  const std::string rest(path.substr(colon + 1));
  const auto address = host.resolveIPv4(server);
  if (!address) return std::string(path);
  const auto own = host.ownAddresses();
  const bool local =
      *address == "127.0.0.1" || std::find(own.begin(), own.end(), *address) != own.end();
  return local && host.fileExists(rest) ? rest : std::string(path);
}

std::string ToFileSystemPath(std::string_view path, std::string_view computerName) {
  if (CountColons(path) <= 1) return std::string(path);
  const std::string server = ServerNameFromPath(path);
  std::string out(path);
  const auto first = out.find(':');
  // Another host gives a UNC path with the drive colon removed: "OTHER:C:\db\x.gdb" becomes
  // "\\OTHER\C\db\x.gdb"; this computer gives "C:\db\x.gdb".
  if (!SameHost(server, computerName) && server != "127.0.0.1") {
    out[first] = '\\';
    if (const auto drive = out.find(':', first + 1); drive != std::string::npos)
      out.erase(drive, 1);
    return "\\\\" + out;
  }
  return out.substr(first + 1);
}

std::string NativeDatabasePath(std::string_view path, std::string_view computerName) {
  const auto colon = path.find(':');
  if (colon == std::string_view::npos || path.starts_with('/')) return std::string(path);
  // "host/port:" and "host/service:" name the same computer as "host:".
  const std::string_view hostName = path.substr(0, std::min(colon, path.find('/')));
  if (SameHost(hostName, computerName) || SameHost(hostName, "localhost") ||
      hostName == "127.0.0.1")
    return std::string(path.substr(colon + 1));
  throw std::runtime_error("Database '" + std::string(path) + "' lies on another computer (" +
                           std::string(hostName) + "); its file cannot be reached from here");
}

bool PathExists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as existing; errors give
  // false.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace devir
