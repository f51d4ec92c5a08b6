// The update check of the product menu: the version file is downloaded (one read of at most
// 9999 bytes, taken as ANSI text) and compared with the module's version text. A failed
// download reads as "up to date"; any other text that differs (an error page, a trailing line
// break) as a new version, whose question sets the home page as the address to open on Yes.
#pragma once

#include <functional>
#include <string>

#include "platform/base/types.h"

inline constexpr const char16_t* kUpdateFailedText = u"You have the latest version of the Ombrix tool.";
inline constexpr const char16_t* kUpToDateText = u"You have the latest version of the Ombrix tool";
inline constexpr const char16_t* kNewVersionText =
    u"A new Ombrix version has been found. Click \"Yes\" to go to the download page.";

inline constexpr DWORD kUpdateOpenFlags = 0x84000001;  // reload, no cache write, ASCII transfer
inline constexpr UINT kUpdateBufferBytes = 10000;

// True with text set to the body when one was read; false with text empty.
bool DownloadTextFile(const std::u16string& url, std::u16string& text);

// Shows a message (text and MB_* type) and answers the button chosen.
using UpdateMessageBox = std::function<int(const std::u16string& text, UINT type)>;

// Downloads the endpoint settings' version file, shows the message through showMessage and
// sets urlToOpen to the home page when a new version is to be downloaded.
void CheckForUpdate(const UpdateMessageBox& showMessage, std::u16string& urlToOpen);
