// One request to evaluate console input in the page, and its outcome codes. The record travels
// in posted messages (WM_EVALUATE_EXPRESSION, WM_EVALUATION_DONE); whoever holds it deletes it.
#pragma once

#include <string>

#include "platform/base/types.h"
#include "platform/interfaces/activdbg.h"

enum EvalStatus : INT {
  EvalDone = 0,
  EvalNoDebugger = 1,
  EvalNotAttached = 3,
  EvalThreadNotFound = 4,
  EvalFailed = 5,
  EvalTimedOut = 6,
  EvalBusy = 7,
  EvalPending = 8,
};

class CEvaluateExpressionData {
 public:
  CEvaluateExpressionData() = default;
  // Releases m_pThread if it is still held.
  ~CEvaluateExpressionData();
  CEvaluateExpressionData(const CEvaluateExpressionData&) = delete;
  CEvaluateExpressionData& operator=(const CEvaluateExpressionData&) = delete;

  // Takes one reference to the stopped script thread, releasing any earlier one.
  void HoldThread(IRemoteDebugApplicationThread* thread);
  // Releases the script thread's reference, if held.
  void ReleaseThread();

  INT m_nStatus = EvalPending;
  std::u16string m_strExpression;
  HWND m_hWndReply = nullptr;
  DWORD m_dwThreadId = 0;
  // The stopped script thread, one counted reference.
  IRemoteDebugApplicationThread* m_pThread = nullptr;
  std::u16string m_strResult;
};
