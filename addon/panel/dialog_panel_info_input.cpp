// The panel's keyboard handling (Tab between the console's controls, Enter, the input history)
// and the evaluation request that Enter sends.
#include <memory>
#include <string>

#include "addon/debugger/quoringer.h"
#include "addon/debugger/quoringer_thread.h"
#include "addon/module/evaluate_expression_data.h"
#include "addon/module/module_helpers.h"
#include "addon/module/private_messages.h"
#include "addon/panel/dialog_panel_info.h"
#include "addon/settings/endpoint_settings.h"
#include "addon/settings/registry_settings.h"
#include "platform/base/thread.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"

namespace {

// S_OK tells the caller that the message is used up, so it has to be translated and dispatched
// here first; otherwise the key would be lost.
HRESULT Dispatched(MSG* msg) {
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return S_OK;
}

// Called when no debugger request can be made. The tests go from the narrower causes to the
// general one, so the connection text appears when neither the setting nor Protected Mode explains
// the failure.
std::u16string NoticeText() {
  if (CRegistrySettings(kSettingsBasePath).ReadInt(kOptionsSection, kDisableDebuggerValue) == 1)
    return u"The Ombrix Debugger has been disabled. Please enable it again through the \"Option\" dialog to use the "
           u"console";
  if (IsProtectedModeProcess())
    return u"The Ombrix Debugger cannot debug when IE is in Protected Mode. You need to launch IE in full mode to have "
           u"all Ombrix features enabled.";
  return u"The Ombrix Debugger could not connect to IE instance yet. Be sure to have unchecked the \"Disable Script "
         u"Debugging (Internet Explorer)\" in the IE options. If yes, do not hesitate to contact us at " +
         ReadEndpointSettings().ContactAddress + u" to report the problem.";
}

}  // namespace

// S_FALSE leaves the message to the caller, while S_OK means it was consumed here. Messages other
// than key presses are dispatched at once, so the code below sees WM_KEYDOWN alone.
HRESULT CDialogPanelInfo::TranslateAccelerator(MSG* msg) {
  if (msg == nullptr) return S_FALSE;
  if (msg->message != WM_KEYDOWN) return Dispatched(msg);
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  HWND focus = ::GetFocus();
  switch (msg->wParam) {
    case VK_TAB: {
      if (m_nViewMode == ViewSource) return S_FALSE;
      // Tab goes from the console to the input line and Shift+Tab goes back. With the focus
      // anywhere else the key is handed back, so the caller can move on from these two controls.
      CWnd& from = shift ? static_cast<CWnd&>(m_wndInput) : m_wndConsole;
      CWnd& to = shift ? static_cast<CWnd&>(m_wndConsole) : m_wndInput;
      if (focus != from.m_hWnd || from.m_hWnd == nullptr) return S_FALSE;
      SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(to.m_hWnd), TRUE);
      return Dispatched(msg);
    }
    default:
      break;
  }
  if (!m_wndInput.GetSafeHwnd()) return Dispatched(msg);
  if (msg->wParam == VK_RETURN) {
    std::u16string text;
    m_wndInput.GetWindowText(text);
    m_arrHistory.push_back(text);
    // -1 means that no entry is being browsed, so the next Up starts at the newest one.
    m_nHistoryIndex = -1;
    EvaluateInput();
    return S_OK;
  }
  if (m_arrHistory.empty()) return Dispatched(msg);
  // With three entries, the first Up turns -1 into 3 and then 2, the newest; further presses give
  // 1 and 0. At 0 the key falls through and is dispatched like any other.
  if (msg->wParam == VK_UP && m_nHistoryIndex != 0) {
    if (m_nHistoryIndex == -1) m_nHistoryIndex = static_cast<int>(m_arrHistory.size());
    --m_nHistoryIndex;
    ShowHistoryEntry();
    return S_OK;
  }
  if (msg->wParam == VK_DOWN && m_nHistoryIndex != -1) {
    // With three entries, Down goes from 1 to 2; pressed again at 2 it leaves the history and
    // empties the line.
    if (m_nHistoryIndex < static_cast<int>(m_arrHistory.size()) - 1) {
      ++m_nHistoryIndex;
      ShowHistoryEntry();
      return S_OK;
    }
    m_nHistoryIndex = -1;
    m_wndInput.SetWindowText(u"");
  }
  return Dispatched(msg);
}

// Needs m_nHistoryIndex to be a valid position in m_arrHistory, so -1 must be ruled out before the
// call.
void CDialogPanelInfo::ShowHistoryEntry() {
  const std::u16string& entry = m_arrHistory[static_cast<std::size_t>(m_nHistoryIndex)];
  m_wndInput.SetWindowText(entry.c_str());
  const int end = static_cast<int>(entry.size()) + 1;
  m_wndInput.SendMessage(EM_SETSEL, static_cast<WPARAM>(end), end);
  m_wndInput.SendMessage(EM_SCROLLCARET);
}

void CDialogPanelInfo::EvaluateInput() {
  std::u16string text;
  m_wndInput.GetWindowText(text);
  if (!m_spWebBrowser || text.empty()) return;
  auto record = std::make_unique<CEvaluateExpressionData>();
  record->m_strExpression = text;
  // Read once, so that the test and the post below use the same pointer.
  CQuoringerThread* debugger = g_pDebuggerThread;
  const bool request = g_bDebuggerConnected && debugger != nullptr;
  if (!request) m_wndConsole.SetAutoURLDetect(TRUE);
  // Disabled before anything is posted, so a second expression cannot be entered while one is
  // under way; OnEvaluationDone enables the line again.
  m_wndInput.EnableWindow(FALSE);
  bool posted = false;
  if (request) {
    record->m_nStatus = EvalPending;
    record->m_hWndReply = m_hWnd;
    record->m_dwThreadId = GetCurrentThreadId();
    RunMarkerScript();
    posted = debugger->PostThreadMessage(WM_EVALUATE_EXPRESSION, reinterpret_cast<WPARAM>(record.get()), 0);
  } else {
    // The notice takes the same message path as a finished evaluation, so OnEvaluationDone prints
    // it as the result and gives the line back.
    record->m_nStatus = EvalDone;
    record->m_strResult = NoticeText();
    posted = PostMessage(WM_EVALUATION_DONE, reinterpret_cast<WPARAM>(record.get()), 0);
  }
  // The receiver owns a posted record; one that could not be posted gives the line back.
  if (posted)
    record.release();
  else
    m_wndInput.EnableWindow(TRUE);
}
