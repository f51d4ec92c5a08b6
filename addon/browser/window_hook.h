// The window hook of a browser window's user-interface thread: while the debugger is
// connected, it answers the browser's own prompt (a "#32770" dialog whose static text 0xFFFF
// begins with string 8035 of the browser's resource library) by clicking the control that has
// just received the focus, its default button. Every other dialog is left alone.
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"

// Called by the helper object's constructor under g_csThreadTables: sets a WH_CBT hook for the
// calling thread unless g_mapThreadHook already holds one, and stores it there.
void InstallHook();
// Called by the helper object's destructor under g_csThreadTables: removes the calling thread's
// hook from the table and from the system.
void RemoveHook();
// The hook procedure.
LRESULT HookProc(int code, WPARAM wParam, LPARAM lParam);

// The browser's resource libraries to try, in order.
std::vector<std::u16string> PromptLibraryNames(bool browserVersion7OrLater);
// Whether the dialog is the browser's prompt: class "#32770" and static text 0xFFFF beginning
// with the prompt text of the first of those libraries that loads.
bool IsBrowserPrompt(HWND dialog, bool browserVersion7OrLater);
