/*
 * Turns a JSON description of a page value into a VARIANT and serves page objects through
 * IDispatch. VariantFromDescription parses the text and FromDescription picks the type by its tag;
 * an object becomes a COM wrapper holding the description, the owner and the context id. Text,
 * markup and elements are answered from that stored copy, while a named property goes through
 * GetIDsOfNames, Invoke and the owner's ReadProperty, whose answer is converted the same way and
 * may be another wrapper. A name therefore needs its id before it can be read.
 */
#include "host/chromium/chromium_remote_object.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <nlohmann/json.hpp>
#include <vector>

#include "host/script/host_com_module.h"
#include "platform/base/text_conversion.h"
#include "platform/com/object.h"
#include "platform/com/safearray.h"
#include "platform/interfaces/mshtml.h"

namespace ombrix::host::chromium {
namespace {

using nlohmann::json;

constexpr DISPID kDispidElements = -2700;
constexpr DISPID kFirstPropertyId = 1000;

void FromDescription(const json& description, const std::shared_ptr<RemoteObjectOwner>& owner, int contextId,
                     VARIANT* out);

// Interface is IDispatch, or IHTMLElement for a node (whose markup the page gave).
template <class Interface>
class RemoteObject : public com::ComObjectRoot<com::ApartmentThreaded>, public Interface {
 public:
  using Interfaces = std::conditional_t<std::is_same_v<Interface, IDispatch>, com::InterfaceList<IDispatch>,
                                        com::InterfaceList<Interface, com::Via<IDispatch, Interface>>>;

  RemoteObject(json description, std::shared_ptr<RemoteObjectOwner> owner, int contextId)
      : m_description(std::move(description)), m_owner(std::move(owner)), m_contextId(contextId) {}
  // The page's handle is let go with the wrapper's last reference; m_owner is still valid here
  // because members are destroyed after the destructor's body.
  ~RemoteObject() { m_owner->Release(m_contextId, m_description.value("id", 0LL)); }

  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // The page is not asked, so a name gets an id even if the object lacks it. The first name gets
  // 1000, the next new one 1001, and the first again 1000; case matters. Names after names[0] stay
  // unknown, so the result is then DISP_E_UNKNOWNNAME although ids[0] is set.
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (names == nullptr || ids == nullptr || count == 0 || names[0] == nullptr) return E_INVALIDARG;
    for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    const std::u16string name = names[0];
    std::size_t index = 0;
    while (index < m_names.size() && m_names[index] != name) ++index;
    if (index == m_names.size()) m_names.push_back(name);
    ids[0] = kFirstPropertyId + static_cast<DISPID>(index);
    return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
    VARIANT ignored;
    VARIANT* out = result ? result : &ignored;
    // VariantInit does not free old content, so the caller must pass a result that holds nothing.
    VariantInit(out);
    if (!(flags & DISPATCH_PROPERTYGET) && id != DISPID_VALUE) return DISP_E_MEMBERNOTFOUND;
    if (id == DISPID_VALUE) return Text(out);
    if (id == kDispidElements) return Elements(out);
    // With two names known, id 1001 gives index 1, while 1002 and anything below 1000 are refused.
    const std::size_t index = static_cast<std::size_t>(id - kFirstPropertyId);
    if (id < kFirstPropertyId || index >= m_names.size()) return DISP_E_MEMBERNOTFOUND;
    const std::string property = m_owner->ReadProperty(m_contextId, m_description.value("id", 0LL), m_names[index]);
    if (property.empty()) return DISP_E_EXCEPTION;
    VariantFromDescription(property, m_owner, m_contextId, out);
    // The page is read even when the caller wants no result, so the value, perhaps a new wrapper,
    // is freed here.
    if (out == &ignored) VariantClear(out);
    return S_OK;
  }

 protected:
  HRESULT Text(VARIANT* out) const {
    out->vt = VT_BSTR;
    out->bstrVal = SysAllocString(Utf8ToWide(m_description.value("text", "")).c_str());
    return S_OK;
  }
  HRESULT Elements(VARIANT* out) const {
    const auto items = m_description.find("items");
    if (items == m_description.end() || !items->is_array()) return DISP_E_MEMBERNOTFOUND;
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(items->size()));
    if (array == nullptr) return E_OUTOFMEMORY;
    LONG position = 0;
    for (const json& item : *items) {
      VARIANT element;
      FromDescription(item, m_owner, m_contextId, &element);
      // The array takes its own copy, with its own reference to an object, so the local element is
      // cleared afterwards.
      SafeArrayPutElement(array, &position, &element);
      VariantClear(&element);
      ++position;
    }
    out->vt = VT_ARRAY | VT_VARIANT;
    out->parray = array;
    return S_OK;
  }

