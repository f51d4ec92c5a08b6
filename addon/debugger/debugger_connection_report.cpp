/*
 * Turns the atomic connection flag into a plain C integer.
 */
#include "addon/debugger/debugger_connection_report.h"

#include "addon/debugger/quoringer.h"

extern "C" int OmbrixDebuggerConnected() { return g_bDebuggerConnected ? 1 : 0; }
