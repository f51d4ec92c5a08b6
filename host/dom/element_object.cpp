/*
 * Carries out the element members that COM callers and scripts use, on a node that the document
 * owns. Create picks the concrete class by tag name. COM callers enter through the interface
 * methods; scripts enter through InvokeMember, which turns DISPIDs and variants into calls on
 * those same methods or works on the node directly. Many properties are plain attributes, held as
 * UTF-8 and converted to and from UTF-16 at the edge. Operations that take nodes out of the tree
 * go through the document, since element objects and collections keep raw node pointers.
 */
#include "host/dom/element_object.h"

#include <array>

#include "host/dom/automation_values.h"
#include "host/dom/document_object.h"
#include "host/dom/element_collection.h"
#include "host/script/host_com_module.h"
#include "host/dom/html_parser.h"
#include "host/dom/markup_serializer.h"
#include "platform/base/text_conversion.h"
#include "platform/com/variant.h"
#include "platform/inet/url_combine.h"
#include "platform/inet/wininet.h"

namespace ombrix::dom {
namespace {

// InvokeMember switches on these ids, and names in kMembers that mean the same thing share one.
// Starting at 1 leaves 0, Automation's DISPID_VALUE for a default member, unused.
enum MemberId : DISPID {
  kGetAttribute = 1,
  kSetAttribute,
  kRemoveAttribute,
  kClassName,
  kId,
  kTagName,
  kParentElement,
  kDocument,
  kLanguage,
  kToString,
  kInnerHtml,
  kInnerText,
  kOuterHtml,
  kChildren,
  kAll,
  kSrc,
  kText,
  kType,
  kHref,
  kTarget,
  kAppendChild,
  kRemoveChild,
  kGetElementsByTagName,
  kNodeType,
};

// The flag is true for methods and false for properties. A new name needs an id and a case in
// InvokeMember, or calling it ends in DISP_E_MEMBERNOTFOUND.
constexpr std::array kMembers = {
    DispatchMember{u"getAttribute", kGetAttribute, true},
    DispatchMember{u"setAttribute", kSetAttribute, true},
    DispatchMember{u"removeAttribute", kRemoveAttribute, true},
    DispatchMember{u"className", kClassName, false},
    DispatchMember{u"id", kId, false},
    DispatchMember{u"tagName", kTagName, false},
    DispatchMember{u"nodeName", kTagName, false},
    DispatchMember{u"parentElement", kParentElement, false},
    DispatchMember{u"parentNode", kParentElement, false},
    DispatchMember{u"document", kDocument, false},
    DispatchMember{u"ownerDocument", kDocument, false},
    DispatchMember{u"language", kLanguage, false},
    DispatchMember{u"toString", kToString, true},
    DispatchMember{u"innerHTML", kInnerHtml, false},
    DispatchMember{u"innerText", kInnerText, false},
    DispatchMember{u"textContent", kInnerText, false},
    DispatchMember{u"outerHTML", kOuterHtml, false},
    DispatchMember{u"children", kChildren, false},
    DispatchMember{u"all", kAll, false},
    DispatchMember{u"src", kSrc, false},
    DispatchMember{u"text", kText, false},
    DispatchMember{u"type", kType, false},
    DispatchMember{u"href", kHref, false},
    DispatchMember{u"target", kTarget, false},
    DispatchMember{u"appendChild", kAppendChild, true},
    DispatchMember{u"removeChild", kRemoveChild, true},
    DispatchMember{u"getElementsByTagName", kGetElementsByTagName, true},
    DispatchMember{u"nodeType", kNodeType, false},
};

std::string Utf8(BSTR text) { return WideToUtf8(ToText(text)); }

// Changes ASCII letters only, whatever the locale: div becomes DIV, and the bytes of multi-byte
// UTF-8 characters lie outside a to z and stay as they are.
std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return text;
}

// The element implementation behind an interface pointer from this document, if it is one.
ElementImpl* ElementBehind(const VARIANT* value) {
  // Only a direct VT_DISPATCH is accepted; a by-reference variant counts as no element.
  if (value == nullptr || value->vt != VT_DISPATCH || value->pdispVal == nullptr) return nullptr;
  // This reference ends with the function, so the returned pointer is borrowed and stays good only
  // while the caller's variant holds the object.
  com::ComPtr<IHTMLElement> element;
  if (FAILED(value->pdispVal->QueryInterface(element.ReleaseAndGetAddressOf()))) return nullptr;
  // Only this host makes IHTMLElement objects, all of them ElementImpl.
  return static_cast<ElementImpl*>(element.Get());
}

}  // namespace

