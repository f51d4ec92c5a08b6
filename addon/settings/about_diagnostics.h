// What the About dialog shows, computed from a snapshot of the add-on's state: the version
// line, the trace log's file, the component diagnostics and the status picture's id.
#pragma once

#include <string>

#include "platform/base/types.h"

struct ComponentState {
  bool bhoLoaded = false;       // the browser helper object of this window
  bool protectedMode = false;   // the browser process runs in protected mode
  bool threadRunning = false;   // g_bDebuggerThreadRunning
  bool connected = false;       // g_bDebuggerConnected
};

inline constexpr const char16_t* kAboutCreditsText =
    u"Ombrix gives every page a script console and catches each script error with its call stack, "
    u"so that web developers see what their scripts do without leaving the browser.\r\n"
    u"\r\n"
    u"Built on Duktape, Gumbo, SQLite, libcurl and cairo: thanks to their authors.";

// The flags as they are now (read once, without a lock) for a window whose helper object is
// or is not loaded.
ComponentState CurrentComponentState(bool bhoLoaded);

std::u16string AboutVersionLine();
std::u16string AboutLogFileLine();
std::u16string AboutDiagnosticsText(const ComponentState& state);
// 4024 when all three components work, 4026 when none does, 4025 otherwise; protected mode
// plays no part.
UINT AboutStatusBitmap(const ComponentState& state);
