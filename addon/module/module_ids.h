// The module's own fixed identifiers, chosen once and used everywhere they are named: the
// registry scripts in res/ spell the same values.
#pragma once

#include "platform/com/guid.h"

inline constexpr CLSID CLSID_ATLQuorinPanelInfo = ombrix::com::MakeGuid("{B67C7672-A175-4141-AE42-75B4A8882EAD}");
inline constexpr CLSID CLSID_BHOIEInstance = ombrix::com::MakeGuid("{FF12FD7C-0CB6-4834-AAF2-0E866955CB05}");
inline constexpr CLSID CLSID_Quoringer = ombrix::com::MakeGuid("{33FC78FF-78C4-44BA-9531-95544DAFF6CB}");
inline constexpr CLSID CLSID_ScriptLogger = ombrix::com::MakeGuid("{9B8C2947-E9C4-4984-9A51-14F3FCC89F4A}");

// Interface ids; each interface binds its own with OMBRIX_INTERFACE_ID_NAMED.
inline constexpr IID IID_IATLQuorinPanelInfo = ombrix::com::MakeGuid("{E005229E-B74D-440B-A1F9-9A7D807C6C96}");
inline constexpr IID IID_IBHOIEInstance = ombrix::com::MakeGuid("{65B16CB8-62A3-44EF-AA92-83DF88200A33}");
inline constexpr IID IID_IQuoringer = ombrix::com::MakeGuid("{428CC6E1-7A77-4CEA-8B2A-D47B1F207375}");
inline constexpr IID IID_IScriptLogger = ombrix::com::MakeGuid("{93315DB7-E5C1-4E8B-ABE5-9E2648FDC50E}");

inline constexpr GUID LIBID_QuorinLib = ombrix::com::MakeGuid("{56A6C569-5380-430D-8B77-4AF378BBC370}");

// Names the toolbar button's key under the browser's Extensions.
inline constexpr GUID GUID_OmbrixToolbarButton = ombrix::com::MakeGuid("{A4879BEE-049B-454D-A1B5-DE98B67F46F4}");

inline constexpr GUID APPID_Quorin = ombrix::com::MakeGuid("{3265C1E0-6A40-44ED-B087-AABB2F286F6F}");
