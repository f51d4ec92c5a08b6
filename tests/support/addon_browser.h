// The add-on in the host browser, in-process: registration in the current machine (with, when
// asked, the stand-in band under the add-on's band class id, so that ShowBrowserBar opens it),
// the debugger switch, and what the add-on keeps for a window, read on the window's thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "host/browser/browser_window.h"

namespace ombrix::test {

class HostFixture;

enum class Band { None, StandIn };
enum class Debugger { Off, On };

// Registers the add-on for the life of the object; the calling thread is in an apartment
// meanwhile. With the debugger on, the host's machine debug manager is registered too.
class AddonRegistration {
 public:
  explicit AddonRegistration(Band band = Band::None, Debugger debugger = Debugger::Off);
  ~AddonRegistration();
  AddonRegistration(const AddonRegistration&) = delete;
  AddonRegistration& operator=(const AddonRegistration&) = delete;
  bool ok() const { return m_ok; }

 private:
  bool m_ok = false;
};

struct PageCounts {
  std::size_t errors = 0;
  std::size_t logs = 0;
  bool operator==(const PageCounts&) const = default;
};

// A window without a page whose frame window is shown, as a user's browser window is (the
// notifier bar and the band count as visible only then).
std::unique_ptr<host::BrowserWindow> OpenWindow(HostFixture& fixture);

// On the window's thread: the page record's counts, the notifier bar's window, the open band.
PageCounts CountsOfPage(const host::BrowserWindow& window);
// The text of the page record's console entry at index (empty when there is none).
std::u16string LogText(const host::BrowserWindow& window, std::size_t index);
HWND NotifierOf(const host::BrowserWindow& window);
com::ComPtr<IUnknown> OpenBandOf(host::BrowserWindow& window);
// Opens or closes the band through the browser, as the toolbar button and the notifier do.
bool ShowBand(host::BrowserWindow& window, bool show);

// From any thread: navigates the window (or one of its frames, by index) and waits until
// the window has settled; false on time-out.
bool NavigateAndSettle(host::BrowserWindow& window, const std::u16string& url, int frame = -1);
// Runs code in the top-level page (execScript); false when there is no page.
bool RunInPage(host::BrowserWindow& window, const std::u16string& code);

}  // namespace ombrix::test
