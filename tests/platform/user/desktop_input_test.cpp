// Input as a desktop delivers it: the double-click rule, keys whose characters come
// separately, system keys and the wheel; and what a desktop observer is told.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/gdi/drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_capture.h"
#include "platform/user/desktop_observer.h"
#include "platform/user/winuser.h"
#include "tests/support/queued_messages.h"

namespace {

using ombrix::user::DesktopKey;

constexpr char16_t kDoubleClickClass[] = u"OmbrixDesktopInputDouble";
constexpr char16_t kSingleClickClass[] = u"OmbrixDesktopInputSingle";

// Leaves everything to the default handling, so the tests observe the queue and not a window's own
// behaviour.
LRESULT Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterTestClasses() {
  // The static initializer runs once per process, although each test's SetUp calls this function;
  // registering a name twice would fail.
  static const bool registered = [] {
    WNDCLASSEXW doubleClicks{};
    doubleClicks.style = CS_DBLCLKS;
    doubleClicks.lpfnWndProc = Plain;
    doubleClicks.lpszClassName = kDoubleClickClass;
    // Copied so that the two classes differ in nothing but their name and CS_DBLCLKS.
    WNDCLASSEXW singleClicks = doubleClicks;
    singleClicks.style = 0;
    singleClicks.lpszClassName = kSingleClickClass;
    return RegisterClassExW(&doubleClicks) && RegisterClassExW(&singleClicks);
  }();
  ASSERT_TRUE(registered);
}

// What the queue held, but the paint and cursor messages.
std::vector<MSG> Drain() {
  std::vector<MSG> messages = ombrix::test::DispatchQueued();
  // These two depend on drawing and on the mouse position. They are still dispatched, but dropping
  // them from the result keeps the exact message counts in the tests meaningful.
  std::erase_if(messages,
                [](const MSG& message) { return message.message == WM_PAINT || message.message == WM_SETCURSOR; });
  return messages;
}

// Two 50 by 50 children in a 200 by 200 parent: other at (100, 100) accepts double clicks like the
// parent, plain at (0, 100) does not. SetUp ends with an empty queue.
class DesktopInput : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestClasses();
    top = CreateWindowExW(0, kDoubleClickClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    other = CreateWindowExW(0, kDoubleClickClass, u"", WS_CHILD | WS_VISIBLE, 100, 100, 50, 50, top, nullptr, nullptr, nullptr);
    plain = CreateWindowExW(0, kSingleClickClass, u"", WS_CHILD | WS_VISIBLE, 0, 100, 50, 50, top, nullptr, nullptr, nullptr);
    Drain();
  }
  void TearDown() override { DestroyWindow(top); }

  // The message the second of two presses arrives as.
  UINT SecondPress(HWND first, POINT at, UINT firstMessage, HWND second, POINT secondAt, UINT secondMessage) {
    ombrix::user::InjectDesktopMouse(first, firstMessage, at);
    // For the left, right and middle buttons the release message is the press message plus one,
    // for example WM_LBUTTONDOWN 0x0201 and WM_LBUTTONUP 0x0202.
    ombrix::user::InjectDesktopMouse(first, firstMessage + 1, at);
    ombrix::user::InjectDesktopMouse(second, secondMessage, secondAt);
    ombrix::user::InjectDesktopMouse(second, secondMessage + 1, secondAt);
    auto messages = Drain();
    // Start afresh for the next case: a press far away on another window.
    ombrix::user::InjectDesktopMouse(plain, WM_MBUTTONDOWN, POINT{1, 1});
    ombrix::user::InjectDesktopMouse(plain, WM_MBUTTONUP, POINT{1, 1});
    Drain();
    // The order is press, release, press, release, so the second press has index 2. With another
    // count the index would mean something else; 0 then matches no expected message and fails the
    // case.
    return messages.size() == 4 ? messages[2].message : 0;
  }

  HWND top = nullptr, other = nullptr, plain = nullptr;
};

