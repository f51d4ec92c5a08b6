// The object model that a page's scripts see: the nodes of its document as script objects
// (one per node, made on first use and kept while the page lives, so that identity and the
// page's own properties on them hold), their prototypes and constructors, events, style, and
// the browser objects of the window. Members are native functions on the prototypes, so that
// the engine's own property lookup resolves a member and a call goes straight to the tree,
// with no name lookup or automation values in between. One per page window, on its thread;
// the bindings of every page on a thread check that their page still lives before use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <unordered_set>
#include <vector>

#include "host/net/resource_loader.h"
#include "platform/com/dispatch.h"
#include "platform/inet/url_fetch.h"

struct duk_hthread;

namespace ombrix::dom {
class DocumentObject;
class HtmlDocument;
class Node;
}  // namespace ombrix::dom

namespace ombrix::host::script {
class ScriptWindow;
}  // namespace ombrix::host::script

namespace ombrix::host::page {

// What the browser does for the page's objects.
struct PageHooks {
  // Loads and runs an external script inserted by a script, later and in order of insertion;
  // done tells whether it loaded.
  std::function<void(std::u16string url, std::function<void(bool loaded)> done)> loadScript;
  // Runs the text of an inline script inserted by a script, now.
  std::function<void(std::u16string_view text)> runScript;
  // The window of a FRAME or IFRAME element of the page (not referenced), or null.
  std::function<IDispatch*(const dom::Node& frameElement)> frameWindow;
  // Moves in the window's travel log (history.back, forward, go; 0 reloads), after the
  // running script; and the log's number of entries.
  std::function<void(int step)> travel;
  std::function<int()> historyLength;
  // Leads the window to an absolute address (a followed link, a form sent with GET, or with
  // POST and post), after the running script.
  std::function<void(const std::u16string& url, const PostBody* post)> navigate;
  // Follows a link to an absolute address into the frame or window its target names (""
  // for the page's own), after the running script.
  std::function<void(const std::u16string& url, const std::u16string& target)> followLink;
  // Runs task later, in a task of the window's own.
  std::function<void(std::function<void()> task)> post;
  // As post, but callable from any thread while the page lives (the task itself must check
  // that its page still does).
  std::function<void(std::function<void()> task)> postFromAnyThread;
  // Performs a script's request (XMLHttpRequest) with the loader's time-outs.
  std::function<inet::FetchResult(const inet::FetchRequest& request)> fetch;
  std::u16string userAgent;
  std::u16string appVersion;
};

enum class PrototypeKind { EventTarget, Node, CharacterData, Text, Comment, Element, HtmlElement, Document, Doctype,
                           Fragment, NodeList, Event, XmlHttpRequest, Count };

class PageObjects {
 public:
  PageObjects(script::ScriptWindow& window, dom::DocumentObject& document, PageHooks hooks);
  ~PageObjects();
  PageObjects(const PageObjects&) = delete;
  PageObjects& operator=(const PageObjects&) = delete;

  // Events that the browser fires: at the document (readystatechange, DOMContentLoaded, which
  // bubbles to the window) and at the window (load, unload, hashchange with its texts).
  void FireDocumentEvent(std::string_view type, bool bubbles);
  void FireWindowEvent(std::string_view type, std::span<const std::pair<const char*, std::string>> texts = {});
  void FireNodeEvent(dom::Node* node, std::string_view type, bool bubbles);
  // Once the document is parsed: window[i] reads frames[i] for each of its frame elements.
  void IndexFrames();

  // For the bindings.
  static bool IsLive(const PageObjects* page);
  // The live page of this thread with that serial number (unique in the process), or null.
  static PageObjects* LiveWithSerial(std::uint64_t serial);
  // The live page of this thread that shows document, or null.
  static PageObjects* Showing(const dom::HtmlDocument& document);
  std::uint64_t serial() const { return m_serial; }
  dom::DocumentObject& document() { return m_document; }
  // The document whose root is documentNode: the page's own, or one that a script made.
  dom::DocumentObject& DocumentOf(const dom::Node& documentNode);
  // A new empty document (implementation.createHTMLDocument), kept while the page lives.
  dom::Node* CreateDocument(const std::string& title);
  const PageHooks& hooks() const { return m_hooks; }
  duk_hthread* context() const { return m_context; }
  // Pushes the window's global object (whatever context runs: callbacks may run on another).
  void PushGlobal(duk_hthread* context) const;
  // Pushes the script object of node (null for none).
  void PushNode(duk_hthread* context, dom::Node* node);
  void* Prototype(PrototypeKind kind) const { return m_prototypes[static_cast<int>(kind)]; }
  // Keeps an object of the page (at the top of the stack, which stays) until the page goes.
  void KeepAlive(duk_hthread* context);
  // A live list's position in the page's table, the same for the same root, kind and key.
  struct LiveList {
    dom::Node* root;
    int kind;
    std::string key;
    std::vector<dom::Node*> nodes;
    std::uint64_t version = ~std::uint64_t{0};
    void* object = nullptr;  // the script object, made once
  };
  std::size_t FindOrAddList(dom::Node* root, int kind, const std::string& key, bool* added);
  LiveList& List(std::size_t index) { return m_lists[index]; }
  dom::Node* activeElement() const { return m_activeElement; }
  void SetActiveElement(dom::Node* element) { m_activeElement = element; }
  // What the user's input left behind (user_input.cpp).
  struct InputState {
    dom::Node* hovered = nullptr;  // the element under the mouse
    dom::Node* pressed = nullptr;  // where the left button went down
    bool doubleClicked = false;    // that press was a double click's second
    std::string valueAtFocus;      // of the focused text field, when it got the focus
    std::size_t anchor = 0;        // the focused text field's selection (text_field_editing.h)
    std::size_t caret = 0;
    char16_t highSurrogate = 0;    // the first half of a character being typed
  };
  InputState& input() { return m_input; }
  // Values that wait for something the browser does later (a request under way, a message),
  // by number.
  unsigned KeepUntilDone(duk_hthread* context);  // the value at the top
  void PushKept(duk_hthread* context, unsigned id);
  void ReleaseKept(duk_hthread* context, unsigned id);
  // Scripts inserted by scripts run once.
  bool MarkScriptStarted(const dom::Node* script) { return m_startedScripts.insert(script).second; }

 private:
  void MakePrototypes();

  const std::uint64_t m_serial;
  script::ScriptWindow& m_window;
  duk_hthread* m_context;
  dom::DocumentObject& m_document;
  PageHooks m_hooks;
  void* m_global = nullptr;
  void* m_prototypes[static_cast<int>(PrototypeKind::Count)] = {};
  std::unordered_map<const dom::Node*, void*> m_wrappers;
  std::vector<LiveList> m_lists;
  std::unordered_map<std::string, std::size_t> m_listIndex;
  std::unordered_set<const dom::Node*> m_startedScripts;
  std::vector<std::unique_ptr<void, void (*)(void*)>> m_madeDocuments;
  unsigned m_kept = 0;
  unsigned m_nextWaiting = 0;
  dom::Node* m_activeElement = nullptr;
  InputState m_input;
};

}  // namespace ombrix::host::page
