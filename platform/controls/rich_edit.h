// The "RichEdit20A" and "RichEdit20W" window classes: runs of formatted text (colour,
// background, bold, italic, underline) laid out in visual lines, wrapped at the formatting
// rectangle or not. WM_SETTEXT and EM_REPLACESEL read text that begins with "{\rtf" as rich
// text, other text as plain. Paragraphs are held as one "\r" each; character positions,
// EM_GETSELTEXT and the line messages count them as one character, while WM_GETTEXT and
// WM_GETTEXTLENGTH give them as "\r\n". Text parameters are wide; EM_GETSELTEXT writes
// Windows-1252 bytes for the "A" class and wide text for the "W" class.
#pragma once

#include "platform/base/types.h"
#include "platform/controls/edit_control.h"
#include "platform/gdi/font.h"
#include "platform/user/messages.h"

inline const LPCWSTR RICHEDIT_CLASSA = u"RichEdit20A";
inline const LPCWSTR RICHEDIT_CLASSW = u"RichEdit20W";

// The character an embedded object takes in the text (rich_edit_ole.h).
constexpr WCHAR WCH_EMBEDDING = 0xFFFC;

// Edit messages the rich edit answers besides those of edit_control.h.
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_SETRECTNP = 0x00B4;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;

constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETOLEINTERFACE = WM_USER + 60;
constexpr UINT EM_GETSELTEXT = WM_USER + 62;
constexpr UINT EM_HIDESELECTION = WM_USER + 63;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETTARGETDEVICE = WM_USER + 72;
constexpr UINT EM_SETOPTIONS = WM_USER + 77;
constexpr UINT EM_GETOPTIONS = WM_USER + 78;
constexpr UINT EM_AUTOURLDETECT = WM_USER + 91;
constexpr UINT EM_GETAUTOURLDETECT = WM_USER + 92;

struct CHARRANGE {
  LONG cpMin = 0;
  LONG cpMax = 0;
};

struct CHARFORMAT2W {
  UINT cbSize = sizeof(CHARFORMAT2W);
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  LONG yHeight = 0;
  LONG yOffset = 0;
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  WCHAR szFaceName[LF_FACESIZE] = {};
  WORD wWeight = 0;
  SHORT sSpacing = 0;
  COLORREF crBackColor = 0;
  DWORD lcid = 0;
  DWORD dwReserved = 0;
  SHORT sStyle = 0;
  WORD wKerning = 0;
  BYTE bUnderlineType = 0;
  BYTE bAnimation = 0;
  BYTE bRevAuthor = 0;
  BYTE bReserved1 = 0;
};

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_LINK = 0x00000020;
constexpr DWORD CFM_BACKCOLOR = 0x04000000;
constexpr DWORD CFM_COLOR = 0x40000000;

constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_LINK = 0x00000020;
constexpr DWORD CFE_AUTOBACKCOLOR = CFM_BACKCOLOR;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_ALL = 0x0004;

constexpr WPARAM ECOOP_SET = 1;
constexpr WPARAM ECOOP_OR = 2;
constexpr WPARAM ECOOP_AND = 3;
constexpr WPARAM ECOOP_XOR = 4;
constexpr LPARAM ECO_NOHIDESEL = 0x00000100;
constexpr LPARAM ECO_READONLY = 0x00000800;

// Owns: its text, formats, layout and the fonts it derives from WM_SETFONT's (not that font);
// embedded objects by reference, released with the text that holds them.
// Thread: the window's own thread, as for any window procedure; the OLE interface likewise.
// Not implemented: keyboard navigation and editing keys other than typed characters, undo,
// paste and cut, EM_STREAMIN/EM_STREAMOUT, paragraph formats, scroll bars, EN_* notifications.
