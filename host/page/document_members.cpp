// Document: its parts, its searches, node creation and document.write.
#include "host/dom/document_object.h"
#include "host/dom/html_document.h"
#include "host/page/binding_support.h"
#include "host/page/page_bindings.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/cookie_store.h"

namespace ombrix::host::page {
namespace {

using dom::Node;
using dom::NodeType;

// Guards the document's bindings against a foreign `this`, such as a getter borrowed for an
// element. It reports by a C++ exception, so a binding that calls it must be registered through
// Safe.
Bound ThisDocument(duk_context* context) {
  const Bound self = ThisNode(context);
  if (self.node.type() != NodeType::Document) ThrowError(DUK_ERR_TYPE_ERROR, "Illegal invocation");
  return self;
}

// Looks the document up from the node that is `this`, not from the page's main document, so a
// document made by createHTMLDocument is asked about its own title, body and address.
dom::HtmlDocument& Html(const Bound& self) { return self.page.DocumentOf(self.node).document(); }

duk_ret_t GetDocumentElement(duk_context* context) {
  const Bound self = ThisDocument(context);
  return ReturnNode(context, self.page, Html(self).documentElement());
}

duk_ret_t GetHead(duk_context* context) {
  const Bound self = ThisDocument(context);
  return ReturnNode(context, self.page, Html(self).head());
}

duk_ret_t GetBody(duk_context* context) {
  const Bound self = ThisDocument(context);
  return ReturnNode(context, self.page, Html(self).body());
}

duk_ret_t GetTitle(duk_context* context) { return ReturnText(context, Html(ThisDocument(context)).title()); }

// Null and undefined clear the title, because NullableTextAt turns them into "" where TextAt would
// give the words "null" and "undefined".
duk_ret_t SetTitle(duk_context* context) {
  Html(ThisDocument(context)).SetTitle(NullableTextAt(context, 0));
  return 0;
}

duk_ret_t GetReadyState(duk_context* context) {
  return ReturnText(context, WideToUtf8(ThisDocument(context).page.document().readyState()));
}

duk_ret_t GetUrl(duk_context* context) { return ReturnText(context, WideToUtf8(Html(ThisDocument(context)).url())); }

// With a null name the global itself is the result. With a name, the property lands above the
// global; returning 1 hands the engine just the top value, so the global beneath needs no pop.
duk_ret_t GetGlobal(duk_context* context, const char* name) {
  ThisDocument(context).page.PushGlobal(context);
  if (name) duk_get_prop_string(context, -1, name);
  return 1;
}

duk_ret_t GetLocation(duk_context* context) { return GetGlobal(context, "location"); }
duk_ret_t GetDefaultView(duk_context* context) { return GetGlobal(context, nullptr); }

// Assigning document.location is carried out as an assignment to the window's location property.
// The argument is duplicated because the put pops the value it stores.
duk_ret_t SetLocation(duk_context* context) {
  ThisDocument(context).page.PushGlobal(context);
  duk_dup(context, 0);
  duk_put_prop_literal(context, -2, "location");
  return 0;
}

// An element that was active but has since lost its parent no longer counts; the body is reported
// then, as it is when nothing is active.
duk_ret_t GetActiveElement(duk_context* context) {
  const Bound self = ThisDocument(context);
  Node* active = self.page.activeElement();
  return ReturnNode(context, self.page, active && active->parent() ? active : Html(self).body());
}

// ThisDocument is called just for its check, so that reading the property on a wrong `this` fails
// like the other getters. The constant getters below do the same.
duk_ret_t GetEmpty(duk_context* context) {
  ThisDocument(context);
  return ReturnText(context, "");
}

// One cookie store with the loader: what HTTP responses set, scripts read, and back.
duk_ret_t GetCookie(duk_context* context) {
  return ReturnText(context, inet::ScriptCookies(WideToUtf8(Html(ThisDocument(context)).url())));
}

// The text goes to the store whole, attributes included, together with the document's address.
// TextAt is used, so assigning null passes the text "null".
duk_ret_t SetCookie(duk_context* context) {
  inet::SetScriptCookie(WideToUtf8(Html(ThisDocument(context)).url()), TextAt(context, 0));
  return 0;
}

// Cuts the host out of the address in steps. With "u@host:81/a" after the "://", the path goes
// first and leaves "u@host:81", then the user part, leaving "host:81", then the port, leaving
// "host". An address without "://", such as about:blank, gives "".
duk_ret_t GetDomain(duk_context* context) {
  const std::u16string url = Html(ThisDocument(context)).url();
  const std::size_t start = url.find(u"://");
  if (start == std::u16string::npos) return ReturnText(context, "");
  std::u16string host = url.substr(start + 3);
  // Path, query and fragment must go before the searches for "@" and ":", since either character
  // may also occur in them. When none of the three is there, npos keeps the whole text.
  host = host.substr(0, host.find_first_of(u"/?#"));
  host = host.substr(host.find(u'@') == std::u16string::npos ? 0 : host.find(u'@') + 1);
  return ReturnText(context, WideToUtf8(host.substr(0, host.find(u':'))));
}

// Looks at the root's direct children and takes the first match; null when the document has no
// doctype.
Node* Doctype(Node& root) {
  for (const auto& child : root.children()) {
    if (child->type() == NodeType::Doctype) return child.get();
  }
  return nullptr;
}

duk_ret_t GetDoctype(duk_context* context) {
  const Bound self = ThisDocument(context);
  return ReturnNode(context, self.page, Doctype(self.node));
}

// The mere presence of a doctype decides; its name and identifiers are not looked at.
duk_ret_t GetCompatMode(duk_context* context) {
  return ReturnText(context, Doctype(ThisDocument(context).node) ? "CSS1Compat" : "BackCompat");
}

duk_ret_t GetCharacterSet(duk_context* context) {
  ThisDocument(context);
  return ReturnText(context, "UTF-8");
}

duk_ret_t GetContentType(duk_context* context) {
  ThisDocument(context);
  return ReturnText(context, "text/html");
}

duk_ret_t GetVisibilityState(duk_context* context) {
  ThisDocument(context);
  return ReturnText(context, "visible");
}

duk_ret_t GetFalse(duk_context* context) {
  ThisDocument(context);
  duk_push_false(context);
  return 1;
}

// Tag is a pointer used as a template argument, which a string literal cannot be. That is why the
// tag names below are named arrays with static storage.
template <const char* Tag>
duk_ret_t GetTagList(duk_context* context) {
  const Bound self = ThisDocument(context);
  PushLiveList(context, self.page, &self.node, ListKind::TagName, Tag);
  return 1;
}

constexpr char kForm[] = "form";
constexpr char kImage[] = "img";
constexpr char kScript[] = "script";

// Collects the matches at the moment of the call. The lists made from it are static, so a script
// that kept document.links does not see later changes in it, unlike the live lists of forms,
// images and scripts.
std::vector<Node*> ElementsWhere(Node& root, bool (*keep)(const Node&)) {
  std::vector<Node*> found;
  root.ForEachInTree([&](Node& node) {
    if (node.IsElement() && keep(node)) found.push_back(&node);
    return true;
  });
  return found;
}

duk_ret_t GetLinks(duk_context* context) {
  const Bound self = ThisDocument(context);
  // The test is for the attribute's presence, so a link with an empty href counts, while an anchor
  // without one is left out.
  PushStaticList(context, self.page, ElementsWhere(self.node, [](const Node& node) {
                   return (node.IsElement("a") || node.IsElement("area")) && node.FindAttribute("href") != nullptr;
                 }));
  return 1;
}

duk_ret_t GetAnchors(duk_context* context) {
  const Bound self = ThisDocument(context);
  PushStaticList(context, self.page, ElementsWhere(self.node, [](const Node& node) {
                   return node.IsElement("a") && node.FindAttribute("name") != nullptr;
                 }));
  return 1;
}

duk_ret_t GetElementById(duk_context* context) {
  const Bound self = ThisDocument(context);
  return ReturnNode(context, self.page, self.node.ElementById(TextAt(context, 0)));
}

duk_ret_t GetElementsByName(duk_context* context) {
  const Bound self = ThisDocument(context);
  PushLiveList(context, self.page, &self.node, ListKind::Name, TextAt(context, 0));
  return 1;
}

// The first character must be an ASCII letter, "_", ":" or a byte from 0x80 up, which is how any
// non-ASCII character starts in UTF-8; the cast matters because char may be signed. Later
// characters are merely checked against the forbidden set, so "x-item1" passes while "1a", "a b"
// and "" fail.
bool IsValidName(const std::string& name) {
  if (name.empty()) return false;
  const char first = name[0];
  const bool startOk = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_' || first == ':' ||
                       static_cast<unsigned char>(first) >= 0x80;
  return startOk && name.find_first_of(" \t\n\r\f\"'<>/=!?&;()[]{},*+#$%^`|\\~") == std::string::npos;
}

duk_ret_t CreateElement(duk_context* context) {
  const Bound self = ThisDocument(context);
  const std::string name = TextAt(context, 0);
  if (!IsValidName(name)) {
    ThrowError(DUK_ERR_ERROR, "InvalidCharacterError: Failed to execute 'createElement' on 'Document': The tag name "
                              "provided ('" + name + "') is not a valid name.");
  }
  // No parent holds the new node yet, so the page's document takes ownership of it until a script
  // inserts it.
  return ReturnNode(context, self.page, self.page.document().AdoptDetached(Node::Element(name)));
}

// Dropping the namespace argument moves the qualified name to index 0, where CreateElement reads
// it. The namespace itself has no effect on the element.
duk_ret_t CreateElementNs(duk_context* context) {
  duk_remove(context, 0);
  return CreateElement(context);
}

template <NodeType Type>
duk_ret_t CreateNode(duk_context* context) {
  const Bound self = ThisDocument(context);
  // createDocumentFragment is registered with no arguments, so there is no value at index 0 to
  // read for a fragment.
  const std::string text = Type == NodeType::Fragment ? std::string() : TextAt(context, 0);
  return ReturnNode(context, self.page, self.page.document().AdoptDetached(std::make_unique<Node>(Type, text)));
}

// write and writeln go through the document's own object, which keeps the text for the loader.
template <bool Newline>
duk_ret_t Write(duk_context* context) {
  const Bound self = ThisDocument(context);
  std::u16string text;
  // The arguments are joined with nothing between them: write("a", 1) sends "a1". With no
  // arguments an empty text is still sent.
  for (duk_idx_t i = 0, count = duk_get_top(context); i < count; ++i) text += Utf8ToWide(TextAt(context, i));
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_BSTR;
  argument.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  // One positional argument and no named ones. The variant owns the BSTR, which VariantClear frees
  // after the call whether or not it succeeded.
  DISPPARAMS params{&argument, nullptr, 1, 0};
  EXCEPINFO exception{};
  // GetIDsOfNames takes a pointer to non-const characters, so the name is held in a string of its
  // own instead of being passed as a literal.
  std::u16string name = Newline ? u"writeln" : u"write";
  LPOLESTR names[] = {name.data()};
  DISPID id = DISPID_UNKNOWN;
  dom::DocumentObject& document = self.page.document();
  HRESULT hr = document.GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  if (SUCCEEDED(hr)) hr = document.Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &exception, nullptr);
  VariantClear(&argument);
  // The description has to be copied before its BSTR is freed. If the name lookup or the call
  // failed without filling in the exception record, the zeroed record leads to the fixed message.
  const std::string message = exception.bstrDescription ? WideToUtf8(exception.bstrDescription) : "document.write failed";
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrHelpFile);
  // The throw comes last because the variant and the three strings have no destructors; leaving
  // earlier would leak them.
  if (FAILED(hr)) ThrowError(DUK_ERR_ERROR, message);
  return 0;
}

