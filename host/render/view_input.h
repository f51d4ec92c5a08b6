// The user's mouse and keys at a document view, as the view hands them to the page: the
// element under the mouse found on the view's layout, and where the mouse is.
//
// Thread: the view's (the window's).
#pragma once

#include <functional>

namespace ombrix::dom {
class HtmlDocument;
class Node;
}  // namespace ombrix::dom

namespace ombrix::host::render {

struct ViewInput {
  enum class Kind { MouseMove, ButtonDown, ButtonUp, DoubleClick, KeyDown, KeyUp, Character };
  Kind kind = Kind::MouseMove;
  const dom::Node* target = nullptr;  // the mouse's: the innermost element under it (null: none)
  int clientX = 0, clientY = 0;  // in the view
  int pageX = 0, pageY = 0;      // in the whole page
  int screenX = 0, screenY = 0;
  int button = 0;     // 0 left, 1 middle, 2 right
  unsigned key = 0;   // the keys': the virtual key, or the UTF-16 unit of a Character
  bool ctrl = false, shift = false, alt = false;
};

// Answers whether the view may go on with its own action for the input (follow the link
// clicked, scroll by the key): false once the page cancelled it or used it itself.
using ViewInputHandler = std::function<bool(const dom::HtmlDocument& document, const ViewInput& input)>;

}  // namespace ombrix::host::render
