/*
 * Walks a browser's document and passes an entry to the sink for the page's markup and for each
 * external JavaScript file that can be fetched. A page comes first, then its frames, then its
 * scripts; frames go through the same walk, so their entries precede the scripts of the page
 * around them. A part that cannot be read is left out and the walk goes on, but a document without
 * a readable address is skipped together with its frames and scripts. Entries are handed over as
 * they are made, and the sink owns them.
 */
#include "addon/panel/document_collection.h"

#include "addon/panel/script_source.h"
#include "platform/com/com_ptr.h"
#include "platform/com/enum_unknown.h"
#include "platform/com/ole_container.h"
#include "platform/com/variant.h"
#include "platform/framework/com_bstr.h"
#include "platform/interfaces/mshtml.h"

namespace {

using ombrix::com::ComPtr;

// Null when nothing is loaded or when the browser shows something other than HTML. The last query
// is not checked because a failure leaves the pointer null, which the caller tests.
ComPtr<IHTMLDocument2> DocumentOf(IWebBrowser2* browser) {
  ComPtr<IDispatch> dispatch;
  if (FAILED(browser->get_Document(dispatch.ReleaseAndGetAddressOf())) || !dispatch) return nullptr;
  ComPtr<IHTMLDocument2> document;
  dispatch->QueryInterface(IID_PPV_ARGS(document.ReleaseAndGetAddressOf()));
  return document;
}

std::unique_ptr<CDocumentEntry> Entry(std::u16string_view name, std::u16string text, SourceFormat format) {
  auto entry = std::make_unique<CDocumentEntry>();
  entry->m_strName = name;
  entry->m_strText = std::move(text);
  entry->m_nFormat = format;
  return entry;
}

// outerHTML is written from the current element tree, so the text includes changes made by scripts
// and can differ from what the server sent.
void AddPage(IHTMLDocument2* document, std::u16string_view url, const DocumentSink& add) {
  ComPtr<IHTMLDocument3> document3;
  if (FAILED(document->QueryInterface(IID_PPV_ARGS(document3.ReleaseAndGetAddressOf()))) || !document3) return;
  ComPtr<IHTMLElement> root;
  if (FAILED(document3->get_documentElement(root.ReleaseAndGetAddressOf())) || !root) return;
  CComBSTR markup;
  if (SUCCEEDED(root->get_outerHTML(&markup)) && markup.Length() > 0)
    add(Entry(url, std::u16string(markup.View()), SourceFormat::Html));
}

// Frames are found as embedded objects of the document that are browsers themselves.
void AddFrames(IHTMLDocument2* document, const DocumentSink& add) {
  ComPtr<IOleContainer> container;
  if (FAILED(document->QueryInterface(IID_PPV_ARGS(container.ReleaseAndGetAddressOf()))) || !container) return;
  ComPtr<IEnumUnknown> embeddings;
  if (FAILED(container->EnumObjects(OLECONTF_EMBEDDINGS, embeddings.ReleaseAndGetAddressOf())) || !embeddings) return;
  for (;;) {
    ComPtr<IUnknown> object;
    ULONG fetched = 0;
    // Anything but exactly one fetched object ends the walk, including the normal end of the list.
    if (embeddings->Next(1, object.ReleaseAndGetAddressOf(), &fetched) != S_OK || fetched != 1) return;
    ComPtr<IWebBrowser2> frame;
    // Other embedded objects, such as plug-ins, do not offer IWebBrowser2 and are passed over. The
    // call recurses, so nested frames are reached at any depth.
    if (object && SUCCEEDED(object->QueryInterface(IID_PPV_ARGS(frame.ReleaseAndGetAddressOf()))) && frame)
      CollectDocuments(frame.Get(), add);
  }
}

// The collection takes a name or number and an index; the number is given for both, which selects
// by position. Null if the item is gone or is not a script element.
ComPtr<IHTMLScriptElement> ScriptAt(IHTMLElementCollection* scripts, LONG index) {
  VARIANT position;
  VariantInit(&position);
  position.vt = VT_I4;
  position.lVal = index;
  ComPtr<IDispatch> item;
  if (FAILED(scripts->item(position, position, item.ReleaseAndGetAddressOf())) || !item) return nullptr;
  ComPtr<IHTMLScriptElement> script;
  item->QueryInterface(IID_PPV_ARGS(script.ReleaseAndGetAddressOf()));
  return script;
}

// A type attribute decides alone; the language is looked at only when the type is empty. A script
// with neither is judged on two empty strings.
bool IsJavaScriptElement(IHTMLScriptElement* script) {
  CComBSTR type;
  if (FAILED(script->get_type(&type))) return false;
  if (type.Length() > 0) return IsJavaScriptScript(type.View(), {});
  ComPtr<IHTMLElement> element;
  if (FAILED(script->QueryInterface(IID_PPV_ARGS(element.ReleaseAndGetAddressOf()))) || !element) return false;
  CComBSTR language;
  if (FAILED(element->get_language(&language))) return false;
  return IsJavaScriptScript({}, language.View());
}

void AddScript(IHTMLScriptElement* script, const std::u16string& base, const DocumentSink& add) {
  if (!IsJavaScriptElement(script)) return;
  CComBSTR src;
  // Inline scripts have no src and get no entry of their own; their code is already part of the
  // page's markup.
  if (FAILED(script->get_src(&src)) || src.Length() == 0) return;
  const std::u16string name(src.View());
  std::u16string text;
  // The entry is named by src as written in the page, while the base address serves to fetch it.
  if (FetchScriptSource(base, name, text)) add(Entry(name, std::move(text), SourceFormat::JavaScript));
}

void AddScripts(IHTMLDocument2* document, const DocumentSink& add) {
  ComPtr<IHTMLElementCollection> scripts;
  if (FAILED(document->get_scripts(scripts.ReleaseAndGetAddressOf())) || !scripts) return;
  // Determined once per document, since a frame can have a different base from the page around it.
  std::u16string base;
  GetDocumentBaseUrl(document, base);
  LONG count = 0;
  if (FAILED(scripts->get_length(&count))) return;
  for (LONG i = 0; i < count; ++i) {
    if (ComPtr<IHTMLScriptElement> script = ScriptAt(scripts.Get(), i)) AddScript(script.Get(), base, add);
  }
}

}  // namespace

void CollectDocuments(IWebBrowser2* browser, const DocumentSink& add) {
  ComPtr<IHTMLDocument2> document = DocumentOf(browser);
  if (!document) return;
  CComBSTR url;
  if (FAILED(document->get_URL(&url))) return;
  AddPage(document.Get(), url.View(), add);
  AddFrames(document.Get(), add);
  AddScripts(document.Get(), add);
}