  json m_description;
  std::shared_ptr<RemoteObjectOwner> m_owner;
  int m_contextId;
  // Entries are not removed or reordered, or ids already handed out would mean other names.
  std::vector<std::u16string> m_names;  // dispatch id kFirstPropertyId + i is m_names[i]
};

// A node as the page described it: its markup and text; the rest of an element is not served.
class RemoteNode : public RemoteObject<IHTMLElement> {
 public:
  using RemoteObject::RemoteObject;

  HRESULT get_outerHTML(BSTR* markup) override { return Give(m_description.value("markup", ""), markup); }
  HRESULT toString(BSTR* text) override { return Give(m_description.value("text", ""), text); }
  // This and the stubs below affect direct interface calls; className read by name still goes
  // through Invoke to the page.
  HRESULT setAttribute(BSTR, VARIANT, LONG) override { return E_NOTIMPL; }
  HRESULT getAttribute(BSTR, LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT removeAttribute(BSTR, LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_className(BSTR) override { return E_NOTIMPL; }
  HRESULT get_className(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_id(BSTR) override { return E_NOTIMPL; }
  HRESULT get_id(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_tagName(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_parentElement(IHTMLElement**) override { return E_NOTIMPL; }
  HRESULT get_document(IDispatch**) override { return E_NOTIMPL; }
  HRESULT put_language(BSTR) override { return E_NOTIMPL; }
  HRESULT get_language(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_innerHTML(BSTR) override { return E_NOTIMPL; }
  HRESULT get_innerHTML(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_innerText(BSTR) override { return E_NOTIMPL; }
  HRESULT get_innerText(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_children(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_all(IDispatch**) override { return E_NOTIMPL; }

 private:
  static HRESULT Give(const std::string& text, BSTR* out) {
    if (out == nullptr) return E_POINTER;
    *out = SysAllocString(Utf8ToWide(text).c_str());
    return S_OK;
  }
};

template <class Object>
void PutObject(const json& description, const std::shared_ptr<RemoteObjectOwner>& owner, int contextId, VARIANT* out) {
  com::ComPtr<com::ComObject<Object>> object;
  // On failure out stays VT_EMPTY, as FromDescription set it. On success Detach hands the
  // reference to the VARIANT, and clearing that releases it.
  if (FAILED(com::ComObject<Object>::Create(hostComModule(), &object, description, owner, contextId))) return;
  out->vt = VT_DISPATCH;
  out->pdispVal = static_cast<IDispatch*>(object.Detach());
}

// 3.0 becomes VT_I4, while 2.5 and 2147483648 (one past the largest LONG) become VT_R8. Negative
// zero stays a double because a LONG would lose its sign, NaN fails the equality test, and
// infinity fails the range test.
void FromNumber(double number, VARIANT* out) {
  if (std::trunc(number) == number && number >= std::numeric_limits<LONG>::min() &&
      number <= std::numeric_limits<LONG>::max() && !(number == 0 && std::signbit(number))) {
    out->vt = VT_I4;
    out->lVal = static_cast<LONG>(number);
  } else {
    out->vt = VT_R8;
    out->dblVal = number;
  }
}

void FromDescription(const json& description, const std::shared_ptr<RemoteObjectOwner>& owner, int contextId,
                     VARIANT* out) {
  VariantInit(out);
  const std::string type = description.is_object() ? description.value("t", "u") : "u";
  if (type == "z") {
    out->vt = VT_NULL;
  } else if (type == "b") {
    out->vt = VT_BOOL;
    out->boolVal = description.value("v", false) ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (type == "n") {
    FromNumber(description.value("v", 0.0), out);
  } else if (type == "f") {
    // JSON has no literals for infinity or NaN, so these numbers come as text; text not recognised
    // here becomes NaN.
    const std::string text = description.value("v", "NaN");
    FromNumber(text == "Infinity"    ? std::numeric_limits<double>::infinity()
               : text == "-Infinity" ? -std::numeric_limits<double>::infinity()
               : text == "-0"        ? -0.0
                                     : std::numeric_limits<double>::quiet_NaN(),
               out);
  } else if (type == "s") {
    out->vt = VT_BSTR;
    out->bstrVal = SysAllocString(Utf8ToWide(description.value("v", "")).c_str());
  } else if (type == "o" && description.contains("markup")) {
    // This test must precede the plain "o" branch, which would also accept a node and lose its
    // IHTMLElement interface.
    PutObject<RemoteNode>(description, owner, contextId, out);
  } else if (type == "o") {
    PutObject<RemoteObject<IDispatch>>(description, owner, contextId, out);
  }
}

}  // namespace

void VariantFromDescription(std::string_view description, const std::shared_ptr<RemoteObjectOwner>& owner,
                            int contextId, VARIANT* out) {
  // With exceptions off, malformed text parses to a discarded value, which is not an object and so
  // ends as VT_EMPTY.
  FromDescription(json::parse(description, nullptr, false), owner, contextId, out);
}

}  // namespace ombrix::host::chromium
