/*
 * Checks how windows come into being and end, and what calls do with bad arguments or dead
 * handles. The fixture logs a chosen set of messages together with the creation and destruction
 * hooks, and tests compare the log with tables after clearing it of the set-up's own messages. The
 * later tests work without the log and look at return values and the last error, covering classes,
 * per-window data, text, subclassing and thread ownership.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/user/winuser.h"
#include "tests/platform/user/message_log.h"

using namespace ombrix::test;

namespace {

class WindowLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook sees a window before its first message, so it is also what takes the name given
    // with NameNext.
    log.RecordHooks();
    // Leaves out messages that the tables do not speak of, such as painting, which would otherwise
    // break the exact comparison.
    log.KeepOnly({kHookEvent + HCBT_CREATEWND, kHookEvent + HCBT_DESTROYWND, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                  WM_SIZE, WM_MOVE, WM_PARENTNOTIFY, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
                  WM_DESTROY, WM_NCDESTROY});
  }
  MessageLog log;
};

const UINT kCreate = kHookEvent + HCBT_CREATEWND;
const UINT kDestroyHook = kHookEvent + HCBT_DESTROYWND;

TEST_F(WindowLifecycle, CreatingAChildSendsTheDocumentedSequence) {
  log.NameNext("parent");
  HWND parent = CreateLoggedWindow(WS_OVERLAPPEDWINDOW, nullptr);
  // Drops the parent's own creation, so that the table starts with the child.
  log.Take();
  log.NameNext("child");
  HWND child = CreateLoggedWindow(WS_CHILD | WS_VISIBLE, parent, 7);
  ASSERT_TRUE(child);
  // Empty braces leave wParam uncompared. The parent's notification packs the event into the low
  // word and the child's id into the high word: WM_CREATE is 1 and the id 7, giving 0x00070001.
  std::vector<LoggedMessage> expected = {
      {"child", kCreate, {}},
      {"child", WM_NCCREATE, {}},
      {"child", WM_NCCALCSIZE, {}},
      {"child", WM_CREATE, {}},
      {"child", WM_SIZE, SIZE_RESTORED},
      {"child", WM_MOVE, {}},
      {"parent", WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 7)},
      {"child", WM_SHOWWINDOW, TRUE},
      {"child", WM_WINDOWPOSCHANGING, {}},
      {"child", WM_WINDOWPOSCHANGED, {}},
  };
  EXPECT_EQ(log.Take(), expected);
  DestroyWindow(parent);
}

TEST_F(WindowLifecycle, DestroyingAParentDestroysItsChildrenInOrder) {
  log.NameNext("parent");
  HWND parent = CreateLoggedWindow(WS_OVERLAPPEDWINDOW, nullptr);
  log.NameNext("first");
  HWND first = CreateLoggedWindow(WS_CHILD, parent, 1);
  log.NameNext("grandchild");
  CreateLoggedWindow(WS_CHILD, first, 3);
  log.NameNext("second");
  HWND second = CreateLoggedWindow(WS_CHILD, parent, 2);
  log.Take();
  ASSERT_TRUE(DestroyWindow(parent));
  // WM_DESTROY goes from the parent down, each child followed by its own children; WM_NCDESTROY
  // runs through the same windows in exactly the reverse order. The hook is called only for the
  // window passed to DestroyWindow.
  std::vector<LoggedMessage> expected = {
      {"parent", kDestroyHook, {}},    {"parent", WM_DESTROY, {}},       {"first", WM_DESTROY, {}},
      {"grandchild", WM_DESTROY, {}},  {"second", WM_DESTROY, {}},       {"second", WM_NCDESTROY, {}},
      {"grandchild", WM_NCDESTROY, {}}, {"first", WM_NCDESTROY, {}},     {"parent", WM_NCDESTROY, {}},
  };
  EXPECT_EQ(log.Take(), expected);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(IsWindow(second));
}

TEST_F(WindowLifecycle, DestroyingAVisibleChildTellsTheParentAndHidesItFirst) {
  log.NameNext("parent");
  HWND parent = CreateLoggedWindow(WS_OVERLAPPEDWINDOW, nullptr);
  log.NameNext("child");
  HWND child = CreateLoggedWindow(WS_CHILD | WS_VISIBLE, parent, 4);
  log.Take();
  DestroyWindow(child);
  // The pair of position messages is the hiding, which happens because the child has WS_VISIBLE,
  // even though its parent was never shown. The notification carries WM_DESTROY, which is 2, and
  // the id 4: 0x00040002.
  std::vector<LoggedMessage> expected = {
      {"child", kDestroyHook, {}},
      {"parent", WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, 4)},
      {"child", WM_WINDOWPOSCHANGING, {}},
      {"child", WM_WINDOWPOSCHANGED, {}},
      {"child", WM_DESTROY, {}},
      {"child", WM_NCDESTROY, {}},
  };
  EXPECT_EQ(log.Take(), expected);
  EXPECT_TRUE(IsWindow(parent));
  EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
  DestroyWindow(parent);
}

TEST_F(WindowLifecycle, ANewWindowKeepsItsHandleUnusedAfterDestruction) {
  HWND first = CreateLoggedWindow(WS_OVERLAPPED, nullptr);
  DestroyWindow(first);
  HWND second = CreateLoggedWindow(WS_OVERLAPPED, nullptr);
  EXPECT_NE(first, second);
  EXPECT_FALSE(IsWindow(first));
  SetLastError(0);
  // The old handle must fail here and not reach the second window.
  EXPECT_FALSE(DestroyWindow(first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  DestroyWindow(second);
}

LRESULT RefuseCreate(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Returning -1 from WM_CREATE refuses the window. The refused message itself is not logged, as
  // it never gets to LoggingWindowProc.
  if (message == WM_CREATE) return -1;
  return LoggingWindowProc(hwnd, message, wParam, lParam);
}

LRESULT RefuseNcCreate(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // At this earlier stage the refusal is FALSE, not -1.
  if (message == WM_NCCREATE) return FALSE;
  return LoggingWindowProc(hwnd, message, wParam, lParam);
}

struct RefusalCase {
  const char16_t* className;
  WNDPROC proc;
  std::vector<UINT> tail;  // the messages after the refusal
};

TEST_F(WindowLifecycle, ARefusedCreationLeavesNoWindow) {
  // A window refused at WM_CREATE already went through WM_NCCREATE and gets both farewell
  // messages; one refused at WM_NCCREATE gets only the last.
  std::vector<RefusalCase> cases = {
      {u"RefusesCreate", RefuseCreate, {WM_DESTROY, WM_NCDESTROY}},
      {u"RefusesNcCreate", RefuseNcCreate, {WM_NCDESTROY}},
  };
  for (const auto& refusal : cases) {
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = refusal.proc;
    windowClass.lpszClassName = refusal.className;
    ASSERT_TRUE(RegisterClassExW(&windowClass));
    log.NameNext("w");
    EXPECT_EQ(CreateWindowExW(0, refusal.className, u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    auto entries = log.Take();
    // Stops before the subtraction below could wrap around. With 6 entries and a tail of 2,
    // entries 4 and 5 are compared.
    ASSERT_GE(entries.size(), refusal.tail.size());
    for (size_t i = 0; i < refusal.tail.size(); ++i)
      EXPECT_EQ(entries[entries.size() - refusal.tail.size() + i].message, refusal.tail[i]);
    EXPECT_TRUE(UnregisterClassW(refusal.className, nullptr)) << "no window of the class may remain";
  }
}

// A nonzero answer to HCBT_CREATEWND refuses the window; other events go on to the next hook.
LRESULT RefuseEveryCreation(int code, WPARAM wParam, LPARAM lParam) {
  return code == HCBT_CREATEWND ? 1 : CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(WindowLifecycle, AHookCanRefuseACreationBeforeAnyMessage) {
  // The hook installed last is called first. It answers without calling the next one, so the
  // fixture's hook does not see the attempt and the log stays empty.
  HHOOK hook = SetWindowsHookExW(WH_CBT, RefuseEveryCreation, nullptr, 0);
  log.Take();
  EXPECT_EQ(CreateLoggedWindow(WS_OVERLAPPED, nullptr), nullptr);
  EXPECT_TRUE(log.Take().empty());
  // Until it is removed, this hook would refuse further windows too.
  UnhookWindowsHookEx(hook);
}

// The last error is reset only once, because each step expects a different code from the one
// before.
TEST(WindowCreation, RefusesBadArguments) {
  SetLastError(0);
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  EXPECT_EQ(CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
  HWND stale = CreateWindowExW(0, u"Static", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(stale);
  EXPECT_EQ(CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 1, 1, stale, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(WindowClasses, RegistrationRules) {
  WNDCLASSEXW windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = u"ShortLived";
  windowClass.cbWndExtra = 2 * static_cast<int>(sizeof(LONG_PTR));
  ATOM atom = RegisterClassExW(&windowClass);
  ASSERT_NE(atom, 0);
  SetLastError(0);
  EXPECT_EQ(RegisterClassExW(&windowClass), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  // The atom stands in for the class name.
  HWND window = CreateWindowExW(0, MAKEINTATOM(atom), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  WCHAR name[32];
  EXPECT_EQ(GetClassNameW(window, name, 32), 10);
  EXPECT_EQ(std::u16string(name), u"ShortLived");
  // Room for 6 characters means 5 and the terminator, so the name is cut and the return value
  // counts what was copied.
  EXPECT_EQ(GetClassNameW(window, name, 6), 5);
  EXPECT_EQ(std::u16string(name), u"Short");
  // Class names ignore case, so this finds the class and fails only because a window still uses
  // it.
  EXPECT_FALSE(UnregisterClassW(u"shortlived", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClassW(u"shortlived", nullptr));
  EXPECT_FALSE(UnregisterClassW(u"ShortLived", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST(WindowData, LongValuesAndExtraBytes) {
  WNDCLASSEXW windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = u"WithExtra";
  // Room for two values, at the offsets 0 and sizeof(LONG_PTR).
  windowClass.cbWndExtra = 2 * static_cast<int>(sizeof(LONG_PTR));
  ASSERT_TRUE(RegisterClassExW(&windowClass));
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, u"WithExtra", u"title", WS_POPUP, 0, 0, 5, 5, nullptr,
                                reinterpret_cast<HMENU>(42), nullptr, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE) & WS_POPUP, static_cast<LONG_PTR>(WS_POPUP));
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE), static_cast<LONG_PTR>(WS_EX_TOOLWINDOW));
  // The setter returns the previous value, which is 0 in a new window.
  EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 1234);
  EXPECT_EQ(SetWindowLongPtrW(window, sizeof(LONG_PTR), -5), 0);
  EXPECT_EQ(GetWindowLongPtrW(window, sizeof(LONG_PTR)), -5);
  // Zero could also be a stored value, so only the last error tells a failed read apart.
  SetLastError(0);
  // The first offset past the two extra values.
  EXPECT_EQ(GetWindowLongPtrW(window, 2 * sizeof(LONG_PTR)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(DefWindowProcW));
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClassW(u"WithExtra", nullptr));
}

// The procedure that Subclass replaced and passes messages on to; it must be set before the window
// gets its next message.
WNDPROC g_original = nullptr;
LRESULT Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // An answer no text here could give, which shows that the length was asked of the subclass.
  if (message == WM_GETTEXTLENGTH) return 99;
  return CallWindowProcW(g_original, hwnd, message, wParam, lParam);
}

TEST(WindowData, TextAndSubclassing) {
  HWND window = CreateWindowExW(0, u"Static", u"first text", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  WCHAR text[64];
  EXPECT_EQ(GetWindowTextW(window, text, 64), 10);
  EXPECT_EQ(std::u16string(text), u"first text");
  EXPECT_TRUE(SetWindowTextW(window, u"second"));
  EXPECT_EQ(GetWindowTextLengthW(window), 6);
  // A buffer of 4 holds 3 characters and the terminator.
  EXPECT_EQ(GetWindowTextW(window, text, 4), 3);
  EXPECT_EQ(std::u16string(text), u"sec");
  g_original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
  EXPECT_EQ(GetWindowTextLengthW(window), 99);
  EXPECT_EQ(InternalGetWindowText(window, text, 64), 6) << "reads the kept text without the procedure";
  EXPECT_EQ(GetWindowTextW(window, text, 64), 6) << "other messages reach the original procedure";
  DestroyWindow(window);
}

}  // namespace

namespace {

// The function returns true when the call reported failure in its own way, be it zero, FALSE or
// null.
struct StaleCall {
  const char* name;
  bool (*fails)(HWND);
};

TEST(WindowHandles, EveryCallRefusesAStaleHandle) {
  HWND stale = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(stale);
  std::vector<StaleCall> calls = {
      {"ShowWindow", [](HWND h) { return !ShowWindow(h, SW_SHOW); }},
      {"SetWindowTextW", [](HWND h) { return !SetWindowTextW(h, u"x"); }},
      {"GetWindowLongPtrW", [](HWND h) { return GetWindowLongPtrW(h, GWL_STYLE) == 0; }},
      {"PostMessageW", [](HWND h) { return !PostMessageW(h, WM_USER, 0, 0); }},
      {"SetFocus", [](HWND h) { return SetFocus(h) == nullptr; }},
      {"GetParent", [](HWND h) { return GetParent(h) == nullptr; }},
      {"SetWindowPos", [](HWND h) { return !SetWindowPos(h, nullptr, 0, 0, 1, 1, SWP_NOZORDER); }},
      {"InvalidateRect", [](HWND h) { return !InvalidateRect(h, nullptr, TRUE); }},
      {"SetTimer", [](HWND h) { return SetTimer(h, 1, 10, nullptr) == 0; }},
  };
  for (const auto& call : calls) {
    // Some of these results also occur on success, such as GetParent's null for a window without a
    // parent. The error code settles it, and clearing it keeps the previous call's error from
    // counting.
    SetLastError(0);
    EXPECT_TRUE(call.fails(stale)) << call.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << call.name;
  }
}

TEST(WindowHandles, OnlyTheOwningThreadDestroysAWindow) {
  HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // Starts as TRUE, so the check below passes only if the thread's call really returned FALSE.
  BOOL destroyed = TRUE;
  DWORD error = 0;
  std::thread([&] {
    destroyed = DestroyWindow(window);
    // The last error is kept per thread and has to be read on the one that made the call.
    error = GetLastError();
  }).join();
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(IsWindow(window));
  DestroyWindow(window);
}

}  // namespace
