/*
 * Reads product versions from files and asks about the browser process around the module. A
 * version text runs from a module handle to its file name, to the fixed block of the version
 * resource and then to trimmed text, with an empty string passed along when the name or the
 * version cannot be read. The handle, the module's own version text and both process tests are
 * kept in function-level statics once known, so later calls skip the lookup.
 */
#include "addon/module/module_helpers.h"

#include <atomic>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/base/module.h"
#include "platform/base/version_info.h"
#include "platform/base/winerror.h"

namespace {

// Reads the fixed part of a file's version resource; empty when unreadable or too short.
std::optional<VS_FIXEDFILEINFO> ReadFixedVersion(const std::u16string& fileName) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(fileName.c_str(), &handle);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(fileName.c_str(), 0, size, block.data())) return std::nullopt;
  void* fixed = nullptr;
  UINT fixedLength = 0;
  if (!VerQueryValueW(block.data(), u"\\", &fixed, &fixedLength) || !fixed) return std::nullopt;
  if (fixedLength < sizeof(VS_FIXEDFILEINFO)) return std::nullopt;
  // Returned by value, since fixed points into block, which is freed on return.
  return *static_cast<const VS_FIXEDFILEINFO*>(fixed);
}

std::u16string ModuleFileName(HMODULE module) {
  WCHAR buffer[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(module, buffer, MAX_PATH);
  // A result of MAX_PATH means the name was cut short, so it counts as unreadable too.
  if (length == 0 || length >= MAX_PATH) return {};
  return std::u16string(buffer, length);
}

enum class Tristate { Unknown, Yes, No };

// An object of this file: its address always lies in the module that holds this code.
const char kModuleAnchor = 0;

}  // namespace

HINSTANCE GetAddonModule() {
  static const HINSTANCE module = [] {
    HMODULE found = nullptr;
    // Looks the module up by an address inside it rather than by name, and leaves its reference
    // count alone, so there is nothing to free afterwards.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&kModuleAnchor), &found);
    return found;
  }();
  return module;
}

std::u16string VersionTextFromProductVersion(DWORD versionMS, DWORD versionLS) {
  char text[64];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", HIWORD(versionMS), LOWORD(versionMS), HIWORD(versionLS),
                LOWORD(versionLS));
  std::u16string version(text, text + std::char_traits<char>::length(text));
  while (!version.empty() && (version.back() == u'.' || version.back() == u'0')) version.pop_back();
  if (version.find(u'.') == std::u16string::npos) version += u".0";
  return version;
}

std::u16string GetModuleVersionText() {
  // Read once: the notifier shows it at every entry, and the file does not change while loaded.
  static const std::u16string text = VersionTextOfFile(ModuleFileName(GetAddonModule()));
  return text;
}

std::u16string VersionTextOfFile(const std::u16string& fileName) {
  if (fileName.empty()) return {};
  const auto fixed = ReadFixedVersion(fileName);
  if (!fixed) return {};
  return VersionTextFromProductVersion(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
}

bool IsProtectedModeProcess() {
  static std::atomic<Tristate> known{Tristate::Unknown};
  if (known == Tristate::Unknown) {
    bool protectedMode = false;
    if (HMODULE ieframe = GetModuleHandleW(u"ieframe.dll")) {
      using QueryFn = HRESULT (*)(BOOL*);
      if (auto query = reinterpret_cast<QueryFn>(GetProcAddress(ieframe, "IEIsProtectedModeProcess"))) {
        BOOL answer = FALSE;
        protectedMode = SUCCEEDED(query(&answer)) && answer;
      }
    }
    // A missing ieframe.dll, a missing export and a failed query all count as no, and that no is
    // kept like a real answer.
    known = protectedMode ? Tristate::Yes : Tristate::No;
  }
  return known == Tristate::Yes;
}

bool IsBrowserVersion7OrLater() {
  static std::atomic<Tristate> known{Tristate::Unknown};
  if (known == Tristate::Unknown) {
    // While the version cannot be read the answer is no, and the next call tries again.
    const auto fixed = ReadFixedVersion(ModuleFileName(nullptr));
    if (!fixed) return false;
    // The major version is the high word: 0x00080000 gives 8, so the answer is yes.
    known = HIWORD(fixed->dwProductVersionMS) >= 7 ? Tristate::Yes : Tristate::No;
  }
  return known == Tristate::Yes;
}
