// A COM object seen from scripts: a proxy whose property reads, writes and calls go through
// the object's IDispatch (GetIDsOfNames, then Invoke). A member that cannot be read as a
// property is offered as a method. The proxy keeps one reference until it is collected.
#pragma once

#include "host/script/engine_state.h"

namespace ombrix::host::script {

void pushComObject(ScriptHeap::State& state, duk_context* context, IDispatch* object);
// The COM object behind a proxy at index, or null when the value is no such proxy.
IDispatch* comObjectAt(ScriptHeap::State& state, duk_context* context, duk_idx_t index);

}  // namespace ombrix::host::script
