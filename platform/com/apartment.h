// Apartments: CoInitializeEx records the calling thread's apartment kind and counts nested
// initialisations; CoUninitialize undoes one. Objects are always called directly, so the
// apartment is bookkeeping that callers (and CoGetApartmentType) can observe.
#pragma once

#include "platform/base/types.h"

enum COINIT : DWORD {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8,
};

enum APTTYPE : INT {
  APTTYPE_CURRENT = -1,
  APTTYPE_STA = 0,
  APTTYPE_MTA = 1,
  APTTYPE_NA = 2,
  APTTYPE_MAINSTA = 3,
};

enum APTTYPEQUALIFIER : INT {
  APTTYPEQUALIFIER_NONE = 0,
};

// S_OK on the first call of a thread, S_FALSE when it is already initialised the same way,
// RPC_E_CHANGED_MODE (not counted) when it is initialised the other way.
HRESULT CoInitializeEx(LPVOID reserved, DWORD coinit);
// A single-threaded apartment.
HRESULT CoInitialize(LPVOID reserved);
// Undoes one successful CoInitialize(Ex); the apartment ends with the last one.
void CoUninitialize();
// The calling thread's apartment; CO_E_NOTINITIALIZED when it has none.
HRESULT CoGetApartmentType(APTTYPE* type, APTTYPEQUALIFIER* qualifier);
