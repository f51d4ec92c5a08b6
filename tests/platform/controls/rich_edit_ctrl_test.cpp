/*
 * Calls the wrapper's methods on a real rich edit and compares their answers with what the text
 * and its layout must give.
 */
#include "platform/controls/rich_edit_ctrl.h"

#include <gtest/gtest.h>

#include "tests/platform/controls/control_host.h"

namespace {

TEST(RichEditCtrl, MethodsAreTheirMessages) {
  ombrix::test::ControlHost host;
  CRichEditCtrl edit;
  ASSERT_TRUE(edit.Attach(host.add(RICHEDIT_CLASSA, u"", ES_MULTILINE, 4004, {0, 0, 200, 100})));
  edit.SetTargetDevice(nullptr, -1);
  edit.SetWindowText(u"{\\rtf1 one\\par two}");
  EXPECT_EQ(edit.GetLineCount(), 2);
  EXPECT_EQ(edit.LineIndex(1), 4);
  EXPECT_EQ(edit.LineFromChar(5), 1);
  edit.SetSel(4, -1);
  LONG start = 0, end = 0;
  edit.GetSel(start, end);
  EXPECT_EQ(start, 4);
  EXPECT_EQ(end, 7);
  char bytes[16] = {};
  EXPECT_EQ(edit.GetSelText(bytes), 3);
  EXPECT_STREQ(bytes, "two");
  edit.ReplaceSel(u"2");
  EXPECT_EQ(edit.GetWindowTextLength(), 6);  // "one\r\n2"
  EXPECT_EQ(edit.CharFromPos(edit.PosFromChar(5)), 5);
  edit.Detach();
}

}  // namespace
