// ON_WM_CTLCOLOR: every WM_CTLCOLOR* message reaches OnCtlColor with its kind, the device
// context and the control, and the brush it answers is the message's answer.
#include "platform/framework/ctl_color.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/static_control.h"
#include "platform/gdi/objects.h"
#include "platform/user/winuser.h"

namespace {

// Records what the handler was given and answers with a brush of its own, so a test can tell this
// answer from the default one. The brush lives as long as the object.
class CColouredWnd : public CWnd {
 public:
  struct Call {
    UINT kind;
    HDC dc;
    HWND control;
  };
  std::vector<Call> calls;
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  ~CColouredWnd() override { DeleteObject(brush); }

  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
    // Handles are stored instead of the CDC and CWnd pointers, so the record stays usable after
    // the handler returns. A null pointer is recorded as a null handle.
    calls.push_back({kind, dc ? dc->m_hDC : nullptr, control ? control->m_hWnd : nullptr});
    return brush;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColouredWnd, CWnd)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST(CtlColor, EveryKindReachesTheHandlerWhoseBrushIsTheAnswer) {
  CColouredWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
  HWND child = CreateWindowExW(0, WC_STATIC, u"", WS_CHILD, 0, 0, 10, 10, parent.m_hWnd, nullptr, nullptr, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  const struct {
    UINT message;
    UINT kind;
  } cases[] = {
      {WM_CTLCOLORMSGBOX, CTLCOLOR_MSGBOX}, {WM_CTLCOLOREDIT, CTLCOLOR_EDIT},          {WM_CTLCOLORLISTBOX, CTLCOLOR_LISTBOX},
      {WM_CTLCOLORBTN, CTLCOLOR_BTN},       {WM_CTLCOLORDLG, CTLCOLOR_DLG},            {WM_CTLCOLORSCROLLBAR, CTLCOLOR_SCROLLBAR},
      {WM_CTLCOLORSTATIC, CTLCOLOR_STATIC},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Emptied for each case, so that a size of 1 means this one message made exactly one call.
    parent.calls.clear();
    // The device context travels in wParam and the control in lParam; the LRESULT that comes back
    // is the brush handle itself.
    const LRESULT answer = parent.SendMessage(c.message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(answer), parent.brush);
    ASSERT_EQ(parent.calls.size(), 1u);
    EXPECT_EQ(parent.calls[0].kind, c.kind);
    EXPECT_EQ(parent.calls[0].dc, dc);
    EXPECT_EQ(parent.calls[0].control, child);
  }
  DeleteDC(dc);
  parent.DestroyWindow();
}

// A window without the entry answers what the default handling gives.
TEST(CtlColor, WithoutTheEntryTheDefaultColoursApply) {
  CWnd plain;
  ASSERT_TRUE(plain.CreateEx(0, nullptr, u"plain", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  // The expected value comes from calling DefWindowProcW with the same arguments, so the test does
  // not depend on which brush the default handling picks. The lParam of 0 means that no control is
  // named.
  EXPECT_EQ(plain.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0),
            DefWindowProcW(plain.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0));
  DeleteDC(dc);
  plain.DestroyWindow();
}

}  // namespace
