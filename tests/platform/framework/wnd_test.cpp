/*
 * Drives CWnd objects through real windows and checks how messages, commands and notifications
 * find their handlers, and when an object and a window are tied together or parted. Handlers
 * append a line to a list of calls, which the tests compare as a whole, so a missing, extra or
 * misplaced call shows up. The tests cover creation, refused creation, destruction, subclassing of
 * an existing button and a child created inside its parent's own creation.
 */
#include "platform/framework/wnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/controls/button_control.h"
#include "platform/user/automation.h"
#include "platform/user/winuser.h"

namespace {

constexpr UINT kPrivate = WM_USER + 5;
constexpr UINT kCustomNotification = 0xFFFFFF00;

// Its map has one entry, there to show that a derived class's window also reaches the handlers of
// its base class.
class CBaseWnd : public CWnd {
 public:
  std::vector<std::string> calls;
  LRESULT OnPrivate(WPARAM wParam, LPARAM) {
    calls.push_back("base private");
    return static_cast<LRESULT>(wParam) + 1;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
  ON_MESSAGE(kPrivate, OnPrivate)
END_MESSAGE_MAP()

class CPanelWnd : public CBaseWnd {
 public:
  bool deletedAfterNcDestroy = false;
  int OnCreate(LPCREATESTRUCTW create) {
    calls.push_back("create");
    // A non-null creation parameter refuses the window, since -1 from WM_CREATE makes the creation
    // fail.
    return create->lpCreateParams ? -1 : CWnd::OnCreate(create);
  }
  void OnSize(UINT, int cx, int cy) {
    calls.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
    // Passes the message being handled on to the default handling with its original parameters.
    Default();
  }
  void OnOk() { calls.push_back("ok clicked"); }
  void OnCustom(NMHDR* header, LRESULT* result) {
    calls.push_back("notify " + std::to_string(header->idFrom));
    *result = 33;
  }
  void PostNcDestroy() override { calls.push_back("post nc destroy"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPanelWnd, CBaseWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_BN_CLICKED(IDOK, OnOk)
  ON_NOTIFY(kCustomNotification, 40, OnCustom)
END_MESSAGE_MAP()

TEST(Wnd, TheMessageMapRoutesMessagesCommandsAndNotifications) {
  CPanelWnd panel;
  ASSERT_TRUE(panel.CreateEx(0, nullptr, u"panel", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
  EXPECT_EQ(CWnd::FromHandlePermanent(panel.m_hWnd), &panel);
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"create", "size 200x100"})) << "attached before the first message";
  panel.calls.clear();

  // CPanelWnd has no entry for this message, so the lookup goes on to CBaseWnd's map, whose
  // handler returns 41 + 1.
  EXPECT_EQ(panel.SendMessage(kPrivate, 41), 42) << "entries of the base class's map";
  HWND ok = CreateWindowExW(0, WC_BUTTON, u"OK", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, panel, reinterpret_cast<HMENU>(IDOK),
                            nullptr, nullptr);
  SendMessageW(ok, BM_CLICK, 0, 0);
  NMHDR header{ok, 40, kCustomNotification};
  EXPECT_EQ(panel.SendMessage(WM_NOTIFY, 40, reinterpret_cast<LPARAM>(&header)), 33);
  // The map entry is for control 40, so with id 41 no handler runs: the answer is 0 and the list
  // below has no second notify line.
  header.idFrom = 41;
  EXPECT_EQ(panel.SendMessage(WM_NOTIFY, 41, reinterpret_cast<LPARAM>(&header)), 0) << "another control's notification";
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"base private", "ok clicked", "notify 40"}));

  panel.calls.clear();
  HWND hwnd = panel.m_hWnd;
  EXPECT_TRUE(panel.DestroyWindow());
  EXPECT_EQ(panel.m_hWnd, nullptr);
  // The handle was saved before the destruction to show that the map from handles to objects
  // forgets it too.
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"post nc destroy"}));
}

