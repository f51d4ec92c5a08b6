/*
 * Works through a queue that starts with the document's scripts in order; what a script writes is
 * placed after its turn ends, and the scripts found in it go to the front of the queue.
 */
#include "host/dom/page_scripts.h"

#include <deque>

#include "host/dom/written_markup.h"

namespace ombrix::dom {

void RunPageScripts(DocumentObject& document, const std::function<bool(Node& script)>& run) {
  WrittenMarkup written(document.document());
  struct Pending {
    Node* script;
    int writeDepth;
  };
  std::deque<Pending> pending;
  for (Node* element : document.document().Scripts()) pending.push_back({element, 0});
  while (!pending.empty()) {
    const Pending next = pending.front();
    pending.pop_front();
    if (!IsJavaScriptElement(*next.script)) continue;
    document.BeginScript();
    const bool goOn = run(*next.script);
    const std::string text = document.EndScript();
    if (!goOn) return;
    // A script at depth 20 still runs, but the text it writes is dropped.
    if (text.empty() || next.writeDepth >= kMaxWriteDepth) continue;
    const std::vector<Node*> scripts = written.Place(*next.script, text);
    // Pushed in reverse to keep their order: if A writes X and Y while B waits, the queue becomes
    // X, Y, B.
    for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) pending.push_front({*it, next.writeDepth + 1});
  }
}

}  // namespace ombrix::dom
