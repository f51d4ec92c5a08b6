/*
 * Exercises CRichEditNotify on live rich edit controls: a click inside the link range must reach
 * the parent window as WM_LINK_CLICKED, and the mouse must show the hand over that range and the
 * arrow beside it. Both tests subclass a child control, give it RTF with a link range and probe
 * characters at and around the two ends. The first sends button messages straight to the control
 * and counts notifications in a global. The second injects mouse moves, dispatches the queue and
 * reads the cursor.
 */
#include "addon/panel/rich_edit_notify.h"

#include <gtest/gtest.h>

#include "addon/module/private_messages.h"
#include "addon/panel/notifier_status_line.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/user/window_class.h"
#include "tests/support/queued_messages.h"

namespace {

// Global because a window procedure has no captures; the click lambda zeroes it first, so it
// counts the notifications of a single click.
int g_clicks = 0;

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LINK_CLICKED) ++g_clicks;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(RichEditNotify, ClickInsideTheRangeWithBothEndsTellsTheParent) {
  WNDCLASSEXW parentClass;
  parentClass.lpfnWndProc = ParentProc;
  parentClass.lpszClassName = u"NotifyTestParent";
  RegisterClassExW(&parentClass);
  HWND parent = CreateWindowExW(0, u"NotifyTestParent", u"", WS_POPUP, 0, 0, 400, 40, nullptr, nullptr, nullptr, nullptr);
  HWND line = CreateWindowExW(0, RICHEDIT_CLASSA, u"", WS_CHILD | ES_READONLY, 0, 0, 400, 20, parent, nullptr, nullptr, nullptr);
  CRichEditNotify notify;
  ASSERT_TRUE(notify.SubclassWindow(line));
  // The space after \rtf1 ends the control word and is not text, so character 0 is the O of
  // Ombrix, 7 is the space after the colon and 20 is the l of logs. Both ends belong to the link,
  // which makes 6 and 21 the nearest misses.
  notify.SetTextWithLink(u"{\\rtf1 Ombrix: 2 errors, 3 logs}", 7, 20);

  const auto click = [&](LONG position) {
    const CPoint at = notify.PosFromChar(static_cast<UINT>(position));
    // PosFromChar gives the upper left corner of the character, so one pixel right and down lands
    // inside it instead of on the border with its neighbour.
    const LPARAM point = MAKELPARAM(static_cast<WORD>(at.x + 1), static_cast<WORD>(at.y + 1));
    g_clicks = 0;
    SendMessageW(line, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(line, WM_LBUTTONUP, 0, point);
    return g_clicks;
  };
  EXPECT_EQ(click(6), 0);
  EXPECT_EQ(click(7), 1);
  EXPECT_EQ(click(15), 1);
  EXPECT_EQ(click(20), 1);
  EXPECT_EQ(click(21), 0);
  EXPECT_TRUE(notify.IsOverLink(notify.PosFromChar(20)));
  EXPECT_FALSE(notify.IsOverLink(notify.PosFromChar(21)));
  DestroyWindow(parent);
}

TEST(RichEditNotify, TheStatusLineShowsTheHandExactlyOverItsLink) {
  HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 500, 40, nullptr, nullptr, nullptr, nullptr);
  HWND line = CreateWindowExW(0, RICHEDIT_CLASSA, u"", WS_CHILD | WS_VISIBLE | ES_READONLY, 0, 0, 500, 20, parent, nullptr,
                              nullptr, nullptr);
  CRichEditNotify notify;
  ASSERT_TRUE(notify.SubclassWindow(line));
  const NotifierStatusLine status = MakeNotifierStatusLine(3, 12, u"1.0");
  notify.SetTextWithLink(std::u16string(status.rtf.begin(), status.rtf.end()), static_cast<LONG>(status.linkFirst),
                         static_cast<LONG>(status.linkLast));
  const LONG length = static_cast<LONG>(status.text.size());
  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND), arrow = LoadCursorW(nullptr, IDC_ARROW);

  const LONG first = static_cast<LONG>(status.linkFirst), last = static_cast<LONG>(status.linkLast);
  // The neighbours first - 1 and last + 1 are real characters as long as the status text has
  // something before and after the link.
  const LONG positions[] = {0, first - 1, first, (first + last) / 2, last, last + 1, length - 1};
  for (LONG position : positions) {
    SCOPED_TRACE(testing::Message() << "character " << position);
    const CPoint at = notify.PosFromChar(static_cast<UINT>(position));
    // Clearing the cursor makes each pass prove its own move: otherwise a hand left over from the
    // first link character would also satisfy the middle one.
    SetCursor(nullptr);
    ASSERT_TRUE(ombrix::user::InjectMouse(line, WM_MOUSEMOVE, POINT{at.x + 1, at.y + 2}));
    ombrix::test::DispatchQueued();
    const bool inside = position >= first && position <= last;
    EXPECT_EQ(GetCursor(), inside ? hand : arrow);
  }
  DestroyWindow(parent);
}

}  // namespace
