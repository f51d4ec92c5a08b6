// Chromium's dialogs of a page (Page.javascriptDialogOpening) answered as the built-in engine
// answers its own, through the window's PageDialogs: alert, confirm and prompt are shown to
// the person, or, unattended, answered with OK (a prompt with its default text) and listed;
// the question before leaving a page is answered with leave.
//
// Thread: any while the dialogs are answered at once, else the window's thread.
#pragma once

#include <string>

#include "host/browser/page_dialogs.h"

namespace ombrix::host::chromium {

// The parameters of Page.handleJavaScriptDialog for the dialog that opening tells of.
std::string AnswerPageDialog(PageDialogs& dialogs, HWND frame, const std::string& opening);

}  // namespace ombrix::host::chromium
