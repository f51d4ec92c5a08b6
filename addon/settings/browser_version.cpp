/*
 * Reads the major version from the executable's version resource and remembers the verdict.
 * Threads that arrive together may each do the reading, but they store the same answer, so an
 * atomic is enough without a lock.
 */
#include "addon/settings/browser_version.h"

#include <atomic>
#include <vector>

#include "platform/base/module.h"
#include "platform/base/version_info.h"

namespace {

enum class Tristate { Undetermined, Yes, No };

// The product major version of the executable; 0 when its version cannot be read.
int ExecutableMajorVersion() {
  WCHAR name[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
  // A length of MAX_PATH means that the path was cut, and a cut path could not be trusted to name
  // this executable.
  if (length == 0 || length >= MAX_PATH) return 0;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(name, &handle);
  if (size == 0) return 0;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(name, 0, size, block.data())) return 0;
  void* fixed = nullptr;
  UINT fixedLength = 0;
  if (!VerQueryValueW(block.data(), u"\\", &fixed, &fixedLength) || !fixed || fixedLength < sizeof(VS_FIXEDFILEINFO)) return 0;
  // The major number is the high word: 0x00080000 gives 8.
  return HIWORD(static_cast<const VS_FIXEDFILEINFO*>(fixed)->dwProductVersionMS);
}

}  // namespace

bool IsBrowserVersion8OrLater() {
  static std::atomic<Tristate> known{Tristate::Undetermined};
  if (known == Tristate::Undetermined) {
    const int major = ExecutableMajorVersion();
    // Returns without storing, so a failed reading is not remembered as No.
    if (major == 0) return false;
    known = major >= 8 ? Tristate::Yes : Tristate::No;
  }
  return known == Tristate::Yes;
}
