// One global environment of a heap: the script world of one page or frame window. Scripts of
// windows on the same heap can call each other. Use on the heap's thread; destroy before the
// heap.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "host/script/script_document.h"
#include "platform/com/dispatch.h"

namespace ombrix::host::script {

class ScriptHeap;

// The member id under which a script object (VT_DISPATCH from the engine) answers the
// elements of an array-like object as a SAFEARRAY of VARIANT.
constexpr DISPID kDispidScriptArrayElements = -2700;

// A host function that scripts call: the arguments in call order; a failure becomes an Error
// thrown in the calling script.
using NativeFunction = std::function<HRESULT(std::span<const VARIANT> arguments, VARIANT* result)>;

// What a run or an evaluation came to: the completion value's text, or the error's text.
struct ScriptOutcome {
  bool succeeded = false;
  std::u16string text;
};

class ScriptWindow {
 public:
  ScriptWindow(ScriptHeap& heap, std::uint64_t id, void* context);
  ~ScriptWindow();
  ScriptWindow(const ScriptWindow&) = delete;
  ScriptWindow& operator=(const ScriptWindow&) = delete;

  std::uint64_t id() const { return m_id; }
  ScriptHeap& heap() { return m_heap; }

  // Compiles `text` as a program under the document's names and runs it. A syntax error or
  // an uncaught error is reported (see ScriptHeap) and ends only this document.
  ScriptOutcome runDocument(const DocumentNames& names, std::u16string_view text);
  // As runDocument, but as eval code, whose completion value is the outcome (execScript).
  ScriptOutcome evaluate(const DocumentNames& names, std::u16string_view text);

  // As evaluate, with the completion value as a VARIANT (owned by the caller); a failure
  // answers DISP_E_EXCEPTION and leaves *result empty.
  HRESULT evaluateToVariant(const DocumentNames& names, std::u16string_view text, VARIANT* result);

  // Global properties of the environment. A VT_DISPATCH value appears to scripts as an object
  // whose members go through IDispatch; a script object read back is VT_DISPATCH.
  void setProperty(std::u16string_view name, const VARIANT& value);
  HRESULT getProperty(std::u16string_view name, VARIANT* value);
  void defineFunction(std::u16string_view name, NativeFunction function);
  // The COM object that the global object stands for (the page's window): the global, handed
  // to COM, crosses as that object, the way a page's window does. Not referenced: the object
  // must outlive this environment.
  void setComIdentity(IDispatch* object);

  // The engine's context of this environment (for the engine's own files).
  void* context() const { return m_context; }

 private:
  // Leaves the completion value or the error on the stack.
  bool execute(const DocumentNames& names, std::u16string_view text, bool evalCode);
  ScriptOutcome outcome(bool succeeded);

  ScriptHeap& m_heap;
  std::uint64_t m_id;
  void* m_context;
};

}  // namespace ombrix::host::script
