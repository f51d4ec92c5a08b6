// What the tests of the product menu and its dialogs share: an owner window with the product
// toolbar, the resources of the add-on module, and an operator thread that waits for the
// windows a user would see and acts on them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "addon/module/module_helpers.h"
#include "platform/base/module.h"
#include "platform/controls/toolbar.h"
#include "platform/gdi/window_capture.h"
#include "platform/user/automation.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"
#include "tests/support/resource_module_scope.h"

namespace ombrix::test {

inline constexpr DWORD kWindowWaitMs = 10000;

inline HWND WaitForDialogTitled(const char16_t* caption) {
  return automation::WaitForWindow(automation::WindowQuery::OfClass(u"#32770").WithText(caption), kWindowWaitMs);
}

inline HWND WaitForMenuWindow() {
  return automation::WaitForWindow(automation::WindowQuery::OfClass(u"#32768"), kWindowWaitMs);
}

// A control's text as the control itself answers it (edits keep theirs).
inline std::u16string ControlText(HWND control) {
  const auto length = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
  std::u16string text(length + 1, u'\0');
  text.resize(static_cast<std::size_t>(
      SendMessageW(control, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

// A click the way a user makes it: the mouse moved there, pressed and released.
inline void ClickAt(HWND window, POINT point) {
  user::InjectMouse(window, WM_MOUSEMOVE, point);
  user::InjectMouse(window, WM_LBUTTONDOWN, point);
  user::InjectMouse(window, WM_LBUTTONUP, point);
}

inline std::filesystem::path ArtifactPath(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(OMBRIX_BINARY_DIR) / "test-artifacts";
  std::filesystem::create_directories(folder);
  return folder / name;
}

// The add-on module loaded as a browser loads it, so that its start-up has run (its
// application object names the message boxes) and its resources are the framework's.
class LoadedAddonModule {
 public:
  LoadedAddonModule() {
    WCHAR path[1024] = {};
    GetModuleFileNameW(GetAddonModule(), path, 1024);
    m_module = LoadLibraryW(path);
  }
  ~LoadedAddonModule() {
    if (m_module) FreeLibrary(m_module);
  }
  LoadedAddonModule(const LoadedAddonModule&) = delete;
  LoadedAddonModule& operator=(const LoadedAddonModule&) = delete;

 private:
  HMODULE m_module = nullptr;
  ResourceModuleScope m_resources{GetAddonModule()};
};

// A top-level window standing for the panel or the notifier, with the product toolbar.
class ProductButtonOwner {
 public:
  ProductButtonOwner() {
    m_owner = CreateWindowExW(0, u"#32770", u"Owner", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr, nullptr,
                              nullptr);
    m_toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, u"", WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN, 300,
                                20, 34, 22, m_owner, reinterpret_cast<HMENU>(static_cast<INT_PTR>(105)), nullptr, nullptr);
  }
  ~ProductButtonOwner() { DestroyWindow(m_owner); }
  HWND owner() const { return m_owner; }
  HWND toolbar() const { return m_toolbar; }

 private:
  LoadedAddonModule m_module;
  HWND m_owner = nullptr;
  HWND m_toolbar = nullptr;
};

// Runs action on an operator thread while the calling thread runs modal (the menu or a
// dialog), and joins it afterwards.
// The menus and dialogs still shown, closed the way a user gives up on them (Escape, Cancel,
// No, OK, the close box), until none is left or the limit passes.
inline void DismissShownWindows(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    HWND menu = automation::FindWindowMatching(automation::WindowQuery::OfClass(u"#32768"));
    HWND dialog = automation::FindWindowMatching(automation::WindowQuery::OfClass(u"#32770"));
    if (!menu && !dialog) return;
    if (menu) automation::PressKey(menu, VK_ESCAPE);
    else if (HWND button = GetDlgItem(dialog, IDCANCEL) ? GetDlgItem(dialog, IDCANCEL)
                           : GetDlgItem(dialog, IDNO)   ? GetDlgItem(dialog, IDNO)
                                                        : GetDlgItem(dialog, IDOK))
      automation::Click(button);
    else PostMessageW(dialog, WM_CLOSE, 0, 0);
    automation::WaitForWindowGone(menu ? menu : dialog, 500);
  }
}

class Operator {
 public:
  // When the action fails, what it left open is dismissed, so that the modal run on the
  // test's thread ends and the test fails instead of waiting for ever.
  explicit Operator(std::function<void()> action)
      : m_thread([action = std::move(action)] {
          action();
          if (::testing::Test::HasFailure()) DismissShownWindows();
        }) {}
  ~Operator() { m_thread.join(); }
  Operator(const Operator&) = delete;
  Operator& operator=(const Operator&) = delete;

 private:
  std::thread m_thread;
};

}  // namespace ombrix::test
