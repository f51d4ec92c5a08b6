// The X server reports requests about a window that went away meanwhile (a menu closed while
// the window system still had a message on its way to it) as BadWindow errors, and Xlib's
// default handling of an error ends the program. Such an error is harmless: the window is
// gone, as was wanted; every other error is handled as before.
#pragma once

namespace ombrix::host::desktop {

// Once SDL has opened its X connection (its own handler then stays behind this one).
void ToleratePassingWindows();

}  // namespace ombrix::host::desktop
