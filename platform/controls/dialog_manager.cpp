/*
 * Builds dialog windows from templates in memory, runs them modally or leaves them to the caller's
 * message loop, and routes their keyboard messages. CreateDialogFromTemplate parses the template,
 * measures its font to turn dialog units into pixels, makes the window and then its controls, and
 * sends WM_INITDIALOG once they exist. Font and base units go into the table behind Fonts() before
 * the dialog procedure is attached, so MapDialogRect already works inside that procedure. The item
 * helpers look their control up by id at each call and keep no state.
 */
#include "platform/controls/dialog_manager.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/controls/button_control.h"
#include "platform/base/dialog_template.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace ombrix::controls {

namespace {

using ombrix::resources::ClassNameOf;
using ombrix::resources::DialogFont;
using ombrix::resources::DialogItemTemplate;
using ombrix::resources::DialogTemplate;
using ombrix::resources::ParseDialogTemplate;
using ombrix::resources::TemplateName;

constexpr std::size_t kUnboundedTemplate = static_cast<std::size_t>(1) << 20;

// Pixels spanned by 4 horizontal and 8 vertical dialog units. The defaults serve windows that have
// no entry in the table.
struct BaseUnits {
  int cx = 8;
  int cy = 16;
};

// Each dialog's font (owned) and base units, while the dialog exists.
class DialogFonts {
 public:
  // Takes ownership of the font, which may be null. Old entries are purged only here, so a closed
  // dialog's font lives on until the next dialog is created.
  void add(HWND dialog, HFONT font, BaseUnits units) {
    std::lock_guard lock(m_mutex);
    purge();
    m_dialogs[dialog] = {font, units};
  }
  BaseUnits units(HWND dialog) {
    std::lock_guard lock(m_mutex);
    auto it = m_dialogs.find(dialog);
    return it == m_dialogs.end() ? BaseUnits{} : it->second.units;
  }

 private:
  struct Entry {
    HFONT font = nullptr;
    BaseUnits units;
  };
  // Deletes the fonts of dialogs whose windows are gone. The caller must hold m_mutex; taking it
  // again here would lock a std::mutex twice on one thread.
  void purge() {
    for (auto it = m_dialogs.begin(); it != m_dialogs.end();) {
      if (IsWindow(it->first)) {
        ++it;
        continue;
      }
      if (it->second.font) DeleteObject(it->second.font);
      it = m_dialogs.erase(it);
    }
  }
  std::mutex m_mutex;
  std::map<HWND, Entry> m_dialogs;
};

DialogFonts& Fonts() {
  static DialogFonts fonts;
  return fonts;
}

// Measures in a memory context, so no window is needed; a null font means SYSTEM_FONT. The old
// object is selected back before DeleteDC so that the caller's font is free to be deleted later.
BaseUnits MeasureFont(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  static const std::u16string alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{};
  GetTextExtentPoint32W(dc, alphabet.c_str(), static_cast<int>(alphabet.size()), &size);
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  // Dividing by 26 gives twice the average width of the 52 letters, and adding 1 before halving
  // rounds it: a width of 390 gives 15, then 16 / 2 = 8.
  return {static_cast<int>((size.cx / 26 + 1) / 2), static_cast<int>(metrics.tmHeight)};
}

// Adding half the divisor rounds positive values to the nearest pixel: 50 units at a base width of
// 7 give (350 + 2) / 4 = 88.
int Scale(int value, int units, int divisor) { return (value * units + divisor / 2) / divisor; }

// Width and height are scaled on their own rather than as the difference of two edges, so equal
// controls get equal pixel sizes wherever they stand.
RECT ToPixels(short x, short y, short cx, short cy, BaseUnits units) {
  const int left = Scale(x, units.cx, 4), top = Scale(y, units.cy, 8);
  return {left, top, left + Scale(cx, units.cx, 4), top + Scale(cy, units.cy, 8)};
}

// Returns null when the template names no font or its point size is 0x7FFF; the creation code then
// falls back to SYSTEM_FONT. A font that is returned belongs to the caller.
HFONT CreateTemplateFont(const DialogTemplate& dialog) {
  if (!dialog.font || dialog.font->pointSize == 0x7FFF) return nullptr;
  const DialogFont& font = *dialog.font;
  // Points become pixels at 96 per inch, rounded: 9 points give (864 + 36) / 72 = 12. The minus
  // sign asks CreateFontW for character height instead of cell height.
  const int height = -((font.pointSize * 96 + 36) / 72);
  return CreateFontW(height, 0, 0, 0, font.weight ? font.weight : FW_NORMAL, font.italic, 0, 0, font.charset, 0, 0, 0, 0,
                     font.typeface.c_str());
}

// A dialog of no class or of a numbered one is a standard dialog box.
std::u16string DialogClassName(const TemplateName& windowClass) {
  return windowClass.IsEmpty() || windowClass.ordinal ? std::u16string(WC_DIALOG) : windowClass.text;
}

// A number travels as a resource id inside the pointer. Otherwise the pointer borrows the string
// of the name, so the parsed template must outlive its use.
LPCWSTR TemplateText(const TemplateName& name) {
  return name.ordinal ? MAKEINTRESOURCEW(*name.ordinal) : name.text.c_str();
}

// Here size holds left, top, width and height, not four edges. The result is in the parent's
// client coordinates for a child dialog and in screen coordinates otherwise.
POINT DialogOrigin(const DialogTemplate& dialog, HWND parent, const RECT& size) {
  const bool child = dialog.style & WS_CHILD;
  if (dialog.style & DS_CENTER) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (parent) GetWindowRect(parent, &area);
    // Centres on the parent's window, or on the screen without one: an area from 100 to 900 and a
    // width of 300 give (100 + 900 - 300) / 2 = 350.
    POINT centre{(area.left + area.right - size.right) / 2, (area.top + area.bottom - size.bottom) / 2};
    if (child && parent) ScreenToClient(parent, &centre);
    return centre;
  }
  POINT origin{size.left, size.top};
  if (!child && parent && !(dialog.style & DS_ABSALIGN)) ClientToScreen(parent, &origin);
  return origin;
}

