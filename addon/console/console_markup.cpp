/*
 * Finds the element that stands for a script object and returns a copy of its HTML. OuterMarkupOf
 * asks ElementOf, which tries the node as an element and then goes through DocumentOf to the root
 * element; node must not be null.
 */
#include "addon/console/console_markup.h"

#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/interfaces/mshtml.h"

namespace {

using ombrix::com::ComPtr;

ComPtr<IHTMLDocument2> DocumentOf(IDispatch* node) {
  ComPtr<IHTMLDocument2> document;
  ComPtr<IHTMLWindow2> window;
  if (SUCCEEDED(node->QueryInterface(IID_PPV_ARGS(window.ReleaseAndGetAddressOf()))) && window)
    window->get_document(document.ReleaseAndGetAddressOf());
  // Reached with no document when the node is no window or its window gave none.
  if (!document) node->QueryInterface(IID_PPV_ARGS(document.ReleaseAndGetAddressOf()));
  return document;
}

ComPtr<IHTMLElement> ElementOf(IDispatch* node) {
  ComPtr<IHTMLElement> element;
  if (SUCCEEDED(node->QueryInterface(IID_PPV_ARGS(element.ReleaseAndGetAddressOf()))) && element) return element;
  ComPtr<IHTMLDocument2> document = DocumentOf(node);
  if (!document) return nullptr;
  ComPtr<IHTMLDocument3> root;
  if (SUCCEEDED(document->QueryInterface(IID_PPV_ARGS(root.ReleaseAndGetAddressOf()))) && root)
    root->get_documentElement(element.ReleaseAndGetAddressOf());
  return element;
}

}  // namespace

std::optional<std::u16string> OuterMarkupOf(IDispatch* node) {
  ComPtr<IHTMLElement> element = ElementOf(node);
  if (!element) return std::nullopt;
  BSTR markup = nullptr;
  if (FAILED(element->get_outerHTML(&markup))) return std::nullopt;
  // A null string from a successful call becomes empty text, which differs from the nullopt of a
  // failure.
  std::u16string text(markup ? markup : u"", SysStringLen(markup));
  SysFreeString(markup);
  return text;
}
