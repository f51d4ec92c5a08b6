/*
 * Answers a page's object model to two kinds of caller: COM clients use the typed methods, while
 * script engines come through Invoke, which takes write and writeln itself and sends the rest
 * through DispatchImpl to InvokeMember. Both routes query the same node tree and wrap what they
 * find with ElementFor or ReturnCollection. Two members tie nodes to objects: m_elements finds the
 * live object of a node, and m_detached owns nodes outside the tree. The typed getters for the
 * window and its location fail until SetWindow was called, and written text is taken only between
 * BeginScript and EndScript.
 */
#include "host/dom/document_object.h"

#include <algorithm>
#include <array>
#include <utility>

#include "host/dom/automation_values.h"
#include "host/dom/element_collection.h"
#include "host/dom/element_object.h"
#include "host/script/host_com_module.h"
#include "host/dom/unknown_enumerator.h"
#include "platform/base/text_conversion.h"

namespace ombrix::dom {
namespace {

// A new member needs an id here, a row in kMembers and a case in InvokeMember; without the case it
// falls to the default there and answers DISP_E_MEMBERNOTFOUND. kWrite and kWriteln have no case
// because Invoke handles them earlier.
enum MemberId : DISPID {
  kGetElementById = 1,
  kGetElementsByTagName,
  kGetElementsByName,
  kDocumentElement,
  kBody,
  kTitle,
  kUrl,
  kLocation,
  kParentWindow,
  kCreateElement,
  kAll,
  kScripts,
  kFrames,
  kReadyState,
  kToString,
  kForms,
  kImages,
  kLinks,
  kWrite,
  kWriteln,
  kClose,
};

// The last field decides what DispatchImpl lets through: an entry marked true is refused unless
// the call carries DISPATCH_METHOD. Two names may share an id, as parentWindow and defaultView do,
// so that one case serves both.
constexpr std::array kMembers = {
    DispatchMember{u"getElementById", kGetElementById, true},
    DispatchMember{u"getElementsByTagName", kGetElementsByTagName, true},
    DispatchMember{u"getElementsByName", kGetElementsByName, true},
    DispatchMember{u"documentElement", kDocumentElement, false},
    DispatchMember{u"body", kBody, false},
    DispatchMember{u"title", kTitle, false},
    DispatchMember{u"URL", kUrl, false},
    DispatchMember{u"location", kLocation, false},
    DispatchMember{u"parentWindow", kParentWindow, false},
    DispatchMember{u"defaultView", kParentWindow, false},
    DispatchMember{u"createElement", kCreateElement, true},
    DispatchMember{u"all", kAll, false},
    DispatchMember{u"scripts", kScripts, false},
    DispatchMember{u"frames", kFrames, false},
    DispatchMember{u"readyState", kReadyState, false},
    DispatchMember{u"toString", kToString, true},
    DispatchMember{u"forms", kForms, false},
    DispatchMember{u"images", kImages, false},
    DispatchMember{u"links", kLinks, false},
    DispatchMember{u"write", kWrite, true},
    DispatchMember{u"writeln", kWriteln, true},
    DispatchMember{u"close", kClose, true},
};

constexpr char16_t kWriteRefused[] = u"document.write is not available once the page has loaded";

// The tree holds UTF-8 while COM strings are UTF-16, so a name, id or title passes through here
// before it is stored or compared.
std::string Utf8(BSTR text) { return WideToUtf8(ToText(text)); }

}  // namespace

DocumentObject::DocumentObject(std::unique_ptr<HtmlDocument> document) : m_document(std::move(document)) {}

DocumentObject::~DocumentObject() = default;

// The result code of CreateInstance is not passed on, so the returned pointer is all a caller can
// test.
com::ComPtr<IHTMLDocument2> DocumentObject::Create(std::u16string url, std::string_view bytes) {
  com::ComPtr<IHTMLDocument2> document;
  com::ComObject<DocumentObject>::CreateInstance(host::hostComModule(), nullptr, IID_IHTMLDocument2,
                                                 document.ReleaseAndGetVoidAddress(),
                                                 std::make_unique<HtmlDocument>(std::move(url), bytes));
  return document;
}

std::span<const DispatchMember> DocumentObject::Members() { return kMembers; }

// The map holds plain pointers and adds no reference, so an element object's entry must be removed
// with Forget when the object goes; otherwise the next lookup would hand out a dead object. Null
// and nodes that are not elements answer null, which lets callers pass the result of a failed
// search straight in.
com::ComPtr<IHTMLElement> DocumentObject::ElementFor(Node* node) {
  if (node == nullptr || !node->IsElement()) return nullptr;
  if (const auto it = m_elements.find(node); it != m_elements.end()) return com::ComPtr<IHTMLElement>(it->second->AsElement());
  com::ComPtr<IHTMLElement> element;
  if (FAILED(ElementImpl::Create(this, node, element.ReleaseAndGetAddressOf()))) return nullptr;
  // Entered only after Create succeeded, so a failure leaves no entry behind. The downcast holds
  // because ElementImpl::Create made this very object.
  m_elements[node] = static_cast<ElementImpl*>(element.Get());
  return element;
}

// Searches by the object's address, so the time grows with the number of live element objects. An
// element of another document is simply not found. The const_cast gives back what ElementFor was
// given: a node that was not const.
Node* DocumentObject::NodeOf(const IHTMLElement* element) const {
  for (const auto& [node, object] : m_elements) {
    if (object->AsElement() == element) return const_cast<Node*>(node);
  }
  return nullptr;
}

// Taking the last child each time means no siblings have to shift in the vector. Children A, B, C
// therefore arrive in m_detached as C, B, A.
void DocumentObject::DetachChildren(Node& node) {
  while (!node.children().empty()) m_detached.push_back(node.RemoveChild(node.children().back().get()));
}

// Only objects in m_elements count as holders; a bare Node pointer into a freed child dangles
// afterwards. The choice is made per direct child: if a script holds a span deep inside child P
// and nothing in child Q, Q is freed and P is kept whole, with the nodes in it that no object
// stands for.
void DocumentObject::DropChildren(Node& node) {
  while (!node.children().empty()) {
    std::unique_ptr<Node> child = node.RemoveChild(node.children().back().get());
    // Contains climbs from each held node towards its root, so the test costs live objects times
    // their depth, whatever the size of the child's subtree.
    const bool held = std::any_of(m_elements.begin(), m_elements.end(),
                                  [&](const auto& element) { return child->Contains(element.first); });
    // A child that is not moved away here is freed, with its subtree, at the end of this round.
    if (held) m_detached.push_back(std::move(child));
  }
}

// The returned pointer stays valid while m_detached grows, because the vector moves the owning
// pointers and not the nodes.
Node* DocumentObject::AdoptDetached(std::unique_ptr<Node> node) {
  if (!node) return nullptr;
  m_detached.push_back(std::move(node));
  return m_detached.back().get();
}

// A node with a parent is taken from that parent, even when the parent itself sits in a detached
// subtree; only the roots of such subtrees are listed in m_detached. node must not be null. The
// caller becomes the owner, and dropping the result frees the node.
std::unique_ptr<Node> DocumentObject::TakeNode(Node* node) {
  if (node->parent()) return node->parent()->RemoveChild(node);
  // From the back: a node made by a script is usually placed soon after.
  const auto it = std::find_if(m_detached.rbegin(), m_detached.rend(),
                               [&](const std::unique_ptr<Node>& detached) { return detached.get() == node; });
  // Reached for a node without a parent that m_detached does not own, such as the document's root.
  if (it == m_detached.rend()) return nullptr;
  std::unique_ptr<Node> taken = std::move(*it);
  // base() of a reverse iterator points one place after its element, hence the step. With A, B, C
  // and it at B, it.base() is C and std::next(it).base() is B. The node was moved out before this,
  // so the erase removes an empty slot and frees nothing.
  m_detached.erase(std::next(it).base());
  return taken;
}

// Checks out for the typed collection getters, which make no check of their own; their search has
// already run by then.
HRESULT DocumentObject::ReturnCollection(std::vector<Node*> nodes, IHTMLElementCollection** out) {
  if (out == nullptr) return E_POINTER;
  return ElementCollection::Create(this, std::move(nodes), out);
}

// The window serves as the script object. m_window carries no reference, so one is added for the
// caller, who releases it as COM requires. Without a window the caller gets null and E_FAIL.
HRESULT DocumentObject::get_Script(IDispatch** script) {
  if (script == nullptr) return E_POINTER;
  *script = m_window;
  if (m_window == nullptr) return E_FAIL;
  m_window->AddRef();
  return S_OK;
}

HRESULT DocumentObject::get_all(IHTMLElementCollection** all) {
  return ReturnCollection(m_document->root().ElementsByTagName("*"), all);
}

// When ElementFor has nothing to give, the answer is still S_OK, with a null element, so callers
// must test the pointer too. Detach hands the reference over to the caller.
HRESULT DocumentObject::get_body(IHTMLElement** body) {
  if (body == nullptr) return E_POINTER;
  *body = ElementFor(m_document->body()).Detach();
  return S_OK;
}

HRESULT DocumentObject::get_scripts(IHTMLElementCollection** scripts) {
  return ReturnCollection(m_document->Scripts(), scripts);
}

HRESULT DocumentObject::put_title(BSTR title) {
  m_document->SetTitle(Utf8(title));
  return S_OK;
}

HRESULT DocumentObject::get_title(BSTR* title) { return ReturnText(std::string_view(m_document->title()), title); }

HRESULT DocumentObject::get_readyState(BSTR* state) { return ReturnText(std::u16string_view(m_readyState), state); }

HRESULT DocumentObject::get_frames(IHTMLFramesCollection2** frames) {
  if (frames == nullptr) return E_POINTER;
  *frames = m_window;
  if (m_window == nullptr) return E_FAIL;
  m_window->AddRef();
  return S_OK;
}

HRESULT DocumentObject::get_URL(BSTR* url) { return ReturnText(std::u16string_view(m_document->url()), url); }

HRESULT DocumentObject::get_location(IHTMLLocation** location) {
  if (location == nullptr) return E_POINTER;
  *location = nullptr;
  return m_window ? m_window->get_location(location) : E_FAIL;
}

HRESULT DocumentObject::get_parentWindow(IHTMLWindow2** window) {
  if (window == nullptr) return E_POINTER;
  *window = m_window;
  if (m_window == nullptr) return E_FAIL;
  m_window->AddRef();
  return S_OK;
}

// The new node goes into m_detached before its object is made, because the object does not own the
// node. It stays there until TakeNode moves it out or the document goes, even if the script never
// places it.
HRESULT DocumentObject::createElement(BSTR tagName, IHTMLElement** element) {
  if (element == nullptr) return E_POINTER;
  *element = nullptr;
  const std::string name = Utf8(tagName);
  if (name.empty()) return E_INVALIDARG;
  *element = ElementFor(AdoptDetached(Node::Element(name))).Detach();
  // The name was checked above, so a null here means that the element object could not be made.
  return *element ? S_OK : E_OUTOFMEMORY;
}

HRESULT DocumentObject::toString(BSTR* text) { return ReturnText(std::u16string_view(u"[object]"), text); }

HRESULT DocumentObject::get_documentElement(IHTMLElement** root) {
  if (root == nullptr) return E_POINTER;
  *root = ElementFor(m_document->documentElement()).Detach();
  return S_OK;
}

// The exchange leaves the buffer empty for the next script; BeginScript does not clear it.
std::string DocumentObject::EndScript() {
  m_scriptRunning = false;
  return std::exchange(m_written, std::string());
}

// Handled here and not in InvokeMember because only Invoke receives the EXCEPINFO in which the
// refusal is explained. A write read as a property goes on to DispatchImpl, which refuses it like
// other methods.
HRESULT DocumentObject::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* exception, UINT* argumentError) {
  if ((id != kWrite && id != kWriteln) || (flags & DISPATCH_METHOD) == 0) {
    return DispatchImpl::Invoke(id, iid, locale, flags, params, result, exception, argumentError);
  }
  if (!m_scriptRunning) {
    if (exception != nullptr) {
      *exception = EXCEPINFO{};
      exception->scode = E_ACCESSDENIED;
      exception->bstrSource = SysAllocString(u"document");
      exception->bstrDescription = SysAllocString(kWriteRefused);
    }
    // Tells the engine to raise the error described in exception. The strings placed there pass to
    // the caller, who frees them.
    return DISP_E_EXCEPTION;
  }
  // cArgs includes the named arguments, which are not written: three arguments with one named
  // leave two.
  const UINT count = params ? params->cArgs - params->cNamedArgs : 0;
  for (UINT i = 0; i < count; ++i) m_written += WideToUtf8(ToText(*Argument(params, i)));
  // The newline follows the last argument, so writeln("a") and then write("b") leave "a", a
  // newline and "b" in the buffer.
  if (id == kWriteln) m_written += '\n';
  if (result != nullptr) VariantInit(result);
  return S_OK;
}

