// Texts of a run's report: page texts made safe for a terminal (control characters other
// than line feed and tab written visibly, "\x1b", "\r") and the list of the dialogs the
// page opened.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/browser/page_dialogs.h"

namespace ombrix::cli {

std::string TerminalText(std::string_view text);

// One line per dialog: "dialog: alert: text".
std::string DialogLines(const std::vector<host::AnsweredDialog>& dialogs);
// [{"kind": "alert", "text": "..."}, ...]
std::string DialogsJson(const std::vector<host::AnsweredDialog>& dialogs);

}  // namespace ombrix::cli
