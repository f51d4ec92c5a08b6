// Explorer bars: the band object (IDeskBand with IDockingWindow and IOleWindow), keyboard
// and focus routing (IInputObject, IInputObjectSite) and the band information the browser
// asks for (DESKBANDINFO), with documented values and IIDs. The band's persistence is
// IPersistStream (platform/com/persist.h).
#pragma once

#include "platform/com/ole_window.h"
#include "platform/com/unknown.h"
#include "platform/user/messages.h"

// Callers reach these methods by their slot after those of IOleWindow, so the order of declaration
// is part of the contract and a new method cannot be put between them.
struct IDockingWindow : public IOleWindow {
  virtual HRESULT ShowDW(BOOL show) = 0;
  virtual HRESULT CloseDW(DWORD reserved) = 0;
  virtual HRESULT ResizeBorderDW(const RECT* border, IUnknown* site, BOOL reserved) = 0;
};
OMBRIX_INTERFACE_ID(IDockingWindow, "{012DD920-7B26-11D0-8CA9-00A0C92DBFE8}");

// Bits of dwMask, naming the DESKBANDINFO fields wanted: a request for the minimum size and the
// title is 0x0001 | 0x0010 = 0x0011.
constexpr DWORD DBIM_MINSIZE = 0x0001;
constexpr DWORD DBIM_MAXSIZE = 0x0002;
constexpr DWORD DBIM_INTEGRAL = 0x0004;
constexpr DWORD DBIM_ACTUAL = 0x0008;
constexpr DWORD DBIM_TITLE = 0x0010;
constexpr DWORD DBIM_MODEFLAGS = 0x0020;
constexpr DWORD DBIM_BKCOLOR = 0x0040;

// Values for dwModeFlags. DBIMF_NORMAL is zero, so it means that no other bit is set and cannot be
// tested with &.
constexpr DWORD DBIMF_NORMAL = 0x0000;
constexpr DWORD DBIMF_FIXED = 0x0001;
constexpr DWORD DBIMF_FIXEDBMP = 0x0004;
constexpr DWORD DBIMF_VARIABLEHEIGHT = 0x0008;
constexpr DWORD DBIMF_UNDELETEABLE = 0x0010;
constexpr DWORD DBIMF_DEBOSSED = 0x0020;
constexpr DWORD DBIMF_BKCOLOR = 0x0040;

constexpr DWORD DBIF_VIEWMODE_NORMAL = 0x0000;
constexpr DWORD DBIF_VIEWMODE_VERTICAL = 0x0001;
constexpr DWORD DBIF_VIEWMODE_FLOATING = 0x0002;
constexpr DWORD DBIF_VIEWMODE_TRANSPARENT = 0x0004;

// The browser and the band share this memory layout, so field order and sizes must stay. The title
// holds at most 255 characters and its terminator.
struct DESKBANDINFO {
  DWORD dwMask = 0;
  POINTL ptMinSize;
  POINTL ptMaxSize;
  POINTL ptIntegral;
  POINTL ptActual;
  WCHAR wszTitle[256] = {};
  DWORD dwModeFlags = 0;
  COLORREF crBkgnd = 0;
};

struct IDeskBand : public IDockingWindow {
  virtual HRESULT GetBandInfo(DWORD bandId, DWORD viewMode, DESKBANDINFO* info) = 0;
};
OMBRIX_INTERFACE_ID(IDeskBand, "{EB0FE172-1A3A-11D0-89B3-00A0C90A90AC}");

struct IInputObject : public IUnknown {
  virtual HRESULT UIActivateIO(BOOL activate, MSG* message) = 0;
  // S_OK means focus and S_FALSE none; both pass SUCCEEDED, so compare with S_OK.
  virtual HRESULT HasFocusIO() = 0;
  virtual HRESULT TranslateAcceleratorIO(MSG* message) = 0;
};
OMBRIX_INTERFACE_ID(IInputObject, "{68284FAA-6A48-11D0-8C78-00C04FD918B4}");

struct IInputObjectSite : public IUnknown {
  virtual HRESULT OnFocusChangeIS(IUnknown* object, BOOL setFocus) = 0;
};
OMBRIX_INTERFACE_ID(IInputObjectSite, "{F1DB8392-7331-11D0-8C99-00A0C92DBFE8}");
