// CDebugExpressionCallback: the completion signal of one expression evaluation. onComplete
// may come on any thread; WaitForCompletion waits at most 2000 ms for it.
#pragma once

#include "platform/com/object.h"
#include "platform/interfaces/activdbg.h"

class CDebugExpressionCallback : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>,
                                 public IDebugExpressionCallBack {
 public:
  using Interfaces = ombrix::com::InterfaceList<IDebugExpressionCallBack>;
  static constexpr bool kAggregatable = false;
  static constexpr DWORD kWaitMilliseconds = 2000;

  CDebugExpressionCallback();
  ~CDebugExpressionCallback();
  HRESULT FinalConstruct();

  HRESULT onComplete() override;
  // False when the wait timed out.
  bool WaitForCompletion();

 private:
  HANDLE m_hCompleted = nullptr;
};
