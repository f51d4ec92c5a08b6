// The clipboard of the process: one set of data handles by format, opened by one thread at a
// time. Data handed over with SetClipboardData belongs to the clipboard from then on and is
// freed (GlobalFree) when the clipboard is emptied. When it is closed holding only one of
// CF_TEXT and CF_UNICODETEXT, the other is made from it (Windows-1252 for CF_TEXT).
#pragma once

#include <string>
#include <string_view>

#include "platform/base/types.h"
// The standard formats (CF_TEXT, CF_UNICODETEXT, ...), shared with data objects.
#include "platform/com/data_object.h"

// Fails (ERROR_ACCESS_DENIED) while another thread holds the clipboard open.
BOOL OpenClipboard(HWND hWndNewOwner);
// The calls below fail with ERROR_CLIPBOARD_NOT_OPEN unless the calling thread holds it open.
BOOL CloseClipboard();
// Frees the data and makes the window given to OpenClipboard the owner.
BOOL EmptyClipboard();
// Replaces the data of the format. A global memory handle is required: rendering on request
// (a null handle) is not offered (ERROR_INVALID_PARAMETER).
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// The clipboard's own handle (lock it to read; do not free it), or nullptr.
HANDLE GetClipboardData(UINT uFormat);
// Needs no open clipboard.
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
HWND GetClipboardOwner();

namespace ombrix::user {

// Opens the clipboard for `owner`, empties it and puts the text there as CF_UNICODETEXT and
// CF_TEXT; false (with the clipboard unchanged where it could not be opened) on failure.
bool PutTextOnClipboard(HWND owner, std::u16string_view text);
// The clipboard's CF_UNICODETEXT, empty without one or while another thread holds it open.
std::u16string TextOnClipboard(HWND owner);

}  // namespace ombrix::user
