// One global environment of a heap: the script world of one page or frame window. Scripts of
// windows on the same heap can call each other. Use on the heap's thread; destroy before the
// heap.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/script/script_document.h"

namespace ombrix::host::script {

class ScriptHeap;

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

  // The engine's context of this environment (for the engine's own files).
  void* context() const { return m_context; }

 private:
  ScriptOutcome execute(const DocumentNames& names, std::u16string_view text, bool evalCode);

  ScriptHeap& m_heap;
  std::uint64_t m_id;
  void* m_context;
};

}  // namespace ombrix::host::script
