// Script-like values for tests of code that receives arguments from page scripts: an
// arguments object answers member -2700 with its values as a SAFEARRAY of VARIANT, the way
// the host's script engine hands an array-like object to COM.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/safearray.h"

namespace ombrix::test {

struct Undefined {};
struct Null {};
// A value that the automation coercion cannot turn into text.
struct Unconvertible {};

using ScriptValue = std::variant<Undefined, Null, bool, int, double, std::u16string, Unconvertible>;

// A VARIANT holding the value; the caller clears it.
VARIANT ToVariant(const ScriptValue& value);

// A new arguments object (one reference for the caller).
IDispatch* NewArgumentsObject(const std::vector<ScriptValue>& values);

// What the page's wrapper passes as psarray: a one-element SAFEARRAY holding the object.
// Owns the array and releases it.
class ScriptCall {
 public:
  explicit ScriptCall(const std::vector<ScriptValue>& values);
  ~ScriptCall();
  ScriptCall(const ScriptCall&) = delete;
  ScriptCall& operator=(const ScriptCall&) = delete;
  SAFEARRAY* array() const { return m_array; }

 private:
  SAFEARRAY* m_array;
};

}  // namespace ombrix::test
