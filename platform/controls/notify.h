// The notification codes common to all controls (the header NMHDR is the window layer's).
#pragma once

#include "platform/base/types.h"
#include "platform/user/messages.h"

constexpr UINT NM_FIRST = 0;
constexpr UINT NM_OUTOFMEMORY = NM_FIRST - 1;
constexpr UINT NM_CLICK = NM_FIRST - 2;
constexpr UINT NM_DBLCLK = NM_FIRST - 3;
constexpr UINT NM_RETURN = NM_FIRST - 4;
constexpr UINT NM_RCLICK = NM_FIRST - 5;
constexpr UINT NM_RDBLCLK = NM_FIRST - 6;
constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;
constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12;

namespace ombrix::controls {

// Sends WM_NOTIFY with the header filled in for the control; answers the parent's result.
LRESULT SendNotify(HWND control, UINT code, NMHDR* header);

}  // namespace ombrix::controls
