// The browser's own controls: the address bar navigates on Enter and follows every page
// shown, Back and Forward walk the pages seen, the caption carries the page's title.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/browser/browser_window.h"
#include "host/browser/web_browser_object.h"
#include "host/dom/document_object.h"
#include "platform/base/text_conversion.h"
#include "platform/controls/button_control.h"
#include "platform/user/automation.h"
#include "platform/user/winuser.h"
#include "tests/support/condition_wait.h"
#include "tests/support/host_fixture.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

class BrowserChromeTest : public ::testing::Test {
 protected:
  // Only this option gives the window its address bar and buttons; the last test opens one without
  // it.
  std::unique_ptr<host::BrowserWindow> OpenWithChrome(const std::u16string& url) {
    host::BrowserOptions options;
    options.chrome = true;
    return host.Open(url, std::move(options));
  }
  // Finds the first Edit control under the frame. The answer is null when there is none, which the
  // test without chrome relies on.
  static HWND Address(host::BrowserWindow& window) {
    return automation::FindWindowMatching(automation::WindowQuery::OfClass(u"Edit"), window.frameWindow());
  }
  static HWND ButtonNamed(host::BrowserWindow& window, const std::u16string& text) {
    return automation::FindWindowMatching(automation::WindowQuery::OfClass(u"Button").WithText(text).IncludingHidden(),
                                          window.frameWindow());
  }
  // The buffer holds 511 characters and the terminator. A longer address would be cut and never
  // equal the expected one.
  static std::u16string TextOf(HWND window) {
    char16_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
  }
  // Waits until the window's caption reads `caption`; answers what it read last.
  static std::u16string CaptionOnce(host::BrowserWindow& window, const std::u16string& caption) {
    // The last text read is returned even when the deadline passes, so a failing comparison shows
    // what the caption really said.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::u16string now = TextOf(window.frameWindow());
    while (now != caption && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
      now = TextOf(window.frameWindow());
    }
    return now;
  }

  HostFixture host;
};

// Walks two entries, simple.html and then throws.html. Back is disabled on the first entry and
// Forward on the last, so the enabled states show the position in the log as well as the address
// does.
TEST_F(BrowserChromeTest, TheAddressBarNavigatesAndBackAndForwardWalkThePagesSeen) {
  auto window = OpenWithChrome(host.FileUrl("simple.html"));
  EXPECT_EQ(CaptionOnce(*window, u"Simple page - Ombrix"), u"Simple page - Ombrix");
  HWND address = Address(*window);
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(TextOf(address), host.FileUrl("simple.html")) << "the address of the page shown";
  HWND back = ButtonNamed(*window, u"Back");
  HWND forward = ButtonNamed(*window, u"Forward");
  EXPECT_FALSE(IsWindowEnabled(back)) << "nothing to go back to yet";

  // A person clicks into the address bar, replaces its text and presses Enter.
  SetWindowTextW(address, u"");
  automation::Click(address);
  // The trailing carriage return is the Enter key that starts the navigation.
  automation::TypeText(address, host.FileUrl("throws.html") + u"\r");
  EXPECT_EQ(CaptionOnce(*window, u"Throws while loading - Ombrix"), u"Throws while loading - Ombrix") << "Enter";
  // The caption can change before loading has ended, so the address and the buttons are read only
  // after the window settles.
  window->WaitUntilSettled();
  EXPECT_EQ(TextOf(address), host.FileUrl("throws.html"));
  EXPECT_TRUE(IsWindowEnabled(back));
  EXPECT_FALSE(IsWindowEnabled(forward));

  automation::Click(back);
  EXPECT_EQ(CaptionOnce(*window, u"Simple page - Ombrix"), u"Simple page - Ombrix") << "Back";
  window->WaitUntilSettled();
  EXPECT_EQ(TextOf(address), host.FileUrl("simple.html"));
  EXPECT_TRUE(IsWindowEnabled(forward));
  automation::Click(forward);
  window->WaitUntilSettled();
  // After Forward the address itself is polled, as settling alone is not taken as proof that the
  // bar already shows the new page.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (TextOf(address) != host.FileUrl("throws.html") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(TextOf(address), host.FileUrl("throws.html")) << "Forward";
  EXPECT_FALSE(IsWindowEnabled(forward));
}

