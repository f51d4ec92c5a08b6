/*
 * Builds browser objects around a document without opening a window. PageBrowser parses the markup
 * into a document, attaches the frames' browsers to it and passes it on to DocumentBrowser, which
 * wraps it in a DocumentOnlyBrowser. That object holds a reference to the document for as long as
 * it lives.
 */
#include "tests/support/document_browser.h"

#include "host/dom/document_object.h"
#include "host/script/host_com_module.h"
#include "platform/com/object.h"
#include "tests/support/web_browser_stub.h"

namespace ombrix::test {
namespace {

class DocumentOnlyBrowser : public com::ComObjectRoot<com::ApartmentThreaded>, public WebBrowserStub {
 public:
  using Interfaces = com::InterfaceList<IWebBrowser2, com::Via<IDispatch, IWebBrowser2>>;
  explicit DocumentOnlyBrowser(com::ComPtr<IHTMLDocument2> document) : m_document(std::move(document)) {}
  // The caller receives a reference of its own and must release it; without a document the out
  // pointer is null and the call fails.
  HRESULT get_Document(IDispatch** document) override {
    *document = m_document.Get();
    if (*document) (*document)->AddRef();
    return *document ? S_OK : E_FAIL;
  }

 private:
  com::ComPtr<IHTMLDocument2> m_document;
};

}  // namespace

com::ComPtr<IWebBrowser2> DocumentBrowser(com::ComPtr<IHTMLDocument2> document) {
  com::ComPtr<IWebBrowser2> browser;
  com::ComObject<DocumentOnlyBrowser>::CreateInstance(host::hostComModule(), nullptr, IID_IWebBrowser2,
                                                      browser.ReleaseAndGetVoidAddress(), std::move(document));
  return browser;
}

com::ComPtr<IWebBrowser2> PageBrowser(const char16_t* url, const char* markup,
                                      std::vector<com::ComPtr<IWebBrowser2>> frames) {
  com::ComPtr<IHTMLDocument2> document = dom::DocumentObject::Create(url, markup);
  // The document takes its embedded objects as IUnknown, so each browser pointer is converted, in
  // the same order.
  std::vector<com::ComPtr<IUnknown>> embedded(frames.begin(), frames.end());
  dom::DocumentObject::From(document.Get())->SetEmbeddedObjects(std::move(embedded));
  return DocumentBrowser(document);
}

}  // namespace ombrix::test
