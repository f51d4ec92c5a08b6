/*
 * Runs a modal dialog from a template built in memory. ShowPromptDialog keeps a PromptState on its
 * stack and passes its address as the creation parameter; the procedure fills the controls from it
 * at WM_INITDIALOG and writes the edit's text back on OK. The modal call returns only after the
 * dialog has ended, so the state outlives the messages that use it.
 */
#include "host/browser/prompt_dialog.h"

#include "platform/base/dialog_template.h"
#include "platform/controls/button_control.h"
#include "platform/controls/dialog_manager.h"
#include "platform/controls/edit_control.h"
#include "platform/user/dialog.h"
#include "platform/user/focus.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_tree.h"

namespace ombrix::host {
namespace {

constexpr int kMessageId = 1002;

// answer carries the default text in and, after OK, the typed text out.
struct PromptState {
  std::u16string text;
  std::u16string answer;
};

resources::DialogItemTemplate Item(WORD windowClass, std::u16string title, DWORD id, DWORD style, SHORT x, SHORT y,
                                   SHORT cx, SHORT cy) {
  resources::DialogItemTemplate item;
  item.windowClass.ordinal = windowClass;
  item.title.text = std::move(title);
  item.id = id;
  item.style = WS_CHILD | WS_VISIBLE | style;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  return item;
}

std::vector<BYTE> PromptTemplate() {
  resources::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  dialog.cx = 320;
  dialog.cy = 78;
  dialog.title = kPromptDialogCaption;
  dialog.font = resources::DialogFont{8, 400, 0, 1, u"MS Shell Dlg"};
  using resources::kButtonClass, resources::kEditClass, resources::kStaticClass;
  // Positions and sizes are in dialog units, which scale with the font. The second label starts
  // empty and gets the page's text at WM_INITDIALOG. The order of the items is also the tab order:
  // edit, OK, Cancel.
  dialog.items = {
      Item(kStaticClass, u"Script Prompt:", 0xFFFF, 0, 7, 7, 200, 9),
      Item(kStaticClass, u"", kMessageId, 0, 7, 19, 248, 32),
      Item(kEditClass, u"", kPromptEditId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 57, 306, 13),
      Item(kButtonClass, u"OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 263, 7, 50, 14),
      Item(kButtonClass, u"Cancel", IDCANCEL, WS_TABSTOP, 263, 25, 50, 14),
  };
  return resources::EncodeDialogTemplate(dialog);
}

// The buffer has one character more than the reported length, for the terminating null, and is
// then cut to the count really copied. An empty edit thus gives an empty string.
std::u16string ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(item)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
  return text;
}

INT_PTR PromptProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Later messages do not carry the pointer, so it is kept in the dialog for the IDOK case
    // below.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* state = reinterpret_cast<PromptState*>(lParam);
    SetWindowTextW(GetDlgItem(dialog, kMessageId), state->text.c_str());
    HWND edit = GetDlgItem(dialog, kPromptEditId);
    SetWindowTextW(edit, state->answer.c_str());
    // Selects the whole default answer, so that typing replaces it.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
    return FALSE;  // the focus is set
  }
  if (message != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)) return FALSE;
  auto* state = reinterpret_cast<PromptState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (LOWORD(wParam) == IDOK && state) state->answer = ItemText(dialog, kPromptEditId);
  EndDialog(dialog, LOWORD(wParam));
  return TRUE;
}

}  // namespace

std::optional<std::u16string> ShowPromptDialog(HWND owner, std::u16string_view text, std::u16string_view answer) {
  const std::vector<BYTE> data = PromptTemplate();
  PromptState state{std::u16string(text), std::u16string(answer)};
  const INT_PTR result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(data.data()), owner,
                                                 PromptProcedure, reinterpret_cast<LPARAM>(&state));
  // Cancel gives nothing, and so does a dialog that could not be created, as its result is 0 or
  // -1.
  if (result != IDOK) return std::nullopt;
  return state.answer;
}

}  // namespace ombrix::host
