// Values between the engine and COM (engine's own files only). Numbers become VT_I4 when
// integral and in range, else VT_R8; strings VT_BSTR; booleans VT_BOOL; undefined VT_EMPTY;
// null VT_NULL; script objects VT_DISPATCH (a ScriptObject). COM objects appear to scripts
// as objects whose members are reached through IDispatch.
#pragma once

#include "host/script/engine_state.h"
#include "platform/com/dispatch.h"

namespace ombrix::host::script {

// Pushes the script form of a value.
void pushVariant(ScriptHeap::State& state, duk_context* context, const VARIANT& value);
// The COM form of the value at index; the caller owns it (VariantClear).
void toVariant(ScriptHeap::State& state, duk_context* context, duk_idx_t index, VARIANT* value);
// The heap state of a context (every context of a heap shares it).
ScriptHeap::State& stateOf(duk_context* context);

}  // namespace ombrix::host::script
