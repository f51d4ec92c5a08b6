/*
 * Maps Windows paths to host paths and back. Drive c is a folder chosen from the environment and
 * created on demand; drive z is the whole host file system. On the way in, separators are unified,
 * the path is split into components and these are resolved one by one, without regard to case when
 * a drive letter was given. On the way out, paths under the drive folder become c: paths and the
 * others z: paths.
 */
#include "platform/base/drive_map.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/base/text_conversion.h"

namespace ombrix {

namespace {

namespace fs = std::filesystem;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Letters compared without case as the file system would; other characters as they are.
char16_t FoldCase(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  // Covers the accented Latin-1 letters: 0xE9 folds to 0xC9. 0xF7 is the division sign, which has
  // no upper case.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  return c;
}

bool SameNameWithoutCase(const std::string& a, const std::string& b) {
  const std::u16string wa = Utf8ToWide(a), wb = Utf8ToWide(b);
  return std::equal(wa.begin(), wa.end(), wb.begin(), wb.end(),
                    [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

// The entry of a folder that is called name: that exact entry when it exists, otherwise the
// first (in sorted order) whose name matches without case.
std::optional<std::string> FindEntry(const fs::path& folder, const std::string& name) {
  std::error_code error;
  // symlink_status does not follow links, so a dangling link still counts as an existing entry.
  if (fs::symlink_status(folder / name, error).type() != fs::file_type::not_found) return name;
  std::vector<std::string> matches;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string entry = it->path().filename().string();
    if (SameNameWithoutCase(entry, name)) matches.push_back(std::move(entry));
  }
  if (matches.empty()) return std::nullopt;
  // Directories list entries in no fixed order, so taking the smallest makes the choice
  // repeatable: README wins over Readme.
  return *std::min_element(matches.begin(), matches.end());
}

std::vector<std::string> Components(std::string_view rest) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= rest.size()) {
    const std::size_t end = std::min(rest.find('/', start), rest.size());
    const std::string_view part = rest.substr(start, end - start);
    // Resolved on the text alone, without looking at the disk: "a/./b/../c" gives a and c. At a
    // drive's root, ".." stays at the root.
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

fs::path Resolve(const fs::path& root, const std::vector<std::string>& parts, bool ignoreCase) {
  fs::path result = root;
  bool exists = true;
  for (const auto& part : parts) {
    std::optional<std::string> entry;
    if (exists && ignoreCase) entry = FindEntry(result, part);
    // Once one part is missing, nothing below it can exist, so the remaining parts are appended as
    // written. This lets a path name a file yet to be created: with only Windows present,
    // "WINDOWS/New/x" becomes Windows/New/x. Without ignoreCase no lookup takes place.
    exists = entry.has_value();
    result /= entry.value_or(part);
  }
  return result;
}

}  // namespace

fs::path DriveCDirectory() {
  fs::path drive = Environment("OMBRIX_DRIVE_C");
  if (drive.empty()) {
    fs::path data = Environment("XDG_DATA_HOME");
    if (data.empty()) data = fs::path(Environment("HOME")) / ".local/share";
    drive = data / "ombrix/drive_c";
  }
  std::error_code error;
  drive = fs::absolute(drive, error).lexically_normal();
  if (!fs::exists(drive, error)) {
    // mkdir makes one level only, so the parents come first. The drive folder itself is made
    // separately to give it access for its owner alone.
    fs::create_directories(drive.parent_path(), error);
    ::mkdir(drive.c_str(), 0700);
  }
  // A path ending in a slash has no file name; dropping that empty last part gives callers the
  // same form either way.
  if (drive.has_filename()) return drive;
  return drive.parent_path();
}

std::optional<fs::path> HostPathFromWindowsPath(std::u16string_view windowsPath) {
  std::string path = WideToUtf8(windowsPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  // An embedded null would cut the path short in system calls.
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;

  const bool hasDrive = path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
  if (hasDrive) {
    const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
    if (drive != 'c' && drive != 'z') return std::nullopt;
    const fs::path root = drive == 'c' ? DriveCDirectory() : fs::path("/");
    return Resolve(root, Components(std::string_view(path).substr(2)), true);
  }
  // Backslashes are already slashes here, so this turns away network paths such as \\server\share.
  if (path.starts_with("//")) return std::nullopt;
  if (path.starts_with("/")) return Resolve("/", Components(path), false);
  std::error_code error;
  return Resolve(fs::current_path(error), Components(path), false);
}

std::u16string WindowsPathFromHostPath(const fs::path& path) {
  std::error_code error;
  const fs::path normal = fs::absolute(path, error).lexically_normal();
  const fs::path inDrive = normal.lexically_relative(DriveCDirectory());
  const bool insideDrive = !inDrive.empty() && *inDrive.begin() != "..";
  std::string text = insideDrive ? "c:/" + (inDrive == "." ? std::string() : inDrive.string())
                                 : "z:" + normal.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return Utf8ToWide(text);
}

}  // namespace ombrix
