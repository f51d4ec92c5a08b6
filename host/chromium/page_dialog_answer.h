// Chromium's dialogs of a page (Page.javascriptDialogOpening) answered as the built-in engine
// answers its own in unattended runs: alert, confirm and prompt with OK (a prompt with its
// default text), listed in the window's PageDialogs; the question before leaving a page with
// leave. The page waits for the answer while the window's thread may wait for the page, so
// the answer comes at once also where a person sits (unlisted then: nobody reads that list).
//
// Thread: any.
#pragma once

#include <string>

#include "host/browser/page_dialogs.h"

namespace ombrix::host::chromium {

// The parameters of Page.handleJavaScriptDialog for the dialog that opening tells of.
std::string AnswerPageDialog(PageDialogs& dialogs, const std::string& opening);

}  // namespace ombrix::host::chromium
