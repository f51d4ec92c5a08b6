/*
 * Checks the predefined cursors, the current cursor of each thread, the WM_SETCURSOR exchange and
 * the cursor position. The message tests inject mouse input at a child window and dispatch the
 * queue; RecordingProc logs what arrives in g_seen, then either answers or passes the message to
 * DefWindowProcW. That default asks the parent before using the class cursor, so a parent can
 * decide for its children. The current cursor outlives a single test, so tests set a known one
 * before they compare.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/user/input.h"
#include "platform/user/winuser.h"
#include "tests/support/queued_messages.h"

namespace {

LPCWSTR const kCursorIds[] = {IDC_ARROW, IDC_IBEAM,  IDC_WAIT, IDC_CROSS, IDC_UPARROW, IDC_SIZENWSE,    IDC_SIZENESW,
                              IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO, IDC_HAND, IDC_APPSTARTING, IDC_HELP};

TEST(Cursors, SystemCursorsAreSharedAndDistinct) {
  std::vector<HCURSOR> loaded;
  for (LPCWSTR id : kCursorIds) {
    HCURSOR cursor = LoadCursorW(nullptr, id);
    ASSERT_NE(cursor, nullptr) << reinterpret_cast<ULONG_PTR>(id);
    EXPECT_EQ(LoadCursorW(nullptr, id), cursor) << "the same handle on every call";
    for (HCURSOR other : loaded) EXPECT_NE(other, cursor);
    loaded.push_back(cursor);
  }
  // Filled in the same order as the first list, so comparing the vectors compares the handles
  // cursor by cursor.
  std::vector<HCURSOR> elsewhere;
  std::thread([&] {
    for (LPCWSTR id : kCursorIds) elsewhere.push_back(LoadCursorW(nullptr, id));
  }).join();
  EXPECT_EQ(elsewhere, loaded) << "and on every thread";
}

TEST(Cursors, UnknownCursorsAreRefused) {
  // Three separate reasons for refusal: a number that names no system cursor, a name given as a
  // string, and a module that isn't null. The last uses a valid id, so the module alone causes the
  // failure.
  const struct {
    HINSTANCE module;
    LPCWSTR name;
  } cases[] = {
      {nullptr, MAKEINTCURSOR(32517)},
      {nullptr, u"IBEAM"},
      {reinterpret_cast<HINSTANCE>(0x1000), IDC_ARROW},
  };
  for (const auto& c : cases) {
    // Cleared first, so an error left by the previous case can't satisfy the check.
    SetLastError(0);
    EXPECT_EQ(LoadCursorW(c.module, c.name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  }
}

TEST(Cursors, SetCursorAnswersThePreviousOneOfTheCallingThread) {
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW), hand = LoadCursorW(nullptr, IDC_HAND);
  // Puts the thread into a known state, since an earlier test may have left a cursor set.
  SetCursor(nullptr);
  EXPECT_EQ(SetCursor(arrow), nullptr);
  EXPECT_EQ(SetCursor(hand), arrow);
  EXPECT_EQ(GetCursor(), hand);

  SetLastError(0);
  // One past a real handle is a value that LoadCursorW did not give out.
  EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(reinterpret_cast<ULONG_PTR>(arrow) + 1)), nullptr) << "no cursor";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
  EXPECT_EQ(GetCursor(), hand) << "a refused handle changes nothing";

  // Both start as a real cursor, so finding null afterwards proves that the thread stored its
  // results.
  HCURSOR seenElsewhere = arrow, previousElsewhere = arrow;
  std::thread([&] {
    seenElsewhere = GetCursor();
    previousElsewhere = SetCursor(arrow);
  }).join();
  EXPECT_EQ(seenElsewhere, nullptr) << "each thread shows its own";
  EXPECT_EQ(previousElsewhere, nullptr);
  EXPECT_EQ(GetCursor(), hand);
}

// WM_SETCURSOR as the window manager sends it, recorded with its parameters.
struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Seen&) const = default;
};

// Filled by RecordingProc and cleared by SetUp; tests that inject several times clear it between
// cases.
std::vector<Seen> g_seen;
HWND g_takesOver = nullptr;  // answers WM_SETCURSOR itself with the wait cursor

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Recording comes before any handling, so when a child's default passes WM_SETCURSOR on, the
  // child's entry precedes the parent's. The range takes in moves and the left, right and middle
  // buttons, but not the wheel.
  if (message == WM_SETCURSOR || (message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK)) g_seen.push_back({hwnd, message, wParam, lParam});
  if (message == WM_SETCURSOR && hwnd == g_takesOver) {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // TRUE tells the child's default handling that the cursor is settled, so it leaves its own
    // class cursor unused.
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A null cursor registers a class without one, which lets a test see what happens when the default
// has nothing to show.
void Register(LPCWSTR name, LPCWSTR cursor) {
  WNDCLASSEXW windowClass;
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.lpszClassName = name;
  windowClass.hCursor = cursor ? LoadCursorW(nullptr, cursor) : nullptr;
  RegisterClassExW(&windowClass);
}

// A 300 by 200 parent with two children side by side: hand covers x from 0 to 99 and has a class
// cursor, plain covers 100 to 199 and has none. The parent's own class cursor is the cross, which
// none of the children's cases expect.
class SetCursorMessage : public ::testing::Test {
 protected:
  void SetUp() override {
    Register(u"CursorTestTop", IDC_CROSS);
    Register(u"CursorTestHand", IDC_HAND);
    Register(u"CursorTestPlain", nullptr);
    top = CreateWindowExW(0, u"CursorTestTop", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    hand = CreateWindowExW(0, u"CursorTestHand", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, nullptr, nullptr, nullptr);
    plain = CreateWindowExW(0, u"CursorTestPlain", u"", WS_CHILD | WS_VISIBLE, 100, 0, 100, 100, top, nullptr, nullptr, nullptr);
    // Creating and showing the windows can queue messages; they are dispatched before the log is
    // cleared so that a test sees just its own input.
    ombrix::test::DispatchQueued();
    g_seen.clear();
    g_takesOver = nullptr;
  }
  void TearDown() override {
    // Destroying the parent destroys both children with it.
    DestroyWindow(top);
    g_takesOver = nullptr;
  }
  HWND top = nullptr, hand = nullptr, plain = nullptr;
};

TEST_F(SetCursorMessage, TheWindowUnderTheMouseAsksItsParentsFirstThenShowsItsClassCursor) {
  const struct {
    const char* name;
    UINT mouse;
    bool overHand;       // else over the child without a class cursor
    bool parentTakesOver;
    LPCWSTR shown;       // nullptr: the cursor stays as it was
  } cases[] = {
      {"move over a child with a cursor", WM_MOUSEMOVE, true, false, IDC_HAND},
      {"button press over it", WM_LBUTTONDOWN, true, false, IDC_HAND},
      {"right button release", WM_RBUTTONUP, true, false, IDC_HAND},
      {"the parent's TRUE stops the child's default", WM_MOUSEMOVE, true, true, IDC_WAIT},
      {"a child without a class cursor changes nothing", WM_MOUSEMOVE, false, false, nullptr},
      {"the parent decides for it too", WM_MOUSEMOVE, false, true, IDC_WAIT},
  };
  // A cursor that no class here uses, so an unchanged cursor can be told from one set by a window.
  HCURSOR before = LoadCursorW(nullptr, IDC_NO);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetCursor(before);
    g_seen.clear();
    g_takesOver = c.parentTakesOver ? top : nullptr;
    HWND child = c.overHand ? hand : plain;
    ASSERT_TRUE(ombrix::user::InjectMouse(child, c.mouse, POINT{10, 20}));
    ombrix::test::DispatchQueued();
    // wParam names the window under the mouse, so it stays the child even in the message that
    // reaches the parent.
    const auto under = reinterpret_cast<WPARAM>(child);
    // The low word is the hit code and the high word the mouse message. A move in the client area,
    // 0x0200 with HTCLIENT as 1, gives 0x02000001.
    const LPARAM code = MAKELPARAM(static_cast<WORD>(HTCLIENT), static_cast<WORD>(c.mouse));
    const std::vector<Seen> expected = {{child, WM_SETCURSOR, under, code}, {top, WM_SETCURSOR, under, code}};
    // Two WM_SETCURSOR messages and the mouse message. The count is asserted because the lines
    // below index up to 2.
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(std::vector<Seen>(g_seen.begin(), g_seen.begin() + 2), expected);
    EXPECT_EQ(g_seen[2].window, child) << "then the mouse message itself";
    EXPECT_EQ(g_seen[2].message, c.mouse);
    EXPECT_EQ(g_seen[2].lParam, MAKELPARAM(10, 20));
    EXPECT_EQ(GetCursor(), c.shown ? LoadCursorW(nullptr, c.shown) : before);
  }
}

TEST_F(SetCursorMessage, NoneWhileAWindowHoldsTheCapture) {
  SetCursor(nullptr);
  // The input is aimed at hand, but the capture redirects it to plain. The single log entry shows
  // that no WM_SETCURSOR came before it, and the null cursor set above stays.
  SetCapture(plain);
  ASSERT_TRUE(ombrix::user::InjectMouse(hand, WM_MOUSEMOVE, POINT{10, 20}));
  ombrix::test::DispatchQueued();
  ReleaseCapture();
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].window, plain);
  EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(SetCursorMessage, OutsideTheClientAreaTheDefaultIsTheArrow) {
  SetCursor(nullptr);
  // Sent straight to the parent, with a hit code other than HTCLIENT. The cross of its class is
  // passed over for the arrow.
  EXPECT_EQ(SendMessageW(top, WM_SETCURSOR, reinterpret_cast<WPARAM>(top), MAKELPARAM(2, WM_MOUSEMOVE)), TRUE);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(SendMessageW(top, WM_SETCURSOR, reinterpret_cast<WPARAM>(top), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_CROSS)) << "the class cursor in the client area";
}

TEST(CursorPosition, FollowsTheInjectedMouse) {
  HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 40, 30, 100, 100, nullptr, nullptr, nullptr, nullptr);
  const POINT points[] = {{0, 0}, {5, 7}, {99, 99}};
  for (const POINT& point : points) {
    ASSERT_TRUE(ombrix::user::InjectMouse(window, WM_MOUSEMOVE, point));
    POINT at{};
    ASSERT_TRUE(GetCursorPos(&at));
    // Injected points are relative to the client area while GetCursorPos answers in screen
    // coordinates. The window stands at (40, 30) without a frame, so (5, 7) becomes (45, 37).
    POINT expected = point;
    ClientToScreen(window, &expected);
    EXPECT_EQ(at.x, expected.x);
    EXPECT_EQ(at.y, expected.y);
  }
  EXPECT_FALSE(GetCursorPos(nullptr));
  DestroyWindow(window);
}

}  // namespace
