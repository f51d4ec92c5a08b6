// Where the browser finds its add-ons in the registry: browser helper objects (one subkey per
// class id under HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Browser Helper
// Objects), created for every new window and given its browser through
// IObjectWithSite::SetSite, and toolbar buttons (HKLM\SOFTWARE\Microsoft\Internet
// Explorer\Extensions\{id} with "ButtonText" and "BandCLSID") that open an Explorer bar.
#pragma once

#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/object_with_site.h"
#include "platform/interfaces/exdisp.h"

namespace ombrix::host {

inline constexpr char16_t kBrowserHelperObjectsKey[] =
    u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
inline constexpr char16_t kExtensionsKey[] = u"SOFTWARE\\Microsoft\\Internet Explorer\\Extensions";

struct ToolbarButton {
  std::u16string text;
  std::u16string bandClassId;  // in registry string form
};

// Creates and sites every registered helper object; classes that cannot be created are left out.
std::vector<com::ComPtr<IObjectWithSite>> CreateBrowserHelperObjects(IWebBrowser2* browser);
std::vector<ToolbarButton> ReadToolbarButtons();

}  // namespace ombrix::host
