// Evaluation of console input in a stopped page: the request waits in g_mapThreadEvaluation
// for the break it asked for, the work item that waits with it evaluates in the innermost
// frame and resumes the page, and every request ends in exactly one WM_EVALUATION_DONE.
#include <condition_variable>
#include <map>
#include <memory>

#include "addon/debugger/debug_expression_callback.h"
#include "addon/debugger/quoringer.h"
#include "addon/module/com_module.h"
#include "addon/module/evaluate_expression_data.h"
#include "addon/module/private_messages.h"
#include "addon/module/thread_tables.h"
#include "platform/base/thread_pool.h"

namespace {

using ombrix::com::ComPtr;

// Taking a waiting request out of the table is one step under this lock, so that the break
// hand-off and the bound on the wait never both answer it. Each wait has its own number, so
// a later request at the same address is not mistaken for it.
std::mutex g_waitLock;
std::condition_variable g_waitEnded;
std::map<DWORD, std::uint64_t> g_waitNumbers;
std::uint64_t g_nextWaitNumber = 1;
// The requests whose break came, by wait number, for the work item that waits for them.
std::map<std::uint64_t, CEvaluateExpressionData*> g_handedOver;

void Answer(CEvaluateExpressionData* record) {
  if (!PostMessageW(record->m_hWndReply, WM_EVALUATION_DONE, reinterpret_cast<WPARAM>(record), 0)) delete record;
}

void AnswerWith(CEvaluateExpressionData* record, EvalStatus status) {
  record->m_nStatus = status;
  Answer(record);
}

DWORD EvaluationWorker(LPVOID parameter);

struct BreakWait {
  DWORD threadId;
  std::uint64_t number;
};

// Whether the thread's entry is still this wait's; under g_waitLock.
bool StillWaiting(const BreakWait& wait) {
  const auto it = g_waitNumbers.find(wait.threadId);
  return it != g_waitNumbers.end() && it->second == wait.number;
}

// Answers a request whose break did not come: EvalFailed, and the thread's entry is free.
void GiveUp(std::unique_lock<std::mutex>& lock, const BreakWait& wait) {
  CEvaluateExpressionData* record = nullptr;
  g_waitNumbers.erase(wait.threadId);
  if (g_mapThreadEvaluation.Lookup(wait.threadId, record)) g_mapThreadEvaluation.RemoveKey(wait.threadId);
  lock.unlock();
  if (record) AnswerWith(record, EvalFailed);
}

// Waits for the break of one request and evaluates it on this thread once it came: the break
// wakes a thread that is already there.
DWORD AwaitBreak(LPVOID parameter) {
  const std::unique_ptr<BreakWait> wait(static_cast<BreakWait*>(parameter));
  std::unique_lock lock(g_waitLock);
  g_waitEnded.wait_for(lock, std::chrono::milliseconds(CQuoringer::kBreakWaitMilliseconds),
                       [&] { return !StillWaiting(*wait); });
  if (StillWaiting(*wait)) {
    GiveUp(lock, *wait);
    return 0;
  }
  const auto handed = g_handedOver.find(wait->number);
  if (handed == g_handedOver.end()) return 0;
  CEvaluateExpressionData* record = handed->second;
  g_handedOver.erase(handed);
  lock.unlock();
  return EvaluationWorker(record);
}

}  // namespace

void CQuoringer::StartEvaluation(CEvaluateExpressionData* record) {
  if (record == nullptr) return;
  CEvaluateExpressionData* waiting = nullptr;
  if (g_mapThreadEvaluation.Lookup(record->m_dwThreadId, waiting)) return AnswerWith(record, EvalBusy);
  const auto application = Application();
  if (!application) return AnswerWith(record, EvalNotAttached);
  ComPtr<IEnumRemoteDebugApplicationThreads> threads;
  if (FAILED(application->EnumThreads(threads.ReleaseAndGetAddressOf())) || !threads || FAILED(threads->Reset())) {
    return AnswerWith(record, EvalNotAttached);
  }
  ComPtr<IRemoteDebugApplicationThread> thread, match;
  ULONG fetched = 0;
  while (!match && threads->Next(1, thread.ReleaseAndGetAddressOf(), &fetched) == S_OK && fetched == 1) {
    DWORD id = 0;
    if (SUCCEEDED(thread->GetSystemThreadId(&id)) && id == record->m_dwThreadId) match = thread;
  }
  if (!match) return AnswerWith(record, EvalThreadNotFound);
  ComPtr<IRemoteDebugApplication> owner;
  if (FAILED(match->GetApplication(owner.ReleaseAndGetAddressOf())) || !owner) return AnswerWith(record, EvalNotAttached);
  const DWORD threadId = record->m_dwThreadId;
  const HWND reply = record->m_hWndReply;
  {
    std::lock_guard lock(g_waitLock);
    g_mapThreadEvaluation.SetAt(threadId, record);
    g_waitNumbers[threadId] = g_nextWaitNumber;
  }
  WatchBreak(threadId, g_nextWaitNumber++);
  owner->CauseBreak();
  PostMessageW(reply, WM_RUN_MARKER_SCRIPT, 0, 0);
}

