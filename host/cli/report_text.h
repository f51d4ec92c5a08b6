// Texts of a run's report: page texts made safe for a terminal (control characters other
// than line feed and tab written visibly, "\x1b", "\r") and the lists of the dialogs and of
// the windows the page opened.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/browser/browser_window.h"
#include "host/browser/page_dialogs.h"

namespace ombrix::cli {

std::string TerminalText(std::string_view text);

// One line per dialog: "dialog: alert: text".
std::string DialogLines(const std::vector<host::AnsweredDialog>& dialogs);
// [{"kind": "alert", "text": "..."}, ...]; a prompt's also with its "answer".
std::string DialogsJson(const std::vector<host::AnsweredDialog>& dialogs);

// One line per window: "window: address (title)", with ", closed" for one that closed.
std::string WindowLines(const std::vector<host::OpenedWindow>& windows);
// [{"url": "...", "title": "...", "name": "...", "closed": false}, ...]
std::string WindowsJson(const std::vector<host::OpenedWindow>& windows);

}  // namespace ombrix::cli
