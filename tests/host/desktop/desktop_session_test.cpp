// The desktop side in-process: platform windows shown on a private X server, used with real X
// input, moved, sized and closed as a window manager does.
#include <X11/cursorfont.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "host/desktop/desktop_session.h"
#include "platform/controls/button_control.h"
#include "platform/controls/edit_control.h"
#include "platform/controls/menu.h"
#include "platform/controls/popup_menu.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/user/automation.h"
#include "platform/user/winuser.h"
#include "tests/platform/user/ui_thread.h"
#include "tests/support/temp_directory.h"
#include "tests/support/virtual_screen.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// Upper bound for one wait. An Inbox wait ends as soon as its condition holds, so the full ten
// seconds are spent only when it fails.
constexpr auto kLimit = 10s;
constexpr char16_t kFrameClass[] = u"OmbrixDesktopTestFrame";
constexpr char16_t kPadClass[] = u"OmbrixDesktopTestPad";
constexpr char16_t kLinkClass[] = u"OmbrixDesktopTestLink";
constexpr UINT kRunTask = WM_APP + 7;
constexpr int kButtonId = 101;

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// What the test windows received, waited for by condition.
class Inbox {
 public:
  // The lock is released before the notification, so that a woken waiter does not block at once on
  // the mutex.
  void Add(const Received& entry) {
    {
      std::lock_guard lock(m_mutex);
      m_entries.push_back(entry);
    }
    m_changed.notify_all();
  }
  // Entries are not consumed, so a message that arrived before the call also counts. `match` runs
  // with the mutex held and must not call back into the inbox. The result is empty once kLimit has
  // passed without a match.
  std::optional<Received> WaitFor(const std::function<bool(const Received&)>& match) {
    std::unique_lock lock(m_mutex);
    std::optional<Received> found;
    m_changed.wait_for(lock, kLimit, [&] {
      // There is no early exit: with several matches the newest one is returned.
      for (const Received& entry : m_entries)
        if (match(entry)) found = entry;
      return found.has_value();
    });
    return found;
  }
  std::optional<Received> WaitFor(UINT message) {
    return WaitFor([message](const Received& entry) { return entry.message == message; });
  }
  // Needed before waiting for a message of a kind that may already have arrived, since an old
  // entry would satisfy the wait at once.
  void Clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Received> m_entries;
};

// The window procedure is a plain function and reaches the running test's inbox through this
// pointer, which is set from SetUp to TearDown.
Inbox* g_inbox = nullptr;

