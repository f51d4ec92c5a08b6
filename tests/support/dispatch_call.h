// Late-bound calls as a script engine makes them: names resolved with GetIDsOfNames, then
// Invoke with the arguments in reverse order.
#pragma once

#include <string>
#include <vector>

#include "platform/com/dispatch.h"

namespace ombrix::test {

// Calls a method; the arguments are given in call order and stay owned by the caller.
HRESULT CallMethod(IDispatch* object, const std::u16string& name, std::vector<VARIANT> arguments,
                   VARIANT* result = nullptr);
// Reads a property into a new text; empty when it fails.
std::u16string GetTextProperty(IDispatch* object, const std::u16string& name);

}  // namespace ombrix::test
