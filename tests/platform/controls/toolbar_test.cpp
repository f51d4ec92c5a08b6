/*
 * Drives toolbars by messages and checks their layout, drawing, button states and what they tell
 * their parent. Three of the tests share one five-button bar; the points to click or sample come
 * from a button's rectangle, looked up by its command. The host keeps notifications until they are
 * taken, so a test that compares them first takes and drops those left from the setup.
 */
#include "platform/controls/toolbar.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/image_list.h"
#include "platform/gdi/system_colors.h"
#include "platform/gdi/window_capture.h"
#include "platform/user/paint.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"
#include "tests/platform/controls/control_host.h"

using ombrix::test::ControlHost;
using ombrix::test::Notification;

namespace {

constexpr int kId = 106;
constexpr DWORD kPanelStyles = WS_CLIPSIBLINGS | WS_TABSTOP | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TRANSPARENT |
                               TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_TOP;

// The panel's main toolbar: Source, Console, More tools..., a separator, Clear console.
HWND MainToolbar(ControlHost& host) {
  HWND toolbar = host.add(TOOLBARCLASSNAMEW, u"", kPanelStyles, kId, {0, 0, 400, 25});
  // The control needs the size of TBBUTTON before buttons are added, because that is how it tells
  // which layout of the structure the caller uses.
  SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(toolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  static const char* texts[] = {"Source", "Console", "More tools...", "", "Clear console"};
  TBBUTTON buttons[5];
  const int commands[] = {1044, 1045, 1046, 1047, 1048};
  const BYTE styles[] = {BTNS_CHECK | BTNS_AUTOSIZE, BTNS_CHECK | BTNS_AUTOSIZE, BTNS_AUTOSIZE, BTNS_SEP, BTNS_AUTOSIZE};
  for (int i = 0; i < 5; ++i) {
    // In a separator iBitmap is a width and not an image, so index 3 gets 0 while the others use
    // their own index as image.
    buttons[i].iBitmap = i == 3 ? 0 : i;
    buttons[i].idCommand = commands[i];
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = styles[i];
    buttons[i].iString = reinterpret_cast<INT_PTR>(texts[i]);
  }
  SendMessageW(toolbar, TB_ADDBUTTONSA, 5, reinterpret_cast<LPARAM>(buttons));
  return toolbar;
}

// Takes the command, not the position, and answers in the toolbar's client coordinates; the
// rectangle stays all zero if the toolbar does not fill it.
RECT ButtonRect(HWND toolbar, int command) {
  RECT r{};
  SendMessageW(toolbar, TB_GETRECT, command, reinterpret_cast<LPARAM>(&r));
  return r;
}

// Sends both halves of a click straight to the toolbar, so callers read the host at once without
// dispatching a queue. The point is in the toolbar's client coordinates.
void Click(HWND toolbar, POINT at) {
  SendMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
  SendMessageW(toolbar, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
}

// A pixel of the window as its top-level window's image holds it now, 0x00RRGGBB.
std::uint32_t DrawnPixel(HWND window, POINT at) {
  // Pending painting is done first, or the image could still show the button as it was before the
  // last message. The pixels are indexed row by row in the root's coordinates, so the point must
  // lie inside the root window.
  UpdateWindow(window);
  HWND root = GetAncestor(window, GA_ROOT);
  MapWindowPoints(window, root, &at, 1);
  std::uint32_t pixel = 0;
  ombrix::gdi::ReadWindowSurface(root, [&](const std::uint32_t* pixels, int width, int) { pixel = pixels[at.y * width + at.x]; });
  return pixel;
}

}  // namespace

TEST(Toolbar, ATransparentToolbarShowsItsParentUnderAButtonThatIsNoLongerChecked) {
  ControlHost host;
  HWND toolbar = MainToolbar(host);
  const RECT console = ButtonRect(toolbar, 1045);
  const POINT inside{console.left + 2, console.top + 2};
  SendMessageW(toolbar, TB_CHECKBUTTON, 1045, TRUE);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // GetSysColor gives 0x00BBGGRR and DrawnPixel 0x00RRGGBB, so red and blue change places:
  // 0x332211 becomes 0x112233.
  const std::uint32_t background = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  EXPECT_NE(DrawnPixel(toolbar, inside), background) << "a checked button has a face of its own";
  SendMessageW(toolbar, TB_CHECKBUTTON, 1045, FALSE);
  EXPECT_EQ(DrawnPixel(toolbar, inside), background) << "the parent's background again";
}

TEST(Toolbar, ButtonsAreLaidOutByTheirTextsAndSeparatorsByTheirWidth) {
  ControlHost host;
  HWND toolbar = MainToolbar(host);
  EXPECT_EQ(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0), 5);
  const RECT source = ButtonRect(toolbar, 1044), console = ButtonRect(toolbar, 1045), more = ButtonRect(toolbar, 1046);
  EXPECT_EQ(source.left, 0);
  EXPECT_EQ(console.left, source.right);
  EXPECT_GT(more.right - more.left, source.right - source.left) << "autosized to the longer text";
  TBBUTTONINFOW separator;
  separator.dwMask = TBIF_SIZE;
  separator.cx = 10;
  EXPECT_TRUE(SendMessageW(toolbar, TB_SETBUTTONINFOW, 1047, reinterpret_cast<LPARAM>(&separator)));
  const RECT gap = ButtonRect(toolbar, 1047);
  EXPECT_EQ(gap.right - gap.left, 10);
  RECT byIndex{};
  SendMessageW(toolbar, TB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&byIndex));
  // Position 4 is Clear console, right behind the separator at 3, so it has to start where the
  // resized gap ends.
  EXPECT_EQ(byIndex.left, gap.right);
  TBBUTTONINFOW text;
  WCHAR buffer[32];
  text.dwMask = TBIF_TEXT;
  text.pszText = buffer;
  text.cchText = 32;
  SendMessageW(toolbar, TB_GETBUTTONINFOW, 1046, reinterpret_cast<LPARAM>(&text));
  EXPECT_EQ(std::u16string(buffer), u"More tools...") << "ANSI texts are converted";
}

