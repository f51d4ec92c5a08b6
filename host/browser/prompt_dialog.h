// The browser's dialog for a page's prompt(): the page's text above an edit holding the
// default answer, with OK and Cancel, modal over the frame window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace ombrix::host {

inline constexpr char16_t kPromptDialogCaption[] = u"Explorer User Prompt";
inline constexpr int kPromptEditId = 1001;

// The text in the edit when OK ends the dialog; nothing for Cancel (or Escape).
std::optional<std::u16string> ShowPromptDialog(HWND owner, std::u16string_view text, std::u16string_view answer);

}  // namespace ombrix::host
