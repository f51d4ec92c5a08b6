/*
 * Serves a fixed list of node pointers to COM callers and scripts as an element collection. COM
 * callers reach the interface methods directly, while scripts arrive at InvokeMember with a DISPID
 * that either indexes the list or, for item and tags, is forwarded to the same methods. Element
 * objects are not stored: ElementAt asks the document for one each time a position is read. A
 * lookup that finds nothing succeeds with a null element, and tags builds a further collection on
 * the same document.
 */
#include "host/dom/element_collection.h"

#include <array>

#include "host/dom/automation_values.h"
#include "host/dom/document_object.h"
#include "host/script/host_com_module.h"
#include "platform/base/text_conversion.h"
#include "platform/com/variant.h"

namespace ombrix::dom {
namespace {

// These ids must stay below kFirstIndexDispid, because InvokeMember takes any id from there up as
// a position in the list.
enum MemberId : DISPID { kLength = 1, kItem, kTags, kToString };

constexpr std::array kMembers = {
    DispatchMember{u"length", kLength, false},
    DispatchMember{u"item", kItem, true},
    DispatchMember{u"tags", kTags, true},
    DispatchMember{u"toString", kToString, true},
};

// Follows by-reference variants to the value they name; the loop also copes with a reference to a
// reference. A null pointer comes back as null.
const VARIANT* Dereference(const VARIANT* value) {
  while (value && value->vt == (VT_BYREF | VT_VARIANT)) value = value->pvarVal;
  return value;
}

bool IsNumber(const VARIANT& value) {
  return value.vt == VT_I4 || value.vt == VT_I2 || value.vt == VT_R8 || value.vt == VT_UI4 || value.vt == VT_INT;
}

}  // namespace

ElementCollection::ElementCollection(DocumentObject* document, std::vector<Node*> nodes)
    : m_documentReference(document), m_document(document), m_nodes(std::move(nodes)) {}

HRESULT ElementCollection::Create(DocumentObject* document, std::vector<Node*> nodes, IHTMLElementCollection** out) {
  return com::ComObject<ElementCollection>::CreateInstance(host::hostComModule(), nullptr, IID_IHTMLElementCollection,
                                                           reinterpret_cast<void**>(out), document, std::move(nodes));
}

std::span<const DispatchMember> ElementCollection::Members() { return kMembers; }

HRESULT ElementCollection::toString(BSTR* text) { return ReturnText(std::u16string_view(u"[object]"), text); }

HRESULT ElementCollection::get_length(LONG* length) {
  if (length == nullptr) return E_POINTER;
  *length = static_cast<LONG>(m_nodes.size());
  return S_OK;
}

// Leaves *element untouched when position is out of range, so callers clear it first.
HRESULT ElementCollection::ElementAt(std::size_t position, IDispatch** element) {
  if (position >= m_nodes.size()) return S_OK;
  *element = m_document->ElementFor(m_nodes[position]).Detach();
  return S_OK;
}

HRESULT ElementCollection::item(VARIANT name, VARIANT index, IDispatch** element) {
  if (element == nullptr) return E_POINTER;
  *element = nullptr;
  const VARIANT* key = Dereference(&name);
  // Only a numeric variant is a position: the string "2" is looked up as an id or name.
  if (IsNumber(*key)) {
    VARIANT position;
    VariantInit(&position);
    if (FAILED(VariantChangeType(&position, key, 0, VT_I4)) || position.lVal < 0) return S_OK;
    return ElementAt(static_cast<std::size_t>(position.lVal), element);
  }
  if (key->vt != VT_BSTR) return S_OK;
  // By id or name: index picks among the matches.
  const std::string wanted = WideToUtf8(ToText(key->bstrVal));
  LONG which = 0;
  const VARIANT* pick = Dereference(&index);
  // VT_ERROR is how Automation passes an omitted optional argument; like VT_EMPTY it leaves which
  // at 0, the first match.
  if (pick->vt != VT_EMPTY && pick->vt != VT_ERROR) {
    VARIANT position;
    VariantInit(&position);
    if (FAILED(VariantChangeType(&position, pick, 0, VT_I4))) return S_OK;
    which = position.lVal;
  }
  for (std::size_t i = 0; i < m_nodes.size(); ++i) {
    const Node* node = m_nodes[i];
    if (node->AttributeOr("id") != wanted && node->AttributeOr("name") != wanted) continue;
    // which counts down over the matches: with 1, the first match lowers it to 0 and the second is
    // returned. A negative index matches nothing.
    if (which-- == 0) return ElementAt(i, element);
  }
  return S_OK;
}

HRESULT ElementCollection::tags(VARIANT tagName, IDispatch** elements) {
  if (elements == nullptr) return E_POINTER;
  const std::string wanted = WideToUtf8(ToText(*Dereference(&tagName)));
  std::vector<Node*> matching;
  for (Node* node : m_nodes) {
    if (node->IsElement(wanted)) matching.push_back(node);
  }
  return Create(m_document, std::move(matching), reinterpret_cast<IHTMLElementCollection**>(elements));
}

HRESULT ElementCollection::InvokeMember(DISPID id, WORD, DISPPARAMS* params, VARIANT* result) {
  com::ComPtr<IDispatch> found;
  if (id >= kFirstIndexDispid) {
    // Past the end there is no such member, which scripts read as undefined.
    const auto position = static_cast<std::size_t>(id - kFirstIndexDispid);
    // With three nodes, kFirstIndexDispid + 2 gives the last one and kFirstIndexDispid + 3 ends
    // here.
    if (position >= m_nodes.size()) return DISP_E_MEMBERNOTFOUND;
    ElementAt(position, found.ReleaseAndGetAddressOf());
    return ReturnObject(found.Get(), result);
  }
  switch (id) {
    case kLength:
      return ReturnInteger(static_cast<LONG>(m_nodes.size()), result);
    case kItem:
    case kTags: {
      VARIANT empty;
      VariantInit(&empty);
      const VARIANT* first = Argument(params, 0);
      const VARIANT* second = Argument(params, 1);
      const HRESULT hr = id == kItem ? item(first ? *first : empty, second ? *second : empty, found.ReleaseAndGetAddressOf())
                                     : tags(first ? *first : empty, found.ReleaseAndGetAddressOf());
      return FAILED(hr) ? hr : ReturnObject(found.Get(), result);
    }
    case kToString:
      return ReturnText(std::u16string_view(u"[object]"), result);
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace ombrix::dom