LRESULT Recording(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // lParam points at a std::function in OnWindowThread's frame. It stays valid because
  // SendMessageW returns only after this handler has. Tasks are handled before the recording, so
  // they never show up in the inbox.
  if (message == kRunTask) {
    (*reinterpret_cast<std::function<void()>*>(lParam))();
    return 0;
  }
  // Recorded before the default handling, so a waiting test can wake while DefWindowProcW has yet
  // to act on the message.
  if (g_inbox) g_inbox->Add(Received{window, message, wParam, lParam});
  // DefWindowProcW would destroy the window here, and the frame must outlive the checks because
  // OnWindowThread sends its tasks to it.
  if (message == WM_CLOSE) return 0;  // the test decides when the window goes
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterClasses() {
  // Class names hold for the process, and registering one twice fails. The static runs the
  // registration once and keeps its result for the later tests.
  static const bool registered = [] {
    WNDCLASSEXW frame{};
    frame.lpfnWndProc = Recording;
    frame.lpszClassName = kFrameClass;
    // A system colour index plus one may stand in for a brush handle; the one keeps index 0 apart
    // from a null brush.
    frame.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    WNDCLASSEXW pad = frame;
    // Without this style the second click of a pair would arrive as another WM_LBUTTONDOWN, not as
    // WM_LBUTTONDBLCLK.
    pad.style = CS_DBLCLKS;
    pad.lpszClassName = kPadClass;
    pad.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    WNDCLASSEXW link = frame;
    link.lpszClassName = kLinkClass;
    link.hCursor = LoadCursorW(nullptr, IDC_HAND);
    link.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    return RegisterClassExW(&frame) && RegisterClassExW(&pad) && RegisterClassExW(&link);
  }();
  ASSERT_TRUE(registered);
}

class DesktopSessionTest : public ::testing::Test {
 protected:
  // One screen for the whole program: the desktop's connection, once opened, stays for the
  // process, as a desktop program's does.
  static VirtualScreen& SharedScreen() {
    static VirtualScreen shared;
    return shared;
  }

  void SetUp() override {
    ASSERT_TRUE(screen.ok());
    RegisterClasses();
    g_inbox = &inbox;
  }
  void TearDown() override { g_inbox = nullptr; }

  // The desktop runs on this thread while `checks` runs on another, beside a window thread
  // holding the test's windows.
  void WithDesktop(const std::function<void()>& checks) {
    host::desktop::DesktopSession desktop;
    // Fails before either thread is started, so there is nothing to join on this way out.
    ASSERT_TRUE(desktop.ok());
    std::atomic<bool> done{false};
    auto ui = std::make_unique<UiThread>([this] { CreateWindows(); });
    // A fatal assertion inside `checks` returns from that lambda only, so the steps after it still
    // run and the desktop is still told to stop.
    std::thread checker([&] {
      checks();
      // Set before the frame is destroyed: the desktop that this wakes must already find the
      // predicate true.
      done = true;
      // The frame goes (which wakes the desktop to see that it is done) before its thread.
      OnWindowThread([this] { DestroyWindow(frame); });
      ui.reset();
    });
    desktop.Run([&] { return done.load(); });
    // The checker uses `done` and `ui` by reference, so it has to finish before these locals go.
    checker.join();
  }

  // The tests add these child positions straight to the frame's place on the screen: a click at
  // 250,150 from that corner is expected at 50,50 in the pad, which starts at 200,100. Moving a
  // child means changing the points the tests use.
  void CreateWindows() {
    frame = CreateWindowExW(0, kFrameClass, u"Desk Test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 400, 300,
                            nullptr, nullptr, nullptr, nullptr);
    edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, frame, nullptr,
                           nullptr, nullptr);
    // For a child window the menu parameter carries the control's id, which comes back in the low
    // word of WM_COMMAND's wParam.
    button = CreateWindowExW(0, u"Button", u"Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 50, 100, 30, frame,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), nullptr, nullptr);
    pad = CreateWindowExW(0, kPadClass, u"", WS_CHILD | WS_VISIBLE, 200, 100, 150, 150, frame, nullptr, nullptr, nullptr);
    CreateWindowExW(0, kLinkClass, u"", WS_CHILD | WS_VISIBLE, 10, 100, 100, 30, frame, nullptr, nullptr, nullptr);
    ShowWindow(frame, SW_SHOWNORMAL);
  }

  // A second frame of the same thread, shown and active, beside the first.
  HWND OpenOtherFrame() {
    // Placed from x 500, clear of the first frame's 400 pixels, so neither covers the other. The
    // task has finished when OnWindowThread returns, so `other` is set by then.
    HWND other = nullptr;
    OnWindowThread([&] {
      other = CreateWindowExW(0, kFrameClass, u"Desk Other", WS_OVERLAPPEDWINDOW, 500, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
      ShowWindow(other, SW_SHOWNORMAL);
    });
    EXPECT_TRUE(screen.WaitForWindow("Desk Other", kLimit));
    return other;
  }

  HWND ActiveWindowOfTheirThread() {
    HWND active = nullptr;
    // GetActiveWindow answers for the calling thread, so the question has to be asked on the
    // thread that owns the windows.
    OnWindowThread([&] { active = GetActiveWindow(); });
    return active;
  }

  std::u16string EditText() {
    // Room for 63 characters and the terminator; longer text would be cut.
    char16_t buffer[64] = {};
    GetWindowTextW(edit, buffer, 64);
    return buffer;
  }
  // The edit's text once it is `expected`, or as it is at the deadline.
  std::u16string EditTextOnce(const std::u16string& expected) {
    // The outcome of the wait is dropped on purpose: the text is read again, so a failed
    // comparison shows what the edit really held.
    VirtualScreen::WaitFor([&] { return EditText() == expected; }, kLimit);
    return EditText();
  }

  // Runs `task` on the windows' thread and waits for it.
  void OnWindowThread(std::function<void()> task) { SendMessageW(frame, kRunTask, 0, reinterpret_cast<LPARAM>(&task)); }

  // The frame as a person sees it before using it: on the screen, drawn, with the focus.
  ScreenRect Shown() {
    auto place = screen.WaitForWindow("Desk Test", kLimit);
    EXPECT_TRUE(place);
    if (!place) return {};
    // The point 5,290 lies left of and below the children, on bare frame. The point 300,200 lies
    // inside the pad, which covers 200 to 350 across and 100 to 250 down.
    EXPECT_TRUE(screen.WaitForScreen(
        [&](const ScreenImage& image) {
          return image.at(place->x + 5, place->y + 290) == FacePixel() && image.at(place->x + 300, place->y + 200) == 0;
        },
        kLimit))
        << "the frame's background and the black pad, each where the platform drew them";
    screen.Focus("Desk Test");
    return *place;
  }

  static std::uint32_t FacePixel() {
    // COLORREF keeps red in the low byte, screen pixels keep blue there, so the outer bytes change
    // places: 0x00332211 becomes 0x112233.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    return ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
  }

  VirtualScreen& screen = SharedScreen();
  // Declared after `screen`, whose name it needs, and in force before WithDesktop opens the
  // desktop session in the test body.
  ScopedEnvironment display{"DISPLAY", screen.name()};
  Inbox inbox;
  HWND frame = nullptr, edit = nullptr, button = nullptr, pad = nullptr;
};

TEST_F(DesktopSessionTest, ShowsThePlatformsPixels) {
  WithDesktop([&] {
    const ScreenRect place = Shown();
    EXPECT_EQ(place.width, 400);
    EXPECT_EQ(place.height, 300);
    const ScreenImage image = screen.Capture();
    EXPECT_EQ(image.at(place.x + 15, place.y + 60), image.at(place.x + 5, place.y + 290)) << "the button's face";
    EXPECT_NE(image.at(place.x + 20, place.y + 15), FacePixel()) << "the edit's white inside";
  });
}

TEST_F(DesktopSessionTest, TextTypedAfterAClickReachesTheEditWithItsAccents) {
  WithDesktop([&] {
    const ScreenRect place = Shown();
    screen.Click(place.x + 50, place.y + 20);
    // The accented letters are two UTF-8 bytes each but one UTF-16 unit each in the edit: 13 bytes
    // go in and 11 characters are expected.
    screen.Type("h\xC3\xA9llo w\xC3\xB6rld");
    EXPECT_EQ(EditTextOnce(u"h\u00e9llo w\u00f6rld"), u"h\u00e9llo w\u00f6rld");
    screen.PressKey("BackSpace");
    EXPECT_EQ(EditTextOnce(u"h\u00e9llo w\u00f6rl"), u"h\u00e9llo w\u00f6rl") << "keys without characters arrive as keys";
  });
}

TEST_F(DesktopSessionTest, MouseClicksDoubleClicksAndTheWheel) {
  WithDesktop([&] {
    const ScreenRect place = Shown();
    screen.Click(place.x + 60, place.y + 65);
    const auto command = inbox.WaitFor([&](const Received& r) { return r.message == WM_COMMAND && LOWORD(r.wParam) == kButtonId; });
    EXPECT_TRUE(command) << "the button was clicked";
    screen.Click(place.x + 250, place.y + 150);
    screen.Click(place.x + 250, place.y + 150);
    const auto doubleClick = inbox.WaitFor(WM_LBUTTONDBLCLK);
    ASSERT_TRUE(doubleClick);
    EXPECT_EQ(doubleClick->window, pad);
    EXPECT_EQ(GET_X_LPARAM(doubleClick->lParam), 50) << "in the pad's own coordinates";
    EXPECT_EQ(GET_Y_LPARAM(doubleClick->lParam), 50);
    // Button 5 is how X reports a wheel notch downwards.
    screen.Click(place.x + 250, place.y + 150, 5);
    const auto wheel = inbox.WaitFor(WM_MOUSEWHEEL);
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->window, pad);
    // The high word is signed: -120 is stored as 65416 and would compare wrongly without the cast.
    EXPECT_EQ(static_cast<SHORT>(HIWORD(wheel->wParam)), -WHEEL_DELTA) << "towards the user";
  });
}

TEST_F(DesktopSessionTest, TheCursorThePlatformChoosesIsTheOneTheScreenShows) {
  WithDesktop([&] {
    const ScreenRect place = Shown();
    // Neighbouring steps expect different shapes, so each needs a real change; the last one checks
    // the way back to the I-beam.
    const struct {
      const char* over;
      POINT at;
      unsigned int shape;  // what the desktop's own programs show for that cursor
    } cases[] = {
        {"the edit: I-beam", {50, 20}, XC_xterm},
        {"the button: arrow", {60, 65}, XC_left_ptr},
        {"the link: hand", {50, 115}, XC_hand2},
        {"the edit again", {100, 20}, XC_xterm},
    };
    for (const auto& step : cases) {
      const CursorPicture expected = screen.FontCursor(step.shape);
      screen.MoveMouse(place.x + step.at.x, place.y + step.at.y);
      EXPECT_TRUE(VirtualScreen::WaitFor([&] { return screen.Cursor() == expected; }, kLimit)) << step.over;
    }
  });
}

TEST_F(DesktopSessionTest, TheDesktopSizesAndClosesWindows) {
  WithDesktop([&] {
    Shown();
    ASSERT_TRUE(screen.ResizeWindow("Desk Test", 500, 350));
    // Matching the exact new size keeps WM_SIZE messages from the frame's first showing at 400 by
    // 300 from passing.
    const auto size = inbox.WaitFor([&](const Received& r) {
      return r.window == frame && r.message == WM_SIZE && LOWORD(r.lParam) == 500 && HIWORD(r.lParam) == 350;
    });
    EXPECT_TRUE(size);
    ASSERT_TRUE(screen.CloseWindow("Desk Test"));
    EXPECT_TRUE(inbox.WaitFor(WM_CLOSE));
  });
}

TEST_F(DesktopSessionTest, APopupMenuIsADesktopWindowOfItsOwnThatEscapeCloses) {
  WithDesktop([&] {
    Shown();
    const std::size_t before = screen.MappedWindows().size();
    // Starts at -1 because 0 is a real answer: the menu was closed without a choice.
    std::atomic<int> chosen{-1};
    // TrackPopupMenu does not return until the menu closes, and OnWindowThread blocks its caller
    // just as long. A thread of its own leaves the checker free to look at the menu and close it.
    std::thread menuCaller([&] {
      OnWindowThread([&] {
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 1, u"First");
        AppendMenuW(menu, MF_STRING, 2, u"Second");
        chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 120, 130, 0, frame, nullptr);
        DestroyMenu(menu);
      });
    });
    const bool shown = screen.WaitForScreen(
        [&](const ScreenImage&) {
          const auto windows = screen.MappedWindows();
          return windows.size() == before + 1 && windows.back().x == 120 && windows.back().y == 130;
        },
        kLimit);
    std::string places;
    for (const ScreenRect& r : screen.MappedWindows())
      places += std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height) + "; ";
    EXPECT_TRUE(shown) << "the menu stands where the platform placed it, undecorated: " << before << " then " << places;
    screen.PressKey("Escape");
    // Once joined, TrackPopupMenu has returned and `chosen` holds its answer.
    menuCaller.join();
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(screen.WaitForScreen([&](const ScreenImage&) { return screen.MappedWindows().size() == before; }, kLimit));
  });
}

