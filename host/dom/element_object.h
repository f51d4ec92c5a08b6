// The COM face of one element: IHTMLElement for every element, plus IHTMLScriptElement for
// SCRIPT and IHTMLBaseElement for BASE elements (other elements refuse those interfaces).
// An element object keeps its document alive, so its node stays valid.
#pragma once

#include "host/dom/dispatch_members.h"
#include "host/dom/dom_node.h"
#include "platform/com/com_ptr.h"
#include "platform/com/object.h"
#include "platform/interfaces/mshtml.h"

namespace ombrix::dom {

class DocumentObject;

// Holds what ties an element object to its document: the document, the node, and the call to
// Forget when the object ends. It has no COM interface of its own; AsElement leads from here to
// the object's IHTMLElement.
class ElementObjectBase {
 public:
  virtual ~ElementObjectBase();
  virtual IHTMLElement* AsElement() = 0;
  Node& node() const { return *m_node; }

 protected:
  ElementObjectBase(DocumentObject* document, Node* node);

  com::ComPtr<IHTMLDocument2> m_documentReference;
  // The same document by its class, for calls that IHTMLDocument2 does not offer; it is valid only
  // because m_documentReference holds the object.
  DocumentObject* m_document;
  // Owned by the document, in the tree or detached from it, and not by this object. It must not be
  // null, since Create reads its tag.
  Node* m_node;
};

// Implements all three interfaces in each object, but an object answers only those that the
// ElementOf list names. Members, kIndexable, DispatchSelf and InvokeMember are the hooks it gives
// to DispatchImpl.
class ElementImpl : public com::ComObjectRoot<com::ApartmentThreaded>,
                    public ElementObjectBase,
                    public DispatchImpl<ElementImpl, IHTMLElement, IHTMLScriptElement, IHTMLBaseElement> {
 public:
  ElementImpl(DocumentObject* document, Node* node) : ElementObjectBase(document, node) {}

  // Makes the object of the right kind for node.
  static HRESULT Create(DocumentObject* document, Node* node, IHTMLElement** out);
  // Returns the pointer without AddRef, so the caller must not release it unless it adds a
  // reference.
  IHTMLElement* AsElement() override { return this; }

  // IHTMLElement
  HRESULT setAttribute(BSTR name, VARIANT value, LONG flags) override;
  HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) override;
  HRESULT removeAttribute(BSTR name, LONG flags, VARIANT_BOOL* removed) override;
  HRESULT put_className(BSTR name) override;
  HRESULT get_className(BSTR* name) override;
  HRESULT put_id(BSTR id) override;
  HRESULT get_id(BSTR* id) override;
  HRESULT get_tagName(BSTR* tagName) override;
  HRESULT get_parentElement(IHTMLElement** parent) override;
  HRESULT get_document(IDispatch** document) override;
  HRESULT put_language(BSTR language) override;
  HRESULT get_language(BSTR* language) override;
  HRESULT toString(BSTR* text) override;
  HRESULT put_innerHTML(BSTR markup) override;
  HRESULT get_innerHTML(BSTR* markup) override;
  HRESULT put_innerText(BSTR text) override;
  HRESULT get_innerText(BSTR* text) override;
  HRESULT get_outerHTML(BSTR* markup) override;
  HRESULT get_children(IDispatch** children) override;
  HRESULT get_all(IDispatch** all) override;
  // IHTMLScriptElement
  HRESULT put_src(BSTR src) override;
  HRESULT get_src(BSTR* src) override;
  HRESULT put_text(BSTR text) override;
  HRESULT get_text(BSTR* text) override;
  HRESULT put_defer(VARIANT_BOOL defer) override;
  HRESULT get_defer(VARIANT_BOOL* defer) override;
  // The answer is a constant "complete" and does not follow any loading state.
  HRESULT get_readyState(BSTR* state) override;
  HRESULT put_type(BSTR type) override;
  HRESULT get_type(BSTR* type) override;
  // IHTMLBaseElement (href also serves IHTMLScriptElement's src-less siblings)
  HRESULT put_href(BSTR href) override;
  HRESULT get_href(BSTR* href) override;
  HRESULT put_target(BSTR target) override;
  HRESULT get_target(BSTR* target) override;

  static std::span<const DispatchMember> Members();
  static constexpr bool kIndexable = false;
  // Each of the three interfaces brings its own IDispatch base, so a direct conversion would be
  // ambiguous; the IHTMLElement one is used, the same that ElementOf's list names.
  IDispatch* DispatchSelf() { return static_cast<IHTMLElement*>(this); }
  HRESULT InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);

 private:
  HRESULT GetAttributeText(std::string_view name, BSTR* out) const;
  HRESULT SetAttributeText(std::string_view name, BSTR value);
  // AppendChild and RemoveChild are not interface methods: scripts reach them by name through
  // InvokeMember, which passes on the raw argument, and that may be null.
  HRESULT AppendChild(const VARIANT* child, VARIANT* result);
  HRESULT RemoveChild(const VARIANT* child, VARIANT* result);
};

// The concrete kinds: which interfaces each answers.
template <class... Extra>
class ElementOf : public ElementImpl {
 public:
  using Interfaces = com::InterfaceList<IHTMLElement, com::Via<IDispatch, IHTMLElement>, Extra...>;
  using ElementImpl::ElementImpl;
};

}  // namespace ombrix::dom