duk_ret_t NothingToDo(duk_context* context) {
  ThisDocument(context);
  return 0;
}

duk_ret_t HasFocus(duk_context* context) {
  ThisDocument(context);
  duk_push_true(context);
  return 1;
}

duk_ret_t ElementFromPoint(duk_context* context) {
  ThisDocument(context);
  duk_push_null(context);
  return 1;
}

// A hidden symbol keeps the object out of reach of ordinary property access by scripts, although
// it is stored on the global.
constexpr const char* kImplementationKey = DUK_HIDDEN_SYMBOL("implementation");

// `this` is the implementation object here, not a node, so the page comes from the owner that
// InstallDocumentMembers passes to DefineMethods.
duk_ret_t CreateHtmlDocument(duk_context* context) {
  PageObjects& page = ThisPage(context);
  page.PushNode(context, page.CreateDocument(NullableTextAt(context, 0)));
  return 1;
}

duk_ret_t HasFeature(duk_context* context) {
  duk_push_true(context);
  return 1;
}

constexpr Method kImplementationMethods[] = {
    {"createHTMLDocument", Safe<CreateHtmlDocument>, 1},
    {"hasFeature", HasFeature, 2},
};

// Reads the one object stored at installation, so repeated reads give the same object.
duk_ret_t GetImplementation(duk_context* context) {
  ThisDocument(context).page.PushGlobal(context);
  duk_get_prop_string(context, -1, kImplementationKey);
  return 1;
}

