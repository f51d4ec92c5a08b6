// Puts a console object (consoleNative) and the wrapper script's window.console into the
// document shown by a browser object and, recursively, into every frame of it. Windows that
// already have consoleNative are left as they are, so repeated events add nothing.
#pragma once

#include "platform/interfaces/exdisp.h"

// helper is the browser helper object that the console objects file their entries with.
// True when the top document could be reached.
bool InjectConsole(IWebBrowser2* browser, IUnknown* helper);

// Runs the marker script that lets a requested break happen in the page.
void RunMarkerScript(IWebBrowser2* browser);