// How a person closes a popup menu, on the screen.
struct MenuClosing {
  const char* name;
  bool byClick;  // on its first item, else with Escape
  // What TrackPopupMenu returns with TPM_RETURNCMD: the item's id, or 0 after Escape.
  int chosen;
};

// googletest finds this by argument-dependent lookup and prints the name instead of the raw bytes.
void PrintTo(const MenuClosing& closing, std::ostream* out) { *out << closing.name; }

class DesktopMenuTest : public DesktopSessionTest, public ::testing::WithParamInterface<MenuClosing> {};

TEST_P(DesktopMenuTest, TheKeysTypedRightAfterTheMenuClosedReachTheEdit) {
  WithDesktop([&] {
    const ScreenRect place = Shown();
    screen.Click(place.x + 50, place.y + 20);
    screen.Type("a");
    ASSERT_EQ(EditTextOnce(u"a"), u"a") << "the edit has the keys";
    const std::size_t before = screen.MappedWindows().size();
    std::atomic<int> chosen{-1};
    std::thread menuCaller([&] {
      OnWindowThread([&] {
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 1, u"First");
        AppendMenuW(menu, MF_STRING, 2, u"Second");
        chosen = TrackPopupMenu(menu, TPM_RETURNCMD, place.x + 120, place.y + 130, 0, frame, nullptr);
        DestroyMenu(menu);
      });
    });
    ASSERT_TRUE(screen.WaitForScreen([&](const ScreenImage&) { return screen.MappedWindows().size() == before + 1; }, kLimit));
    // The click lands 10 right of and 8 below the menu's corner at 120,130, on its first item.
    if (GetParam().byClick)
      screen.Click(place.x + 130, place.y + 138);
    else
      screen.PressKey("Escape");
    menuCaller.join();
    EXPECT_EQ(chosen, GetParam().chosen);
    ASSERT_TRUE(screen.WaitForScreen([&](const ScreenImage&) { return screen.MappedWindows().size() == before; }, kLimit));
    screen.Type("b");
    EXPECT_EQ(EditTextOnce(u"ab"), u"ab") << "the menu's owner has the keys again";
  });
}

