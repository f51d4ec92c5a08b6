// What the add-on has recorded for one browser window, for the front ends: the notifier's
// status line, the console entries and the errors with every frame, as one JSON object
//   {"notifier": "...", "console": [{"level": 1, "text": "..."}],
//    "errors": [{"kind": 1, "description": "...", "source": "...",
//                "frames": [{"text": "...", "file": "...", "url": "...", "line": 3, "column": 1}]}]}
// with lines and columns counted from 1. Called on the window's own thread.
#pragma once

#include <string>

#include "platform/base/types.h"

// The text form has the notifier's line, then one line per console entry ("[warn] text"),
// then each error with its category and one line per frame ("  file (line N) text").
std::string DescribePage(DWORD threadId, bool json);

// Exported for the front ends: copies the description (JSON when json is non-zero) of the
// window whose user-interface thread is threadId into buffer; answers the bytes needed
// (with the NUL), so a call with a small buffer tells the size. busy (when given) receives
// whether the page record says the page is still navigating.
extern "C" int OmbrixDescribePage(DWORD threadId, int json, char* buffer, int capacity, int* busy);
