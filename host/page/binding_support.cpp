/*
 * Helpers for binding native code to the Duktape engine: some define tables of properties on an
 * object, others carry text between the engine's encoding and UTF-8. The table functions leave the
 * value stack as they found it, as duk_def_prop pops the key and values pushed for it.
 */
#include "host/page/binding_support.h"

#include <algorithm>

#include "host/script/engine_text.h"
#include "platform/base/text_conversion.h"

namespace ombrix::host::page {

void DefineAccessors(duk_context* context, duk_idx_t object, std::span<const Accessor> accessors) {
  // A negative index counts from the top of the stack and would mean another value after the
  // pushes below.
  object = duk_normalize_index(context, object);
  for (const Accessor& accessor : accessors) {
    duk_push_string(context, accessor.name);
    duk_uint_t flags = DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_CONFIGURABLE | DUK_DEFPROP_HAVE_ENUMERABLE | DUK_DEFPROP_ENUMERABLE;
    duk_push_c_function(context, accessor.get, 0);
    // Without a setter the property is read-only: an assignment is ignored, or throws in strict
    // code. The getter must be pushed before the setter, as duk_def_prop expects them in that
    // order.
    if (accessor.set) {
      duk_push_c_function(context, accessor.set, 1);
      flags |= DUK_DEFPROP_HAVE_SETTER;
    }
    duk_def_prop(context, object, flags);
  }
}

void DefineMethods(duk_context* context, duk_idx_t object, std::span<const Method> methods, void* owner) {
  object = duk_normalize_index(context, object);
  for (const Method& method : methods) {
    duk_push_string(context, method.name);
    duk_push_c_function(context, method.call, method.arguments);
    if (owner) {
      // Stored under a hidden symbol, which script code cannot reach by a property name. It is a
      // bare pointer that keeps nothing alive, so the owner must outlive the calls that read it.
      duk_push_pointer(context, owner);
      duk_put_prop_literal(context, -2, DUK_HIDDEN_SYMBOL("page"));
    }
    // Nothing is said about enumerability, so a new method does not show up in for-in loops,
    // unlike the accessors and constants.
    duk_def_prop(context, object, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_CONFIGURABLE);
  }
}

void DefineConstants(duk_context* context, duk_idx_t object, std::span<const Constant> constants) {
  object = duk_normalize_index(context, object);
  for (const Constant& constant : constants) {
    duk_push_string(context, constant.name);
    duk_push_number(context, constant.value);
    // HAVE_WRITABLE without the writable flag makes the value read-only, and a new property is not
    // configurable either, so scripts can neither change nor delete it.
    duk_def_prop(context, object, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_ENUMERABLE |
                                      DUK_DEFPROP_ENUMERABLE);
  }
}

void PushText(duk_context* context, std::string_view utf8) {
  // Four-byte sequences are pairs of surrogates to the engine; everything else is the same.
  const bool plain = std::none_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xF0; });
  if (plain) {
    duk_push_lstring(context, utf8.data(), utf8.size());
    return;
  }
  // For example U+1F600, F0 9F 98 80 in UTF-8, becomes the surrogates D83D and DE00, written ED A0
  // BD ED B8 80.
  const std::string engine = script::toEngineText(Utf8ToWide(utf8));
  duk_push_lstring(context, engine.data(), engine.size());
}

duk_ret_t ReturnText(duk_context* context, std::string_view utf8) {
  PushText(context, utf8);
  // Tells the engine that one value on the stack is the result, so a native function can end with
  // return ReturnText(...).
  return 1;
}

std::string TextAt(duk_context* context, duk_idx_t index) {
  duk_size_t length = 0;
  // Converts the value on the stack in place, so later reads of this index see a string. If the
  // conversion throws, the error's text is taken instead of the error going on to the script.
  const char* bytes = duk_safe_to_lstring(context, index, &length);
  const std::string_view text(bytes, length);
  // A surrogate (ED A0..BF) is the only sequence that differs from UTF-8.
  bool plain = true;
  for (std::size_t i = 0; i + 1 < text.size() && plain; ++i) {
    // ED alone is not enough: ED 95 9C is an ordinary Hangul syllable, as its second byte is below
    // A0.
    plain = !(static_cast<unsigned char>(text[i]) == 0xED && static_cast<unsigned char>(text[i + 1]) >= 0xA0);
  }
  return plain ? std::string(text) : WideToUtf8(script::fromEngineText(text));
}

// For places where null means no text; TextAt would give the word "null".
std::string NullableTextAt(duk_context* context, duk_idx_t index) {
  return duk_is_null_or_undefined(context, index) ? std::string() : TextAt(context, index);
}


}  // namespace ombrix::host::page
