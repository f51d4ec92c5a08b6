/*
 * Carries one expression to the debugger thread and waits for its answer while the page keeps
 * running. EvaluateInPage keeps a ReplyState on its stack, ties it to a message-only window, hands
 * the request over by pointer and then pumps messages; ReplyProcedure fills the state, and the
 * loop stops once an answer or the timeout is recorded. Ownership of the request moves with the
 * message in both directions.
 */
#include "addon/browser/evaluation_request.h"

#include <memory>

#include "addon/browser/console_injection.h"
#include "addon/debugger/quoringer.h"
#include "addon/debugger/quoringer_thread.h"
#include "addon/module/evaluate_expression_data.h"
#include "addon/module/module_helpers.h"
#include "addon/module/private_messages.h"
#include "platform/base/clock.h"
#include "platform/base/thread.h"
#include "platform/user/messages.h"
#include "platform/user/timers.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"

namespace {

constexpr char16_t kReplyClass[] = u"OmbrixEvaluationReply";
constexpr UINT_PTR kDeadlineTimer = 1;

struct ReplyState {
  IWebBrowser2* browser = nullptr;
  std::unique_ptr<CEvaluateExpressionData> answer;
  bool timedOut = false;
};

LRESULT ReplyProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until CreateReplyWindow has stored the state, so messages sent during window creation
  // fall through to DefWindowProcW.
  auto* state = reinterpret_cast<ReplyState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (state && message == WM_RUN_MARKER_SCRIPT) {
    RunMarkerScript(state->browser);
    return 0;
  }
  if (state && message == WM_EVALUATION_DONE) {
    // The pointer in wParam arrives with ownership; the unique_ptr frees it when the state goes
    // out of scope.
    state->answer.reset(reinterpret_cast<CEvaluateExpressionData*>(wParam));
    return 0;
  }
  if (state && message == WM_TIMER && wParam == kDeadlineTimer) {
    state->timedOut = true;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateReplyWindow(ReplyState& state) {
  // Runs once; a failed registration leaves zero here, which later calls see without trying again.
  static const ATOM registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.lpfnWndProc = &ReplyProcedure;
    windowClass.hInstance = GetAddonModule();
    windowClass.lpszClassName = kReplyClass;
    return RegisterClassExW(&windowClass);
  }();
  if (!registered) return nullptr;
  HWND window = CreateWindowExW(0, kReplyClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetAddonModule(), nullptr);
  if (window) {
    // Points at the caller's stack, so the window must be destroyed before that ReplyState ends;
    // EvaluateInPage does so on each path after creation.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    OwnEvaluationReplies(window);
  }
  return window;
}

}  // namespace

EvaluationOutcome EvaluateInPage(IWebBrowser2* browser, const std::u16string& expression, unsigned timeoutMs) {
  CQuoringerThread* debugger = g_pDebuggerThread;
  if (!g_bDebuggerConnected || !debugger) return {EvalNoDebugger, {}};
  ReplyState state;
  state.browser = browser;
  HWND reply = CreateReplyWindow(state);
  if (!reply) return {EvalFailed, {}};
  auto request = std::make_unique<CEvaluateExpressionData>();
  request->m_nStatus = EvalPending;
  request->m_strExpression = expression;
  request->m_hWndReply = reply;
  request->m_dwThreadId = GetCurrentThreadId();
  RunMarkerScript(browser);
  // The unique_ptr still owns the request while it is being posted, so a refused post frees it on
  // return.
  if (!debugger->PostThreadMessage(WM_EVALUATE_EXPRESSION, reinterpret_cast<WPARAM>(request.get()), 0)) {
    DestroyWindow(reply);
    return {EvalNoDebugger, {}};
  }
  request.release();  // the debugger owns it now, and posts it back
  SetTimer(reply, kDeadlineTimer, timeoutMs, nullptr);
  MSG message{};
  // GetMessageW returns 0 for WM_QUIT and -1 on error; either ends the wait, and without an answer
  // the status stays EvalTimedOut.
  while (!state.answer && !state.timedOut && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  KillTimer(reply, kDeadlineTimer);
  EvaluationOutcome outcome{EvalTimedOut, {}};
  if (state.answer) outcome = {state.answer->m_nStatus, state.answer->m_strResult};
  // A reply still on its way is freed with the window's queue.
  DestroyWindow(reply);
  return outcome;
}

extern "C" int OmbrixEvaluate(IWebBrowser2* browser, const char16_t* expression, unsigned timeoutMs, char16_t* result,
                              int capacity) {
  const EvaluationOutcome outcome = EvaluateInPage(browser, expression ? expression : u"", timeoutMs);
  if (result && capacity > 0) {
    // One place is kept for the terminator: with capacity 10, a 12-character result is cut to 9
    // and the NUL goes to index 9.
    const size_t length = std::min(outcome.result.size(), static_cast<size_t>(capacity - 1));
    outcome.result.copy(result, length);
    result[length] = u'\0';
  }
  return outcome.status;
}
