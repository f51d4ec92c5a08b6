// Turns a console call's argument list into the entry's text: the first argument is a
// printf-like format whose %d %f %i %o %s each take the next argument; the arguments left
// over follow, one blank before each.
#pragma once

#include <optional>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/locale.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"

// The automation coercion to text; nothing when the value has no text form.
std::optional<std::u16string> ValueToText(const VARIANT& value);

// The script passes one argument object whose member -2700 yields the argument array. No
// text means no entry is logged; a conversion failure returns the text built before it.
std::optional<std::u16string> FormatArguments(SAFEARRAY* psarray);
