/*
 * Builds the browser's string resource in memory and registers the built-in modules that carry it,
 * together with the version block of the executable. RegisterBrowserModules stores the settings
 * first, then registers; the exported function and CurrentEmulation read what it stored, from
 * whatever thread they are called on. EnsureBrowserModules does the same with default settings,
 * but only if nothing was registered before.
 */
#include "host/browser/browser_modules.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/built_in_module.h"
#include "platform/base/executable_version.h"
#include "platform/base/resource_format.h"
#include "platform/base/winerror.h"

namespace ombrix::host {
namespace {

std::mutex g_settingsLock;
EmulationSettings g_settings;
std::atomic<bool> g_protectedMode{false};
std::atomic<bool> g_registered{false};

constexpr WORD kFirstIeframeVersion = 7;

HRESULT IEIsProtectedModeProcess(BOOL* result) {
  if (result == nullptr) return E_POINTER;
  *result = g_protectedMode.load() ? TRUE : FALSE;
  return S_OK;
}

constexpr WORD kStringType = 6;

// A resource directory holding one string table block with the prompt's string.
std::vector<BYTE> StringTableResources() {
  // String tables come in blocks of 16, numbered from 1: string 8035 is in block 8035 / 16 + 1 =
  // 503, at slot 8035 % 16 = 3.
  const WORD block = static_cast<WORD>(kScriptErrorPromptString / 16 + 1);
  const unsigned slot = kScriptErrorPromptString % 16;
  std::vector<WORD> table;
  // Each of the 16 strings is a length word followed by its characters, without a terminating
  // null; an unused slot is just a zero length.
  for (unsigned i = 0; i < 16; ++i) {
    if (i != slot) {
      table.push_back(0);
      continue;
    }
    const std::u16string_view text(kScriptErrorPromptText);
    table.push_back(static_cast<WORD>(text.size()));
    table.insert(table.end(), text.begin(), text.end());
  }
  const std::size_t dataOffset = sizeof(resources::DirectoryHeader) + sizeof(resources::DirectoryEntry);
  const std::size_t dataSize = table.size() * sizeof(WORD);
  // The size is rounded up to a multiple of 4, so 101 bytes become 104, with zeros as padding.
  std::vector<BYTE> directory((dataOffset + dataSize + 3) & ~std::size_t(3), 0);
  resources::DirectoryHeader header{};
  std::memcpy(header.magic, resources::kDirectoryMagic, sizeof(header.magic));
  header.size = static_cast<DWORD>(directory.size());
  header.count = 1;
  const resources::DirectoryEntry entry{kStringType, block, resources::kEnglishUnitedStates,
                                        static_cast<DWORD>(dataOffset), static_cast<DWORD>(dataSize)};
  std::memcpy(directory.data(), &header, sizeof(header));
  std::memcpy(directory.data() + sizeof(header), &entry, sizeof(entry));
  std::memcpy(directory.data() + dataOffset, table.data(), dataSize);
  return directory;
}

}  // namespace

void RegisterBrowserModules(const EmulationSettings& settings) {
  {
    std::lock_guard lock(g_settingsLock);
    g_settings = settings;
  }
  g_protectedMode = settings.protectedMode;
  SetExecutableVersionInfo(BrowserVersionBlock(settings.browserVersion));
  // The strings go to one generation's modules only; the others are still registered, but with
  // empty resources.
  const bool ieframeStrings = settings.browserVersion.major >= kFirstIeframeVersion;
  const std::vector<BYTE> strings = StringTableResources();
  RegisterBuiltInModule({u"ieframe.dll",
                         {{"IEIsProtectedModeProcess", reinterpret_cast<FARPROC>(&IEIsProtectedModeProcess)}},
                         ieframeStrings ? strings : std::vector<BYTE>()});
  RegisterBuiltInModule({u"ieframe.dll.mui", {}, ieframeStrings ? strings : std::vector<BYTE>()});
  RegisterBuiltInModule({u"shdoclc.dll", {}, ieframeStrings ? std::vector<BYTE>() : strings});
  // Set last, so that EnsureBrowserModules does not take a registration in progress for a finished
  // one.
  g_registered = true;
}

void EnsureBrowserModules() {
  // A lock of its own, because RegisterBrowserModules takes g_settingsLock while this one is held.
  // It keeps two first callers from both registering the defaults.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  if (!g_registered) RegisterBrowserModules();
}

EmulationSettings CurrentEmulation() {
  std::lock_guard lock(g_settingsLock);
  return g_settings;
}

}  // namespace ombrix::host
