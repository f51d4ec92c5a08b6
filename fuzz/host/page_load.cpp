// A page loaded by the host's page machinery with no browser window and no network: the input
// is the page's markup, parsed into its document, whose scripts (inline, and what they write)
// run in document order under a short time limit, a small heap and a node limit, with the
// page's object model; then its events fire, the tasks it queued run, and the page is laid
// out. Finds crashes, undefined behaviour and hangs that a page
// alone can cause in the parser, the tree, the bindings and the layout.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "host/dom/document_object.h"
#include "host/dom/page_scripts.h"
#include "host/page/page_objects.h"
#include "host/render/page_painter.h"
#include "host/render/page_source.h"
#include "host/script/script_heap.h"
#include "host/script/script_window.h"
#include "platform/base/text_conversion.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace ombrix;

constexpr char16_t kUrl[] = u"http://fuzz.invalid/page.html";
// Tasks that queue tasks (message loops) end here.
constexpr int kMaxTasks = 200;
constexpr int kWidth = 320;
constexpr int kHeight = 240;

constexpr host::script::ScriptLimits kLimits{std::chrono::milliseconds(50), std::size_t{8} << 20, 10'000};

// Storage and cookies of the page go to a private machine, never to the user's.
const test::IsolatedMachine& Machine() {
  static const auto& machine = *new test::IsolatedMachine;
  return machine;
}

// One heap for every page, as a window's pages share one; each page gets a global environment
// of its own, with fresh built-in objects, so that no page sees what another left.
host::script::ScriptHeap& Heap() {
  static auto& heap = *new host::script::ScriptHeap(kLimits);
  return heap;
}

class PageRun {
 public:
  explicit PageRun(std::string_view markup)
      : m_window(Heap().createWindow()),
        m_documentInterface(dom::DocumentObject::Create(kUrl, markup)),
        m_document(*dom::DocumentObject::From(m_documentInterface.Get())),
        m_objects(*m_window, m_document, Hooks()) {}

  // Inline scripts only: there is no network for the others.
  void RunScripts() {
    dom::RunPageScripts(m_document, [this](dom::Node& script) {
      if (!script.FindAttribute("src")) Run(Utf8ToWide(script.TextContent()));
      return true;
    });
  }

  void Load() {
    m_objects.IndexFrames();
    m_objects.FireDocumentEvent("readystatechange", false);
    m_objects.FireDocumentEvent("DOMContentLoaded", true);
    m_objects.FireWindowEvent("load");
    for (int done = 0; done < kMaxTasks && !m_tasks.empty(); ++done) {
      const std::function<void()> task = std::move(m_tasks.front());
      m_tasks.pop_front();
      task();
    }
  }

  void LayOut() {
    host::render::PagePainter painter;
    painter.Layout(host::render::MarkupOf(&m_document.document()), kWidth, kHeight);
  }

 private:
  void Run(std::u16string_view text) { m_window->runDocument({u"page", u"page.html", kUrl}, text); }

  host::page::PageHooks Hooks() {
    host::page::PageHooks hooks;
    hooks.userAgent = u"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1)";
    hooks.appVersion = u"4.0 (compatible; MSIE 8.0; Windows NT 6.1)";
    hooks.runScript = [this](std::u16string_view text) { Run(text); };
    hooks.loadScript = [this](std::u16string, std::function<void(bool)> done) {
      m_tasks.push_back([done = std::move(done)] { done(false); });
    };
    hooks.frameWindow = [](const dom::Node&) -> IDispatch* { return nullptr; };
    hooks.travel = [](int) {};
    hooks.historyLength = [] { return 1; };
    hooks.navigate = [](const std::u16string&, const host::PostBody*) {};
    hooks.post = [this](std::function<void()> task) { m_tasks.push_back(std::move(task)); };
    hooks.postFromAnyThread = [](std::function<void()>) {};
    hooks.fetch = [](const inet::FetchRequest&) {
      inet::FetchResult failed;
      failed.error = ERROR_INTERNET_NAME_NOT_RESOLVED;
      return failed;
    };
    return hooks;
  }

  std::unique_ptr<host::script::ScriptWindow> m_window;
  com::ComPtr<IHTMLDocument2> m_documentInterface;
  dom::DocumentObject& m_document;
  std::deque<std::function<void()>> m_tasks;
  host::page::PageObjects m_objects;  // goes before the tasks, the document and the environment
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Machine();
  dom::SetNodeLimit(kLimits.documentNodes);
  Heap().setErrorReporter([](const host::script::ScriptErrorReport&) {});
  // The platform's fonts are set up once per process, on the first text laid out; what that
  // keeps is no page's leak.
  PageRun("<p>text</p>").LayOut();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PageRun page(std::string_view(reinterpret_cast<const char*>(data), size));
  page.RunScripts();
  page.Load();
  page.LayOut();
  return 0;
}

// Read by the leak checker: the character sets of the font files that the platform adds to
// fontconfig once per process are out of the leak checker's sight at the fuzzer's exit (its
// stacks end in fontconfig, which has no frame pointers).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
