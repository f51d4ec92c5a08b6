/*
 * Presents one call frame of a paused script to a debugger and evaluates text in it.
 * ParseLanguageText checks the text and makes an expression bound to the frame's session and
 * level. Start hands the wrapped text to the session and returns without waiting; the reply later
 * stores the result and then notifies the debugger through the callback pool. An expression moves
 * once from Ready through Running to Complete, under its mutex, and its result can be read only in
 * the last state.
 */
#include "host/debug/debug_stack_frame.h"

#include <cstdio>

#include "host/debug/callback_pool.h"
#include "host/script/engine_text.h"
#include "host/script/host_com_module.h"
#include "host/script/syntax_check.h"

namespace ombrix::host::debug {
namespace {

HRESULT giveText(std::u16string_view text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  // Empty text still gets an allocated string, so a null pointer here means only that memory ran
  // out.
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The text as a script string literal.
std::u16string quoted(std::u16string_view text) {
  std::u16string out = u"\"";
  for (const char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      out += u'\\';
      out += c;
    } else if (c < 0x20 || c == 0x2028 || c == 0x2029) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      // The buffer holds six characters and a terminating null. Only the six are appended. One
      // char16_t never needs more than four hex digits.
      out.append(escape, escape + 6);
    } else {
      out += c;
    }
  }
  return out + u"\"";
}

// The protocol's value as the engine's text (the evaluation returns strings, see Start).
std::u16string textOf(const Dvalue& value) {
  switch (value.type) {
    case DvalueType::String:
    case DvalueType::Buffer: return script::fromEngineText(value.bytes);
    case DvalueType::Integer: return script::fromEngineText(std::to_string(value.integer));
    case DvalueType::Boolean: return value.boolean ? u"true" : u"false";
    case DvalueType::Null: return u"null";
    default: return u"undefined";
  }
}

}  // namespace

StackFrame::StackFrame(std::shared_ptr<ScriptSession> session, CallFrame frame, std::int32_t level,
                       ombrix::com::ComPtr<IDebugCodeContext> codeContext)
    : m_session(std::move(session)), m_frame(std::move(frame)), m_level(level), m_codeContext(std::move(codeContext)) {}

HRESULT StackFrame::GetCodeContext(IDebugCodeContext** context) {
  if (context == nullptr) return E_POINTER;
  m_codeContext.CopyTo(context);
  return *context ? S_OK : E_FAIL;
}

HRESULT StackFrame::GetDescriptionString(BOOL, BSTR* description) {
  const std::u16string name = script::fromEngineText(m_frame.function);
  return giveText(name.empty() ? u"anonymous function" : name, description);
}

HRESULT StackFrame::GetLanguageString(BOOL, BSTR* language) { return giveText(u"JavaScript", language); }

HRESULT StackFrame::GetThread(IDebugApplicationThread** thread) {
  if (thread != nullptr) *thread = nullptr;
  return E_NOTIMPL;
}

HRESULT StackFrame::GetDebugProperty(IDebugProperty** property) {
  if (property != nullptr) *property = nullptr;
  return E_NOTIMPL;
}

HRESULT StackFrame::ParseLanguageText(LPCOLESTR code, UINT, LPCOLESTR, DWORD, IDebugExpression** expression) {
  if (code == nullptr || expression == nullptr) return E_POINTER;
  *expression = nullptr;
  const std::u16string text(code);
  // Text that doesn't compile is refused here, before anything runs. It is checked as eval code
  // because Start runs it through eval.
  if (!script::compilesAsEvalCode(text)) return E_FAIL;
  ombrix::com::ComPtr<ombrix::com::ComObject<DebugExpression>> created;
  const HRESULT hr = ombrix::com::ComObject<DebugExpression>::Create(hostComModule(), &created, m_session, m_level, text);
  if (FAILED(hr)) return hr;
  *expression = created.Detach();
  return S_OK;
}

HRESULT StackFrame::GetLanguageInfo(BSTR* language, GUID* languageId) {
  if (languageId != nullptr) *languageId = GUID{};
  return giveText(u"JavaScript", language);
}

DebugExpression::DebugExpression(std::shared_ptr<ScriptSession> session, std::int32_t level, std::u16string text)
    : m_session(std::move(session)), m_level(level), m_text(std::move(text)) {}

HRESULT DebugExpression::Start(IDebugExpressionCallBack* callback) {
  {
    // Test and change happen under one lock, so of two concurrent calls only one starts the
    // evaluation. A finished expression can't be started again.
    std::lock_guard lock(m_mutex);
    if (m_state != State::Ready) return E_UNEXPECTED;
    if (!m_session->paused()) return E_UNEXPECTED;
    m_state = State::Running;
  }
  // The inner eval runs in the frame's scope; the outer call gives back the value's text.
  const std::u16string wrapped = u"(function (v) { return String(v); })(eval(" + quoted(m_text) + u"))";
  // The callback uses the raw this pointer, and this reference keeps the object alive until the
  // reply comes, even if the debugger has released the expression.
  ombrix::com::ComPtr<IDebugExpression> self(this);
  ombrix::com::ComPtr<IDebugExpressionCallBack> notify(callback);
  // For the text x + 1 the engine gets (function (v) { return String(v); })(eval("x + 1")). The
  // mutex is no longer held here, so a reply delivered during the call could still lock it in
  // complete.
  m_session->evaluate(m_level, script::toEngineText(wrapped), [this, self, notify](std::optional<EvalReply> reply) {
    // The result is stored before the notice is queued, so a debugger that reads it from
    // onComplete finds the expression complete. Without a callback it has to poll QueryIsComplete.
    complete(std::move(reply));
    if (notify) serviceCallbackPool().submit([notify] { notify->onComplete(); });
  });
  return S_OK;
}

void DebugExpression::complete(std::optional<EvalReply> reply) {
  std::lock_guard lock(m_mutex);
  m_state = State::Complete;
  if (!reply) {
    m_result = E_ABORT;  // the heap went away
    return;
  }
  // The text is kept for a failed evaluation too, so the debugger can read what the engine
  // answered.
  m_result = reply->failed ? E_FAIL : S_OK;
  m_resultText = textOf(reply->value);
}

HRESULT DebugExpression::Abort() {
  {
    std::lock_guard lock(m_mutex);
    if (m_state != State::Running) return S_OK;
  }
  // Only asks the session to abort. The state stays Running until the reply arrives and complete
  // records the outcome.
  m_session->abortEvaluation();
  return S_OK;
}

HRESULT DebugExpression::QueryIsComplete() {
  std::lock_guard lock(m_mutex);
  // S_FALSE also covers an expression that was never started.
  return m_state == State::Complete ? S_OK : S_FALSE;
}

// The return value says whether a result could be read, and *result says how the evaluation went:
// a failed one returns S_OK with *result set to E_FAIL. The caller owns the text and frees it with
// SysFreeString.
HRESULT DebugExpression::GetResultAsString(HRESULT* result, BSTR* text) {
  if (result == nullptr || text == nullptr) return E_POINTER;
  std::lock_guard lock(m_mutex);
  *text = nullptr;
  if (m_state != State::Complete) return E_UNEXPECTED;
  *result = m_result;
  return giveText(m_resultText, text);
}

HRESULT DebugExpression::GetResultAsDebugProperty(HRESULT* result, IDebugProperty** property) {
  if (result != nullptr) *result = E_NOTIMPL;
  if (property != nullptr) *property = nullptr;
  return E_NOTIMPL;
}

}  // namespace ombrix::host::debug
