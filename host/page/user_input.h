// The user's mouse and keys at a page's document view, as the page's DOM events: mouse events
// at the element under the mouse (over and out as it moves between elements, click where a
// press and its release meet, dblclick after a double click's release), key events at the
// focused element. The page's own actions follow unless a listener cancels: a press moves the
// focus to the field (or link) under it, typing edits the focused text field (input on each
// change, change when it loses the focus or on Enter), a click toggles checkboxes.
//
// Thread: the page's (the window's).
#pragma once

#include "host/render/view_input.h"

namespace ombrix::host::page {

// Answers whether the view may go on with its own action (see render::ViewInputHandler); for
// a document without a live page, true.
bool DeliverViewInput(const dom::HtmlDocument& document, const render::ViewInput& input);

}  // namespace ombrix::host::page
