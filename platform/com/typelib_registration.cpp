/*
 * Writes and removes the registry keys that describe a type library. Both public functions build a
 * RegistryBatch first, stop if its status is an error, make their changes through the small
 * helpers and call Commit last, so a failure on the way returns before the commit. The helpers are
 * not passed the batch: they make plain registry calls and belong between its construction and
 * Commit. Registering and unregistering build their paths with the same functions, so a changed
 * format would no longer match entries written earlier.
 */
#include "platform/com/typelib_registration.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/base/text_conversion.h"
#include "platform/com/bstr.h"
#include "platform/com/registrar_log.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_session.h"

namespace {

using ombrix::com::GuidToString;

struct KeyCloser {
  HKEY key = nullptr;
  ~KeyCloser() {
    if (key) RegCloseKey(key);
  }
};

// get() takes the length from the BSTR itself, so embedded null characters survive; a null BSTR
// reads as empty text.
struct BstrOwner {
  BSTR text = nullptr;
  ~BstrOwner() { SysFreeString(text); }
  std::u16string get() const { return text ? std::u16string(text, SysStringLen(text)) : std::u16string(); }
};

// Lower case without padding: locale 0x409 gives "409" and 0 gives "0".
std::u16string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return ombrix::Utf8ToWide(text);
}

// Both numbers are hexadecimal, so version 1.16 lies under "1.10".
std::u16string VersionKey(REFGUID libid, WORD major, WORD minor) {
  return u"TypeLib\\" + GuidToString(libid) + u'\\' + Hex(major) + u'.' + Hex(minor);
}

// Every system other than SYS_WIN32 falls under win64.
const char16_t* SystemName(SYSKIND syskind) { return syskind == SYS_WIN32 ? u"win32" : u"win64"; }

LONG SetDefault(const std::u16string& path, const std::u16string& text) {
  KeyCloser key;
  LONG result = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key.key,
                                nullptr);
  if (result != ERROR_SUCCESS) return result;
  // The size is in bytes and includes the terminator that REG_SZ data carries: "abc" is stored as
  // 8 bytes.
  result = RegSetValueExW(key.key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  if (result == ERROR_SUCCESS)
    ombrix::com::ReportRegistration("+ HKEY_CLASSES_ROOT\\" + ombrix::WideToUtf8(path) + " @ = " +
                                    ombrix::WideToUtf8(text));
  return result;
}

// A key that cannot be opened counts as 0, the same as one without subkeys.
DWORD SubkeyCount(const std::u16string& path) {
  KeyCloser key;
  DWORD subkeys = 0;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key.key) == ERROR_SUCCESS)
    RegQueryInfoKeyW(key.key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr);
  return subkeys;
}

bool IsLocaleKey(const std::u16string& name) { return name != u"FLAGS" && name != u"HELPDIR"; }

// Whether the version key still names a file for some locale.
bool HasLocales(const std::u16string& path) {
  KeyCloser key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key.key) != ERROR_SUCCESS) return false;
  WCHAR name[256];
  for (DWORD index = 0;; ++index) {
    // RegEnumKeyExW overwrites chars with the length of the name it found, so the full buffer size
    // is set again each round.
    DWORD chars = 256;
    if (RegEnumKeyExW(key.key, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return false;
    if (IsLocaleKey(std::u16string(name, chars))) return true;
  }
}

LONG RemoveTree(const std::u16string& path) {
  const LONG removed = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
  if (removed == ERROR_SUCCESS) ombrix::com::ReportRegistration("- [HKEY_CLASSES_ROOT\\" + ombrix::WideToUtf8(path) + "]");
  return removed;
}

HRESULT Result(LONG code) { return code == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(code); }

}  // namespace

HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
  if (!ptlib || !szFullPath) return E_INVALIDARG;
  TLIBATTR* attributes = nullptr;
  if (const HRESULT got = ptlib->GetLibAttr(&attributes); FAILED(got)) return got;
  // Copied because the structure goes back to the library in the next call.
  const TLIBATTR attr = *attributes;
  ptlib->ReleaseTLibAttr(attributes);
  BstrOwner name, help;
  ptlib->GetDocumentation(-1, &name.text, &help.text, nullptr, nullptr);
  const std::u16string description = help.get().empty() ? name.get() : help.get();
  const std::u16string file(szFullPath);
  const std::u16string helpDir =
      szHelpDir ? std::u16string(szHelpDir)
                : ombrix::Utf8ToWide(std::filesystem::path(ombrix::WideToUtf8(file)).parent_path().string());

  ombrix::registry::RegistryBatch batch;
  if (batch.status() != ERROR_SUCCESS) return Result(batch.status());
  const std::u16string version = VersionKey(attr.guid, attr.wMajorVerNum, attr.wMinorVerNum);
  // For version 1.0, locale 0 and a 64-bit library the file path goes to TypeLib\{id}\1.0\0\win64.
  for (const auto& [path, text] : {std::pair{version, description},
                                   std::pair{version + u'\\' + Hex(attr.lcid) + u'\\' + SystemName(attr.syskind), file},
                                   std::pair{version + u"\\FLAGS", ombrix::Utf8ToWide(std::to_string(attr.wLibFlags))},
                                   std::pair{version + u"\\HELPDIR", helpDir}}) {
    if (const LONG set = SetDefault(path, text); set != ERROR_SUCCESS) return Result(set);
  }
  return Result(batch.Commit());
}

HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind) {
  ombrix::registry::RegistryBatch batch;
  if (batch.status() != ERROR_SUCCESS) return Result(batch.status());
  const std::u16string library = u"TypeLib\\" + GuidToString(libID);
  const std::u16string version = VersionKey(libID, wVerMajor, wVerMinor);
  const std::u16string locale = version + u'\\' + Hex(lcid);
  // Keys go from the inside out, and each check below counts what the removal before it has left.
  // A missing entry ends the call before anything is removed.
  const LONG removed = RemoveTree(locale + u'\\' + SystemName(syskind));
  if (removed == ERROR_FILE_NOT_FOUND) return TYPE_E_LIBNOTREGISTERED;
  if (removed != ERROR_SUCCESS) return Result(removed);
  if (SubkeyCount(locale) == 0) {
    if (const LONG done = RemoveTree(locale); done != ERROR_SUCCESS) return Result(done);
  }
  // A plain subkey count would not do here: FLAGS and HELPDIR stay behind after the last locale is
  // gone.
  if (!HasLocales(version)) {
    if (const LONG done = RemoveTree(version); done != ERROR_SUCCESS) return Result(done);
  }
  if (SubkeyCount(library) == 0) {
    if (const LONG done = RemoveTree(library); done != ERROR_SUCCESS) return Result(done);
  }
  return Result(batch.Commit());
}