TEST_F(DesktopInput, SecondPressIsADoubleClickOnlyByTheRule) {
  struct Case {
    const char* what;
    bool onChild;  // the second press on another window
    POINT secondAt;
    UINT firstMessage;
    UINT secondMessage;
    UINT expected;
  };
  // Each failing case breaks one condition of the rule: distance, button or window. The
  // double-click width is 4, which allows 2 pixels to either side of the first press at (10, 10),
  // so (12, 8) still counts and (13, 10) does not.
  const Case cases[] = {
      {"same place, left", false, {10, 10}, WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK},
      {"same place, right", false, {10, 10}, WM_RBUTTONDOWN, WM_RBUTTONDOWN, WM_RBUTTONDBLCLK},
      {"middle", false, {10, 10}, WM_MBUTTONDOWN, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK},
      {"two pixels off", false, {12, 8}, WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK},
      {"three pixels off", false, {13, 10}, WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDOWN},
      {"other button", false, {10, 10}, WM_RBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDOWN},
      {"other window", true, {0, 0}, WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDOWN},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SecondPress(top, POINT{10, 10}, c.firstMessage, c.onChild ? other : top, c.secondAt, c.secondMessage), c.expected)
        << c.what;
  // The same point, button and window would make a double click elsewhere; here the class style
  // alone prevents it.
  EXPECT_EQ(SecondPress(plain, POINT{5, 5}, WM_LBUTTONDOWN, plain, POINT{5, 5}, WM_LBUTTONDOWN), WM_LBUTTONDOWN)
      << "a class without CS_DBLCLKS";
}

// A double click uses up the press before it. Four quick presses in one place therefore alternate,
// and the third is not paired with the second.
TEST_F(DesktopInput, TheThirdPressStartsAfresh) {
  std::vector<UINT> presses;
  for (int n = 0; n < 4; ++n) {
    ombrix::user::InjectDesktopMouse(top, WM_LBUTTONDOWN, POINT{20, 20});
    ombrix::user::InjectDesktopMouse(top, WM_LBUTTONUP, POINT{20, 20});
  }
  for (const MSG& message : Drain())
    if (message.message != WM_LBUTTONUP && message.message != WM_MOUSEMOVE) presses.push_back(message.message);
  EXPECT_EQ(presses, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
  EXPECT_EQ(GetDoubleClickTime(), 500u);
  EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 4);
}

TEST_F(DesktopInput, KeysOfTheDesktop) {
  // In the key's values, the first flag tells down from up, the second selects the WM_SYSKEY
  // messages, and the last says that the character comes separately. Pressing 'A' with the last
  // flag set gives one message; without it, a WM_CHAR with 'a' follows.
  struct Case {
    const char* what;
    DesktopKey key;
    UINT message;
    WCHAR character;  // 0: no WM_CHAR follows
  };
  const Case cases[] = {
      {"a letter typed through text input", {'A', true, false, true}, WM_KEYDOWN, 0},
      {"a letter translated", {'A', true, false, false}, WM_KEYDOWN, u'a'},
      {"Enter", {VK_RETURN, true, false, false}, WM_KEYDOWN, u'\r'},
      {"a key going up", {'A', false, false, true}, WM_KEYUP, 0},
      {"F10", {VK_F10, true, true, true}, WM_SYSKEYDOWN, 0},
      {"F10 going up", {VK_F10, false, true, true}, WM_SYSKEYUP, 0},
  };
  for (const Case& c : cases) {
    ombrix::user::InjectDesktopKey(top, c.key);
    auto messages = Drain();
    // Asserted, since the next checks read the first message.
    ASSERT_FALSE(messages.empty()) << c.what;
    EXPECT_EQ(messages[0].message, c.message) << c.what;
    EXPECT_EQ(messages[0].wParam, c.key.virtualKey) << c.what;
    // An extra WM_CHAR would type the letter twice when the text also arrives by its own route, so
    // the total matters as well as the first message.
    EXPECT_EQ(messages.size(), c.character ? 2u : 1u) << c.what;
    if (c.character && messages.size() == 2) {
      EXPECT_EQ(messages[1].wParam, static_cast<WPARAM>(c.character)) << c.what;
    }
  }
}

