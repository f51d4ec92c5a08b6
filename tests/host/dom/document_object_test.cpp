/*
 * Drives a parsed page through its COM interfaces, both by direct interface calls and by
 * late-bound names as a script would. Load makes the document, ById and the collections hand out
 * element objects, and As asks those for further interfaces. Strings go in through Text and come
 * out through Take, which between them settle who frees each BSTR. The late-bound tests send their
 * arguments through Call, which consumes them, while the caller must dispose of the result.
 */
#include <gtest/gtest.h>

#include "host/dom/document_object.h"
#include "platform/com/ole_container.h"
#include "platform/com/variant.h"

namespace {

using ombrix::com::ComPtr;
using ombrix::dom::DocumentObject;

// Owns a BSTR for the duration of a call.
class Text {
 public:
  explicit Text(const char16_t* text) : m_text(SysAllocString(text)) {}
  ~Text() { SysFreeString(m_text); }
  // Lets a temporary Text stand directly as an argument. The temporary lives until the end of the
  // full expression, so the string outlasts the call and is then freed.
  operator BSTR() const { return m_text; }

 private:
  BSTR m_text;
};

// Takes over the string: it is copied and then freed, so the caller must not use the BSTR
// afterwards. A null BSTR, which is a legal empty string in COM, gives an empty copy. The length
// comes from SysStringLen, so embedded null characters survive.
std::u16string Take(BSTR text) {
  std::u16string copy = text ? std::u16string(text, SysStringLen(text)) : std::u16string();
  SysFreeString(text);
  return copy;
}

class DocumentObjectTest : public ::testing::Test {
 protected:
  ComPtr<IHTMLDocument2> Load(const char* markup, const char16_t* url = u"http://h/dir/page.html") {
    return DocumentObject::Create(url, markup);
  }
  ComPtr<IHTMLElement> ById(const ComPtr<IHTMLDocument2>& document, const char16_t* id) {
    ComPtr<IHTMLElement> element;
    // A missing id is also expected to answer S_OK, with a null element. Tests can therefore check
    // for absence with EXPECT_FALSE on the returned pointer.
    EXPECT_EQ(document.As<IHTMLDocument3>()->getElementById(Text(id), element.ReleaseAndGetAddressOf()), S_OK);
    return element;
  }
  // Calls a member by name through late binding, as a script engine does; owns the arguments.
  HRESULT Call(IDispatch* object, const char16_t* name, WORD flags, std::vector<VARIANT> arguments, VARIANT* result) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    // Invoke expects its arguments last to first, so {a, b} is handed over as {b, a}.
    std::reverse(arguments.begin(), arguments.end());
    // A property put has to mark the new value as the named argument DISPID_PROPERTYPUT. Other
    // calls pass no named arguments.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{arguments.data(), (flags & DISPATCH_PROPERTYPUT) ? &named : nullptr,
                      static_cast<UINT>(arguments.size()), (flags & DISPATCH_PROPERTYPUT) ? 1u : 0u};
    if (SUCCEEDED(hr)) hr = object->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
    // Runs even when the name was not found, so strings and object references made for the call
    // are released on either path.
    for (VARIANT& argument : arguments) VariantClear(&argument);
    return hr;
  }
  static VARIANT Object(IDispatch* object) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_DISPATCH;
    value.pdispVal = object;
    // The variant holds a reference of its own, which balances the VariantClear in Call. Without
    // it, that clear would release the caller's reference.
    object->AddRef();
    return value;
  }
  static VARIANT String(const char16_t* text) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text);
    return value;
  }
};

