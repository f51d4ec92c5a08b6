// The product menu of the panel's and the notifier's product buttons (menu 4005): Options,
// Check for update, Suggest..., Goto HomePage... and About, dropped down below the button's
// toolbar. Web pages are not opened here: the address is handed back to the caller.
#pragma once

#include <string>

#include "platform/base/types.h"

// anchor: the toolbar with the drop-down button (the menu opens at its bottom-left corner,
// and it parents the options sheet); owner: the dialog that owns the menu. urlToOpen is
// emptied, then set by Suggest..., Goto HomePage... or a Yes to a new version. bhoLoaded goes
// to the About dialog.
void ShowProductMenu(HWND anchor, HWND owner, std::u16string& urlToOpen, BYTE bhoLoaded);
