// The rich edit's embedded objects as its OLE interface reaches them, through the window.
#pragma once

#include <memory>
#include <vector>

#include "platform/controls/rich_edit_document.h"

struct IRichEditOle;

namespace ombrix::controls::rich {

struct PlacedObject {
  std::size_t position;
  std::shared_ptr<Embedded> object;
};

// Puts object at position of the rich edit (REO_CP_SELECTION: in place of the selection) in
// the format typed text would take there, with the caret after it. E_INVALIDARG for another
// negative position, E_UNEXPECTED when edit is no longer a rich edit, E_FAIL when its text
// limit leaves no room.
HRESULT InsertEmbedded(HWND edit, LONG position, std::shared_ptr<Embedded> object);
// The objects of the rich edit in text order; none when edit is no longer a rich edit.
std::vector<PlacedObject> EmbeddedObjects(HWND edit);
// A new OLE interface over the rich edit; it holds the window's handle only, so calls made
// after the window is gone fail instead of reaching it.
HRESULT CreateRichEditOle(HWND edit, IRichEditOle** ole);

}  // namespace ombrix::controls::rich
