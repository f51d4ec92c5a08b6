/*
 * Ties the nodes of a page's document to Duktape objects that scripts can hold, and finds the way
 * back from such an object to its node and page. The constructor stores the page on the global
 * object, builds the prototypes, runs the Install functions and then sets window.document.
 * PushNode finds or makes a node's object; NodeAt reads the node and page pointers from it and
 * checks livePages before they are used. The raw heap pointers to prototypes and node objects stay
 * good because hidden properties of the global object also refer to them, until the destructor
 * deletes those.
 */
#include "host/page/page_objects.h"

#include <algorithm>
#include <atomic>

#include "host/dom/document_object.h"
#include "host/dom/html_document.h"
#include "host/page/binding_support.h"
#include "host/page/page_bindings.h"
#include "host/page/storage_events.h"
#include "host/script/engine_state.h"
#include "host/script/script_window.h"
#include "host/script/variant_bridge.h"
#include "platform/com/com_ptr.h"

namespace ombrix::host::page {
namespace {

// A page registers on the thread that builds it, so lookups see only that thread's pages and need
// no lock.
thread_local std::unordered_set<PageObjects*> livePages;
// Atomic because pages on several threads draw from this one counter. A serial tells two pages
// apart even when the second is built at the address of the first.
std::atomic<std::uint64_t> nextSerial{1};

// Script code cannot reach hidden symbols, so a page cannot drop the objects that C++ still points
// at. The first list only grows while the page lives; entries of the second go one by one through
// ReleaseKept.
constexpr const char* kKeptKey = DUK_HIDDEN_SYMBOL("kept");
constexpr const char* kWaitingKey = DUK_HIDDEN_SYMBOL("waiting");

struct PrototypeSpec {
  PrototypeKind kind;
  PrototypeKind parent;  // the same kind: Object.prototype
  const char* constructor;
};

// A parent must stand above its children, because MakePrototypes reads the parent's pointer from
// m_prototypes while it walks down the table. Text needs CharacterData, which needs Node, which
// needs EventTarget; a row above its parent would find a null pointer there.
constexpr PrototypeSpec kPrototypes[] = {
    {PrototypeKind::EventTarget, PrototypeKind::EventTarget, "EventTarget"},
    {PrototypeKind::Node, PrototypeKind::EventTarget, "Node"},
    {PrototypeKind::CharacterData, PrototypeKind::Node, "CharacterData"},
    {PrototypeKind::Text, PrototypeKind::CharacterData, "Text"},
    {PrototypeKind::Comment, PrototypeKind::CharacterData, "Comment"},
    {PrototypeKind::Element, PrototypeKind::Node, "Element"},
    {PrototypeKind::HtmlElement, PrototypeKind::Element, "HTMLElement"},
    {PrototypeKind::Document, PrototypeKind::Node, "Document"},
    {PrototypeKind::Doctype, PrototypeKind::Node, "DocumentType"},
    {PrototypeKind::Fragment, PrototypeKind::Node, "DocumentFragment"},
    {PrototypeKind::NodeList, PrototypeKind::NodeList, "NodeList"},
    {PrototypeKind::Event, PrototypeKind::Event, "Event"},
    {PrototypeKind::XmlHttpRequest, PrototypeKind::EventTarget, "XMLHttpRequest"},
};

// Throws whether called with or without new. duk_type_error does not return; its result type only
// lets it stand in a return statement.
duk_ret_t IllegalConstructor(duk_context* context) { return duk_type_error(context, "Illegal constructor"); }

constexpr const char* kFrameIndexKey = DUK_HIDDEN_SYMBOL("frameIndex");

// window[i]: frames[i], read through the window's frames (the same object every time).
duk_ret_t GetFrameByIndex(duk_context* context) {
  duk_push_current_function(context);
  duk_get_prop_string(context, -1, kFrameIndexKey);
  const auto index = static_cast<duk_uarridx_t>(duk_get_uint(context, -1));
  duk_push_this(context);
  duk_get_prop_literal(context, -1, "frames");
  duk_get_prop_index(context, -1, index);
  // Duktape takes the top value as the result and discards the function, this and frames values
  // left below it.
  return 1;
}

PrototypeKind KindOf(const dom::Node& node) {
  switch (node.type()) {
    case dom::NodeType::Document: return PrototypeKind::Document;
    // The tag plays no part here: every element shares the HTMLElement prototype.
    case dom::NodeType::Element: return PrototypeKind::HtmlElement;
    case dom::NodeType::Text: return PrototypeKind::Text;
    case dom::NodeType::Comment: return PrototypeKind::Comment;
    case dom::NodeType::Doctype: return PrototypeKind::Doctype;
    case dom::NodeType::Fragment: return PrototypeKind::Fragment;
  }
  return PrototypeKind::Node;
}

// A returned pointer carries a reference that the caller must release: AddRef adds it for the
// document, Detach hands over the one from ElementFor. Nodes that are neither document nor
// element, such as text, give null, as does a value that NodeAt refuses.
IDispatch* NodeToCom(duk_context* context, duk_idx_t index) {
  PageObjects* page = nullptr;
  dom::Node* node = NodeAt(context, index, &page);
  if (node == nullptr) return nullptr;
  if (node->type() == dom::NodeType::Document) {
    IDispatch* document = page->document().DispatchSelf();
    document->AddRef();
    return document;
  }
  return node->IsElement() ? page->document().ElementFor(node).Detach() : nullptr;
}

// Pushes exactly one value when it returns true and nothing when it returns false, so the caller
// must look at the result before it touches the stack. An object is asked for the element
// interface only if it is not a document.
bool ComToNode(duk_context* context, IDispatch* object) {
  com::ComPtr<IHTMLDocument2> document;
  com::ComPtr<IHTMLElement> element;
  object->QueryInterface(document.ReleaseAndGetAddressOf());
  if (!document) object->QueryInterface(element.ReleaseAndGetAddressOf());
  if (!document && !element) return false;
  for (PageObjects* page : livePages) {
    dom::DocumentObject& own = page->document();
    // A document is matched by comparing interface pointers with the page's own document, while an
    // element is looked up through NodeOf. Either way a null means that the next page of the
    // thread is tried.
    dom::Node* node = document ? (document.Get() == static_cast<IHTMLDocument2*>(&own) ? &own.document().root() : nullptr)
                               : own.NodeOf(element.Get());
    if (node) {
      page->PushNode(context, node);
      return true;
    }
  }
  return false;
}

}  // namespace

PageObjects::PageObjects(script::ScriptWindow& window, dom::DocumentObject& document, PageHooks hooks)
    : m_serial(nextSerial++),
      m_window(window),
      m_context(static_cast<duk_context*>(window.context())),
      m_document(document),
      m_hooks(std::move(hooks)) {
  livePages.insert(this);
  duk_context* context = m_context;
  script::ScriptHeap::State& state = script::stateOf(context);
  state.nodeToCom = NodeToCom;
  state.comToNode = ComToNode;
  // The page pointer and both keeping objects must be on the global object before MakePrototypes
  // runs, since KeepAlive writes into the first of them.
  duk_push_global_object(context);
  m_global = duk_get_heapptr(context, -1);
  duk_push_pointer(context, this);
  duk_put_prop_literal(context, -2, OMBRIX_PAGE_KEY);
  duk_push_array(context);
  duk_put_prop_string(context, -2, kKeptKey);
  duk_push_object(context);
  duk_put_prop_string(context, -2, kWaitingKey);
  duk_pop(context);
  // The prototypes must exist before the Install functions, because AddMembers pushes them by raw
  // pointer.
  MakePrototypes();
  InstallNodeMembers(context, *this);
  InstallElementMembers(context, *this);
  InstallDocumentMembers(context, *this);
  InstallNodeLists(context, *this);
  InstallEvents(context, *this);
  InstallStyle(context, *this);
  InstallBrowserObjects(context, *this);
  InstallXmlHttpRequest(context, *this);
  InstallStorage(context, *this);
  InstallWindowMessages(context, *this);
  InstallHistory(context, *this);
  InstallForms(context, *this);
  InstallFormReset(context, *this);
  duk_push_global_object(context);
  PushNode(context, &document.document().root());
  duk_put_prop_literal(context, -2, "document");
  duk_pop(context);
  // Comes last, so that the page is fully set up by the time other threads can find it in the list
  // of listeners.
  ListenForStorageChanges(*this);
}

// Needs a context that is still alive. Listening stops first, so no other thread posts to this
// page any more; then the page leaves livePages, which makes NodeAt and ThisPage refuse script
// objects that still carry its pointer. Deleting the two keeping objects at last lets the engine
// collect what only they held.
PageObjects::~PageObjects() {
  StopListeningForStorageChanges(*this);
  livePages.erase(this);
  duk_context* context = m_context;
  duk_push_global_object(context);
  duk_del_prop_literal(context, -1, OMBRIX_PAGE_KEY);
  duk_del_prop_string(context, -1, kKeptKey);
  duk_del_prop_string(context, -1, kWaitingKey);
  duk_pop(context);
}

// Falls back to the page's own document for any node that is not the root of a made one, so it
// never fails.
dom::DocumentObject& PageObjects::DocumentOf(const dom::Node& documentNode) {
  for (const auto& made : m_madeDocuments) {
    // The pointer was stored as an IHTMLDocument2, so it must go back through that type: a direct
    // cast from void* would miss any offset of that base within the object.
    auto* document = static_cast<dom::DocumentObject*>(static_cast<IHTMLDocument2*>(made.get()));
    if (&document->document().root() == &documentNode) return *document;
  }
  return m_document;
}

dom::Node* PageObjects::CreateDocument(const std::string& title) {
  std::string markup = "<!DOCTYPE html><html><head><title></title></head><body></body></html>";
  com::ComPtr<IHTMLDocument2> made = dom::DocumentObject::Create(u"about:blank", markup);
  if (!made) return nullptr;
  dom::DocumentObject* document = dom::DocumentObject::From(made.Get());
  // The title is set on the finished tree and not written into the markup, so a title that
  // contains tags is not parsed with it.
  document->document().SetTitle(title);
  // Detach passes the one reference to the vector's entry, whose deleter releases it when the page
  // is destroyed. Until then the returned root stays valid.
  m_madeDocuments.emplace_back(made.Detach(), [](void* object) { static_cast<IHTMLDocument2*>(object)->Release(); });
  return &document->document().root();
}

// Compares the address without reading through it, so a pointer to a destroyed page may be asked
// about. Null is never in the set, and a page of another thread counts as not live.
bool PageObjects::IsLive(const PageObjects* page) { return livePages.contains(const_cast<PageObjects*>(page)); }

// Looks only at each page's own document; one made by CreateDocument finds no page.
PageObjects* PageObjects::Showing(const dom::HtmlDocument& document) {
  const auto it = std::find_if(livePages.begin(), livePages.end(),
                               [&](PageObjects* page) { return &page->m_document.document() == &document; });
  return it == livePages.end() ? nullptr : *it;
}

PageObjects* PageObjects::LiveWithSerial(std::uint64_t serial) {
  const auto it = std::find_if(livePages.begin(), livePages.end(), [&](const PageObjects* page) { return page->m_serial == serial; });
  return it == livePages.end() ? nullptr : *it;
}

void PageObjects::MakePrototypes() {
  duk_context* context = m_context;
  duk_push_global_object(context);
  for (const PrototypeSpec& spec : kPrototypes) {
    duk_push_object(context);  // [global prototype]
    if (spec.parent != spec.kind) {
      // A row that names itself as parent skips this and keeps Object.prototype, which
      // duk_push_object gives it.
      duk_push_heapptr(context, Prototype(spec.parent));
      duk_set_prototype(context, -2);
    }
    m_prototypes[static_cast<int>(spec.kind)] = duk_get_heapptr(context, -1);
    // m_prototypes does not count as a reference for the garbage collector, and a script may
    // delete the global constructor, so the prototype is kept separately.
    KeepAlive(context);
    duk_push_c_function(context, IllegalConstructor, 0);  // [global prototype constructor]
    duk_dup(context, -2);
    duk_put_prop_literal(context, -2, "prototype");
    duk_dup_top(context);
    duk_put_prop_literal(context, -3, "constructor");
    duk_put_prop_string(context, -3, spec.constructor);  // [global prototype]
    duk_pop(context);
  }
  duk_pop(context);
}

void PageObjects::PushGlobal(duk_hthread* context) const { duk_push_heapptr(context, m_global); }

// Works for any context of the same heap, since the global object is pushed by pointer. The value
// is copied from -3, where it lies under the global object and the array, and the caller still has
// it on top afterwards.
void PageObjects::KeepAlive(duk_hthread* context) {
  PushGlobal(context);
  duk_get_prop_string(context, -1, kKeptKey);
  duk_dup(context, -3);
  duk_put_prop_index(context, -2, m_kept++);
  duk_pop_2(context);
}

// Leaves the value on the stack, like KeepAlive. The first call returns 0, so 0 is a valid id and
// cannot mean "none".
unsigned PageObjects::KeepUntilDone(duk_hthread* context) {
  const unsigned id = m_nextWaiting++;
  PushGlobal(context);
  duk_get_prop_string(context, -1, kWaitingKey);
  duk_dup(context, -3);
  duk_put_prop_index(context, -2, id);
  duk_pop_2(context);
  return id;
}

// Pushes one value: the two removals take out the waiting object and then the global object from
// beneath it. After ReleaseKept the same id gives undefined.
void PageObjects::PushKept(duk_hthread* context, unsigned id) {
  PushGlobal(context);
  duk_get_prop_string(context, -1, kWaitingKey);
  duk_get_prop_index(context, -1, id);
  duk_remove(context, -2);
  duk_remove(context, -2);
}

void PageObjects::ReleaseKept(duk_hthread* context, unsigned id) {
  PushGlobal(context);
  duk_get_prop_string(context, -1, kWaitingKey);
  duk_del_prop_index(context, -1, id);
  duk_pop_2(context);
}

// Always pushes exactly one value. The second request for a node finds the first object in
// m_wrappers, which is what makes === hold between them.
void PageObjects::PushNode(duk_hthread* context, dom::Node* node) {
  if (node == nullptr) {
    duk_push_null(context);
    return;
  }
  if (const auto it = m_wrappers.find(node); it != m_wrappers.end()) {
    duk_push_heapptr(context, it->second);
    return;
  }
  duk_push_object(context);
  duk_push_heapptr(context, Prototype(KindOf(*node)));
  duk_set_prototype(context, -2);
  duk_push_pointer(context, node);
  duk_put_prop_literal(context, -2, OMBRIX_NODE_KEY);
  duk_push_pointer(context, this);
  duk_put_prop_literal(context, -2, OMBRIX_PAGE_KEY);
  m_wrappers[node] = duk_get_heapptr(context, -1);
  // Must follow before the object leaves the stack, or the pointer just stored in m_wrappers could
  // outlive it.
  KeepAlive(context);
}

// Gives a position and not a reference, because adding a list can move the whole vector; a
// reference from List is good only until the next list is added.
std::size_t PageObjects::FindOrAddList(dom::Node* root, int kind, const std::string& key, bool* added) {
  // A root at address 4096 with kind 2 and key "div" gives "4096/2/div". The free text stands
  // last, so a slash within it cannot make two different lists share an index.
  const std::string index = std::to_string(reinterpret_cast<std::uintptr_t>(root)) + '/' + std::to_string(kind) + '/' + key;
  // The size before the push is the position that the new entry will take: 0 for the first list, 1
  // for the second. For a known list the argument is ignored.
  const auto [it, inserted] = m_listIndex.try_emplace(index, m_lists.size());
  if (inserted) m_lists.push_back({root, kind, key, {}});
  *added = inserted;
  return it->second;
}

void PageObjects::IndexFrames() {
  duk_context* context = m_context;
  const std::size_t count = m_document.document().FrameElements().size();
  PushGlobal(context);
  for (std::size_t i = 0; i < count; ++i) {
    duk_push_uint(context, static_cast<duk_uint_t>(i));
    duk_push_c_function(context, GetFrameByIndex, 0);
    duk_push_uint(context, static_cast<duk_uint_t>(i));
    duk_put_prop_string(context, -2, kFrameIndexKey);
    // The stack holds the global object, the key and the getter, hence -3. Configurable lets a
    // later call define the same index again, and the cleared flag keeps the numbers out of for-in
    // loops over the window.
    duk_def_prop(context, -3, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_CONFIGURABLE | DUK_DEFPROP_CLEAR_ENUMERABLE);
  }
  duk_pop(context);
}

void PageObjects::FireDocumentEvent(std::string_view type, bool bubbles) {
  FireNodeEvent(&m_document.document().root(), type, bubbles);
}

void PageObjects::FireNodeEvent(dom::Node* node, std::string_view type, bool bubbles) {
  duk_context* context = m_context;
  // The old height is also the index of the target: with 3 values on the stack, the node lands at
  // 3 and the event at 4. Restoring it drops both, with whatever the dispatch leaves.
  const duk_idx_t top = duk_get_top(context);
  PushNode(context, node);
  PushEvent(context, *this, type, bubbles, false);
  DispatchEvent(context, *this, top);
  duk_set_top(context, top);
}

void PageObjects::FireWindowEvent(std::string_view type, std::span<const std::pair<const char*, std::string>> texts) {
  duk_context* context = m_context;
  const duk_idx_t top = duk_get_top(context);
  PushGlobal(context);
  PushEvent(context, *this, type, false, false);
  for (const auto& [key, text] : texts) {
    PushText(context, text);
    // Each text becomes a property of the event, which lies at -2 under the text; this has to
    // happen before the dispatch, so that handlers can read it.
    duk_put_prop_string(context, -2, key);
  }
  DispatchEvent(context, *this, top);
  duk_set_top(context, top);
}

// Returns null for anything that is not a node's object or whose page is gone, and leaves the
// stack as it was. page may be null and is written only on success.
dom::Node* NodeAt(duk_context* context, duk_idx_t index, PageObjects** page) {
  if (!duk_is_object(context, index)) return nullptr;
  duk_get_prop_literal(context, index, OMBRIX_NODE_KEY);
  auto* node = static_cast<dom::Node*>(duk_get_pointer(context, -1));
  // The value pushed above moves a relative index down by one, so -1 becomes -2; an absolute index
  // stays the same.
  duk_get_prop_literal(context, index < 0 ? index - 1 : index, OMBRIX_PAGE_KEY);
  auto* owner = static_cast<PageObjects*>(duk_get_pointer(context, -1));
  duk_pop_2(context);
  if (node == nullptr || !PageObjects::IsLive(owner)) return nullptr;
  if (page) *page = owner;
  return node;
}

Bound ThisNode(duk_context* context) {
  duk_push_this(context);
  PageObjects* page = nullptr;
  dom::Node* node = NodeAt(context, -1, &page);
  duk_pop(context);
  // ThrowError must not return, since the references below would otherwise be made from null
  // pointers.
  if (node == nullptr) ThrowError(DUK_ERR_TYPE_ERROR, "Illegal invocation");
  return {*page, *node};
}

// The member name goes into the message: "appendChild" gives "Failed to execute 'appendChild':
// parameter is not of type 'Node'."
Bound NodeArgument(duk_context* context, duk_idx_t index, const char* member) {
  PageObjects* page = nullptr;
  dom::Node* node = NodeAt(context, index, &page);
  if (node == nullptr) {
    ThrowError(DUK_ERR_TYPE_ERROR, std::string("Failed to execute '") + member + "': parameter is not of type 'Node'.");
  }
  return {*page, *node};
}

PageObjects& ThisPage(duk_context* context) {
  // `this` (a node's object or a window), else the page kept on the function.
  duk_push_this(context);
  void* page = nullptr;
  if (duk_is_object(context, -1)) {
    duk_get_prop_literal(context, -1, OMBRIX_PAGE_KEY);
    page = duk_get_pointer(context, -1);
    duk_pop(context);
  }
  duk_pop(context);
  // Reached when a function is called without an object, or on one that carries no page. If this
  // names a page that is gone, the function's own page is not tried and the call throws below.
  if (page == nullptr) {
    duk_push_current_function(context);
    duk_get_prop_literal(context, -1, OMBRIX_PAGE_KEY);
    page = duk_get_pointer(context, -1);
    duk_pop_2(context);
  }
  auto* owner = static_cast<PageObjects*>(page);
  if (!PageObjects::IsLive(owner)) ThrowError(DUK_ERR_TYPE_ERROR, "The page of this window is gone");
  return *owner;
}

void PushPrototype(duk_context* context, const PageObjects& page, PrototypeKind kind) {
  duk_push_heapptr(context, page.Prototype(kind));
}

duk_ret_t ReturnNode(duk_context* context, PageObjects& page, dom::Node* node) {
  page.PushNode(context, node);
  return 1;
}

// The prototype is on top while both Define calls use -1, so each of them must leave the stack
// level.
void AddMembers(duk_context* context, const PageObjects& page, PrototypeKind kind, std::span<const Accessor> accessors,
                std::span<const Method> methods) {
  PushPrototype(context, page, kind);
  DefineAccessors(context, -1, accessors);
  DefineMethods(context, -1, methods);
  duk_pop(context);
}

}  // namespace ombrix::host::page
