// Small module-wide helpers: the module's version text and the two tests of the browser
// process (protected mode, product version).
#pragma once

#include <string>

#include "platform/base/types.h"

// The module that holds the add-on's code and resources.
HINSTANCE GetAddonModule();

// "a.b.c.d" of the product version with trailing '.' and '0' characters trimmed, ".0"
// appended when nothing with a dot is left; 1.10.0.0 gives "1.1" as the trim eats the zero.
std::u16string VersionTextFromProductVersion(DWORD versionMS, DWORD versionLS);

// The version text of a module file; empty when its version cannot be read.
std::u16string VersionTextOfFile(const std::u16string& fileName);
// The version text of the module's own file.
std::u16string GetModuleVersionText();

bool IsProtectedModeProcess();
bool IsBrowserVersion7OrLater();