// An href counts by its presence, even when empty. An anchor with only a name is left out.
std::vector<Node*> DocumentObject::Links() const {
  std::vector<Node*> found;
  for (Node* node : m_document->root().ElementsByTagName("*")) {
    if ((node->IsElement("a") || node->IsElement("area")) && node->FindAttribute("href")) found.push_back(node);
  }
  return found;
}

// Values compare exactly, so "Login" does not match "login", although the attribute's own name is
// found in either case.
std::vector<Node*> DocumentObject::ElementsNamed(const std::string& name) const {
  std::vector<Node*> found;
  for (Node* node : m_document->root().ElementsByTagName("*")) {
    if (node->AttributeOr("name") == name) found.push_back(node);
  }
  return found;
}

HRESULT DocumentObject::getElementsByName(BSTR name, IHTMLElementCollection** elements) {
  return ReturnCollection(ElementsNamed(Utf8(name)), elements);
}

HRESULT DocumentObject::getElementById(BSTR id, IHTMLElement** element) {
  if (element == nullptr) return E_POINTER;
  *element = ElementFor(m_document->root().ElementById(Utf8(id))).Detach();
  return S_OK;
}

HRESULT DocumentObject::getElementsByTagName(BSTR tagName, IHTMLElementCollection** elements) {
  return ReturnCollection(m_document->root().ElementsByTagName(Utf8(tagName)), elements);
}

