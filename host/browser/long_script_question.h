// The browser's question when a page's script runs past its time in a window a person uses:
// "stop running this script?" in the platform's message box, Yes or No. The box is shown from
// a thread of its own while the window's thread waits inside the engine's interrupt check:
// the window's own loop must not run there (a timer or a click would call into the engine
// from inside the check), and a box owned by a waiting window would wait for it in turn.
#pragma once

#include <functional>

namespace ombrix::host {

inline constexpr char16_t kLongScriptCaption[] = u"Ombrix";
inline constexpr char16_t kLongScriptQuestion[] =
    u"A script on this page is making the browser run slowly.\nDo you want to stop running this script?";

// True for Yes. When giveUp answers true while the box waits (the window closes), the box goes
// away and the answer is true.
bool AskToStopLongScript(const std::function<bool()>& giveUp);

}  // namespace ombrix::host
