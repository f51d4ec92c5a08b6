#include "host/script/script_window.h"

#include "host/script/engine_state.h"
#include "host/script/engine_text.h"
#include "host/script/script_debug_hooks.h"

namespace ombrix::host::script {

ScriptWindow::ScriptWindow(ScriptHeap& heap, std::uint64_t id, void* context)
    : m_heap(heap), m_id(id), m_context(context) {}

ScriptWindow::~ScriptWindow() {
  duk_context* context = m_heap.state().context;
  duk_push_global_stash(context);
  duk_del_prop_string(context, -1, windowKey(m_id).c_str());
  duk_pop(context);
  scriptDebugHooks().windowClosed(m_heap, m_id);
}


ScriptOutcome ScriptWindow::runDocument(const DocumentNames& names, std::u16string_view text) {
  return execute(names, text, false);
}

ScriptOutcome ScriptWindow::evaluate(const DocumentNames& names, std::u16string_view text) {
  return execute(names, text, true);
}

ScriptOutcome ScriptWindow::execute(const DocumentNames& names, std::u16string_view text, bool evalCode) {
  auto& state = m_heap.state();
  auto* context = static_cast<duk_context*>(m_context);
  EngineEntry entry(state);
  const auto document = state.addDocument(names, text, m_id);
  const std::string source = toEngineText(text);
  duk_push_lstring(context, document->engineName().data(), document->engineName().size());
  scriptDebugHooks().compiling(m_heap, document);
  const bool compiled =
      duk_pcompile_lstring_filename(context, evalCode ? DUK_COMPILE_EVAL : 0, source.data(), source.size()) == 0;
  scriptDebugHooks().compiling(m_heap, nullptr);
  const bool ran = compiled && duk_pcall(context, 0) == DUK_EXEC_SUCCESS;
  if (!ran) reportError(state, context, !compiled);
  ScriptOutcome outcome{ran, fromEngineText(duk_safe_to_string(context, -1))};
  duk_pop(context);
  return outcome;
}

}  // namespace ombrix::host::script
