/*
 * Registers the add-on for tests, and drives or inspects it inside a host browser window. An
 * AddonRegistration comes first, then a window; the inspection functions look in the add-on's
 * global tables by the window's thread id or ask the browser for a property. NavigateAndSettle and
 * RunInPage hand their work to the window through Run and report back through captured flags,
 * while ShowBand and OpenBandOf call the browser directly on the caller's thread.
 */
#include "tests/support/addon_browser.h"

#include <filesystem>

#include "host/browser/web_browser_object.h"
#include "host/debug/debug_manager_registration.h"
#include "addon/module/module_ids.h"
#include "addon/module/page_info.h"
#include "addon/module/thread_tables.h"
#include "platform/base/module.h"
#include "platform/base/text_conversion.h"
#include "platform/com/apartment.h"
#include "platform/com/bstr.h"
#include "platform/user/window_position.h"
#include "addon/settings/registry_settings.h"
#include "tests/support/host_fixture.h"

extern "C" HRESULT DllRegisterServer();

namespace ombrix::test {
namespace {

constexpr auto kSettle = std::chrono::seconds(20);

// The module is loaded only for the call: its entry point is looked up by name, because a plain
// DllRegisterServer call reaches the add-on's own, and it must return before FreeLibrary. A module
// that does not load or lacks the entry gives E_FAIL.
HRESULT RegisterModule(const std::filesystem::path& path) {
  HMODULE module = LoadLibraryW(Utf8ToWide(path.string()).c_str());
  if (!module) return E_FAIL;
  using Entry = HRESULT (*)();
  auto entry = reinterpret_cast<Entry>(GetProcAddress(module, "DllRegisterServer"));
  const HRESULT hr = entry ? entry() : E_FAIL;
  FreeLibrary(module);
  return hr;
}

std::u16string BandClassId() { return com::GuidToString(CLSID_ATLQuorinPanelInfo); }

// The record is borrowed from the add-on's table; null means the window's thread has none.
const CJSPageInfo* PageOf(const host::BrowserWindow& window) {
  CJSPageInfo* page = nullptr;
  return g_mapThreadPageInfo.Lookup(window.threadId(), page) ? page : nullptr;
}

}  // namespace

AddonRegistration::AddonRegistration(Band band, Debugger debugger) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // The add-on's own classes first: the stand-in band then replaces its band class.
  m_ok = SUCCEEDED(DllRegisterServer()) &&
         (band == Band::None ||
          SUCCEEDED(RegisterModule(std::filesystem::path(OMBRIX_BINARY_DIR) / "lib/libombrix_test_band.so")));
  // The stored value is inverted, 0 for On and 1 for Off, and is written in both cases so that an
  // earlier value does not carry over.
  CRegistrySettings(kSettingsBasePath).WriteInt(debugger == Debugger::On ? 0 : 1, u"Options", u"DisableDebugger");
  if (debugger == Debugger::On) m_ok = m_ok && SUCCEEDED(host::debug::RegisterMachineDebugManager());
}

AddonRegistration::~AddonRegistration() { CoUninitialize(); }

std::unique_ptr<host::BrowserWindow> OpenWindow(HostFixture& fixture) {
  return fixture.Open(u"");
}

PageCounts CountsOfPage(const host::BrowserWindow& window) {
  const CJSPageInfo* page = PageOf(window);
  return page ? PageCounts{page->m_arrErrors.size(), page->m_arrLogs.size()} : PageCounts{};
}

std::u16string LogText(const host::BrowserWindow& window, std::size_t index) {
  const CJSPageInfo* page = PageOf(window);
  return page && index < page->m_arrLogs.size() ? page->m_arrLogs[index]->m_strText : std::u16string();
}

HWND NotifierOf(const host::BrowserWindow& window) {
  HWND notifier = nullptr;
  return g_mapThreadNotifier.Lookup(window.threadId(), notifier) ? notifier : nullptr;
}

com::ComPtr<IUnknown> OpenBandOf(host::BrowserWindow& window) {
  BSTR name = SysAllocString(BandClassId().c_str());
  VARIANT value;
  VariantInit(&value);
  window.browser()->GetProperty(name, &value);
  SysFreeString(name);
  com::ComPtr<IUnknown> band;
  // The pointer is taken before VariantClear releases the variant's reference; a property of
  // another type leaves band null.
  if (value.vt == VT_UNKNOWN && value.punkVal) band = com::ComPtr<IUnknown>(value.punkVal);
  VariantClear(&value);
  return band;
}

bool ShowBand(host::BrowserWindow& window, bool show) {
  VARIANT classId;
  VariantInit(&classId);
  classId.vt = VT_BSTR;
  classId.bstrVal = SysAllocString(BandClassId().c_str());
  VARIANT flag;
  VariantInit(&flag);
  flag.vt = VT_BOOL;
  // VARIANT_TRUE is -1, so a plain bool must not be stored here.
  flag.boolVal = show ? VARIANT_TRUE : VARIANT_FALSE;
  const HRESULT hr = window.browser()->ShowBrowserBar(&classId, &flag, nullptr);
  VariantClear(&classId);
  return SUCCEEDED(hr);
}

bool NavigateAndSettle(host::BrowserWindow& window, const std::u16string& url, int frame) {
  bool started = false;
  const bool ran = window.Run([&] {
    IWebBrowser2* target = window.browser();
    if (frame >= 0) {
      const auto& frames = host::WebBrowserObject::From(target)->frames();
      // Leaves started false, so an index past the last frame, such as 2 with two frames, returns
      // false without waiting.
      if (static_cast<std::size_t>(frame) >= frames.size()) return;
      target = frames[static_cast<std::size_t>(frame)].Get();
    }
    BSTR address = SysAllocString(url.c_str());
    started = SUCCEEDED(target->Navigate(address, nullptr, nullptr, nullptr, nullptr));
    SysFreeString(address);
  });
  return ran && started && window.WaitUntilSettled(kSettle);
}

bool RunInPage(host::BrowserWindow& window, const std::u16string& code) {
  bool done = false;
  window.Run(
      [&] {
        IHTMLWindow2* page = host::WebBrowserObject::From(window.browser())->pageWindow();
        if (!page) return;
        BSTR text = SysAllocString(code.c_str());
        VARIANT result;
        VariantInit(&result);
        // The script's result is not used, but it may own memory, so it is cleared.
        done = SUCCEEDED(page->execScript(text, nullptr, &result));
        VariantClear(&result);
        SysFreeString(text);
      },
      kSettle);
  return done;
}

}  // namespace ombrix::test