INSTANTIATE_TEST_SUITE_P(Closings, DesktopMenuTest,
                         ::testing::Values(MenuClosing{"Escape", false, 0}, MenuClosing{"ClickOnAnItem", true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// How the desktop activates a window: its window manager gives it the focus, or a person
// clicks into it.
struct Activation {
  const char* name;
  bool byClick;
};

void PrintTo(const Activation& activation, std::ostream* out) { *out << activation.name; }

class DesktopActivationTest : public DesktopSessionTest, public ::testing::WithParamInterface<Activation> {};

TEST_P(DesktopActivationTest, ReachesThePlatformAsActivation) {
  WithDesktop([&] {
    const ScreenRect place = Shown();
    HWND other = OpenOtherFrame();
    // The other frame must be active first, or activating `frame` would change nothing and send no
    // message.
    ASSERT_EQ(ActiveWindowOfTheirThread(), other) << "the new frame is active, as shown";
    inbox.Clear();
    // The point 300,40 is bare frame, right of the edit and above the pad, so the click reaches no
    // child.
    if (GetParam().byClick)
      screen.Click(place.x + 300, place.y + 40);
    else
      ASSERT_TRUE(screen.Focus("Desk Test"));
    // WA_ACTIVE is expected for both ways; a WA_CLICKACTIVE would not match, even after a click.
    const auto activated = inbox.WaitFor([&](const Received& r) {
      return r.window == frame && r.message == WM_ACTIVATE && LOWORD(r.wParam) == WA_ACTIVE;
    });
    ASSERT_TRUE(activated) << "WM_ACTIVATE for the frame";
    EXPECT_EQ(reinterpret_cast<HWND>(activated->lParam), other) << "the window it took over from";
    EXPECT_TRUE(inbox.WaitFor([&](const Received& r) {
      return r.window == other && r.message == WM_ACTIVATE && LOWORD(r.wParam) == WA_INACTIVE;
    }));
    EXPECT_EQ(ActiveWindowOfTheirThread(), frame);
    // WithDesktop destroys only `frame` at its end, so the second frame is removed here.
    OnWindowThread([&] { DestroyWindow(other); });
  });
}

INSTANTIATE_TEST_SUITE_P(Ways, DesktopActivationTest,
                         ::testing::Values(Activation{"WindowManagerFocus", false}, Activation{"Click", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ombrix::test
