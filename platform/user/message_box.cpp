/*
 * Builds a modal message box from ordinary dialog, static and button windows and waits for its
 * answer. MessageBoxW turns the type bits into a BoxLayout, CreateBox sizes the window from the
 * text and the buttons and creates the controls, and RunModalLoop then runs until MessageBoxProc
 * ends the dialog with an id. The box holds only a pointer to the layout, which lives in
 * MessageBoxW's stack frame, so the box must be gone before that call returns.
 */
#include "platform/user/message_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/button_control.h"
#include "platform/controls/static_control.h"
#include "platform/controls/system_icons.h"
#include "platform/user/focus.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace {

struct Answer {
  int id;
  const char16_t* label;
};

struct BoxLayout {
  std::vector<Answer> answers;
  int closeAnswer;  // 0: closing is refused
};

// The order of the answers is the order of the buttons from left to right, and the index that
// MB_DEFMASK selects counts along it. Unknown types fall back to a single OK.
BoxLayout LayoutFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}}, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {{{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}}, 0};
    case MB_YESNOCANCEL: return {{{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}}, IDCANCEL};
    case MB_YESNO: return {{{IDYES, u"&Yes"}, {IDNO, u"&No"}}, 0};
    case MB_RETRYCANCEL: return {{{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}}, IDCANCEL};
    default: return {{{IDOK, u"OK"}}, IDOK};
  }
}

// Sizes in pixels; text is measured at an average of 7 pixels per character and 16 per line.
constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kIconSize = 32;
constexpr int kCharWidth = 7;
constexpr int kLineHeight = 16;

// Carriage returns take no width, so "ab\r\ncde" measures 3 characters by 2 lines, 21 x 32 pixels.
// Empty text still takes one line, 0 x 16.
SIZE MeasureText(std::u16string_view text) {
  int lines = 1;
  int widest = 0;
  int current = 0;
  for (char16_t c : text) {
    if (c == u'\n') {
      ++lines;
      current = 0;
    } else if (c != u'\r') {
      widest = std::max(widest, ++current);
    }
  }
  return SIZE{widest * kCharWidth, lines * kLineHeight};
}

INT_PTR MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return FALSE;
  const auto* layout = reinterpret_cast<const BoxLayout*>(GetWindowLongPtrW(box, DWLP_USER));
  int id = LOWORD(wParam);
  // IDCANCEL without a Cancel button is a request to close, not a click. A box with OK alone ends
  // with IDOK; Yes/No and Abort/Retry/Ignore have closeAnswer 0 and stay open.
  if (id == IDCANCEL && !GetDlgItem(box, IDCANCEL)) {
    if (layout->closeAnswer) EndDialog(box, layout->closeAnswer);
    return TRUE;
  }
  // Commands from other controls, such as the text, must not end the box, so the id has to be one
  // of the answers.
  bool ours = std::any_of(layout->answers.begin(), layout->answers.end(), [id](const Answer& a) { return a.id == id; });
  if (ours) EndDialog(box, id);
  return TRUE;
}

LPCWSTR IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    default: return IDI_ASTERISK;
  }
}

HWND CreateBox(HWND owner, std::u16string_view text, LPCWSTR caption, UINT type, const BoxLayout& layout) {
  SIZE textSize = MeasureText(text);
  bool icon = (type & MB_ICONMASK) != 0;
  int textLeft = kMargin + (icon ? kIconSize + kMargin : 0);
  int buttonCount = static_cast<int>(layout.answers.size());
  // Three buttons need 3 * 75 + 2 * 6 = 237 pixels, so with margins the box is at least 261 wide
  // even for a short text.
  int buttonsWidth = buttonCount * kButtonWidth + (buttonCount - 1) * kButtonGap;
  int width = std::max(textLeft + textSize.cx + kMargin, buttonsWidth + 2 * kMargin);
  int textHeight = std::max(static_cast<int>(textSize.cy), icon ? kIconSize : 0);
  int height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

  HWND box = CreateWindowExW(WS_EX_DLGMODALFRAME, WC_DIALOG, caption ? caption : u"Error",
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, x, y, width, height, owner, nullptr,
                             nullptr, nullptr);
  if (!box) return nullptr;
  // The layout is stored before the dialog procedure is installed, because MessageBoxProc
  // dereferences it without a check.
  SetWindowLongPtrW(box, DWLP_USER, reinterpret_cast<LONG_PTR>(&layout));
  SetWindowLongPtrW(box, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(MessageBoxProc));
  auto child = [box](LPCWSTR className, LPCWSTR label, DWORD style, int id, RECT r) {
    return CreateWindowExW(0, className, label, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, box, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
  };
  if (icon) {
    HWND picture = child(WC_STATIC, u"", SS_ICON, IDC_MESSAGEBOX_ICON, RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize});
    SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IconOf(type))), 0);
  }
  // A string_view need not end in a null, so the text is copied to get a terminated string.
  std::u16string body(text);
  child(WC_STATIC, body.c_str(), SS_LEFT | SS_NOPREFIX | WS_GROUP, IDC_MESSAGEBOX_TEXT,
        RECT{textLeft, kMargin, textLeft + textSize.cx, kMargin + textSize.cy});
  // MB_DEFBUTTON2 is 0x100 and gives index 1. An index past the last button, such as MB_DEFBUTTON3
  // on a Yes/No box, selects the first.
  int defaultIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
  if (defaultIndex >= buttonCount) defaultIndex = 0;
  int left = width - kMargin - buttonsWidth;
  int top = height - kMargin - kButtonHeight;
  for (int i = 0; i < buttonCount; ++i) {
    DWORD style = WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    int buttonLeft = left + i * (kButtonWidth + kButtonGap);
    child(WC_BUTTON, layout.answers[i].label, style, layout.answers[i].id,
          RECT{buttonLeft, top, buttonLeft + kButtonWidth, top + kButtonHeight});
  }
  return box;
}

}  // namespace

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  HWND owner = hWnd ? GetAncestor(hWnd, GA_ROOT) : nullptr;
  BoxLayout layout = LayoutFor(uType);
  HWND box = CreateBox(owner, lpText ? lpText : u"", lpCaption, uType, layout);
  if (!box) return 0;
  // EnableWindow answers whether the window was disabled before. An owner that was already
  // disabled is left out here, so it is not enabled by mistake afterwards.
  bool disabledOwner = owner && IsWindowEnabled(owner) && !EnableWindow(owner, FALSE);
  ShowWindow(box, SW_SHOW);
  ombrix::user::ModalResult outcome = ombrix::user::RunModalLoop(box);
  // The owner is enabled while the box still exists, so it can already take input when the box
  // goes away.
  if (disabledOwner) EnableWindow(owner, TRUE);
  if (IsWindow(box)) DestroyWindow(box);
  return outcome.ended ? static_cast<int>(outcome.result) : 0;
}
