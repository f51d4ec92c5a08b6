// Shared steps of the object model's script bindings (their .cpp files only): members defined
// from tables on prototypes, and text between the tree's UTF-8 and the engine's strings.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "duktape.h"
#include "host/dom/node_limit.h"

namespace ombrix::host::page {

struct Accessor {
  const char* name;
  duk_c_function get;
  duk_c_function set;  // null: read-only (a put is ignored, as browsers do outside strict code)
};

struct Method {
  const char* name;
  duk_c_function call;
  duk_idx_t arguments;  // DUK_VARARGS for any number
};

struct Constant {
  const char* name;
  double value;
};

// Members on the object at index.
void DefineAccessors(duk_context* context, duk_idx_t object, std::span<const Accessor> accessors);
// owner, when given, is kept on each function (the page of functions that have no node as `this`).
void DefineMethods(duk_context* context, duk_idx_t object, std::span<const Method> methods, void* owner = nullptr);
void DefineConstants(duk_context* context, duk_idx_t object, std::span<const Constant> constants);

void PushText(duk_context* context, std::string_view utf8);
// PushText, as a binding's result.
duk_ret_t ReturnText(duk_context* context, std::string_view utf8);
// The value at index as text (ToString), UTF-8.
std::string TextAt(duk_context* context, duk_idx_t index);
// As TextAt, but null and undefined give "" (the DOM's nullable strings).
std::string NullableTextAt(duk_context* context, duk_idx_t index);

// A binding's failure, thrown as a C++ exception inside the binding and turned into the
// engine's error by Safe once the binding's own objects are gone (an engine error must never
// unwind through C++ frames). A node made past the document's limit fails the same way.
struct ScriptError {
  duk_errcode_t type;
  std::string message;
};

[[noreturn]] inline void ThrowError(duk_errcode_t type, std::string message) { throw ScriptError{type, std::move(message)}; }

// The engine's function for a binding body.
template <duk_ret_t (*Body)(duk_context*)>
duk_ret_t Safe(duk_context* context) {
  bool failed = false;
  duk_ret_t result = 0;
  try {
    const dom::ScriptMakesNodes scriptsNodes;
    result = Body(context);
  } catch (const ScriptError& error) {
    duk_push_error_object(context, error.type, "%s", error.message.c_str());
    failed = true;
  } catch (const dom::NodeLimitReached& limit) {
    duk_push_error_object(context, DUK_ERR_RANGE_ERROR, "%s", limit.Message().c_str());
    failed = true;
  }
  return failed ? duk_throw(context) : result;
}

}  // namespace ombrix::host::page
