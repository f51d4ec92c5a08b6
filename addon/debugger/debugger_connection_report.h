// Whether the add-on's debugger is connected, for the front ends.
#pragma once

// Exported: 1 once the debugger's session call has connected it (until it detaches), else 0.
// The host sees the debugger as soon as the debugger connects itself, a moment before that
// call returns; a front end that reads what the add-on shows waits for this as well.
extern "C" int OmbrixDebuggerConnected();
