/*
 * Builds the script that reports tree changes of a document to the host. It keeps the binding in a
 * closure and deletes the global name, so it must run before scripts that could look for it.
 */
#include "host/chromium/document_change_script.h"

#include "host/chromium/frame_path_script.h"
#include "host/chromium/page_timer_script.h"

namespace ombrix::host::chromium {

// The binding gets only the path, not the changes: the first child of the top page's second frame
// reports [1,0].
std::string DocumentChangeScript() {
  return std::string(R"js((function () {
  var tell = globalThis[')js") + kDocumentChangeBinding + R"js('];
  if (typeof tell !== 'function') return;
  delete globalThis[')js" + kDocumentChangeBinding + R"js('];
)js" + kFramePathFunction + R"js(  var observer = new MutationObserver(function (records) {
    observer.takeRecords();
    tell(JSON.stringify(framePath()));
  });
  observer.observe(document, {childList: true, subtree: true, attributes: true, characterData: true});
})();)js" + kHostScriptUrlLine;
}

}  // namespace ombrix::host::chromium