TEST(Wnd, ARefusedCreationLeavesTheObjectDetached) {
  CPanelWnd panel;
  // Just the address matters: OnCreate refuses on a non-null pointer and does not read the value.
  int refuse = 1;
  EXPECT_FALSE(panel.CreateEx(0, nullptr, u"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0, &refuse));
  EXPECT_EQ(panel.m_hWnd, nullptr);
}

class CCountingButton : public CWnd {
 public:
  int presses = 0;
  void OnLButtonDown(UINT flags, CPoint point) {
    ++presses;
    // Hands the press on to the button's own procedure; without it the button would not see the
    // press and BM_CLICK could not end in a click.
    CWnd::OnLButtonDown(flags, point);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingButton, CWnd)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

TEST(Wnd, SubclassingKeepsTheControlsOwnBehaviour) {
  CPanelWnd panel;
  ASSERT_TRUE(panel.CreateEx(0, nullptr, u"", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
  HWND ok = CreateWindowExW(0, WC_BUTTON, u"OK", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, panel, reinterpret_cast<HMENU>(IDOK),
                            nullptr, nullptr);
  CCountingButton button;
  // Looks up the child with id IDOK in the panel and puts the object's handling in front of the
  // button's own.
  ASSERT_TRUE(button.SubclassDlgItem(IDOK, &panel));
  panel.calls.clear();
  // BM_CLICK makes the button go through a mouse press and release, so the press passes the
  // counting handler and the click then reaches the panel as a command.
  button.SendMessage(BM_CLICK);
  EXPECT_EQ(button.presses, 1);
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"ok clicked"})) << "the button's own procedure still clicks";
  EXPECT_EQ(button.UnsubclassWindow(), ok);
  SendMessageW(ok, BM_CLICK, 0, 0);
  // The second click no longer passes through the object, so the count stays at 1.
  EXPECT_EQ(button.presses, 1);
  EXPECT_EQ(CWnd::FromHandle(ok)->m_hWnd, ok) << "a temporary object for a window without one";
}

TEST(Wnd, AWindowThatOutlivesItsObjectKeepsItsOwnBehaviour) {
  CPanelWnd panel;
  ASSERT_TRUE(panel.CreateEx(0, nullptr, u"", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
  HWND ok = CreateWindowExW(0, WC_BUTTON, u"OK", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, panel, reinterpret_cast<HMENU>(IDOK),
                            nullptr, nullptr);
  auto button = std::make_unique<CCountingButton>();
  ASSERT_TRUE(button->SubclassWindow(ok));
  // Destroyed on another thread, the object cannot destroy the window.
  std::thread([&button] { button.reset(); }).join();
  // The window has to survive its object, and the click below must not call into freed memory.
  ASSERT_TRUE(IsWindow(ok));
  panel.calls.clear();
  SendMessageW(ok, BM_CLICK, 0, 0);
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"ok clicked"})) << "the button's own procedure again";
  EXPECT_EQ(CWnd::FromHandlePermanent(ok), nullptr);
}

// Makes a child of its own in OnCreate and records how each object was attached.
class CNestingWnd : public CWnd {
 public:
  CNestingWnd* child = nullptr;
  bool attachedAtCreation = false;
  int OnCreate(LPCREATESTRUCTW create) {
    // The base class goes first, and its refusal is passed on before a child is made.
    if (CWnd::OnCreate(create) == -1) return -1;
    // Creates the second window while the first one's creation is still running, so attaching has
    // to keep the two objects apart. The child's own pointer is null, which ends the nesting
    // there.
    if (child) child->Create(nullptr, u"child", WS_VISIBLE, CRect(0, 0, 10, 10), this, 3);
    return 0;
  }
  // The state is recorded here because it is meaningful only while the window is being attached.
  void PreSubclassWindow() override { attachedAtCreation = IsAttachingAtCreation(); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNestingWnd, CWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(Wnd, AChildCreatedDuringCreationIsAttachedToItsOwnObject) {
  CNestingWnd parent, child;
  parent.child = &child;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
  ASSERT_NE(child.m_hWnd, nullptr);
  EXPECT_EQ(::GetParent(child.m_hWnd), parent.m_hWnd);
  EXPECT_EQ(CWnd::FromHandlePermanent(child.m_hWnd), &child);
  EXPECT_TRUE(parent.attachedAtCreation);
  EXPECT_TRUE(child.attachedAtCreation);

  // Made through the plain API, so no object is attached to it until SubclassWindow.
  HWND made = CreateWindowExW(0, WC_BUTTON, u"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  CNestingWnd subclassed;
  ASSERT_TRUE(subclassed.SubclassWindow(made));
  EXPECT_FALSE(subclassed.attachedAtCreation) << "subclassing a window made elsewhere";
  subclassed.UnsubclassWindow();
}

}  // namespace
