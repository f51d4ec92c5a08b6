// What the open panel of a browser window shows, read from its controls, for the front ends:
// as JSON the object
//   {"mode": "console"|"source", "console": "...", "errorTree": ..., "documents": ...,
//    "source": ...}
// (the console view's text as the control holds it, pictures left out, lines joined with
// "\n"; the Source mode members as source_mode_report.h describes them), or "null" without an
// open panel; as text the mode and the transcript. Called on the window's thread.
#pragma once

#include <string>

#include "platform/interfaces/exdisp.h"

class CDialogPanelInfo;
class CWnd;

// The panel of the band that the browser keeps open, or null.
CDialogPanelInfo* OpenPanelOf(IWebBrowser2* browser);
// A rich edit's text as a user reads it: pictures left out, line breaks as "\n".
std::u16string VisibleText(const CWnd& view);
std::string DescribePanel(IWebBrowser2* browser, bool json);

// Exported for the front ends, with the buffer rules of OmbrixDescribePage.
extern "C" int OmbrixDescribePanel(IWebBrowser2* browser, int json, char* buffer, int capacity);
