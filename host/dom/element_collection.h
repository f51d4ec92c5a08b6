// IHTMLElementCollection over the elements found at the moment it was made (a snapshot):
// item by index, or by id or name, and tags() for a sub-collection by tag name. Scripts may
// also index it with numbers.
#pragma once

#include <vector>

#include "host/dom/dispatch_members.h"
#include "host/dom/dom_node.h"
#include "platform/com/com_ptr.h"
#include "platform/com/object.h"
#include "platform/interfaces/mshtml.h"

namespace ombrix::dom {

class DocumentObject;

class ElementCollection : public com::ComObjectRoot<com::ApartmentThreaded>,
                          public DispatchImpl<ElementCollection, IHTMLElementCollection> {
 public:
  using Interfaces = com::InterfaceList<IHTMLElementCollection, IDispatch>;

  ElementCollection(DocumentObject* document, std::vector<Node*> nodes);

  static HRESULT Create(DocumentObject* document, std::vector<Node*> nodes, IHTMLElementCollection** out);

  HRESULT toString(BSTR* text) override;
  HRESULT get_length(LONG* length) override;
  HRESULT item(VARIANT name, VARIANT index, IDispatch** element) override;
  HRESULT tags(VARIANT tagName, IDispatch** elements) override;

  static std::span<const DispatchMember> Members();
  static constexpr bool kIndexable = true;
  IDispatch* DispatchSelf() { return static_cast<IHTMLElementCollection*>(this); }
  HRESULT InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);

 private:
  HRESULT ElementAt(std::size_t position, IDispatch** element);

  com::ComPtr<IHTMLDocument2> m_documentReference;  // keeps the nodes alive
  DocumentObject* m_document;
  std::vector<Node*> m_nodes;
};

}  // namespace ombrix::dom
