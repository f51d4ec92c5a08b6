/*
 * Keeps at most one CBT hook per thread in g_mapThreadHook and uses it to click the browser's own
 * prompt when the focus enters it. HookProc takes the parent of the control gaining the focus and
 * asks IsBrowserPrompt, which compares the dialog's text with the string loaded from the browser's
 * resource library. InstallHook and RemoveHook must run on the same thread, since the table is
 * keyed by thread id.
 */
#include "addon/browser/window_hook.h"

#include <algorithm>
#include <array>

#include "addon/debugger/quoringer.h"
#include "addon/module/module_helpers.h"
#include "addon/module/thread_tables.h"
#include "platform/base/module.h"
#include "platform/base/resource.h"
#include "platform/base/thread.h"
#include "platform/user/winuser.h"

namespace {

constexpr UINT kPromptStringId = 8035;
constexpr int kPromptStaticId = 0xFFFF;
// Counts the terminator, so at most 998 characters of a text are read.
constexpr int kTextCapacity = 999;
constexpr std::u16string_view kDialogClass = u"#32770";

HHOOK CurrentThreadHook() {
  HHOOK hook = nullptr;
  g_mapThreadHook.Lookup(GetCurrentThreadId(), hook);
  return hook;
}

std::u16string DialogText(HWND dialog) {
  HWND text = GetDlgItem(dialog, kPromptStaticId);
  if (!text) return {};
  std::array<WCHAR, kTextCapacity> buffer{};
  int length = GetWindowTextW(text, buffer.data(), kTextCapacity);
  return std::u16string(buffer.data(), static_cast<size_t>(std::max(length, 0)));
}

bool IsDialogClass(HWND window) {
  std::array<WCHAR, kTextCapacity> name{};
  int length = GetClassNameW(window, name.data(), kTextCapacity);
  return std::u16string_view(name.data(), static_cast<size_t>(std::max(length, 0))) == kDialogClass;
}

// The prompt text from the first library that loads; empty when none loads or it has none.
std::u16string PromptText(bool browserVersion7OrLater) {
  for (const auto& name : PromptLibraryNames(browserVersion7OrLater)) {
    HMODULE library = LoadLibraryW(name.c_str());
    if (!library) continue;
    std::array<WCHAR, kTextCapacity> buffer{};
    int length = LoadStringW(library, kPromptStringId, buffer.data(), kTextCapacity);
    // LoadStringW has copied the text into buffer, so it outlives the library.
    FreeLibrary(library);
    return std::u16string(buffer.data(), static_cast<size_t>(std::max(length, 0)));
  }
  return {};
}

}  // namespace

std::vector<std::u16string> PromptLibraryNames(bool browserVersion7OrLater) {
  if (browserVersion7OrLater) return {u"ieframe.dll.mui", u"ieframe.dll"};
  return {u"shdoclc.dll"};
}

bool IsBrowserPrompt(HWND dialog, bool browserVersion7OrLater) {
  if (!dialog || !IsDialogClass(dialog)) return false;
  std::u16string text = DialogText(dialog);
  if (text.empty()) return false;
  std::u16string prompt = PromptText(browserVersion7OrLater);
  // An empty prompt must be refused first, because it would count as the beginning of every text.
  // A text shorter than the prompt compares unequal.
  return !prompt.empty() && text.compare(0, prompt.size(), prompt) == 0;
}

void InstallHook() {
  DWORD thread = GetCurrentThreadId();
  HHOOK existing = nullptr;
  if (g_mapThreadHook.Lookup(thread, existing)) return;
  if (HHOOK hook = SetWindowsHookExW(WH_CBT, HookProc, nullptr, thread)) g_mapThreadHook.SetAt(thread, hook);
}

void RemoveHook() {
  DWORD thread = GetCurrentThreadId();
  HHOOK hook = nullptr;
  if (!g_mapThreadHook.Lookup(thread, hook)) return;
  g_mapThreadHook.RemoveKey(thread);
  UnhookWindowsHookEx(hook);
}

LRESULT HookProc(int code, WPARAM wParam, LPARAM lParam) {
  HHOOK hook = CurrentThreadHook();
  // Windows requires negative codes to be passed on without any processing.
  if (code < 0) return CallNextHookEx(hook, code, wParam, lParam);
  if (g_bDebuggerConnected && code == HCBT_SETFOCUS) {
    auto gaining = reinterpret_cast<HWND>(wParam);
    HWND dialog = gaining ? GetParent(gaining) : nullptr;
    if (dialog && IsBrowserPrompt(dialog, IsBrowserVersion7OrLater())) {
      // Posted, not sent, so the click is handled after this hook call has returned; lParam 0 puts
      // it at the control's top left corner.
      PostMessageW(gaining, WM_LBUTTONDOWN, 0, 0);
      PostMessageW(gaining, WM_LBUTTONUP, 0, 0);
    }
  }
  // Zero lets the focus change go on; a nonzero result would prevent it.
  return 0;
}