ElementObjectBase::ElementObjectBase(DocumentObject* document, Node* node)
    : m_documentReference(document), m_document(document), m_node(node) {}

// The body runs before the members are destroyed, so m_documentReference still holds the document
// during this call.
ElementObjectBase::~ElementObjectBase() { m_document->Forget(m_node); }

// The tag decides once, at creation, which extra interface the object answers; all kinds share the
// ElementImpl code. A new kind needs a branch here.
HRESULT ElementImpl::Create(DocumentObject* document, Node* node, IHTMLElement** out) {
  auto& module = host::hostComModule();
  void** slot = reinterpret_cast<void**>(out);
  if (node->IsElement("script")) {
    return com::ComObject<ElementOf<IHTMLScriptElement>>::CreateInstance(module, nullptr, IID_IHTMLElement, slot,
                                                                          document, node);
  }
  if (node->IsElement("base")) {
    return com::ComObject<ElementOf<IHTMLBaseElement>>::CreateInstance(module, nullptr, IID_IHTMLElement, slot,
                                                                        document, node);
  }
  return com::ComObject<ElementOf<>>::CreateInstance(module, nullptr, IID_IHTMLElement, slot, document, node);
}

std::span<const DispatchMember> ElementImpl::Members() { return kMembers; }

// Reads through AttributeOr, so an absent attribute yields text here, where getAttribute reports
// VT_NULL.
HRESULT ElementImpl::GetAttributeText(std::string_view name, BSTR* out) const {
  return ReturnText(std::string_view(m_node->AttributeOr(name)), out);
}

HRESULT ElementImpl::SetAttributeText(std::string_view name, BSTR value) {
  m_node->SetAttribute(name, Utf8(value));
  return S_OK;
}

HRESULT ElementImpl::setAttribute(BSTR name, VARIANT value, LONG) {
  if (name == nullptr) return E_INVALIDARG;
  m_node->SetAttribute(Utf8(name), WideToUtf8(ToText(value)));
  return S_OK;
}

HRESULT ElementImpl::getAttribute(BSTR name, LONG, VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  VariantInit(value);
  const std::string* text = name ? m_node->FindAttribute(Utf8(name)) : nullptr;
  if (text == nullptr) {
    value->vt = VT_NULL;
    return S_OK;
  }
  return ReturnText(Utf8ToWide(*text), value);
}

