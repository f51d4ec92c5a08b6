/*
 * Keeps a count of initialisations and an apartment kind for each thread in thread-local storage,
 * so no lock is needed. The first CoInitializeEx fixes the kind and later ones must match it. Once
 * CoUninitialize brings the count back to 0, the thread may choose the other kind.
 */
#include "platform/com/apartment.h"

#include "platform/base/winerror.h"

namespace ombrix::com {
namespace {

struct ThreadApartment {
  int initialisations = 0;
  bool singleThreaded = false;
};

thread_local ThreadApartment t_apartment;

}  // namespace
}  // namespace ombrix::com

HRESULT CoInitializeEx(LPVOID /*reserved*/, DWORD coinit) {
  auto& apartment = ombrix::com::t_apartment;
  // Only this bit decides the kind: 0x6 (with COINIT_DISABLE_OLE1DDE) is single-threaded, 0x4 is
  // not.
  const bool singleThreaded = (coinit & COINIT_APARTMENTTHREADED) != 0;
  if (apartment.initialisations > 0) {
    if (apartment.singleThreaded != singleThreaded) return RPC_E_CHANGED_MODE;
    ++apartment.initialisations;
    return S_FALSE;
  }
  apartment.singleThreaded = singleThreaded;
  apartment.initialisations = 1;
  return S_OK;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  auto& apartment = ombrix::com::t_apartment;
  // A surplus call is ignored, so the count cannot go below 0.
  if (apartment.initialisations > 0) --apartment.initialisations;
}

HRESULT CoGetApartmentType(APTTYPE* type, APTTYPEQUALIFIER* qualifier) {
  if (!type || !qualifier) return E_INVALIDARG;
  const auto& apartment = ombrix::com::t_apartment;
  *qualifier = APTTYPEQUALIFIER_NONE;
  if (apartment.initialisations == 0) {
    *type = APTTYPE_CURRENT;
    return CO_E_NOTINITIALIZED;
  }
  *type = apartment.singleThreaded ? APTTYPE_STA : APTTYPE_MTA;
  return S_OK;
}
