// The text of a fetched body: UTF-8 when it is valid UTF-8 (a byte-order mark is dropped),
// else the ANSI code page (Windows-1252), which is what pages without a declared charset get.
#pragma once

#include <string>
#include <string_view>

namespace ombrix::inet {

std::u16string DecodeBody(std::string_view bytes);

}  // namespace ombrix::inet