HWND FirstTabStop(HWND dialog) { return GetNextDlgTabItem(dialog, nullptr, FALSE); }

// Asks the control through WM_GETDLGCODE whether it claims this key. A null control claims
// nothing, which leaves the key to the dialog.
bool WantsKey(HWND control, const MSG& message, LRESULT want) {
  return control && (SendMessageW(control, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message)) & want);
}

// A disabled button blocks the command, but a missing one does not: Escape still sends IDCANCEL to
// a dialog without a Cancel button, with a null control handle.
void ClickCommand(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (control && !IsWindowEnabled(control)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

bool IsPushButton(HWND control) {
  return control && (SendMessageW(control, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
}

}  // namespace

HWND CreateDialogFromTemplate(HINSTANCE instance, const void* data, std::size_t size, HWND parent, DLGPROC procedure,
                              LPARAM initParam, bool modal) {
  if (!data) return nullptr;
  auto parsed = ParseDialogTemplate(std::span(static_cast<const BYTE*>(data), size));
  if (!parsed) return nullptr;
  const DialogTemplate& dialog = *parsed;
  HFONT font = CreateTemplateFont(dialog);
  const BaseUnits units = MeasureFont(font);
  const RECT box = ToPixels(dialog.x, dialog.y, dialog.cx, dialog.cy, units);
  const RECT sized = {box.left, box.top, box.right - box.left, box.bottom - box.top};
  const POINT origin = DialogOrigin(dialog, parent, sized);
  const std::u16string className = DialogClassName(dialog.windowClass);
  // The window starts hidden so that it does not appear before its controls are made and
  // WM_INITDIALOG has run.
  const DWORD style = dialog.style & ~WS_VISIBLE;
  HWND window = CreateWindowExW(dialog.exStyle, className.c_str(), dialog.title.c_str(), style, origin.x, origin.y,
                                sized.right, sized.bottom, parent, nullptr, instance, nullptr);
  if (!window) {
    if (font) DeleteObject(font);
    return nullptr;
  }
  // From here on the table owns the font, so the failure paths below destroy the window but must
  // not delete the font.
  Fonts().add(window, font, units);
  SetWindowLongPtrW(window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
  HFONT controlFont = font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  if (dialog.font) SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(controlFont), 0);
  for (const DialogItemTemplate& item : dialog.items) {
    const RECT r = ToPixels(item.x, item.y, item.cx, item.cy, units);
    // An unknown class number names no class, so creating that control fails.
    const std::u16string itemClass = ClassNameOf(item.windowClass);
    HWND control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, itemClass.c_str(), TemplateText(item.title), item.style | WS_CHILD,
                                   r.left, r.top, r.right - r.left, r.bottom - r.top, window,
                                   reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id & 0xFFFF)), instance,
                                   item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data()));
    if (!control) {
      if (dialog.style & DS_NOFAILCREATE) continue;
      DestroyWindow(window);
      return nullptr;
    }
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(controlFont), 0);
  }
  HWND first = FirstTabStop(window);
  // The procedure may destroy the dialog while it handles WM_INITDIALOG, hence the IsWindow tests
  // before the focus is set and before the handle is returned. An answer of 0 means that the
  // procedure has placed the focus itself.
  if (SendMessageW(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam) && IsWindow(window)) {
    if (first) SetFocus(first);
  }
  if (!IsWindow(window)) return nullptr;
  // A modal dialog stays hidden here, because RunModalDialog takes over its showing.
  if ((dialog.style & WS_VISIBLE) && !modal) ShowWindow(window, SW_SHOWNORMAL);
  return window;
}

