// Protected steps on the engine's stack for the host's C++ code: none of them lets an engine
// error unwind through C++ frames; each answers false and leaves the error on the stack.
#pragma once

#include "duktape.h"

namespace ombrix::host::script {

// [... object key] -> [... value]
bool safeGetProperty(duk_context* context);
// [... object key value] -> [...]
bool safePutProperty(duk_context* context);
// [... object key] -> [... boolean]
bool safeHasProperty(duk_context* context);
// Throws an Error whose message is the string at the top (never returns).
duk_ret_t throwMessage(duk_context* context);

}  // namespace ombrix::host::script