// The page's own moves (history, fragments) go into the same travel log as the buttons'.
TEST_F(BrowserChromeTest, BackAndForwardFollowThePagesOwnMoves) {
  auto window = OpenWithChrome(host.FileUrl("simple.html"));
  EXPECT_EQ(CaptionOnce(*window, u"Simple page - Ombrix"), u"Simple page - Ombrix");
  HWND address = Address(*window);
  HWND back = ButtonNamed(*window, u"Back");
  HWND forward = ButtonNamed(*window, u"Forward");
  // Runs a script by navigating to a javascript: address on the window's thread, then waits on the
  // test thread for the window to settle. An ASSERT that fails here ends only the lambda, not the
  // test.
  const auto runInPage = [&](const std::u16string& script) {
    ASSERT_TRUE(window->Run([&] {
      BSTR url = SysAllocString((u"javascript:" + script).c_str());
      window->browser()->Navigate(url, nullptr, nullptr, nullptr, nullptr);
      SysFreeString(url);
    }));
    ASSERT_TRUE(window->WaitUntilSettled());
  };
  // The address and both button states must be right in the same poll. The caption cannot serve
  // here, because every entry is the same document with the same title. Comparing with FALSE turns
  // a BOOL of any nonzero value into true before it meets a bool.
  const auto shows = [&](const std::u16string& fragment, bool backEnabled, bool forwardEnabled) {
    return WaitForCondition([&] {
      return TextOf(address) == host.FileUrl("simple.html") + fragment && (IsWindowEnabled(back) != FALSE) == backEnabled &&
             (IsWindowEnabled(forward) != FALSE) == forwardEnabled;
    });
  };
  // The log now holds simple.html and simple.html#one, with the second current, hence Back enabled
  // and Forward disabled.
  runInPage(u"location.hash = 'one'");
  EXPECT_TRUE(shows(u"#one", true, false)) << "a fragment is an entry";
  automation::Click(back);
  EXPECT_TRUE(shows(u"", false, true)) << "Back";
  runInPage(u"history.forward()");
  EXPECT_TRUE(shows(u"#one", true, false)) << "history.forward";
  // No check stands between this step and the click; the wait inside runInPage is what lets the
  // history move finish before Forward is pressed.
  runInPage(u"history.back()");
  automation::Click(forward);
  EXPECT_TRUE(shows(u"#one", true, false)) << "Forward";
}

TEST_F(BrowserChromeTest, TheStatusLineShowsTheLinkUnderTheMouseAndAClickFollowsIt) {
  auto window = OpenWithChrome(host.FileUrl("render_link.html"));
  HWND status = automation::FindWindowMatching(automation::WindowQuery::OfClass(u"Static"), window->frameWindow());
  ASSERT_NE(status, nullptr);
  // Polls as CaptionOnce does, because the line is updated on the window's thread some time after
  // the mouse message.
  const auto statusOnce = [&](const std::u16string& expected) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (TextOf(status) != expected && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    return TextOf(status);
  };
  struct Case {
    const char* where;
    POINT at;  // in the document view
    std::u16string status;
  };
  // The plain text in the middle has to empty the line, so that the third case proves the address
  // is set anew and not left over from the first.
  const Case cases[] = {
      {"over the link", {40, 20}, u"simple.html"},
      {"over plain text", {40, 65}, u""},
      {"over the link again", {60, 25}, u"simple.html"},
  };
  for (const Case& c : cases) {
    ombrix::user::InjectMouse(window->documentView(), WM_MOUSEMOVE, c.at);
    EXPECT_EQ(statusOnce(c.status), c.status) << c.where;
  }
  // Button down and up go to the same point, one the last case above has shown to lie over the
  // link. The link leads to simple.html, whose title then appears in the caption.
  ombrix::user::InjectMouse(window->documentView(), WM_LBUTTONDOWN, POINT{60, 25});
  ombrix::user::InjectMouse(window->documentView(), WM_LBUTTONUP, POINT{60, 25});
  EXPECT_EQ(CaptionOnce(*window, u"Simple page - Ombrix"), u"Simple page - Ombrix") << "the click follows the link";
}

// Equal top edges mean that no bar takes space above the page; the other edges are not compared.
TEST_F(BrowserChromeTest, WindowsWithoutChromeKeepTheWholeFrameForThePage) {
  auto window = host.Open(host.FileUrl("simple.html"));
  EXPECT_EQ(Address(*window), nullptr);
  RECT view{}, frame{};
  GetWindowRect(window->documentView(), &view);
  GetWindowRect(window->frameWindow(), &frame);
  EXPECT_EQ(view.top, frame.top);
}

}  // namespace
}  // namespace ombrix::test