// The expected character is the low five bits of the letter's code: 'C' is 0x43 and gives 0x03,
// 'V' is 0x56 and gives 0x16.
TEST_F(DesktopInput, CtrlWithALetterTypesItsControlCharacter) {
  const struct {
    WORD key;
    WCHAR character;
  } cases[] = {{'A', 0x01}, {'C', 0x03}, {'V', 0x16}, {'X', 0x18}, {'Z', 0x1A}};
  for (const auto& c : cases) {
    ombrix::user::InjectDesktopKey(top, {VK_CONTROL, true, false, false});
    ombrix::user::InjectDesktopKey(top, {c.key, true, false, false});
    ombrix::user::InjectDesktopKey(top, {c.key, false, false, false});
    // Ctrl must be released again, or it would still count as held in the next case.
    ombrix::user::InjectDesktopKey(top, {VK_CONTROL, false, false, false});
    auto messages = Drain();
    ASSERT_EQ(messages.size(), 5u) << "Ctrl, the key with its WM_CHAR, both going up";
    // Index 2 because the character follows directly on its key press, ahead of both releases.
    EXPECT_EQ(messages[2].message, WM_CHAR);
    EXPECT_EQ(messages[2].wParam, static_cast<WPARAM>(c.character)) << static_cast<char>(c.key);
  }
}

TEST_F(DesktopInput, AltMarksTheContextOfSystemKeys) {
  ombrix::user::InjectDesktopKey(top, {VK_MENU, true, true, true});
  ombrix::user::InjectDesktopKey(top, {'F', true, true, true});
  // Taken before Alt goes up, so the list holds the two presses alone. The release afterwards
  // keeps Alt from staying down for later tests.
  auto messages = Drain();
  ombrix::user::InjectDesktopKey(top, {VK_MENU, false, true, true});
  Drain();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].message, WM_SYSKEYDOWN);
  // Bit 29 of lParam.
  EXPECT_NE(messages[1].lParam & 0x20000000, 0) << "the context code: Alt is down";
}

TEST_F(DesktopInput, WheelCarriesItsDeltaAndTheScreenPosition) {
  RECT bounds{};
  GetWindowRect(other, &bounds);
  // One notch forward and two back; the negative value checks that the sign survives.
  for (int delta : {WHEEL_DELTA, -2 * WHEEL_DELTA}) {
    ombrix::user::InjectWheel(other, delta, POINT{7, 9});
    auto messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].hwnd, other);
    EXPECT_EQ(messages[0].message, WM_MOUSEWHEEL);
    // The high word is unsigned, so -240 is stored as 0xFF10 and needs the cast to SHORT to
    // compare equal.
    EXPECT_EQ(static_cast<SHORT>(HIWORD(messages[0].wParam)), delta);
    // The point is injected relative to the window but reported relative to the screen, so the
    // window's corner is added back to 7 and 9.
    EXPECT_EQ(GET_X_LPARAM(messages[0].lParam), bounds.left + 7);
    EXPECT_EQ(GET_Y_LPARAM(messages[0].lParam), bounds.top + 9);
  }
}

// Counts or lists the notifications it gets. The counters are atomic and the surface list is
// filled under a mutex, so those callbacks may come from another thread.
class RecordingObserver final : public ombrix::user::DesktopObserver {
 public:
  void WindowsChanged() override { ++windows; }
  void SurfaceChanged(HWND root) override {
    std::lock_guard lock(mutex);
    // Keeps repeats, so a test can also tell how often a window was reported.
    surfaces.push_back(root);
  }
  void CursorChanged(HCURSOR cursor) override { cursors.push_back(cursor); }
  void ClipboardChanged() override { ++clipboard; }

  std::atomic<int> windows{0};
  std::mutex mutex;
  std::vector<HWND> surfaces;
  std::vector<HCURSOR> cursors;
  std::atomic<int> clipboard{0};
};

class Observed : public DesktopInput {
 protected:
  void SetUp() override {
    DesktopInput::SetUp();
    // Set after the base class has made its windows, so their creation is not recorded.
    ombrix::user::SetDesktopObserver(&observer);
  }
  void TearDown() override {
    // The observer is a member of the fixture, so it must be detached before the fixture goes;
    // doing it first also keeps the destruction of the windows out of the record.
    ombrix::user::SetDesktopObserver(nullptr);
    DesktopInput::TearDown();
  }
  RecordingObserver observer;
};

