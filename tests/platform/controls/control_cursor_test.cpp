/*
 * Verifies that moving the mouse over a control shows the right cursor: an I-beam for the two text
 * editing classes and an arrow for the rest. Each control is created in a shared host, gets an
 * injected mouse move, and is destroyed again.
 */
#include <gtest/gtest.h>

#include "platform/controls/button_control.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit_control.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/static_control.h"
#include "platform/controls/toolbar.h"
#include "platform/controls/tree_view.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "tests/platform/controls/control_host.h"
#include "tests/support/queued_messages.h"

using ombrix::test::ControlHost;

namespace {

TEST(ControlCursors, EachControlShowsItsClassCursorUnderTheMouse) {
  const struct {
    LPCWSTR className;
    LPCWSTR cursor;
  } cases[] = {
      {WC_BUTTON, IDC_ARROW},      {WC_STATIC, IDC_ARROW},   {WC_COMBOBOX, IDC_ARROW}, {WC_TREEVIEW, IDC_ARROW},
      {TOOLBARCLASSNAMEW, IDC_ARROW}, {WC_DIALOG, IDC_ARROW}, {WC_EDIT, IDC_IBEAM},     {RICHEDIT_CLASSA, IDC_IBEAM},
  };
  ControlHost host;
  for (const auto& c : cases) {
    // The table has no name column, so a failure is identified by its index in it.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    HWND control = host.add(c.className, u"", 0, 1, {0, 0, 100, 40});
    ASSERT_NE(control, nullptr);
    // Starts from a cursor that no row expects, so a control that never sets one cannot pass on
    // the cursor left by the previous case.
    SetCursor(LoadCursorW(nullptr, IDC_NO));
    ASSERT_TRUE(ombrix::user::InjectMouse(control, WM_MOUSEMOVE, POINT{5, 5}));
    // The cursor is read only after the queued messages have been dispatched.
    ombrix::test::DispatchQueued();
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, c.cursor));
    // Removed before the next case, which puts its control at the same place.
    DestroyWindow(control);
  }
}

}  // namespace
