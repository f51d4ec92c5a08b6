#include "host/script/syntax_check.h"

#include <mutex>

#include "duktape.h"
#include "host/script/engine_text.h"

namespace ombrix::host::script {
namespace {

// The check heap has no debugger and no time-out: compiling alone always ends.
struct CheckHeap {
  CheckHeap() : context(duk_create_heap_default()) {}
  ~CheckHeap() { duk_destroy_heap(context); }
  std::mutex mutex;
  duk_context* context;
};

}  // namespace

bool compilesAsEvalCode(std::u16string_view text) {
  static CheckHeap heap;
  const std::string source = toEngineText(text);
  std::lock_guard lock(heap.mutex);
  const bool compiled = duk_pcompile_lstring(heap.context, DUK_COMPILE_EVAL, source.data(), source.size()) == 0;
  duk_pop(heap.context);
  return compiled;
}

}  // namespace ombrix::host::script
