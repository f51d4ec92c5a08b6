// Whether a text compiles as eval code, checked on a heap of its own (so that the page's heap,
// which may be stopped in a break, is not touched). Safe from any thread.
#pragma once

#include <string_view>

namespace ombrix::host::script {

bool compilesAsEvalCode(std::u16string_view text);

}  // namespace ombrix::host::script
