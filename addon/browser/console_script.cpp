/*
 * Reads the wrapper script from the module's resources into one process-wide string that callers
 * receive by reference.
 */
#include "addon/browser/console_script.h"

#include <mutex>
#include <string_view>

#include "addon/module/module_helpers.h"
#include "platform/base/resource.h"
#include "platform/base/text_conversion.h"

namespace {
std::u16string g_bstrConsoleScript;
std::once_flag g_scriptLoaded;
}  // namespace

void LoadConsoleScript() {
  // A missing resource also counts as done, so it is not looked for again.
  std::call_once(g_scriptLoaded, [] {
    HMODULE module = GetAddonModule();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kConsoleScriptResource), u"SCRIPT");
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return;
    // Resource data carries no terminator, so its size sets the length.
    g_bstrConsoleScript = ombrix::AnsiToWide(std::string_view(static_cast<const char*>(bytes), SizeofResource(module, found)));
  });
}

const std::u16string& ConsoleScript() { return g_bstrConsoleScript; }
