// The window's browser objects that need no browser state: navigator (its texts from the
// browser version the host runs as), screen, and the window's viewport and scrolling.
#include "host/page/binding_support.h"
#include "host/page/page_bindings.h"
#include "platform/base/text_conversion.h"

namespace ombrix::host::page {
namespace {

// Nothing is measured from a real window: the screen, viewport and outer sizes that scripts read
// all derive from these four constants.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kViewportWidth = 1024;
constexpr int kViewportHeight = 768;

// Expects the receiving object on the stack top. Pushing the value moves that object to -2, and
// the put pops the value, so the stack ends as it began and calls can follow one another.
void PutText(duk_context* context, const char* key, std::string_view value) {
  PushText(context, value);
  duk_put_prop_string(context, -2, key);
}

void PutNumber(duk_context* context, const char* key, double value) {
  duk_push_number(context, value);
  duk_put_prop_string(context, -2, key);
}

// Registered without Safe, as is DoNothing: neither body throws a C++ exception, so there is
// nothing to turn into an engine error.
duk_ret_t ReturnFalse(duk_context* context) {
  duk_push_false(context);
  return 1;
}

duk_ret_t DoNothing(duk_context*) { return 0; }

// Leaves the finished object on the stack top; the caller has to store it or pop it.
void PushNavigator(duk_context* context, const PageHooks& hooks) {
  duk_push_object(context);
  PutText(context, "userAgent", WideToUtf8(hooks.userAgent));
  PutText(context, "appVersion", WideToUtf8(hooks.appVersion));
  // The name follows the user agent text, so the two agree: an agent with "MSIE" anywhere in it
  // gives the first name, any other the second.
  PutText(context, "appName", hooks.userAgent.find(u"MSIE") != std::u16string::npos ? "Microsoft Internet Explorer" : "Netscape");
  PutText(context, "appCodeName", "Mozilla");
  PutText(context, "platform", "Win32");
  PutText(context, "product", "Gecko");
  PutText(context, "language", "en-US");
  PutText(context, "userLanguage", "en-US");
  PutText(context, "browserLanguage", "en-US");
  PutText(context, "systemLanguage", "en-US");
  PutText(context, "vendor", "");
  duk_push_true(context);
  duk_put_prop_literal(context, -2, "cookieEnabled");
  duk_push_true(context);
  duk_put_prop_literal(context, -2, "onLine");
  duk_push_c_function(context, ReturnFalse, 0);
  duk_put_prop_literal(context, -2, "javaEnabled");
}

void PushScreen(duk_context* context) {
  duk_push_object(context);
  PutNumber(context, "width", kScreenWidth);
  PutNumber(context, "height", kScreenHeight);
  PutNumber(context, "availWidth", kScreenWidth);
  // The available height is smaller than the screen's: 1024 - 40 = 984.
  PutNumber(context, "availHeight", kScreenHeight - 40);
  PutNumber(context, "colorDepth", 24);
  PutNumber(context, "pixelDepth", 24);
}

constexpr Method kWindowMethods[] = {
    {"scrollTo", DoNothing, 2},
    {"scrollBy", DoNothing, 2},
    {"scroll", DoNothing, 2},
    {"focus", DoNothing, 0},
    {"blur", DoNothing, 0},
};

}  // namespace

// The global object stays on the stack throughout. Each value is pushed above it and popped by its
// put, so -2 means the global in every put here, and one pop at the end restores the stack.
void InstallBrowserObjects(duk_context* context, PageObjects& page) {
  duk_push_global_object(context);
  PushNavigator(context, page.hooks());
  duk_put_prop_literal(context, -2, "navigator");
  PushScreen(context);
  duk_put_prop_literal(context, -2, "screen");
  // The first entry spells out std::pair so that the list has an element type for the bare braces
  // after it. The outer height comes to 768 + 100 = 868. The scroll offsets are constant zeros, in
  // keeping with scroll methods that do nothing.
  for (const auto& [key, value] : {std::pair{"innerWidth", kViewportWidth}, {"innerHeight", kViewportHeight},
                                   {"outerWidth", kViewportWidth}, {"outerHeight", kViewportHeight + 100},
                                   {"devicePixelRatio", 1}, {"pageXOffset", 0}, {"pageYOffset", 0},
                                   {"scrollX", 0}, {"scrollY", 0}, {"screenLeft", 0}, {"screenTop", 0},
                                   {"screenX", 0}, {"screenY", 0}}) {
    PutNumber(context, key, value);
  }
  duk_push_null(context);
  duk_put_prop_literal(context, -2, "opener");
  DefineMethods(context, -1, kWindowMethods);
  duk_pop(context);
}

}  // namespace ombrix::host::page
