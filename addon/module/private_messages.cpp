/*
 * Registers, for each receiver of a posted record, the function that deletes the record when its
 * message goes undelivered.
 */
#include "addon/module/private_messages.h"

#include "addon/console/js_error_info.h"
#include "addon/module/evaluate_expression_data.h"

namespace {

void DeleteEntry(const MSG& message) { delete reinterpret_cast<CJSErrorInfo*>(message.lParam); }

// Serves requests and replies alike, since both carry the record in wParam; the record's
// destructor also releases a script thread still held.
void DeleteEvaluation(const MSG& message) { delete reinterpret_cast<CEvaluateExpressionData*>(message.wParam); }

}  // namespace

void OwnEntryRecords(HWND notifier) { ombrix::user::SetUndeliveredMessageHandler(notifier, WM_ADD_ENTRY, DeleteEntry); }

void OwnEvaluationReplies(HWND panel) {
  ombrix::user::SetUndeliveredMessageHandler(panel, WM_EVALUATION_DONE, DeleteEvaluation);
}

void OwnEvaluationRequests(DWORD debuggerThreadId) {
  ombrix::user::SetUndeliveredThreadMessageHandler(debuggerThreadId, WM_EVALUATE_EXPRESSION, DeleteEvaluation);
}
