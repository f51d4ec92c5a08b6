// One evaluation of console input in the page of the calling thread's browser window, the way
// the panel's input line requests it: a reply window on this thread runs the marker script
// when the debugger asks and receives the answer; the calling thread keeps dispatching its
// messages (and so runs the page) until the answer arrives or the time limit passes.
#pragma once

#include <string>

#include "platform/interfaces/exdisp.h"

struct EvaluationOutcome {
  int status = 0;  // EvalStatus
  std::u16string result;
};

EvaluationOutcome EvaluateInPage(IWebBrowser2* browser, const std::u16string& expression, unsigned timeoutMs);

// Exported for the front ends: the status, with the result text copied into result (NUL
// terminated, cut at capacity). Called on the browser window's thread.
extern "C" int OmbrixEvaluate(IWebBrowser2* browser, const char16_t* expression, unsigned timeoutMs, char16_t* result,
                              int capacity);
