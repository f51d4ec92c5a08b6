// `ombrix reg export|set|delete`: the registry for people and scripts, in the registry
// editor's export text.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/cli/subcommand.h"
#include "platform/base/text_conversion.h"
#include "platform/base/winerror.h"
#include "platform/registry/database_location.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_export.h"
#include "platform/registry/registry_key_path.h"

namespace ombrix::cli {
namespace {

using registry::RegistryKeyPath;

constexpr int kFailure = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: ombrix reg export [--registry FILE] [KEY]\n"
    "       ombrix reg set [--registry FILE] KEY NAME TYPE DATA\n"
    "       ombrix reg delete [--registry FILE] KEY [NAME]\n"
    "KEY is HKEY_CLASSES_ROOT, HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE (or HKCR, HKCU, HKLM) and a path;\n"
    "NAME is a value's name, \"\" or @ for the default value; TYPE is REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ\n"
    "(entries separated by \\0), REG_DWORD (decimal or 0x hex), REG_BINARY or REG_NONE (hex bytes).\n";

int Usage(const char* problem) {
  std::fprintf(stderr, "ombrix reg: %s\n%s", problem, kUsageText);
  return kUsage;
}

// Covers the codes a user can act on; any other reads "error", and Fail prints the number beside
// it.
std::string ErrorText(LONG code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND: return "no such key or value";
    case ERROR_PATH_NOT_FOUND: return "the database's folder does not exist";
    case ERROR_ACCESS_DENIED: return "access denied (the database or its folder is read-only, or the key is protected)";
    case ERROR_LOCK_VIOLATION: return "the database is locked by another process";
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_OUTOFMEMORY: return "out of memory";
    case ERROR_INVALID_PARAMETER: return "invalid key path or argument";
    case ERROR_CANTOPEN: return "the database cannot be opened";
    case ERROR_REGISTRY_CORRUPT: return "the database file is damaged or is no registry database";
    case ERROR_REGISTRY_IO_FAILED: return "the database could not be read or written";
    case ERROR_KEY_DELETED: return "the key was deleted meanwhile";
    default: return "error";
  }
}

// Returns the failure exit code, so that an action can report and leave in one statement. The
// registry file is named because --registry may have changed which one is in use.
int Fail(const std::string& what, LONG code) {
  std::fprintf(stderr, "ombrix reg: %s: %s (error %ld; registry %s)\n", what.c_str(), ErrorText(code).c_str(),
               static_cast<long>(code), registry::CurrentDatabaseLocation().file.c_str());
  return kFailure;
}

// Closes the key on every way out of an action. The key stays null when opening fails, and then
// nothing is closed.
struct KeyCloser {
  HKEY key = nullptr;
  ~KeyCloser() {
    if (key) RegCloseKey(key);
  }
};

// The sizes are compared first, which also keeps strncasecmp within both views, as these need not
// end in a NUL.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Commas and spaces are dropped before the digits are paired, so "0a,1b", "0a 1b" and "0a1b" all
// give the bytes 0x0A 0x1B. Empty text gives an empty list, which is a valid value, unlike
// nothing, which means bad input.
std::optional<std::vector<BYTE>> HexBytes(std::string_view text) {
  std::vector<BYTE> bytes;
  std::string digits;
  for (const char c : text) {
    if (c == ',' || c == ' ') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    digits += c;
  }
  // An odd digit would leave the last byte half given, so "abc" is refused rather than padded.
  if (digits.size() % 2 != 0) return std::nullopt;
  for (std::size_t at = 0; at < digits.size(); at += 2)
    bytes.push_back(static_cast<BYTE>(std::stoul(digits.substr(at, 2), nullptr, 16)));
  return bytes;
}

// Appends the UTF-16 code units and a two-byte terminator, which counts as part of the stored
// data: "ab" takes six bytes.
void AppendText(std::vector<BYTE>& bytes, std::u16string_view text) {
  const auto* begin = reinterpret_cast<const BYTE*>(text.data());
  bytes.insert(bytes.end(), begin, begin + text.size() * sizeof(char16_t));
  bytes.push_back(0);
  bytes.push_back(0);
}

std::optional<DWORD> DwordValue(const std::string& text) {
  // strtoull accepts a minus sign and wraps the number round, so a leading one is refused here.
  if (text.empty() || text.front() == '-') return std::nullopt;
  // strtoull sets errno on overflow but does not clear it on success, so an older error would
  // otherwise look like a failed conversion.
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  // The whole text must be consumed and fit 32 bits: "0x1F" gives 31 and 4294967295 passes, while
  // "12x" and 4294967296 are refused.
  if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<DWORD>(value);
}

// The value's type and bytes from the command line, as the registry stores them.
std::optional<std::pair<DWORD, std::vector<BYTE>>> ValueFromArguments(std::string_view type,
                                                                      const std::string& data) {
  std::vector<BYTE> bytes;
  if (EqualsIgnoringCase(type, "REG_SZ") || EqualsIgnoringCase(type, "REG_EXPAND_SZ")) {
    AppendText(bytes, Utf8ToWide(data));
    return std::pair{EqualsIgnoringCase(type, "REG_SZ") ? REG_SZ : REG_EXPAND_SZ, bytes};
  }
  if (EqualsIgnoringCase(type, "REG_MULTI_SZ")) {
    // The separator is the two typed characters backslash and 0, hence the step of two. For a\0b,
    // "a" ends at 1, the next search starts at 3, finds no separator and takes "b" up to the size,
    // 4; start then becomes 6 and the loop ends.
    for (std::size_t start = 0; start <= data.size();) {
      const std::size_t end = std::min(data.find("\\0", start), data.size());
      // Empty entries are skipped, because an empty string marks the end of the list and would
      // hide the entries after it.
      if (end > start) AppendText(bytes, Utf8ToWide(data.substr(start, end - start)));
      start = end + 2;
    }
    // The list's own terminator. One-letter entries a and b make ten bytes in all, and empty data
    // leaves just these two.
    AppendText(bytes, u"");
    return std::pair{REG_MULTI_SZ, bytes};
  }
  if (EqualsIgnoringCase(type, "REG_DWORD")) {
    const std::optional<DWORD> value = DwordValue(data);
    if (!value) return std::nullopt;
    // The four bytes are copied in the machine's own byte order.
    const auto* begin = reinterpret_cast<const BYTE*>(&*value);
    return std::pair{REG_DWORD, std::vector<BYTE>(begin, begin + sizeof(DWORD))};
  }
  const bool binary = EqualsIgnoringCase(type, "REG_BINARY");
  // The type is checked before the data, so an unknown type gives nothing whatever its data is.
  if (!binary && !EqualsIgnoringCase(type, "REG_NONE")) return std::nullopt;
  const std::optional<std::vector<BYTE>> hex = HexBytes(data);
  if (!hex) return std::nullopt;
  return std::pair{binary ? REG_BINARY : REG_NONE, *hex};
}

// Both "@" and an empty argument give the empty name, which stands for the key's default value.
std::u16string ValueName(const std::string& argument) { return argument == "@" ? u"" : Utf8ToWide(argument); }

// Without a key the three hives are exported one after another under a single header.
int Export(const std::vector<std::string>& operands) {
  if (operands.size() > 1) return Usage("export takes at most one key");
  std::vector<RegistryKeyPath> keys;
  if (operands.empty()) {
    keys = {{HKEY_CLASSES_ROOT, u""}, {HKEY_CURRENT_USER, u""}, {HKEY_LOCAL_MACHINE, u""}};
  } else {
    const auto key = registry::ParseRegistryKeyPath(Utf8ToWide(operands[0]));
    if (!key) return Usage("unknown hive in the key path");
    keys.push_back(*key);
  }
  std::string text(registry::kExportHeader);
  text += "\n";
  for (const RegistryKeyPath& key : keys) {
    // The text is gathered in memory and written after the last key, so a failure midway leaves
    // standard output empty instead of holding half an export.
    if (const LONG result = registry::ExportKey(key, text); result != ERROR_SUCCESS)
      return Fail("cannot export " + WideToUtf8(registry::FullKeyPath(key)), result);
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

int Set(const std::vector<std::string>& operands) {
  if (operands.size() != 4) return Usage("set takes KEY NAME TYPE DATA");
  const auto key = registry::ParseRegistryKeyPath(Utf8ToWide(operands[0]));
  if (!key) return Usage("unknown hive in the key path");
  // The value is parsed before the key is created, so a bad type or bad data does not leave a new
  // empty key behind.
  const auto value = ValueFromArguments(operands[2], operands[3]);
  if (!value) return Usage("unknown type, or data that does not fit it");
  KeyCloser opened;
  const std::string where = WideToUtf8(registry::FullKeyPath(*key));
  // Creates the key if it is missing and opens it if it exists, asking only for the right to set
  // values.
  if (const LONG created = RegCreateKeyExW(key->hive, key->subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_SET_VALUE, nullptr, &opened.key, nullptr);
      created != ERROR_SUCCESS)
    return Fail("cannot create " + where, created);
  const auto& [type, bytes] = *value;
  if (const LONG set = RegSetValueExW(opened.key, ValueName(operands[1]).c_str(), 0, type, bytes.data(),
                                      static_cast<DWORD>(bytes.size()));
      set != ERROR_SUCCESS)
    return Fail("cannot set " + operands[1] + " in " + where, set);
  return 0;
}

int Delete(const std::vector<std::string>& operands) {
  if (operands.empty() || operands.size() > 2) return Usage("delete takes KEY [NAME]");
  const auto key = registry::ParseRegistryKeyPath(Utf8ToWide(operands[0]));
  if (!key) return Usage("unknown hive in the key path");
  const std::string where = WideToUtf8(registry::FullKeyPath(*key));
  // A key alone removes the whole tree below it; with a name, just that value goes and the key
  // stays.
  if (operands.size() == 1) {
    // An empty subkey would aim the tree deletion at the hive's root, so it is refused before the
    // call.
    if (key->subkey.empty()) return Usage("a hive itself cannot be deleted");
    const LONG deleted = RegDeleteTreeW(key->hive, key->subkey.c_str());
    return deleted == ERROR_SUCCESS ? 0 : Fail("cannot delete " + where, deleted);
  }
  KeyCloser opened;
  // Opened, not created: deleting a value from a missing key is reported as an error and does not
  // bring the key into being.
  if (const LONG result = RegOpenKeyExW(key->hive, key->subkey.c_str(), 0, KEY_SET_VALUE, &opened.key);
      result != ERROR_SUCCESS)
    return Fail("cannot open " + where, result);
  const LONG deleted = RegDeleteValueW(opened.key, ValueName(operands[1]).c_str());
  return deleted == ERROR_SUCCESS ? 0 : Fail("cannot delete " + operands[1] + " in " + where, deleted);
}

// Options are taken out wherever they stand after the action, and the rest become operands in
// their order. The action runs after the loop, so --registry works behind the key as well as
// before it.
int RunReg(std::span<char* const> args) {
  if (args.empty()) return Usage("missing action");
  const std::string_view action = args[0];
  std::vector<std::string> operands;
  for (std::size_t index = 1; index < args.size(); ++index) {
    const std::string_view arg = args[index];
    if (arg == "--registry") {
      if (++index == args.size()) return Usage("--registry needs a file");
      // The last argument, 1, replaces a value inherited from the environment, so the option wins
      // over it.
      setenv("OMBRIX_REGISTRY", args[index], 1);
    } else if (arg.starts_with("--registry=")) {
      // 11 is the length of "--registry=".
      setenv("OMBRIX_REGISTRY", std::string(arg.substr(11)).c_str(), 1);
    } else {
      operands.emplace_back(arg);
    }
  }
  if (action == "export") return Export(operands);
  if (action == "set") return Set(operands);
  if (action == "delete") return Delete(operands);
  return Usage("unknown action");
}

const SubcommandRegistration registration({"reg", "export|set|delete [--registry FILE] KEY ...",
                                           "show or change the registry", RunReg});

}  // namespace
}  // namespace ombrix::cli
