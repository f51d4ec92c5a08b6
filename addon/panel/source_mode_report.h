// What the panel's Source mode shows, read from its controls as a user sees them, for the
// front ends' JSON: the members
//   "errorTree": [{"text": "...", "children": ["...", ...]}, ...],
//   "documents": ["", "...", ...],
//   "source": {"line": N, "text": "..."}
// without the braces around them. "source" is the line the view marks (its caret's line, when
// that line has the marked background), counted from 1 in the text as if unwrapped, and
// null when no line is marked. Called on the panel's thread.
#pragma once

#include <string>

class CDialogPanelInfo;

std::string SourceModeJsonMembers(CDialogPanelInfo& panel);