INT_PTR RunModalDialog(HWND dialog, HWND owner) {
  // EnableWindow answers 0 when the window was enabled before, so the flag is true only if this
  // call did the disabling. An owner that was already disabled stays so afterwards.
  const bool disabledOwner = owner && IsWindowEnabled(owner) && !EnableWindow(owner, FALSE);
  // A dialog can end inside WM_INITDIALOG; then it is never shown.
  ombrix::user::ModalResult outcome = ombrix::user::RunModalLoop(dialog, true);
  // The owner is enabled before the dialog is destroyed, so that it can take the activation back
  // when the dialog goes.
  if (disabledOwner) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return outcome.ended ? outcome.result : -1;
}

}  // namespace ombrix::controls

using ombrix::controls::CreateDialogFromTemplate;
using ombrix::controls::kUnboundedTemplate;
using ombrix::controls::ClickCommand;
using ombrix::controls::IsPushButton;
using ombrix::controls::WantsKey;

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC procedure,
                                LPARAM initParam) {
  // The caller vouches for the template; it is read as far as its items reach.
  return CreateDialogFromTemplate(instance, dialogTemplate, kUnboundedTemplate, parent, procedure, initParam, false);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM initParam) {
  // The owner may be a control inside a window; its top-level window is the one to disable.
  HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  HWND dialog = CreateDialogFromTemplate(instance, dialogTemplate, kUnboundedTemplate, root, procedure, initParam, true);
  if (!dialog) return -1;
  return ombrix::controls::RunModalDialog(dialog, root);
}

