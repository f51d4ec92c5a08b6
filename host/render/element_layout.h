// What the object model reads of a page's layout (offsetWidth, clientHeight,
// getBoundingClientRect, scrollTop, getComputedStyle, ...): the boxes and the style of its
// elements as the window's document view lays the page out at the view's size, shown or not.
//
// Thread: a document, its view and its scripts share the window's thread; so does this table.
#pragma once

#include <optional>
#include <string>

namespace ombrix::dom {
class HtmlDocument;
class Node;
}  // namespace ombrix::dom

namespace ombrix::host::render {

// An element's border box in the page's pixels (from the top left of the whole page).
struct ElementBox {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int borderLeft = 0, borderTop = 0, borderRight = 0, borderBottom = 0;
};

class ElementLayout {
 public:
  // Lays the page out first when it changed; nothing for an element without a box.
  virtual std::optional<ElementBox> BoxOf(const dom::Node& element) = 0;
  // The value of a CSS property for an element as the layout applied its style sheets
  // (colours as rgb(), sizes in pixels from its box); nothing where the layout has none.
  virtual std::optional<std::string> StyleOf(const dom::Node& element, const std::string& property) = 0;
  virtual int scrollTop() const = 0;
  virtual int viewWidth() const = 0;
  virtual int viewHeight() const = 0;

 protected:
  ~ElementLayout() = default;
};

// The layout of a document that a view of this thread shows, or nullptr.
ElementLayout* LayoutOf(const dom::HtmlDocument& document);

}  // namespace ombrix::host::render
