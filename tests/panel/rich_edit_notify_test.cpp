/*
 * Checks that a click on the link range of a rich edit line reaches the parent window as
 * WM_LINK_CLICKED, and that a click beside it does not. The test subclasses a real control, sends
 * it mouse messages at character positions and reads the count that the parent's window procedure
 * keeps in a global.
 */
#include "panel/rich_edit_notify.h"

#include <gtest/gtest.h>

#include "module/private_messages.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/user/window_class.h"

namespace {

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
  // The control shows "Ombrix: 2 errors, 3 logs": position 7 is the space after the colon, 20 the
  // "l" of "logs".
  notify.SetTextWithLink(u"{\\rtf1 Ombrix: 2 errors, 3 logs}", 7, 20);

  const auto click = [&](LONG position) {
    const CPoint at = notify.PosFromChar(static_cast<UINT>(position));
    const LPARAM point = MAKELPARAM(static_cast<WORD>(at.x + 1), static_cast<WORD>(at.y + 1));
    g_clicks = 0;
    // SendMessageW returns only after the message is handled, so g_clicks is final when it is
    // read.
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

}  // namespace
