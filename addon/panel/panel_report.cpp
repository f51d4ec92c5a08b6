/*
 * Finds the panel through a property of the browser and reads its state back from the controls.
 * DescribePanel chooses between JSON and plain text, and the exported function copies that result
 * into the caller's buffer. The panel pointer passed around here is borrowed, never owned.
 */
#include "addon/panel/panel_report.h"

#include <cstring>

#include "addon/browser/atl_quorin_panel_info.h"
#include "platform/base/json_text.h"
#include "addon/module/module_ids.h"
#include "addon/panel/dialog_panel_info.h"
#include "addon/panel/source_mode_report.h"
#include "platform/base/text_conversion.h"
#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/variant.h"
#include "platform/controls/rich_edit.h"

namespace {

using ombrix::JsonString;

const char* ModeName(CDialogPanelInfo& panel) {
  return panel.MainToolbar().IsButtonChecked(kPanelConsoleCommand) ? "console" : "source";
}

}  // namespace

CDialogPanelInfo* OpenPanelOf(IWebBrowser2* browser) {
  if (browser == nullptr) return nullptr;
  // The band is stored as a browser property whose name is the string form of its class id.
  BSTR name = SysAllocString(ombrix::com::GuidToString(CLSID_ATLQuorinPanelInfo).c_str());
  VARIANT value;
  VariantInit(&value);
  const HRESULT hr = browser->GetProperty(name, &value);
  SysFreeString(name);
  ombrix::com::ComPtr<IATLQuorinPanelInfo> band;
  if (SUCCEEDED(hr) && (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) && value.punkVal)
    value.punkVal->QueryInterface(IID_PPV_ARGS(band.ReleaseAndGetAddressOf()));
  // Releases the variant's reference; band holds its own from QueryInterface. That one ends on
  // return too, so the panel pointer is good only while something else keeps the band alive.
  VariantClear(&value);
  // Our own class answers the band's interface; its implementation holds the panel.
  CDialogPanelInfo* panel = band ? static_cast<CATLQuorinPanelInfo*>(band.Get())->Panel() : nullptr;
  // A panel object whose window does not exist counts as no panel, since callers read its
  // controls.
  return panel && panel->GetSafeHwnd() ? panel : nullptr;
}

std::u16string VisibleText(const CWnd& view) {
  std::u16string text;
  view.GetWindowText(text);
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == WCH_EMBEDDING) continue;
    if (text[i] == u'\r') {
      out += u'\n';
      // A carriage return and a following line feed make one break: both "a\r\nb" and "a\rb"
      // become "a\nb".
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

std::string DescribePanel(IWebBrowser2* browser, bool json) {
  CDialogPanelInfo* panel = OpenPanelOf(browser);
  if (!panel) return json ? "null" : "";
  const std::u16string transcript = VisibleText(panel->ConsoleView());
  if (!json) return std::string("Panel (") + ModeName(*panel) + " mode):\n" + ombrix::WideToUtf8(transcript) + "\n";
  return std::string("{\"mode\": \"") + ModeName(*panel) + "\", \"console\": " + JsonString(transcript) + ", " +
         SourceModeJsonMembers(*panel) + "}";
}

extern "C" int OmbrixDescribePanel(IWebBrowser2* browser, int json, char* buffer, int capacity) {
  const std::string text = DescribePanel(browser, json != 0);
  // The size includes the terminating zero, so "null" needs 5. A null or too small buffer is left
  // untouched and the size is still returned, which lets a caller ask first, allocate, and call
  // again.
  const int needed = static_cast<int>(text.size()) + 1;
  if (buffer && capacity >= needed) std::memcpy(buffer, text.c_str(), static_cast<size_t>(needed));
  return needed;
}
