/*
 * Turns the add-on's state into the texts and the picture id of the About dialog. The component
 * flags are copied into a ComponentState first, so a diagnostics text and a picture made from the
 * same copy agree even if a flag changes meanwhile. The version and log lines do not use that
 * copy.
 */
#include "addon/settings/about_diagnostics.h"

#include "addon/debugger/quoringer.h"
#include "addon/debugger/quoringer_thread.h"
#include "addon/module/module_helpers.h"
#include "addon/module/trace_log.h"
#include "addon/res/dialog_ids.h"

ComponentState CurrentComponentState(bool bhoLoaded) {
  return ComponentState{bhoLoaded, IsProtectedModeProcess(), g_bDebuggerThreadRunning.load(), g_bDebuggerConnected.load()};
}

std::u16string AboutVersionLine() { return u"Ombrix version " + GetModuleVersionText(); }

std::u16string AboutLogFileLine() {
  if (g_bLogFileOpen) return g_logFile.GetFilePath();
  return u"Unable to open log file : " + g_logFile.GetFilePath();
}

std::u16string AboutDiagnosticsText(const ComponentState& state) {
  std::u16string text = state.bhoLoaded ? u"Ombrix BHO loaded : OK\r\n" : u"Ombrix BHO not loaded : PROBLEM\r\n";
  // Protected mode ends the text early, without the thread and connection lines. This form ends
  // with a line break, the normal one does not.
  if (state.protectedMode) return text + u"JS Debugger unable to connect in Protected Mode : \r\n       LIMITATION\r\n";
  text += state.threadRunning ? u"JS Debugger Thread running : OK\r\n" : u"JS Debugger Thread not running : PROBLEM\r\n";
  text += state.connected ? u"JS Debugger connected : OK" : u"JS Debugger not connected : PROBLEM";
  return text;
}

UINT AboutStatusBitmap(const ComponentState& state) {
  if (state.bhoLoaded && state.threadRunning && state.connected) return IDB_STATUS_FINE;
  // A loaded helper object with neither thread nor connection is therefore partial, not failed.
  if (!state.bhoLoaded && !state.threadRunning && !state.connected) return IDB_STATUS_FAILED;
  return IDB_STATUS_PARTIAL;
}
