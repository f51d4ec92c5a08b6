/*
 * Answers a debugger's questions about one run-time error from values set at construction and not
 * changed afterwards, so no method locks.
 */
#include "host/debug/script_error.h"

namespace ombrix::host::debug {

ScriptError::ScriptError(std::u16string message, ULONG line, std::u16string lineText,
                         ombrix::com::ComPtr<IDebugDocumentContext> context)
    : m_message(std::move(message)), m_line(line), m_lineText(std::move(lineText)), m_context(std::move(context)) {}

HRESULT ScriptError::GetExceptionInfo(EXCEPINFO* info) {
  if (info == nullptr) return E_POINTER;
  *info = EXCEPINFO{};
  info->scode = E_FAIL;
  info->bstrSource = SysAllocString(kRuntimeErrorSource);
  // The explicit length keeps any embedded nulls; the caller frees both strings.
  info->bstrDescription = SysAllocStringLen(m_message.data(), static_cast<UINT>(m_message.size()));
  return S_OK;
}

HRESULT ScriptError::GetSourcePosition(DWORD* sourceContext, ULONG* lineNumber, LONG* characterPosition) {
  // Each output is optional; the line goes out zero-based as stored, so the tenth line reads 9.
  if (sourceContext != nullptr) *sourceContext = 0;
  if (lineNumber != nullptr) *lineNumber = m_line;
  if (characterPosition != nullptr) *characterPosition = 0;
  return S_OK;
}

HRESULT ScriptError::GetSourceLineText(BSTR* line) {
  if (line == nullptr) return E_POINTER;
  *line = SysAllocStringLen(m_lineText.data(), static_cast<UINT>(m_lineText.size()));
  return S_OK;
}

HRESULT ScriptError::GetDocumentContext(IDebugDocumentContext** context) {
  if (context == nullptr) return E_POINTER;
  m_context.CopyTo(context);
  // With no context to give, the call fails instead of reporting success with null.
  return *context ? S_OK : E_FAIL;
}

HRESULT ScriptError::GetStackFrame(IDebugStackFrame** frame) {
  // Cleared although the call fails, so no stale pointer stays behind.
  if (frame != nullptr) *frame = nullptr;
  return E_NOTIMPL;
}

}  // namespace ombrix::host::debug
