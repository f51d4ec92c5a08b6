// Values the page describes (see native_object_script.h) as automation values: primitives as
// the built-in engine gives them (integral numbers in range VT_I4, other numbers VT_R8,
// strings VT_BSTR, booleans VT_BOOL, undefined VT_EMPTY, null VT_NULL) and objects as
// automation objects over the page's handle: DISPID_VALUE is the object's text, member -2700
// its elements when array-like, other names its properties, read from the page when asked.
//
// Thread: the objects are made and used on the window's thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/com/dispatch.h"

namespace ombrix::host::chromium {

// How an object reaches what the page keeps for it.
class RemoteObjectOwner {
 public:
  virtual ~RemoteObjectOwner() = default;
  // The description of the property `name` of the page's object kept under id in that
  // execution context; empty when it cannot be read.
  virtual std::string ReadProperty(int contextId, long long id, std::u16string_view name) = 0;
  // The object is no longer used: the page lets go of it.
  virtual void Release(int contextId, long long id) = 0;
};

// The described value as a VARIANT (the caller clears it); objects keep owner.
void VariantFromDescription(std::string_view description, const std::shared_ptr<RemoteObjectOwner>& owner,
                            int contextId, VARIANT* out);

}  // namespace ombrix::host::chromium
