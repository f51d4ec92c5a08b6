/*
 * Wraps an event that onComplete sets and WaitForCompletion waits on; FinalConstruct must create
 * it first.
 */
#include "addon/debugger/debug_expression_callback.h"

#include "platform/base/event.h"
#include "platform/base/handle.h"
#include "platform/base/wait.h"

CDebugExpressionCallback::CDebugExpressionCallback() = default;

CDebugExpressionCallback::~CDebugExpressionCallback() {
  if (m_hCompleted) CloseHandle(m_hCompleted);
}

HRESULT CDebugExpressionCallback::FinalConstruct() {
  // Manual reset: a completion that arrives before the wait is still seen, and later waits return
  // at once.
  m_hCompleted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return m_hCompleted ? S_OK : E_OUTOFMEMORY;
}

HRESULT CDebugExpressionCallback::onComplete() {
  SetEvent(m_hCompleted);
  return S_OK;
}

bool CDebugExpressionCallback::WaitForCompletion() {
  return WaitForSingleObject(m_hCompleted, kWaitMilliseconds) != WAIT_TIMEOUT;
}