// Without OLECONTF_EMBEDDINGS the caller gets an empty enumerator, not an error. With it the list
// is copied, so a later SetEmbeddedObjects does not disturb an enumeration under way.
HRESULT DocumentObject::EnumObjects(DWORD flags, IEnumUnknown** objects) {
  if (objects == nullptr) return E_POINTER;
  *objects = nullptr;
  return UnknownEnumerator::Create((flags & OLECONTF_EMBEDDINGS) ? m_embedded : std::vector<com::ComPtr<IUnknown>>(),
                                   objects);
}

// DispatchImpl::Invoke has already refused ids missing from kMembers and methods read as
// properties. Only title and location act on a put.
HRESULT DocumentObject::InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
  const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
  // The temporary from ElementFor keeps its reference until ReturnObject has returned.
  const auto returnElement = [&](Node* node) { return ReturnObject(ElementFor(node).Get(), result); };
  const auto returnCollection = [&](std::vector<Node*> nodes) {
    com::ComPtr<IHTMLElementCollection> collection;
    const HRESULT hr = ReturnCollection(std::move(nodes), collection.ReleaseAndGetAddressOf());
    return FAILED(hr) ? hr : ReturnObject(collection.Get(), result);
  };
  // A missing argument becomes an empty name, which createElement turns into E_INVALIDARG.
  const auto nameArgument = [&]() { return WideToUtf8(TextArgument(params, 0).value_or(u"")); };
  switch (id) {
    case kGetElementById:
      return returnElement(m_document->root().ElementById(nameArgument()));
    case kGetElementsByTagName:
      return returnCollection(m_document->root().ElementsByTagName(nameArgument()));
    case kGetElementsByName:
      return returnCollection(ElementsNamed(nameArgument()));
    case kDocumentElement:
      return returnElement(m_document->documentElement());
    case kBody:
      return returnElement(m_document->body());
    case kTitle:
      if (put) {
        const VARIANT* value = PutValue(params);
        if (value == nullptr) return DISP_E_PARAMNOTOPTIONAL;
        m_document->SetTitle(WideToUtf8(ToText(*value)));
        return S_OK;
      }
      return ReturnText(std::u16string_view(Utf8ToWide(m_document->title())), result);
    case kUrl:
      return ReturnText(std::u16string_view(m_document->url()), result);
    case kLocation: {
      if (m_window == nullptr) return E_FAIL;
      com::ComPtr<IHTMLLocation> location;
      const HRESULT hr = m_window->get_location(location.ReleaseAndGetAddressOf());
      if (FAILED(hr)) return hr;
      // Assigning to document.location navigates by setting href on the location object; the
      // object itself is not replaced. It is fetched first because reading and writing both need
      // it.
      if (put) {
        const VARIANT* value = PutValue(params);
        if (value == nullptr) return DISP_E_PARAMNOTOPTIONAL;
        BSTR href = SysAllocString(ToText(*value).c_str());
        const HRESULT putResult = location->put_href(href);
        // An input string stays the caller's, so it is freed here whether or not put_href
        // succeeded.
        SysFreeString(href);
        return putResult;
      }
      return ReturnObject(location.Get(), result);
    }
    case kParentWindow:
    case kFrames:
      return ReturnObject(m_window, result);
    case kCreateElement: {
      const std::string name = nameArgument();
      if (name.empty()) return E_INVALIDARG;
      return returnElement(AdoptDetached(Node::Element(name)));
    }
    case kAll:
      return returnCollection(m_document->root().ElementsByTagName("*"));
    case kScripts:
      return returnCollection(m_document->Scripts());
    case kReadyState:
      return ReturnText(std::u16string_view(m_readyState), result);
    case kForms:
      return returnCollection(m_document->root().ElementsByTagName("form"));
    case kImages:
      return returnCollection(m_document->root().ElementsByTagName("img"));
    case kLinks:
      return returnCollection(Links());
    case kClose:
      return S_OK;  // nothing was opened: the page's own text or its scripts' writes are parsed already
    case kToString:
      return ReturnText(std::u16string_view(u"[object]"), result);
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace ombrix::dom
