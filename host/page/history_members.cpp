// The window's history object: its length and the moves in the window's travel log, which
// happen after the running script has returned, as navigations do.
#include "host/page/binding_support.h"
#include "host/page/page_bindings.h"

namespace ombrix::host::page {
namespace {

void Travel(duk_context* context, int step) {
  const PageObjects& page = ThisPage(context);
  if (page.hooks().travel) page.hooks().travel(step);
}

duk_ret_t Back(duk_context* context) {
  Travel(context, -1);
  return 0;
}

duk_ret_t Forward(duk_context* context) {
  Travel(context, 1);
  return 0;
}

// go(n): n entries on (back when negative); go() and go(0) reload, as browsers do.
duk_ret_t Go(duk_context* context) {
  const double step = duk_is_undefined(context, 0) ? 0 : duk_to_number(context, 0);
  if (step > -1e6 && step < 1e6) Travel(context, static_cast<int>(step));
  return 0;
}

duk_ret_t GetLength(duk_context* context) {
  const PageObjects& page = ThisPage(context);
  duk_push_int(context, page.hooks().historyLength ? page.hooks().historyLength() : 1);
  return 1;
}

constexpr Accessor kAccessors[] = {{"length", Safe<GetLength>, nullptr}};
constexpr Method kMethods[] = {{"back", Safe<Back>, 0}, {"forward", Safe<Forward>, 0}, {"go", Safe<Go>, 1}};

}  // namespace

void InstallHistory(duk_context* context, PageObjects& page) {
  duk_push_global_object(context);
  duk_push_object(context);
  duk_push_pointer(context, &page);
  duk_put_prop_literal(context, -2, OMBRIX_PAGE_KEY);
  DefineAccessors(context, -1, kAccessors);
  DefineMethods(context, -1, kMethods, &page);
  duk_put_prop_literal(context, -2, "history");
  duk_pop(context);
}

}  // namespace ombrix::host::page
