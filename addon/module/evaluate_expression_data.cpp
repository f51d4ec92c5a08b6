/*
 * Keeps the record's counted reference to the script thread balanced, from taking it to the
 * destructor.
 */
#include "addon/module/evaluate_expression_data.h"

CEvaluateExpressionData::~CEvaluateExpressionData() { ReleaseThread(); }

void CEvaluateExpressionData::HoldThread(IRemoteDebugApplicationThread* thread) {
  // The new reference comes first: handing in the thread already held must not drop its last
  // reference in between.
  if (thread) thread->AddRef();
  ReleaseThread();
  m_pThread = thread;
}

void CEvaluateExpressionData::ReleaseThread() {
  if (IRemoteDebugApplicationThread* thread = m_pThread) {
    m_pThread = nullptr;
    thread->Release();
  }
}
