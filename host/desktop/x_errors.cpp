/*
 * Swallows BadWindow errors and forwards the others to the handler that was installed before.
 */
#include "host/desktop/x_errors.h"

#include <X11/Xlib.h>

namespace ombrix::host::desktop {
namespace {

XErrorHandler g_previous = nullptr;

int IgnoringPassingWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return g_previous ? g_previous(display, error) : 0;
}

}  // namespace

void ToleratePassingWindows() {
  // Runs once: a second installation would make the handler its own predecessor, and forwarding
  // would recurse endlessly.
  static const bool installed = [] {
    g_previous = XSetErrorHandler(IgnoringPassingWindows);
    return true;
  }();
  (void)installed;
}

}  // namespace ombrix::host::desktop