TEST_F(Observed, ToldOfTreeChangesPaintingCursorsAndClipboardChanges) {
  SetWindowTextW(top, u"caption");
  // A snapshot, so that the move has to add a notification of its own. The exact number per change
  // is left open.
  const int afterText = observer.windows;
  EXPECT_GT(afterText, 0);
  MoveWindow(top, 5, 5, 220, 220, FALSE);
  EXPECT_GT(observer.windows, afterText);

  HDC dc = GetDC(other);
  // Releasing the device context is enough for a report, even with nothing drawn. The list holding
  // exactly one entry also shows that the caption and the move reported no surface.
  ReleaseDC(other, dc);
  EXPECT_EQ(observer.surfaces, std::vector<HWND>{top}) << "a child's drawing changes its top-level window";

  HCURSOR before = GetCursor();
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  // Sets the same cursor again on purpose; the expected list has it once.
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  SetCursor(before);
  EXPECT_EQ(observer.cursors, (std::vector<HCURSOR>{LoadCursorW(nullptr, IDC_HAND), before})) << "changes only";

  ASSERT_TRUE(OpenClipboard(top));
  CloseClipboard();
  EXPECT_EQ(observer.clipboard, 0) << "a look at the clipboard changes nothing";
  ASSERT_TRUE(ombrix::user::PutTextOnClipboard(top, u"copied"));
  // Emptying and setting the text within one open and close count as a single change.
  EXPECT_EQ(observer.clipboard, 1);
}

TEST_F(Observed, ChildrenPaintAgainOverTheirParentsDrawing) {
  // Clears pending updates, so any found later come from the drawing below.
  Drain();
  HDC dc = GetDC(top);
  RECT all{0, 0, 200, 200};
  // The fill covers the area of both children, whose pixels are part of the same top-level image.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(top, dc);
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(other, &update, FALSE));
  EXPECT_TRUE(GetUpdateRect(plain, &update, FALSE));
  // Update rectangles are in the child's own coordinates, so 50 is the full width of plain.
  EXPECT_EQ(update.right, 50);
  // Both must be valid again, or the second half would find the first half's updates.
  ValidateRect(other, nullptr);
  ValidateRect(plain, nullptr);
  // Reaches x from 0 to 39 and y from 90 to 139. That overlaps plain, which starts at (0, 100),
  // but stays left of other, which starts at x 100.
  RECT corner{0, 90, 40, 140};
  InvalidateRect(top, &corner, FALSE);
  PAINTSTRUCT paint;
  BeginPaint(top, &paint);
  EndPaint(top, &paint);
  EXPECT_FALSE(GetUpdateRect(other, &update, FALSE)) << "only the children the painted area meets";
  EXPECT_TRUE(GetUpdateRect(plain, &update, FALSE));
}

// A child has no image of its own: its drawing appears in that of the top-level window, and
// reading the child itself is refused.
TEST(WindowSurface, ReadsTopLevelImagesOnly) {
  RegisterTestClasses();
  HWND top = CreateWindowExW(0, kSingleClickClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 30, 20, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, kSingleClickClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
  HDC dc = GetDC(child);
  RECT all{0, 0, 10, 10};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(child, dc);
  int width = 0, height = 0;
  // Starting at 1 makes a corner of 0 proof that the callback ran and saw black.
  std::uint32_t corner = 1, outside = 1;
  EXPECT_TRUE(ombrix::gdi::ReadWindowSurface(top, [&](const std::uint32_t* pixels, int w, int h) {
    width = w;
    height = h;
    corner = pixels[0];
    // In a row 30 pixels wide, index 15 is the point (15, 0), beyond the child's 10 pixels and so
    // not painted black.
    outside = pixels[15];
  }));
  EXPECT_EQ(width, 30);
  EXPECT_EQ(height, 20);
  EXPECT_EQ(corner, 0u);
  EXPECT_NE(outside, 0u);
  EXPECT_FALSE(ombrix::gdi::ReadWindowSurface(child, [](const std::uint32_t*, int, int) {}));
  DestroyWindow(top);
}

}  // namespace
