// The error of a run-time break: its message and category, its line and its place.
#pragma once

#include <string>

#include "platform/com/object.h"
#include "platform/interfaces/activdbg.h"

namespace ombrix::host::debug {

// The category that a run-time error carries as its source.
inline constexpr char16_t kRuntimeErrorSource[] = u"JavaScript runtime error";

class ScriptError : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>, public IActiveScriptErrorDebug {
 public:
  using Interfaces = ombrix::com::InterfaceList<IActiveScriptErrorDebug, ombrix::com::Via<IActiveScriptError, IActiveScriptErrorDebug>>;

  // `line` is zero-based; `context` may be null when the document is not known.
  ScriptError(std::u16string message, ULONG line, std::u16string lineText, ombrix::com::ComPtr<IDebugDocumentContext> context);

  HRESULT GetExceptionInfo(EXCEPINFO* info) override;
  HRESULT GetSourcePosition(DWORD* sourceContext, ULONG* lineNumber, LONG* characterPosition) override;
  HRESULT GetSourceLineText(BSTR* line) override;
  HRESULT GetDocumentContext(IDebugDocumentContext** context) override;
  HRESULT GetStackFrame(IDebugStackFrame** frame) override;

 private:
  std::u16string m_message;
  ULONG m_line;
  std::u16string m_lineText;
  ombrix::com::ComPtr<IDebugDocumentContext> m_context;
};

}  // namespace ombrix::host::debug
