/*
 * Reads two HKLM keys, one for the helper objects of a browser window and one for its toolbar
 * buttons. Both lists start from SubkeyNames: a helper's subkey name is itself the class id to
 * create, while a button's subkey is opened again by TextValue for its values. Failures are not
 * reported; the entry is left out or its text is empty.
 */
#include "host/browser/addon_registry.h"

#include "platform/com/activation.h"
#include "platform/com/guid.h"
#include "platform/registry/registry.h"

namespace ombrix::host {
namespace {

// The names of the subkeys of HKLM\path.
std::vector<std::u16string> SubkeyNames(const char16_t* path) {
  std::vector<std::u16string> names;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    // Set anew on each pass, because RegEnumKeyExW overwrites it with the length of the name it
    // returned.
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  RegCloseKey(key);
  return names;
}

std::u16string TextValue(const std::u16string& path, const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  WCHAR text[512] = {};
  // Holds back the last WCHAR, which stays zero and ends a value stored without its NUL. A value
  // over 1022 bytes fails and reads as empty.
  DWORD size = sizeof(text) - sizeof(WCHAR);
  DWORD type = 0;
  const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  // c_str() drops the stored NUL: "ab" comes back as 6 bytes, 3 units, and yields 2 characters.
  return std::u16string(text, size / sizeof(WCHAR)).c_str();
}

}  // namespace

std::vector<com::ComPtr<IObjectWithSite>> CreateBrowserHelperObjects(IWebBrowser2* browser) {
  std::vector<com::ComPtr<IObjectWithSite>> helpers;
  for (const std::u16string& name : SubkeyNames(kBrowserHelperObjectsKey)) {
    CLSID clsid{};
    if (FAILED(CLSIDFromString(name.c_str(), &clsid))) continue;
    com::ComPtr<IObjectWithSite> helper;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IObjectWithSite,
                                helper.ReleaseAndGetVoidAddress()))) {
      continue;
    }
    helper->SetSite(browser);
    helpers.push_back(std::move(helper));
  }
  return helpers;
}

std::vector<ToolbarButton> ReadToolbarButtons() {
  std::vector<ToolbarButton> buttons;
  for (const std::u16string& name : SubkeyNames(kExtensionsKey)) {
    const std::u16string path = std::u16string(kExtensionsKey) + u"\\" + name;
    ToolbarButton button{TextValue(path, u"ButtonText"), TextValue(path, u"BandCLSID")};
    // A button without a band class id is dropped; one without text is kept.
    if (!button.bandClassId.empty()) buttons.push_back(std::move(button));
  }
  return buttons;
}

}  // namespace ombrix::host