// The bound on a break that never comes (the marker script could not run, say): the request
// is answered with EvalFailed and the thread's entry is freed for later requests. The watch is
// a work item of the process's pool, which also evaluates once the break came: no thread is
// started per request.
void CQuoringer::WatchBreak(DWORD threadId, std::uint64_t waitNumber) {
  auto wait = std::make_unique<BreakWait>(BreakWait{threadId, waitNumber});
  if (QueueUserWorkItem(AwaitBreak, wait.get(), WT_EXECUTELONGFUNCTION)) {
    wait.release();  // the work item's now
    return;
  }
  std::unique_lock lock(g_waitLock);  // nothing would wait for the break: the request fails now
  if (StillWaiting(*wait)) GiveUp(lock, *wait);
}

bool CQuoringer::HandOffEvaluation(IRemoteDebugApplicationThread* thread, DWORD threadId) {
  {
    std::lock_guard lock(g_waitLock);
    CEvaluateExpressionData* record = nullptr;
    const auto wait = g_waitNumbers.find(threadId);
    if (wait == g_waitNumbers.end() || !g_mapThreadEvaluation.Lookup(threadId, record) || record == nullptr) return false;
    g_mapThreadEvaluation.RemoveKey(threadId);
    record->HoldThread(thread);
    g_handedOver[wait->second] = record;
    g_waitNumbers.erase(wait);
  }
  g_waitEnded.notify_all();
  return true;
}

namespace {

DWORD EvaluationWorker(LPVOID parameter) {
  auto* record = static_cast<CEvaluateExpressionData*>(parameter);
  record->m_nStatus = EvalFailed;
  ComPtr<IRemoteDebugApplicationThread> thread(record->m_pThread);
  if (thread) {
    ComPtr<IRemoteDebugApplication> application;
    thread->GetApplication(application.ReleaseAndGetAddressOf());
    ComPtr<IEnumDebugStackFrames> frames;
    DebugStackFrameDescriptor descriptor{};
    ULONG fetched = 0;
    ComPtr<IDebugStackFrame> frame;
    if (SUCCEEDED(thread->EnumStackFrames(frames.ReleaseAndGetAddressOf())) && frames &&
        frames->Next(1, &descriptor, &fetched) == S_OK && fetched == 1) {
      frame = ComPtr<IDebugStackFrame>::Adopt(descriptor.pdsf);
      if (descriptor.punkFinal) descriptor.punkFinal->Release();
      frames->Reset();
    }
    ComPtr<IDebugExpressionContext> context;
    ComPtr<ombrix::com::ComObject<CDebugExpressionCallback>> callback;
    ComPtr<IDebugExpression> expression;
    if (frame && SUCCEEDED(frame->QueryInterface(context.ReleaseAndGetAddressOf())) && context &&
        SUCCEEDED(ombrix::com::ComObject<CDebugExpressionCallback>::Create(g_comModule, &callback)) &&
        SUCCEEDED(context->ParseLanguageText(record->m_strExpression.c_str(), 10, u"\n",
                                             DEBUG_TEXT_ISEXPRESSION | DEBUG_TEXT_RETURNVALUE,
                                             expression.ReleaseAndGetAddressOf())) &&
        expression && SUCCEEDED(expression->Start(callback.Get()))) {
      if (!callback->WaitForCompletion()) {
        expression->Abort();
        record->m_nStatus = EvalTimedOut;
      } else {
        HRESULT result = S_OK;
        BSTR text = nullptr;
        // Whatever text comes back is the answer, even when the engine reports a failure.
        if (SUCCEEDED(expression->GetResultAsString(&result, &text))) {
          record->m_strResult = text ? std::u16string(text, SysStringLen(text)) : std::u16string();
          record->m_nStatus = EvalDone;
        }
        SysFreeString(text);
      }
    }
    if (application) {
      application->ResumeFromBreakPoint(thread.Get(), BREAKRESUMEACTION_CONTINUE,
                                        ERRORRESUMEACTION_AbortCallAndReturnErrorToCaller);
    }
  }
  record->ReleaseThread();
  Answer(record);
  return 0;
}

}  // namespace