constexpr Accessor kDocumentAccessors[] = {
    {"implementation", Safe<GetImplementation>, nullptr},
    {"documentElement", Safe<GetDocumentElement>, nullptr},
    {"head", Safe<GetHead>, nullptr},
    {"body", Safe<GetBody>, nullptr},
    {"title", Safe<GetTitle>, Safe<SetTitle>},
    {"readyState", Safe<GetReadyState>, nullptr},
    {"URL", Safe<GetUrl>, nullptr},
    {"documentURI", Safe<GetUrl>, nullptr},
    {"location", Safe<GetLocation>, Safe<SetLocation>},
    {"defaultView", Safe<GetDefaultView>, nullptr},
    {"parentWindow", Safe<GetDefaultView>, nullptr},
    {"activeElement", Safe<GetActiveElement>, nullptr},
    {"referrer", Safe<GetEmpty>, nullptr},
    {"domain", Safe<GetDomain>, nullptr},
    {"cookie", Safe<GetCookie>, Safe<SetCookie>},
    {"doctype", Safe<GetDoctype>, nullptr},
    {"compatMode", Safe<GetCompatMode>, nullptr},
    {"characterSet", Safe<GetCharacterSet>, nullptr},
    {"charset", Safe<GetCharacterSet>, nullptr},
    {"inputEncoding", Safe<GetCharacterSet>, nullptr},
    {"contentType", Safe<GetContentType>, nullptr},
    {"visibilityState", Safe<GetVisibilityState>, nullptr},
    {"hidden", Safe<GetFalse>, nullptr},
    {"forms", Safe<GetTagList<kForm>>, nullptr},
    {"images", Safe<GetTagList<kImage>>, nullptr},
    {"scripts", Safe<GetTagList<kScript>>, nullptr},
    {"links", Safe<GetLinks>, nullptr},
    {"anchors", Safe<GetAnchors>, nullptr},
};

