// The page's side of the objects the host puts on a window: a script, run before the page's
// own in every document, that defines `__ombrixNative`. Its `define(name, properties)` makes
// window[name] an object whose properties are the values read when it was put and whose
// methods send the call (the frame's path, the object's name, the method, the arguments) to
// the binding as JSON, without waiting. Arguments are described by value: primitives as they
// are, objects with their text, their elements when array-like, their markup when a node,
// and an id under which the page keeps them for later reads (`property(id, name)`) until the
// host lets them go (`release(id)`). The engine's own console is taken away, as in the
// browsers the add-on was written for, so that the add-on's wrapper installs its console.
#pragma once

#include <string>
#include <string_view>

namespace ombrix::host::chromium {

// The name of the binding the calls go to.
inline constexpr char kNativeCallBinding[] = "__ombrixCall";

std::string NativeObjectsScript();
// propertiesJson: a JSON object of the values of the object's properties.
std::string DefineNativeObjectScript(std::string_view name, std::string_view propertiesJson);

}  // namespace ombrix::host::chromium