BOOL IsDialogMessageW(HWND dialog, LPMSG message) {
  if (!dialog || !message || !IsWindow(dialog)) return FALSE;
  // FALSE leaves a message for another window to the caller's loop, which must then dispatch it.
  if (message->hwnd != dialog && !IsChild(dialog, message->hwnd)) return FALSE;
  HWND focus = GetFocus();
  HWND control = IsChild(dialog, focus) ? focus : nullptr;
  const UINT kind = message->message;
  if (kind == WM_KEYDOWN) {
    switch (message->wParam) {
      case VK_TAB:
        // Leaving the switch hands the key to the control through the dispatch at the end;
        // returning TRUE instead consumes it.
        if (WantsKey(control, *message, DLGC_WANTTAB | DLGC_WANTMESSAGE)) break;
        SendMessageW(dialog, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
        return TRUE;
      case VK_RETURN: {
        if (WantsKey(control, *message, DLGC_WANTMESSAGE)) break;
        LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
        // Enter presses the focused push button first, then the default button the dialog reports,
        // and IDOK when it reports none.
        int id = IsPushButton(control) ? GetDlgCtrlID(control) : HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        ClickCommand(dialog, id);
        return TRUE;
      }
      case VK_ESCAPE:
        if (WantsKey(control, *message, DLGC_WANTMESSAGE)) break;
        ClickCommand(dialog, IDCANCEL);
        return TRUE;
      default: break;
    }
  }
  // Drops the characters of the navigation keys unless the control asked for them. DLGC_WANTTAB
  // counts for the tab character only, so a control that claims just Tab still gets no carriage
  // return.
  if (kind == WM_CHAR && (message->wParam == u'\t' || message->wParam == u'\r' || message->wParam == 0x1B) &&
      !WantsKey(control, *message, DLGC_WANTMESSAGE | DLGC_WANTCHARS | (message->wParam == u'\t' ? DLGC_WANTTAB : 0)))
    return TRUE;
  TranslateMessage(message);
  DispatchMessageW(message);
  return TRUE;
}

// Walks the direct children in window order and wraps around at the ends. A null or unknown
// control gives the first stop, or the last one when going backwards; no stops at all give null.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> stops;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
    // The starting control is listed even if it is hidden, disabled or no tab stop, since its
    // position decides which stop comes next.
    if (child == control || ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED))) stops.push_back(child);
  }
  if (stops.empty()) return nullptr;
  auto at = std::find(stops.begin(), stops.end(), control);
  if (at == stops.end()) return previous ? stops.back() : stops.front();
  const std::size_t index = static_cast<std::size_t>(at - stops.begin());
  const std::size_t count = stops.size();
  for (std::size_t step = 1; step <= count; ++step) {
    // Adding count keeps the unsigned index from wrapping below zero: going back from 0 among 3
    // stops gives (0 + 3 - 1) % 3 = 2. A lone control is its own successor.
    HWND candidate = stops[previous ? (index + count - step) % count : (index + step) % count];
    if (candidate != control || step == count) return candidate;
  }
  return control;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  if (!rect || !IsWindow(dialog)) return FALSE;
  const auto units = ombrix::controls::Fonts().units(dialog);
  using ombrix::controls::Scale;
  *rect = {Scale(rect->left, units.cx, 4), Scale(rect->top, units.cy, 8), Scale(rect->right, units.cx, 4),
           Scale(rect->bottom, units.cy, 8)};
  return TRUE;
}

// Measures the system font, not that of a dialog; the width goes into the low word and the height
// into the high word.
LONG GetDialogBaseUnits() {
  const auto units = ombrix::controls::MeasureFont(nullptr);
  return static_cast<LONG>(MAKELONG(static_cast<WORD>(units.cx), static_cast<WORD>(units.cy)));
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int max) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) {
    // Leaves an empty string rather than an untouched buffer when the control does not exist.
    if (text && max > 0) text[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(control, text, max));
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SetWindowTextW(control, text) : FALSE;
}

// The result 0 can mean a zero or a failure, and translated tells them apart. Leading spaces are
// skipped and reading ends at the first non-digit, so "12px" gives 12.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  WCHAR buffer[32] = {};
  if (translated) *translated = FALSE;
  if (!GetDlgItemTextW(dialog, id, buffer, 32)) return 0;
  std::u16string text(buffer);
  std::size_t at = 0;
  while (at < text.size() && text[at] == u' ') ++at;
  bool negative = isSigned && at < text.size() && text[at] == u'-';
  if (negative) ++at;
  if (at >= text.size() || text[at] < u'0' || text[at] > u'9') return 0;
  unsigned long long value = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    value = value * 10 + (text[at] - u'0');
    // Checking after each digit keeps the arithmetic in range: the largest value carried on gives
    // at most 42949672959 in the next round, which fits 64 bits.
    if (value > 0xFFFFFFFFull) return 0;
  }
  if (translated) *translated = TRUE;
  return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

// The sign flag picks the reading of the same bits: 0xFFFFFFFF becomes "-1" or "4294967295". The
// digits are ASCII, so widening them one by one is enough.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  std::string digits = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemTextW(dialog, id, std::u16string(digits.begin(), digits.end()).c_str());
}

// A missing control also answers 0, the same as a control that returns 0.
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

// TRUE says that the control exists and was sent the message, not that its state changed.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return FALSE;
  SendMessageW(control, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control ? static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) : 0;
}
