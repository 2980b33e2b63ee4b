/*
 * Finds the user's, the system's and the program's directories. Environment variables count only
 * when they hold absolute paths, with fallbacks to the password database, the home folder, fixed
 * system paths and the /proc executable link.
 */
#include "linux/places.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "linux/proc_files.h"

namespace portolan::linux {
namespace {

bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// Splits a colon list and drops empty parts: "/a::/b:" gives "/a" and "/b"; a null list gives
// none.
std::vector<std::string> SplitList(const char* list) {
  std::vector<std::string> parts;
  std::string_view rest = list == nullptr ? std::string_view() : std::string_view(list);
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view part = rest.substr(0, colon);
    if (!part.empty()) {
      parts.emplace_back(part);
    }
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return parts;
}

}  // namespace

std::string AccountHomeDirectory() {
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 where the system sets no limit, so a 16384-byte buffer is used then.
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : std::size_t{16384});
  passwd entry{};
  passwd* found = nullptr;
  // Empty on a lookup error, when no entry exists, or when the entry's folder is not absolute.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      !Absolute(found->pw_dir)) {
    return {};
  }
  return found->pw_dir;
}

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); Absolute(home)) {
    return home;
  }
  return AccountHomeDirectory();
}

std::string UserDirectory(const char* variable, std::string_view underHome) {
  if (const char* value = std::getenv(variable); Absolute(value)) {
    return value;
  }
  const std::string home = HomeDirectory();
  // Without a home folder there is no fallback, so the result is empty rather than a relative
  // path.
  return home.empty() ? std::string() : home + "/" + std::string(underHome);
}

std::vector<std::string> DataDirectories() {
  std::vector<std::string> directories;
  if (std::string user = UserDirectory("XDG_DATA_HOME", ".local/share"); !user.empty()) {
    directories.push_back(std::move(user));
  }
  std::vector<std::string> system;
  for (std::string& directory : SplitList(std::getenv("XDG_DATA_DIRS"))) {
    // front() is safe since SplitList never returns empty parts; relative entries are dropped.
    if (directory.front() == '/') {
      system.push_back(std::move(directory));
    }
  }
  // The defaults apply only when no absolute entry was left.
  if (system.empty()) {
    system = {"/usr/local/share", "/usr/share"};
  }
  directories.insert(directories.end(), system.begin(), system.end());
  return directories;
}

// Empty entries are dropped, so an empty PATH entry does not stand for the current directory here.
std::vector<std::string> ExecutableSearchPath() { return SplitList(std::getenv("PATH")); }

std::string RuntimeDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return Absolute(runtime) ? std::string(runtime) : std::string();
}

std::string ExecutableDirectory(const std::string& exeLink) {
  const std::optional<std::string> target = ReadLink(exeLink);
  if (!target) {
    return {};
  }
  const std::size_t slash = target->rfind('/');
  // Keeps the trailing slash: "/opt/p/bin" gives "/opt/p/". A target without a slash gives empty.
  return slash == std::string::npos ? std::string() : target->substr(0, slash + 1);
}

std::string LinuxPlaces::ProgramDirectory() { return ExecutableDirectory(); }

std::string LinuxPlaces::SystemDirectory() { return "/usr/sbin"; }

std::vector<std::string> LinuxPlaces::SystemDirectories() {
  return {SystemDirectory(), "/sbin", "/usr/lib/systemd", "/usr/libexec"};
}

std::string LinuxPlaces::HelpFileName() { return "help/index.html"; }

}  // namespace portolan::linux