HRESULT ElementImpl::removeAttribute(BSTR name, LONG, VARIANT_BOOL* removed) {
  const std::string attribute = Utf8(name);
  // Presence has to be read before the removal, which would make the answer false each time.
  const bool present = m_node->FindAttribute(attribute) != nullptr;
  m_node->RemoveAttribute(attribute);
  if (removed) *removed = present ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT ElementImpl::put_className(BSTR name) { return SetAttributeText("class", name); }
HRESULT ElementImpl::get_className(BSTR* name) { return GetAttributeText("class", name); }
HRESULT ElementImpl::put_id(BSTR id) { return SetAttributeText("id", id); }
HRESULT ElementImpl::get_id(BSTR* id) { return GetAttributeText("id", id); }

HRESULT ElementImpl::get_tagName(BSTR* tagName) {
  return ReturnText(std::string_view(UpperAscii(m_node->tagName())), tagName);
}

HRESULT ElementImpl::get_parentElement(IHTMLElement** parent) {
  if (parent == nullptr) return E_POINTER;
  *parent = nullptr;
  Node* node = m_node->parent();
  // The parent of the html element is the tree's root, which is not an element, so going up from
  // there gives null with S_OK.
  if (node == nullptr || !node->IsElement()) return S_OK;
  *parent = m_document->ElementFor(node).Detach();
  return S_OK;
}

HRESULT ElementImpl::get_document(IDispatch** document) {
  return ReturnInterface<IDispatch>(static_cast<IHTMLDocument2*>(m_document), document);
}

HRESULT ElementImpl::put_language(BSTR language) { return SetAttributeText("language", language); }
HRESULT ElementImpl::get_language(BSTR* language) { return GetAttributeText("language", language); }

HRESULT ElementImpl::toString(BSTR* text) { return ReturnText(std::u16string_view(u"[object]"), text); }

HRESULT ElementImpl::put_innerHTML(BSTR markup) {
  // The old children go out through the document instead of being dropped here, because element
  // objects or collections may still point to them.
  m_document->DetachChildren(*m_node);
  // The parser gets this element's tag name along with the markup, and the nodes it returns are
  // appended in their order.
  for (auto& child : ParseHtmlFragment(Utf8(markup), m_node->tagName())) m_node->AppendChild(std::move(child));
  return S_OK;
}

HRESULT ElementImpl::get_innerHTML(BSTR* markup) { return ReturnText(std::string_view(InnerHtml(*m_node)), markup); }

HRESULT ElementImpl::put_innerText(BSTR text) {
  m_document->DetachChildren(*m_node);
  // The text becomes a single text node and is not parsed, so a less-than sign in it stays a
  // character.
  m_node->AppendChild(Node::Text(Utf8(text)));
  return S_OK;
}

HRESULT ElementImpl::get_innerText(BSTR* text) { return ReturnText(std::string_view(m_node->TextContent()), text); }

HRESULT ElementImpl::get_outerHTML(BSTR* markup) { return ReturnText(std::string_view(OuterHtml(*m_node)), markup); }

HRESULT ElementImpl::get_children(IDispatch** children) {
  if (children == nullptr) return E_POINTER;
  std::vector<Node*> elements;
  // Only direct children that are elements count: text, an element and more text give a collection
  // of one. get_all searches the deeper levels too.
  for (const auto& child : m_node->children()) {
    if (child->IsElement()) elements.push_back(child.get());
  }
  return ElementCollection::Create(m_document, std::move(elements), reinterpret_cast<IHTMLElementCollection**>(children));
}

HRESULT ElementImpl::get_all(IDispatch** all) {
  if (all == nullptr) return E_POINTER;
  return ElementCollection::Create(m_document, m_node->ElementsByTagName("*"),
                                   reinterpret_cast<IHTMLElementCollection**>(all));
}

HRESULT ElementImpl::put_src(BSTR src) { return SetAttributeText("src", src); }
HRESULT ElementImpl::get_src(BSTR* src) { return GetAttributeText("src", src); }

// text and innerText are one and the same here, so setting a script's text replaces all its
// children.
HRESULT ElementImpl::put_text(BSTR text) { return put_innerText(text); }
HRESULT ElementImpl::get_text(BSTR* text) { return get_innerText(text); }

HRESULT ElementImpl::put_defer(VARIANT_BOOL defer) {
  // Only the presence of the attribute counts, so it is set to an empty value for true and has to
  // be removed for false.
  if (defer) {
    m_node->SetAttribute("defer", "");
  } else {
    m_node->RemoveAttribute("defer");
  }
  return S_OK;
}

HRESULT ElementImpl::get_defer(VARIANT_BOOL* defer) {
  if (defer == nullptr) return E_POINTER;
  *defer = m_node->FindAttribute("defer") ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT ElementImpl::get_readyState(BSTR* state) { return ReturnText(std::u16string_view(u"complete"), state); }

HRESULT ElementImpl::put_type(BSTR type) { return SetAttributeText("type", type); }
HRESULT ElementImpl::get_type(BSTR* type) { return GetAttributeText("type", type); }

HRESULT ElementImpl::put_href(BSTR href) { return SetAttributeText("href", href); }

// Gives an absolute address rather than the raw attribute: page.html in a document under /docs/
// reads as /docs/page.html with the document's scheme and host, while getAttribute still returns
// page.html.
HRESULT ElementImpl::get_href(BSTR* href) {
  const std::string* value = m_node->FindAttribute("href");
  if (value == nullptr || value->empty()) return ReturnText(std::u16string_view(), href);
  const std::u16string text = Utf8ToWide(*value);
  const auto resolved = inet::CombineUrl(m_document->document().url(), text, ICU_NO_ENCODE);
  // An address that cannot be combined is returned as written.
  return ReturnText(std::u16string_view(resolved ? *resolved : text), href);
}

HRESULT ElementImpl::put_target(BSTR target) { return SetAttributeText("target", target); }
HRESULT ElementImpl::get_target(BSTR* target) { return GetAttributeText("target", target); }

HRESULT ElementImpl::AppendChild(const VARIANT* child, VARIANT* result) {
  ElementImpl* element = ElementBehind(child);
  // A node belongs to one document, so an element of another is refused. The Contains test stops
  // an ancestor from being put inside its own descendant, which would close a loop in the tree.
  if (element == nullptr || element->m_document != m_document || element->m_node->Contains(m_node)) {
    return E_INVALIDARG;
  }
  // Taking the node moves its ownership here, so an element already placed elsewhere moves instead
  // of being copied. This must come after the checks, so that a refusal by them leaves the tree as
  // it was.
  std::unique_ptr<Node> node = m_document->TakeNode(element->m_node);
  if (!node) return E_INVALIDARG;
  m_node->AppendChild(std::move(node));
  return ReturnObject(child->pdispVal, result);
}

HRESULT ElementImpl::RemoveChild(const VARIANT* child, VARIANT* result) {
  ElementImpl* element = ElementBehind(child);
  if (element == nullptr || element->m_node->parent() != m_node) return E_INVALIDARG;
  // The document takes over the removed node. Dropping the returned pointer would destroy the node
  // while the element object still refers to it.
  m_document->AdoptDetached(m_node->RemoveChild(element->m_node));
  return ReturnObject(child->pdispVal, result);
}

HRESULT ElementImpl::InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  const VARIANT* value = put ? PutValue(params) : nullptr;
  // Checked before the switch, so text and set below can dereference value without a test.
  if (put && value == nullptr) return DISP_E_PARAMNOTOPTIONAL;
  const auto text = [&] { return SysAllocString(ToText(*value).c_str()); };
  // Runs a BSTR getter into the result variant.
  const auto get = [&](auto getter) -> HRESULT {
    BSTR out = nullptr;
    const HRESULT hr = (this->*getter)(&out);
    if (FAILED(hr)) return hr;
    if (result) {
      VariantInit(result);
      result->vt = VT_BSTR;
      result->bstrVal = out;
    } else {
      // No caller takes the string over, so it is freed here; with a result variant, ownership
      // passes to the variant.
      SysFreeString(out);
    }
    return S_OK;
  };
  // Runs a BSTR setter with the put value.
  const auto set = [&](auto setter) -> HRESULT {
    BSTR in = text();
    const HRESULT hr = (this->*setter)(in);
    // The string is freed as soon as the setter returns, so setters must copy it; Utf8 does.
    SysFreeString(in);
    return hr;
  };
  switch (id) {
    case kGetAttribute: {
      const auto name = TextArgument(params, 0);
      if (!name) return DISP_E_PARAMNOTOPTIONAL;
      const std::string* attribute = m_node->FindAttribute(WideToUtf8(*name));
      // A call whose value is dropped, as in a plain statement, may pass no result variant.
      if (result == nullptr) return S_OK;
      VariantInit(result);
      if (attribute == nullptr) {
        // Scripts read VT_NULL as null, which keeps an absent attribute apart from an empty one.
        result->vt = VT_NULL;
        return S_OK;
      }
      return ReturnText(std::u16string_view(Utf8ToWide(*attribute)), result);
    }
    case kSetAttribute: {
      const auto name = TextArgument(params, 0);
      const VARIANT* attributeValue = Argument(params, 1);
      if (!name || attributeValue == nullptr) return DISP_E_PARAMNOTOPTIONAL;
      m_node->SetAttribute(WideToUtf8(*name), WideToUtf8(ToText(*attributeValue)));
      return S_OK;
    }
    case kRemoveAttribute: {
      const auto name = TextArgument(params, 0);
      if (!name) return DISP_E_PARAMNOTOPTIONAL;
      m_node->RemoveAttribute(WideToUtf8(*name));
      return S_OK;
    }
    case kClassName:
      return put ? set(&ElementImpl::put_className) : get(&ElementImpl::get_className);
    case kId:
      return put ? set(&ElementImpl::put_id) : get(&ElementImpl::get_id);
    case kTagName:
      return get(&ElementImpl::get_tagName);
    case kParentElement: {
      com::ComPtr<IHTMLElement> parent;
      // The HRESULT can be ignored: with a valid out pointer get_parentElement returns S_OK on
      // each path, and parent stays null at the top.
      get_parentElement(parent.ReleaseAndGetAddressOf());
      return ReturnObject(parent.Get(), result);
    }
    case kDocument:
      return ReturnObject(static_cast<IHTMLDocument2*>(m_document), result);
    case kLanguage:
      return put ? set(&ElementImpl::put_language) : get(&ElementImpl::get_language);
    case kToString:
      return get(&ElementImpl::toString);
    case kInnerHtml:
      return put ? set(&ElementImpl::put_innerHTML) : get(&ElementImpl::get_innerHTML);
    case kInnerText:
      return put ? set(&ElementImpl::put_innerText) : get(&ElementImpl::get_innerText);
    case kOuterHtml:
      return get(&ElementImpl::get_outerHTML);
    case kChildren:
    case kAll: {
      com::ComPtr<IDispatch> collection;
      const HRESULT hr = id == kChildren ? get_children(collection.ReleaseAndGetAddressOf())
                                         : get_all(collection.ReleaseAndGetAddressOf());
      return FAILED(hr) ? hr : ReturnObject(collection.Get(), result);
    }
    case kSrc:
      return put ? set(&ElementImpl::put_src) : get(&ElementImpl::get_src);
    case kText:
      return put ? set(&ElementImpl::put_text) : get(&ElementImpl::get_text);
    case kType:
      return put ? set(&ElementImpl::put_type) : get(&ElementImpl::get_type);
    case kHref:
      return put ? set(&ElementImpl::put_href) : get(&ElementImpl::get_href);
    case kTarget:
      return put ? set(&ElementImpl::put_target) : get(&ElementImpl::get_target);
    case kAppendChild:
      return AppendChild(Argument(params, 0), result);
    case kRemoveChild:
      return RemoveChild(Argument(params, 0), result);
    case kGetElementsByTagName: {
      const auto name = TextArgument(params, 0);
      if (!name) return DISP_E_PARAMNOTOPTIONAL;
      com::ComPtr<IHTMLElementCollection> collection;
      const HRESULT hr = ElementCollection::Create(m_document, m_node->ElementsByTagName(WideToUtf8(*name)),
                                                   collection.ReleaseAndGetAddressOf());
      return FAILED(hr) ? hr : ReturnObject(collection.Get(), result);
    }
    case kNodeType:
      // 1 is ELEMENT_NODE in the DOM standard.
      return ReturnInteger(1, result);
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace ombrix::dom