TEST(Toolbar, ClicksCommandCheckButtonsToggleAndDisabledButtonsStayQuiet) {
  ControlHost host;
  HWND toolbar = MainToolbar(host);
  host.take();
  const RECT console = ButtonRect(toolbar, 1045);
  Click(toolbar, {console.left + 3, console.top + 3});
  EXPECT_EQ(host.take(), (std::vector<Notification>{{WM_COMMAND, 0, 1045}}));
  EXPECT_TRUE(SendMessageW(toolbar, TB_ISBUTTONCHECKED, 1045, 0));
  SendMessageW(toolbar, TB_CHECKBUTTON, 1045, FALSE);
  EXPECT_FALSE(SendMessageW(toolbar, TB_ISBUTTONCHECKED, 1045, 0));
  SendMessageW(toolbar, TB_ENABLEBUTTON, 1048, FALSE);
  EXPECT_FALSE(SendMessageW(toolbar, TB_ISBUTTONENABLED, 1048, 0));
  const RECT clear = ButtonRect(toolbar, 1048);
  Click(toolbar, {clear.left + 3, clear.top + 3});
  // Nothing was taken since the first click was checked, so the empty list also shows that
  // TB_CHECKBUTTON and TB_ENABLEBUTTON notify nobody.
  EXPECT_TRUE(host.take().empty());
  // An unknown command gives -1 and not 0; a caller that only tests for nonzero would take it for
  // a checked button.
  EXPECT_EQ(SendMessageW(toolbar, TB_ISBUTTONCHECKED, 9999, 0), -1);
}

TEST(Toolbar, WholeDropDownButtonsNotifyInsteadOfCommanding) {
  ControlHost host;
  HWND toolbar = host.add(TOOLBARCLASSNAMEW, u"", kPanelStyles, 105, {0, 0, 34, 25});
  SendMessageW(toolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
  // The answer is the list that was set before, and here there was none.
  EXPECT_EQ(SendMessageW(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)), 0);
  EXPECT_EQ(SendMessageW(toolbar, TB_GETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(images));
  TBBUTTON product;
  product.idCommand = 1034;
  product.fsState = TBSTATE_ENABLED;
  product.fsStyle = BTNS_WHOLEDROPDOWN;
  product.iString = reinterpret_cast<INT_PTR>("Ombrix Version 0.4.1");
  SendMessageW(toolbar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&product));
  host.take();
  const RECT r = ButtonRect(toolbar, 1034);
  EXPECT_LT(r.right - r.left, 34) << "mixed buttons show no text unless asked";
  Click(toolbar, {r.left + 2, r.top + 2});
  // The whole list is compared, so press and release together give this one notification and no
  // WM_COMMAND.
  EXPECT_EQ(host.take(), (std::vector<Notification>{{WM_NOTIFY, static_cast<int>(TBN_DROPDOWN), 105}}));
  ImageList_Destroy(images);
}
