// One frame of a stopped thread: its description, its code context (the line it is at in its
// document) and, as its expression context, evaluation at its level of the call stack.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "host/debug/heap_session.h"
#include "platform/com/object.h"
#include "platform/interfaces/activdbg.h"

namespace ombrix::host::debug {

class StackFrame : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>,
                   public IDebugStackFrame,
                   public IDebugExpressionContext {
 public:
  using Interfaces = ombrix::com::InterfaceList<IDebugStackFrame, IDebugExpressionContext>;

  // `level` counts from -1 (innermost); `codeContext` may be null for a frame whose document
  // is not known.
  StackFrame(std::shared_ptr<ScriptSession> session, CallFrame frame, std::int32_t level,
             ombrix::com::ComPtr<IDebugCodeContext> codeContext);

  HRESULT GetCodeContext(IDebugCodeContext** context) override;
  HRESULT GetDescriptionString(BOOL longForm, BSTR* description) override;
  HRESULT GetLanguageString(BOOL longForm, BSTR* language) override;
  HRESULT GetThread(IDebugApplicationThread** thread) override;
  HRESULT GetDebugProperty(IDebugProperty** property) override;

  // Refuses text that does not compile; the expression runs when it is started.
  HRESULT ParseLanguageText(LPCOLESTR code, UINT radix, LPCOLESTR delimiter, DWORD flags,
                            IDebugExpression** expression) override;
  HRESULT GetLanguageInfo(BSTR* language, GUID* languageId) override;

 private:
  std::shared_ptr<ScriptSession> m_session;
  CallFrame m_frame;
  std::int32_t m_level;
  ombrix::com::ComPtr<IDebugCodeContext> m_codeContext;
};

// An expression bound to a frame: Start sends it to the stopped heap, the reply completes it
// and calls the callback on a service thread; Abort stops a running one through the heap's
// evaluation time-out.
class DebugExpression : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>, public IDebugExpression {
 public:
  using Interfaces = ombrix::com::InterfaceList<IDebugExpression>;

  DebugExpression(std::shared_ptr<ScriptSession> session, std::int32_t level, std::u16string text);

  HRESULT Start(IDebugExpressionCallBack* callback) override;
  HRESULT Abort() override;
  HRESULT QueryIsComplete() override;
  HRESULT GetResultAsString(HRESULT* result, BSTR* text) override;
  HRESULT GetResultAsDebugProperty(HRESULT* result, IDebugProperty** property) override;

 private:
  void complete(std::optional<EvalReply> reply);

  std::shared_ptr<ScriptSession> m_session;
  std::int32_t m_level;
  std::u16string m_text;
  std::mutex m_mutex;
  enum class State { Ready, Running, Complete } m_state = State::Ready;
  HRESULT m_result = E_PENDING;
  std::u16string m_resultText;
};

}  // namespace ombrix::host::debug