TEST_F(DocumentObjectTest, AnswersTheAddOnsSourceQueries) {
  // The page holds three scripts, of which the second is VBScript by type and the third names its
  // language in the older attribute. The base is relative, so that a resolved address can be told
  // from one given as written.
  auto document = Load(
      "<html><head><base href='../lib/'><script src='a.js'></script><script type='text/vbscript' src='b.vbs'>"
      "</script><script language='JavaScript1.2'>inline()</script></head><body><p id=x>hi</p></body></html>");
  BSTR url = nullptr;
  ASSERT_EQ(document->get_URL(&url), S_OK);
  EXPECT_EQ(Take(url), u"http://h/dir/page.html");

  ComPtr<IHTMLElement> root;
  ASSERT_EQ(document.As<IHTMLDocument3>()->get_documentElement(root.ReleaseAndGetAddressOf()), S_OK);
  BSTR markup = nullptr;
  ASSERT_EQ(root->get_outerHTML(&markup), S_OK);
  // The markup is serialised from the tree, not echoed from the source: the single quotes around
  // the base address come back as double quotes.
  EXPECT_TRUE(Take(markup).starts_with(u"<html><head><base href=\"../lib/\">"));

  ComPtr<IHTMLElementCollection> scripts;
  ASSERT_EQ(document->get_scripts(scripts.ReleaseAndGetAddressOf()), S_OK);
  LONG length = 0;
  scripts->get_length(&length);
  ASSERT_EQ(length, 3);
  VARIANT index, none;
  VariantInit(&index);
  VariantInit(&none);
  index.vt = VT_I4;
  index.lVal = 1;
  ComPtr<IDispatch> second;
  // item takes a name or index first and a sub-index second. The same number is passed for both.
  ASSERT_EQ(scripts->item(index, index, second.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IHTMLScriptElement> script = second.As<IHTMLScriptElement>();
  ASSERT_TRUE(script);
  BSTR type = nullptr, src = nullptr;
  script->get_type(&type);
  script->get_src(&src);
  EXPECT_EQ(Take(type), u"text/vbscript");
  // The script's src comes back as written, unlike the base's href further down, which comes back
  // resolved.
  EXPECT_EQ(Take(src), u"b.vbs");
  index.lVal = 2;
  ComPtr<IDispatch> third;
  scripts->item(index, index, third.ReleaseAndGetAddressOf());
  BSTR language = nullptr;
  third.As<IHTMLElement>()->get_language(&language);
  EXPECT_EQ(Take(language), u"JavaScript1.2");
  index.lVal = 3;
  ComPtr<IDispatch> beyond;
  // With three scripts the valid indexes are 0 to 2. Index 3 is not an error: the call succeeds
  // and leaves the pointer null.
  EXPECT_EQ(scripts->item(index, index, beyond.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_FALSE(beyond);

  ComPtr<IHTMLElementCollection> bases;
  ASSERT_EQ(document.As<IHTMLDocument3>()->getElementsByTagName(Text(u"BASE"), bases.ReleaseAndGetAddressOf()), S_OK);
  index.lVal = 0;
  ComPtr<IDispatch> base;
  bases->item(index, index, base.ReleaseAndGetAddressOf());
  ASSERT_TRUE(base.As<IHTMLBaseElement>());
  BSTR href = nullptr;
  base.As<IHTMLBaseElement>()->get_href(&href);
  EXPECT_EQ(Take(href), u"http://h/lib/");
  // An element offers just the interface that fits its tag, so callers can use the query to find
  // out what kind of element they hold.
  EXPECT_FALSE(base.As<IHTMLScriptElement>());
  EXPECT_FALSE(ById(document, u"x").As<IHTMLBaseElement>());
}

TEST_F(DocumentObjectTest, OneNodeAnswersOneObject) {
  auto document = Load("<p id=x>hi</p>");
  auto first = ById(document, u"x");
  auto second = ById(document, u"x");
  // The raw pointers must be equal, not merely refer to the same node, since scripts compare
  // elements by identity and may store properties on them.
  EXPECT_EQ(first.Get(), second.Get());
  ComPtr<IHTMLElement> body;
  document->get_body(body.ReleaseAndGetAddressOf());
  ComPtr<IHTMLElement> parent;
  first->get_parentElement(parent.ReleaseAndGetAddressOf());
  EXPECT_EQ(parent.Get(), body.Get());
}

TEST_F(DocumentObjectTest, ElementsKeepWorkingAfterTheirSubtreeIsReplaced) {
  auto document = Load("<div id=outer><span id=inner>old</span></div>");
  auto outer = ById(document, u"outer");
  auto inner = ById(document, u"inner");
  // This takes inner out of the tree while the test still holds its object.
  ASSERT_EQ(outer->put_innerHTML(Text(u"<b id=new>fresh</b>")), S_OK);
  BSTR text = nullptr;
  ASSERT_EQ(inner->get_innerText(&text), S_OK);  // the detached node is still alive
  EXPECT_EQ(Take(text), u"old");
  EXPECT_FALSE(ById(document, u"inner"));
  BSTR markup = nullptr;
  outer->get_outerHTML(&markup);
  EXPECT_EQ(Take(markup), u"<div id=\"outer\"><b id=\"new\">fresh</b></div>");
  // Drops the test's own reference to the document. Reading inner after this works only if the
  // element itself holds on to what it needs.
  document.Reset();
  ASSERT_EQ(inner->get_outerHTML(&markup), S_OK);  // the element keeps its document alive
  EXPECT_EQ(Take(markup), u"<span id=\"inner\">old</span>");
}

TEST_F(DocumentObjectTest, ContainerListsTheEmbeddedObjectsInOrder) {
  auto document = Load("<iframe></iframe><iframe></iframe>");
  auto a = DocumentObject::Create(u"http://h/a", "");
  auto b = DocumentObject::Create(u"http://h/b", "");
  // The embedded objects are supplied from outside and not created from the iframes, so the order
  // of this list is what the enumeration is checked against.
  DocumentObject::From(document.Get())->SetEmbeddedObjects({ComPtr<IUnknown>(a.Get()), ComPtr<IUnknown>(b.Get())});
  ComPtr<IEnumUnknown> embeddings;
  ASSERT_EQ(document.As<IOleContainer>()->EnumObjects(OLECONTF_EMBEDDINGS, embeddings.ReleaseAndGetAddressOf()), S_OK);
  // Raw pointers are enough here, because a and b keep the objects alive until the comparisons are
  // done.
  std::vector<IUnknown*> seen;
  for (;;) {
    ComPtr<IUnknown> object;
    ULONG fetched = 0;
    // Asks for one object at a time. At the end of the list Next answers something other than
    // S_OK, which ends the loop.
    if (embeddings->Next(1, object.ReleaseAndGetAddressOf(), &fetched) != S_OK) break;
    seen.push_back(object.Get());
  }
  ASSERT_EQ(seen.size(), 2u);
  // Two interface pointers to one COM object may differ in value, so identity is compared through
  // IsSameObject and not with ==.
  EXPECT_TRUE(ombrix::com::IsSameObject(seen[0], a.Get()));
  EXPECT_TRUE(ombrix::com::IsSameObject(seen[1], b.Get()));
}

TEST_F(DocumentObjectTest, LateBindingServesScripts) {
  auto document = Load("<title>T</title><p id=x class=c>hi</p>");
  VARIANT result;
  VariantInit(&result);
  ASSERT_EQ(Call(document.Get(), u"getElementById", DISPATCH_METHOD, {String(u"x")}, &result), S_OK);
  ASSERT_EQ(result.vt, VT_DISPATCH);
  // Adopt takes the reference that the result already carries. The variant is therefore
  // reinitialised next and not cleared, which would release the element a second time.
  ComPtr<IDispatch> element = ComPtr<IDispatch>::Adopt(result.pdispVal);
  VariantInit(&result);
  ASSERT_EQ(Call(element.Get(), u"className", DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(Take(result.bstrVal), u"c");
  VariantInit(&result);
  ASSERT_EQ(Call(element.Get(), u"innerHTML", DISPATCH_PROPERTYPUT, {String(u"<i>new</i>")}, nullptr), S_OK);
  // The name is given in capitals to show that late-bound lookup ignores case. The value read back
  // includes the markup put in just before.
  ASSERT_EQ(Call(element.Get(), u"OUTERHTML", DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(Take(result.bstrVal), u"<p id=\"x\" class=\"c\"><i>new</i></p>");
  VariantInit(&result);
  ASSERT_EQ(Call(document.Get(), u"getElementById", DISPATCH_METHOD, {String(u"missing")}, &result), S_OK);
  // Through late binding a missing element arrives as VT_NULL, which a script sees as null. An
  // empty variant would be undefined.
  EXPECT_EQ(result.vt, VT_NULL);
  ASSERT_EQ(Call(document.Get(), u"title", DISPATCH_PROPERTYPUT, {String(u"New title")}, nullptr), S_OK);
  BSTR title = nullptr;
  document->get_title(&title);
  EXPECT_EQ(Take(title), u"New title");
  // This error comes from the name lookup, so Call does not get as far as Invoke.
  EXPECT_EQ(Call(document.Get(), u"noSuchMember", DISPATCH_PROPERTYGET, {}, &result), DISP_E_UNKNOWNNAME);
}

TEST_F(DocumentObjectTest, MethodIsNotReadableAsAProperty) {
  auto document = Load("<p id=x>hi</p>");
  VARIANT method;
  VariantInit(&method);
  // The name itself is known, otherwise the answer would be DISP_E_UNKNOWNNAME. It is the
  // property-get flag that Invoke refuses, and the result stays empty.
  EXPECT_EQ(Call(document.Get(), u"getElementById", DISPATCH_PROPERTYGET, {}, &method), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(method.vt, VT_EMPTY);
}

TEST_F(DocumentObjectTest, CreatedElementsCanBeAppendedAndRemoved) {
  auto document = Load("<div id=box></div>");
  ComPtr<IHTMLElement> created;
  // A created element belongs to no parent yet. It becomes findable by id once it is appended, and
  // stops being so once it is removed.
  ASSERT_EQ(document->createElement(Text(u"SPAN"), created.ReleaseAndGetAddressOf()), S_OK);
  created->put_id(Text(u"made"));
  auto box = ById(document, u"box");
  VARIANT result;
  VariantInit(&result);
  ASSERT_EQ(Call(box.Get(), u"appendChild", DISPATCH_METHOD, {Object(created.Get())}, &result), S_OK);
  // The result may carry a reference to the appended node, so it is cleared before the variant is
  // used again.
  VariantClear(&result);
  EXPECT_TRUE(ById(document, u"made"));
  ASSERT_EQ(Call(box.Get(), u"removeChild", DISPATCH_METHOD, {Object(created.Get())}, &result), S_OK);
  VariantClear(&result);
  EXPECT_FALSE(ById(document, u"made"));
  // An element cannot be put inside itself.
  EXPECT_EQ(Call(box.Get(), u"appendChild", DISPATCH_METHOD, {Object(box.Get())}, &result), E_INVALIDARG);
}

}  // namespace
