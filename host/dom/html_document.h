// A parsed page: its tree, its address, and the lookups that the browser and the object model
// need (root, head, body, title, base address, scripts, frames).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/dom/dom_node.h"

namespace ombrix::dom {

class HtmlDocument {
 public:
  // bytes are the body as fetched: UTF-8 when valid, else Windows-1252.
  HtmlDocument(std::u16string url, std::string_view bytes);

  const std::u16string& url() const { return m_url; }
  // The page moved to another fragment of its address.
  void SetUrl(std::u16string url) { m_url = std::move(url); }
  Node& root() { return *m_root; }
  Node* documentElement() const;
  Node* head() const;
  Node* body() const;  // the body, or the frameset of a frame page
  std::string title() const;
  void SetTitle(const std::string& title);
  // The href of the first BASE element resolved against the page's address, else the address.
  std::u16string BaseUrl() const;
  // Where a link leads by its target attribute, else by the first base element's (names
  // such as "_top" or a frame's; "" for its own frame).
  std::u16string LinkTarget(const Node& link) const;
  std::u16string BaseTarget() const;
  std::vector<Node*> Scripts() const;
  // FRAME and IFRAME elements in document order.
  std::vector<Node*> FrameElements() const;

 private:
  std::u16string m_url;
  std::unique_ptr<Node> m_root;
};

// Whether a SCRIPT element is JavaScript by its type and language attributes: a type, when
// given, must be a JavaScript one; else a language, when given, must begin with javascript or
// jscript; neither given means JavaScript.
bool IsJavaScriptElement(const Node& script);

}  // namespace ombrix::dom
