/*
 * Runs scripts in one global environment and connects it to host values and functions.
 * runDocument, evaluate and evaluateToVariant all go through execute, which leaves one value on
 * the engine's stack for them to convert and pop. Host functions live in the heap's
 * nativeFunctions, and one shared callback, callNative, finds the right one by an index stored on
 * the function object. The constructor and setComIdentity enter the window in maps of the heap's
 * state, and the destructor takes it out again.
 */
#include "host/script/script_window.h"

#include <cstdio>

#include "host/script/engine_calls.h"
#include "host/script/engine_state.h"
#include "host/script/engine_text.h"
#include "host/script/script_debug_hooks.h"
#include "host/script/variant_bridge.h"

namespace ombrix::host::script {
namespace {

// Ordinary property access from scripts cannot reach a hidden symbol.
constexpr const char* kFunctionIndex = DUK_HIDDEN_SYMBOL("native");

duk_ret_t callNative(duk_context* context) {
  // The inner block ends before throwMessage is called, because an engine error can leave by
  // longjmp, which would skip the destructors of the vector and the other locals.
  bool ok = false;
  {
    auto& state = stateOf(context);
    const duk_idx_t count = duk_get_top(context);
    duk_push_current_function(context);
    duk_get_prop_string(context, -1, kFunctionIndex);
    const auto index = static_cast<std::size_t>(duk_get_uint(context, -1));
    duk_pop_2(context);
    std::vector<VARIANT> arguments(static_cast<std::size_t>(count));
    for (duk_idx_t i = 0; i < count; ++i) toVariant(state, context, i, &arguments[i]);
    VARIANT result;
    VariantInit(&result);  // functions without a value leave it empty
    const HRESULT hr = index < state.nativeFunctions.size() ? state.nativeFunctions[index](arguments, &result) : E_FAIL;
    for (auto& argument : arguments) VariantClear(&argument);
    ok = SUCCEEDED(hr);
    if (ok) {
      pushVariant(state, context, result);
    } else {
      // The text comes to 37 characters plus the terminating zero, which fits 48.
      char message[48];
      std::snprintf(message, sizeof message, "the host function failed (0x%08x)", static_cast<unsigned>(hr));
      duk_push_string(context, message);
    }
    VariantClear(&result);
  }
  return ok ? 1 : throwMessage(context);
}

void pushName(duk_context* context, std::u16string_view name) {
  const std::string key = toEngineText(name);
  duk_push_lstring(context, key.data(), key.size());
}

}  // namespace

ScriptWindow::ScriptWindow(ScriptHeap& heap, std::uint64_t id, void* context)
    : m_heap(heap), m_id(id), m_context(context) {
  m_heap.state().windowOfContext[context] = id;
}

ScriptWindow::~ScriptWindow() {
  m_heap.state().windowOfContext.erase(m_context);
  auto* own = static_cast<duk_context*>(m_context);
  // The global's heap pointer is its key in comObjects, so it is read before this window's stash
  // entries are deleted.
  duk_push_global_object(own);
  m_heap.state().comObjects.erase(duk_get_heapptr(own, -1));
  duk_pop(own);
  std::erase_if(m_heap.state().windowOfComObject, [this](const auto& entry) { return entry.second == m_id; });
  duk_context* context = m_heap.state().context;
  duk_push_heap_stash(context);
  duk_del_prop_string(context, -1, windowKey(m_id).c_str());
  duk_del_prop_string(context, -1, windowProxyKey(m_id).c_str());
  duk_pop(context);
  scriptDebugHooks().windowClosed(m_heap, m_id);
}

ScriptOutcome ScriptWindow::runDocument(const DocumentNames& names, std::u16string_view text) {
  // Held until the outcome is text too, since converting an object or error may run script code.
  EngineEntry entry(m_heap.state());
  return outcome(execute(names, text, false));
}

ScriptOutcome ScriptWindow::evaluate(const DocumentNames& names, std::u16string_view text) {
  EngineEntry entry(m_heap.state());
  return outcome(execute(names, text, true));
}

HRESULT ScriptWindow::evaluateToVariant(const DocumentNames& names, std::u16string_view text, VARIANT* result) {
  if (result == nullptr) return E_POINTER;
  VariantInit(result);
  EngineEntry entry(m_heap.state());
  auto* context = static_cast<duk_context*>(m_context);
  const bool succeeded = execute(names, text, true);
  if (succeeded) toVariant(m_heap.state(), context, -1, result);
  duk_pop(context);
  return succeeded ? S_OK : DISP_E_EXCEPTION;
}

ScriptOutcome ScriptWindow::outcome(bool succeeded) {
  auto* context = static_cast<duk_context*>(m_context);
  ScriptOutcome result{succeeded, fromEngineText(duk_safe_to_string(context, -1))};
  duk_pop(context);
  return result;
}

bool ScriptWindow::execute(const DocumentNames& names, std::u16string_view text, bool evalCode) {
  auto& state = m_heap.state();
  auto* context = static_cast<duk_context*>(m_context);
  const auto document = state.addDocument(names, text, m_id);
  const std::string source = toEngineText(text);
  // duk_pcompile_lstring_filename takes this name off the stack as the file name of the compiled
  // code.
  duk_push_lstring(context, document->engineName().data(), document->engineName().size());
  scriptDebugHooks().compiling(m_heap, document);
  const bool compiled =
      duk_pcompile_lstring_filename(context, evalCode ? DUK_COMPILE_EVAL : 0, source.data(), source.size()) == 0;
  scriptDebugHooks().compiling(m_heap, nullptr);
  // A failed compile has already left its error on top and skips the call; otherwise the call
  // replaces the function with its value or error. One value remains in each case.
  const bool ran = compiled && duk_pcall(context, 0) == DUK_EXEC_SUCCESS;
  if (!ran) reportError(state, context, !compiled);
  return ran;
}

void ScriptWindow::setProperty(std::u16string_view name, const VARIANT& value) {
  auto* context = static_cast<duk_context*>(m_context);
  duk_push_global_object(context);
  pushName(context, name);
  pushVariant(m_heap.state(), context, value);
  // Leaves one value, popped below; a failed put is not passed on to the caller.
  safePutProperty(context);
  duk_pop(context);
}

HRESULT ScriptWindow::getProperty(std::u16string_view name, VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  VariantInit(value);
  auto* context = static_cast<duk_context*>(m_context);
  duk_push_global_object(context);
  pushName(context, name);
  const bool read = safeGetProperty(context);
  if (read) toVariant(m_heap.state(), context, -1, value);
  duk_pop(context);
  return read ? S_OK : DISP_E_EXCEPTION;
}

void ScriptWindow::setComIdentity(IDispatch* object) {
  auto* context = static_cast<duk_context*>(m_context);
  duk_push_global_object(context);
  // The maps serve two directions: global object to COM object, and COM object to window id.
  m_heap.state().comObjects[duk_get_heapptr(context, -1)] = object;
  m_heap.state().windowOfComObject[object] = m_id;
  duk_pop(context);
}

void ScriptWindow::defineFunction(std::u16string_view name, NativeFunction function) {
  auto& state = m_heap.state();
  auto* context = static_cast<duk_context*>(m_context);
  // The index is the position just appended: the third function gets 2. Entries are not removed
  // here, so earlier indexes stay valid.
  state.nativeFunctions.push_back(std::move(function));
  duk_push_global_object(context);
  pushName(context, name);
  // With DUK_VARARGS the stack holds just the arguments actually passed, which callNative counts
  // with duk_get_top.
  duk_push_c_function(context, callNative, DUK_VARARGS);
  duk_push_uint(context, static_cast<duk_uint_t>(state.nativeFunctions.size() - 1));
  duk_put_prop_string(context, -2, kFunctionIndex);
  safePutProperty(context);
  duk_pop(context);
}

}  // namespace ombrix::host::script