// For a fixed argument count the engine fills in missing arguments with undefined and drops extra
// ones, so those bodies can read their indexes unchecked. With DUK_VARARGS the stack holds just
// what was passed, and Write counts it.
constexpr Method kDocumentMethods[] = {
    {"getElementById", Safe<GetElementById>, 1},
    {"getElementsByName", Safe<GetElementsByName>, 1},
    {"createElement", Safe<CreateElement>, 1},
    {"createElementNS", Safe<CreateElementNs>, 2},
    {"createTextNode", Safe<CreateNode<NodeType::Text>>, 1},
    {"createComment", Safe<CreateNode<NodeType::Comment>>, 1},
    {"createDocumentFragment", Safe<CreateNode<NodeType::Fragment>>, 0},
    {"write", Safe<Write<false>>, DUK_VARARGS},
    {"writeln", Safe<Write<true>>, DUK_VARARGS},
    {"close", Safe<NothingToDo>, 0},
    {"hasFocus", Safe<HasFocus>, 0},
    {"elementFromPoint", Safe<ElementFromPoint>, 2},
};

}  // namespace

void InstallDocumentMembers(duk_context* context, PageObjects& page) {
  AddMembers(context, page, PrototypeKind::Document, kDocumentAccessors, kDocumentMethods);
  duk_push_global_object(context);
  duk_push_object(context);
  DefineMethods(context, -1, kImplementationMethods, &page);
  duk_put_prop_string(context, -2, kImplementationKey);
  duk_pop(context);
}

}  // namespace ombrix::host::page
