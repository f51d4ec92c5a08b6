// Type-library registration: HKEY_CLASSES_ROOT\TypeLib\{library id}\{major}.{minor} (hex)
// holds the library's help string (its name when it has none) as default value, the
// library's file under {locale in hex}\win32 or \win64, its flags (FLAGS, decimal) and its
// help folder (HELPDIR). Each call is one transaction.
#pragma once

#include "platform/com/type_info.h"

// szHelpDir null: the folder of szFullPath.
HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
// Removes that locale's and system's entry, then the version's key when no other locale is
// left in it, then the library's key when no version is left. TYPE_E_LIBNOTREGISTERED when
// the entry is not there.
HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind);
