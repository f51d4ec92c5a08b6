/*
 * Checks the button window class by sending it messages and reading back its state, its
 * notifications and its painting. Check boxes, radio buttons and group boxes live in a
 * ControlHost, which records the WM_COMMAND messages they send. Owner-drawn buttons get a parent
 * of their own, whose procedure answers WM_DRAWITEM and stores each item state in a global list
 * for the test to inspect.
 */
#include "platform/controls/button_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/owner_draw.h"
#include "platform/gdi/window_capture.h"
#include "platform/gdi/objects.h"
#include "platform/user/dialog.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "tests/platform/controls/control_host.h"

using ombrix::test::ControlHost;
using ombrix::test::Notification;

namespace {

// Global because the window procedure has no other link to the test. It must be emptied before the
// first capture, since states from earlier painting would otherwise remain.
std::vector<UINT> g_drawnStates;

// Expects every WM_DRAWITEM to come from a button with id 4010, so a second owner-drawn control
// under this parent would fail here. Returning TRUE reports the item as drawn.
LRESULT DrawItemHost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    EXPECT_EQ(item->CtlType, ODT_BUTTON);
    EXPECT_EQ(item->CtlID, 4010u);
    EXPECT_NE(item->hDC, nullptr);
    g_drawnStates.push_back(item->itemState);
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

TEST(ButtonControl, AutomaticCheckBoxesToggleBeforeTheClickIsNotified) {
  ControlHost host;
  HWND check = host.add(WC_BUTTON, u"Disable Javascript Debugger", BS_AUTOCHECKBOX | WS_TABSTOP, 4014, {0, 0, 200, 20});
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // Discards whatever creation sent, so that the later comparison sees the click alone. Since the
  // whole list is compared, a duplicate BN_CLICKED would fail too.
  host.take();
  SendMessageW(check, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(host.take(), (std::vector<Notification>{{WM_COMMAND, BN_CLICKED, 4014}}));
  SendMessageW(check, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  host.take();
  SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(host.take().empty()) << "BM_SETCHECK notifies nothing";
  HWND plain = host.add(WC_BUTTON, u"Manual", BS_CHECKBOX, 4015, {0, 30, 200, 50});
  SendMessageW(plain, BM_CLICK, 0, 0);
  // BS_CHECKBOX lacks the automatic toggle: the click leaves the state alone until someone sends
  // BM_SETCHECK.
  EXPECT_EQ(SendMessageW(plain, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "a plain check box leaves it to the parent";
  HWND push = host.add(WC_BUTTON, u"OK", BS_PUSHBUTTON, 1, {0, 60, 80, 80});
  SendMessageW(push, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageW(push, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "push buttons have no check";
}

// A group box surrounds other controls, so HTTRANSPARENT lets the mouse reach what lies beneath
// it, and DLGC_STATIC tells the dialog code that it takes no input. Both radio buttons share one
// parent and neither starts a new group, so clicking B unchecks A.
TEST(ButtonControl, GroupBoxesLetTheMouseThroughAndRadioButtonsExcludeEachOther) {
  ControlHost host;
  HWND group = host.add(WC_BUTTON, u"Debugger", BS_GROUPBOX, 227, {0, 0, 200, 100});
  EXPECT_EQ(SendMessageW(group, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  EXPECT_EQ(SendMessageW(group, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  HWND a = host.add(WC_BUTTON, u"A", BS_AUTORADIOBUTTON, 10, {0, 110, 80, 130});
  HWND b = host.add(WC_BUTTON, u"B", BS_AUTORADIOBUTTON, 11, {0, 140, 80, 160});
  SendMessageW(a, BM_CLICK, 0, 0);
  SendMessageW(b, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST(ButtonControl, OwnerDrawnButtonsAskTheirParentToPaintWithTheirState) {
  WNDCLASSEXW parentClass;
  parentClass.lpfnWndProc = DrawItemHost;
  parentClass.lpszClassName = u"OwnerDrawTestParent";
  RegisterClassExW(&parentClass);
  HWND parent = CreateWindowExW(0, u"OwnerDrawTestParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  HWND close = CreateWindowExW(0, WC_BUTTON, u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | BS_FLAT, 5, 5, 16, 16, parent,
                               reinterpret_cast<HMENU>(4010), nullptr, nullptr);
  g_drawnStates.clear();
  // Capturing makes the window paint, which triggers WM_DRAWITEM. Only that side effect matters,
  // so the bitmap is deleted right away.
  DeleteObject(ombrix::gdi::CaptureWindow(parent));
  ASSERT_FALSE(g_drawnStates.empty());
  EXPECT_EQ(g_drawnStates.back() & ODS_SELECTED, 0u);
  // Sets the pressed look without a click. The test reads the last recorded state because one
  // capture may paint the button more than once.
  SendMessageW(close, BM_SETSTATE, TRUE, 0);
  DeleteObject(ombrix::gdi::CaptureWindow(parent));
  EXPECT_EQ(g_drawnStates.back() & ODS_SELECTED, ODS_SELECTED) << "pressed: the pressed frame";
  EnableWindow(close, FALSE);
  DeleteObject(ombrix::gdi::CaptureWindow(parent));
  EXPECT_EQ(g_drawnStates.back() & ODS_DISABLED, ODS_DISABLED);
  // Takes the child button down with it.
  DestroyWindow(parent);
}
