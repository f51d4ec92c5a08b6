/*
 * Hands the operands at the top of the stack to a small step run by duk_safe_call, so that a
 * throwing getter, setter or trap yields false. throwMessage goes the other way and raises an
 * error.
 */
#include "host/script/engine_calls.h"

namespace ombrix::host::script {
namespace {

duk_ret_t getStep(duk_context* context, void*) {
  duk_get_prop(context, -2);
  return 1;
}
duk_ret_t putStep(duk_context* context, void*) {
  duk_put_prop(context, -3);
  return 0;
}
duk_ret_t hasStep(duk_context* context, void*) {
  duk_push_boolean(context, duk_has_prop(context, -2));
  return 1;
}

}  // namespace

bool safeGetProperty(duk_context* context) { return duk_safe_call(context, getStep, nullptr, 2, 1) == DUK_EXEC_SUCCESS; }
bool safePutProperty(duk_context* context) { return duk_safe_call(context, putStep, nullptr, 3, 1) == DUK_EXEC_SUCCESS; }
bool safeHasProperty(duk_context* context) { return duk_safe_call(context, hasStep, nullptr, 2, 1) == DUK_EXEC_SUCCESS; }

duk_ret_t throwMessage(duk_context* context) {
  // Passing the message through "%s" keeps a percent sign in it as text.
  duk_push_error_object(context, DUK_ERR_ERROR, "%s", duk_safe_to_string(context, -1));
  return duk_throw(context);
}

}  // namespace ombrix::host::script
