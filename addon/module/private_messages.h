// The private window messages between the parts of one browser window and the debugger, and
// the deleters that free their records when a message cannot be delivered.
#pragma once

#include "platform/base/types.h"
#include "platform/user/messages.h"

// To the notifier window (posted); lParam: a new CJSErrorInfo chain, owned by the receiver.
constexpr UINT WM_ADD_ENTRY = WM_USER + 1;
// To the debugger thread (posted thread message); wParam: a new CEvaluateExpressionData.
constexpr UINT WM_EVALUATE_EXPRESSION = WM_USER + 10;
// To the panel window (posted); wParam: the CEvaluateExpressionData coming back.
constexpr UINT WM_EVALUATION_DONE = WM_USER + 11;
// To the panel window (posted); no parameters.
constexpr UINT WM_RUN_MARKER_SCRIPT = WM_USER + 12;
// To the parent of a link rich edit (sent); no parameters.
constexpr UINT WM_LINK_CLICKED = WM_USER + 25;

// A receiver calls these once its window (or thread) exists, so that records still queued when
// it goes are freed instead of lost.
// The notifier window: WM_ADD_ENTRY.
void OwnEntryRecords(HWND notifier);
// The panel window: WM_EVALUATION_DONE.
void OwnEvaluationReplies(HWND panel);
// The debugger thread: WM_EVALUATE_EXPRESSION.
void OwnEvaluationRequests(DWORD debuggerThreadId);
