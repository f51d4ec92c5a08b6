// The markup that console.dirxml shows: an element's outer HTML; for a window or a document,
// that of the document's root element.
#pragma once

#include <optional>
#include <string>

#include "platform/com/dispatch.h"

std::optional<std::u16string> OuterMarkupOf(IDispatch* node);
