/*
 * Creates the controls as child windows of the frame and turns their messages into calls of the
 * given actions. The constructor makes them with no size, so they cannot be seen until Layout has
 * placed them. Command and Key carry the user's input out to the actions; PageShown and ShowStatus
 * carry the page's state back into the controls.
 */
#include "host/browser/browser_chrome.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/controls/button_control.h"
#include "platform/controls/edit_control.h"
#include "platform/controls/static_control.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace ombrix::host {
namespace {

constexpr int kTop = 30;          // height of the button and address row
constexpr int kStatusHeight = 20;
constexpr int kButtonWidth = 64;
constexpr int kGap = 3;
// The four buttons take 0x7A00 to 0x7A03 and the address bar 0x7A04. Command subtracts this base
// to get a Button value, so the texts and the enum must keep the same order.
constexpr int kFirstId = 0x7A00;  // the buttons' ids, then the address bar's
constexpr std::array<const char16_t*, 4> kButtonTexts = {u"Back", u"Forward", u"Refresh", u"Stop"};
enum Button { kBack, kForward, kRefresh, kStop };

HWND Child(HWND frame, const char16_t* className, const char16_t* text, DWORD style, int id) {
  return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, frame,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

std::u16string TextOf(HWND window) {
  // The extra character is room for the terminating null; resize then cuts the text to what was
  // really copied.
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

BrowserChrome::BrowserChrome(HWND frame, ChromeActions actions) : m_frame(frame), m_actions(std::move(actions)) {
  for (std::size_t i = 0; i < kButtonTexts.size(); ++i)
    m_buttons.push_back(Child(frame, u"Button", kButtonTexts[i], BS_PUSHBUTTON, kFirstId + static_cast<int>(i)));
  m_address = Child(frame, u"Edit", u"", WS_BORDER | ES_AUTOHSCROLL, kFirstId + static_cast<int>(kButtonTexts.size()));
  m_status = Child(frame, u"Static", u"", SS_LEFT, 0);
  // There is nothing to travel to before the first PageShown.
  EnableWindow(m_buttons[kBack], FALSE);
  EnableWindow(m_buttons[kForward], FALSE);
}

RECT BrowserChrome::Layout(int width, int height) {
  int x = kGap;
  for (HWND button : m_buttons) {
    MoveWindow(button, x, kGap, kButtonWidth, kTop - 2 * kGap, TRUE);
    x += kButtonWidth + kGap;
  }
  // The address bar takes the rest of the row: at width 1024 the buttons end with x at 3 + 4 * 67
  // = 271, which leaves 750. A narrow frame gives 0, never a negative width.
  MoveWindow(m_address, x, kGap, std::max(width - x - kGap, 0), kTop - 2 * kGap, TRUE);
  MoveWindow(m_status, 0, height - kStatusHeight, width, kStatusHeight, TRUE);
  // In a very low frame the area is empty instead of inverted: height 40 gives a bottom of 30,
  // equal to the top.
  return RECT{0, kTop, width, std::max(height - kStatusHeight, kTop)};
}

bool BrowserChrome::Command(WPARAM wParam) {
  const int id = LOWORD(wParam);
  // The address bar's own notifications fall outside the range and stay unhandled, so the frame
  // can pass them on.
  if (HIWORD(wParam) != BN_CLICKED || id < kFirstId || id >= kFirstId + static_cast<int>(kButtonTexts.size())) return false;
  switch (id - kFirstId) {
    case kBack: m_actions.travel(-1); break;
    case kForward: m_actions.travel(1); break;
    case kRefresh: m_actions.refresh(); break;
    case kStop: m_actions.stop(); break;
    default: break;
  }
  return true;
}

bool BrowserChrome::Key(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  if (message.wParam == VK_F5) {
    m_actions.refresh();
    return true;
  }
  if (message.wParam == VK_RETURN && message.hwnd == m_address) {
    // Enter on an empty address bar is used up without navigating.
    const std::u16string address = TextOf(m_address);
    if (!address.empty()) m_actions.navigate(address);
    return true;
  }
  return false;
}

void BrowserChrome::PageShown(const std::u16string& address, bool canGoBack, bool canGoForward) {
  SetWindowTextW(m_address, address.c_str());
  EnableWindow(m_buttons[kBack], canGoBack);
  EnableWindow(m_buttons[kForward], canGoForward);
}

void BrowserChrome::ShowStatus(const std::u16string& text) {
  // Unchanged text is not set again, which spares the line a redraw.
  if (TextOf(m_status) != text) SetWindowTextW(m_status, text.c_str());
}

}  // namespace ombrix::host
