// What the About dialog of a browser window would show, for the front ends.
#pragma once

#include <string>

#include "addon/settings/about_diagnostics.h"

// The version line, the diagnostics, "Debug Log File Generated : " with the log line and
// "Status bitmap : " with the picture's id, one line each (the diagnostics' own line breaks
// as "\n").
std::u16string DescribeAbout(const ComponentState& state);

// Exported: the description for the calling thread's window (its helper object counts as
// loaded when it lives on this thread); called on the window's own thread.
extern "C" int OmbrixDescribeAbout(char* buffer, int capacity);
