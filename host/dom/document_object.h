// The COM face of a parsed page: IHTMLDocument2 and IHTMLDocument3 over an HtmlDocument, and
// IOleContainer listing the browser objects of its frames and inline frames. Element objects
// are made on demand, one per node (the same node always answers the same object while that
// object lives). Nodes that leave the tree (innerHTML) are kept until the document goes, so
// element objects never point at freed nodes. Used on its window's thread only.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "host/dom/dispatch_members.h"
#include "host/dom/html_document.h"
#include "platform/com/com_ptr.h"
#include "platform/com/object.h"
#include "platform/com/ole_container.h"
#include "platform/interfaces/mshtml.h"

namespace ombrix::dom {

class ElementObjectBase;

class DocumentObject : public com::ComObjectRoot<com::ApartmentThreaded>,
                       public DispatchImpl<DocumentObject, IHTMLDocument2, IHTMLDocument3>,
                       public IOleContainer {
 public:
  using Interfaces = com::InterfaceList<IHTMLDocument2, IHTMLDocument3, com::Via<IDispatch, IHTMLDocument2>,
                                        IHTMLDocument, IOleContainer, IParseDisplayName>;

  explicit DocumentObject(std::unique_ptr<HtmlDocument> document);
  ~DocumentObject();

  static com::ComPtr<IHTMLDocument2> Create(std::u16string url, std::string_view bytes);
  // The implementation behind a document interface that this class made.
  static DocumentObject* From(IHTMLDocument2* document) { return static_cast<DocumentObject*>(document); }

  HtmlDocument& document() { return *m_document; }
  // The element object of node (an element of this document), made on first use.
  com::ComPtr<IHTMLElement> ElementFor(Node* node);
  // Moves node's children out of the tree, keeping them alive with the document.
  void DetachChildren(Node& node);
  // Takes node's children out of the tree: those that an element object stands for, or that
  // hold one below them, stay alive with the document; the others are freed. For a document
  // whose whole content is replaced again and again (another engine's live one).
  void DropChildren(Node& node);
  // A node made for this document (createElement), kept until it is placed in the tree.
  Node* AdoptDetached(std::unique_ptr<Node> node);
  // Takes node out of wherever it is (the tree or the detached ones); null when not found.
  std::unique_ptr<Node> TakeNode(Node* node);
  void Forget(const Node* node) { m_elements.erase(node); }
  // The node of an element object that this document made, or null.
  Node* NodeOf(const IHTMLElement* element) const;

  // What IOleContainer::EnumObjects lists: one browser object per frame, in document order.
  void SetEmbeddedObjects(std::vector<com::ComPtr<IUnknown>> objects) { m_embedded = std::move(objects); }
  // The window showing this document (not referenced; the window clears it when it goes).
  void SetWindow(IHTMLWindow2* window) { m_window = window; }
  IHTMLWindow2* window() const { return m_window; }

  // IHTMLDocument / IHTMLDocument2
  HRESULT get_Script(IDispatch** script) override;
  HRESULT get_all(IHTMLElementCollection** all) override;
  HRESULT get_body(IHTMLElement** body) override;
  HRESULT get_scripts(IHTMLElementCollection** scripts) override;
  HRESULT put_title(BSTR title) override;
  HRESULT get_title(BSTR* title) override;
  HRESULT get_readyState(BSTR* state) override;
  HRESULT get_frames(IHTMLFramesCollection2** frames) override;
  HRESULT get_URL(BSTR* url) override;
  HRESULT get_location(IHTMLLocation** location) override;
  HRESULT get_parentWindow(IHTMLWindow2** window) override;
  HRESULT createElement(BSTR tagName, IHTMLElement** element) override;
  HRESULT toString(BSTR* text) override;
  // IHTMLDocument3
  HRESULT get_documentElement(IHTMLElement** root) override;
  HRESULT getElementsByName(BSTR name, IHTMLElementCollection** elements) override;
  HRESULT getElementById(BSTR id, IHTMLElement** element) override;
  HRESULT getElementsByTagName(BSTR tagName, IHTMLElementCollection** elements) override;
  // IOleContainer
  HRESULT ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) override { return E_NOTIMPL; }
  HRESULT EnumObjects(DWORD flags, IEnumUnknown** objects) override;
  HRESULT LockContainer(BOOL) override { return S_OK; }

  // Late binding (DispatchImpl)
  static std::span<const DispatchMember> Members();
  static constexpr bool kIndexable = false;
  IDispatch* DispatchSelf() { return static_cast<IHTMLDocument2*>(this); }
  HRESULT InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);

  // The ready state text ("loading", "interactive", "complete").
  void SetReadyState(std::u16string state) { m_readyState = std::move(state); }
  const std::u16string& readyState() const { return m_readyState; }

  // document.write and writeln. While one of the page's scripts runs (between BeginScript and
  // EndScript) the text is kept for the loader, which places it after the script; after the
  // page has loaded a write would have to replace the whole document under its running
  // scripts, and is refused with an error in the calling script instead. close() has nothing
  // to close and does nothing.
  void BeginScript() { m_scriptRunning = true; }
  // Ends the script's turn and answers what it wrote (UTF-8).
  std::string EndScript();
  HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError) override;

 private:
  HRESULT ReturnCollection(std::vector<Node*> nodes, IHTMLElementCollection** out);
  std::vector<Node*> ElementsNamed(const std::string& name) const;
  // A and AREA elements with an href, in document order.
  std::vector<Node*> Links() const;

  std::unique_ptr<HtmlDocument> m_document;
  std::vector<std::unique_ptr<Node>> m_detached;
  std::unordered_map<const Node*, ElementObjectBase*> m_elements;
  std::vector<com::ComPtr<IUnknown>> m_embedded;
  IHTMLWindow2* m_window = nullptr;
  std::u16string m_readyState = u"complete";
  bool m_scriptRunning = false;
  std::string m_written;
};

}  // namespace ombrix::dom
