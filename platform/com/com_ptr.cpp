/*
 * Compares COM objects by asking both pointers for IUnknown, the one interface whose pointer is
 * the same however the object is reached.
 */
#include "platform/com/com_ptr.h"

namespace ombrix::com {

bool IsSameObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return a == b;
  ComPtr<IUnknown> identityA;
  ComPtr<IUnknown> identityB;
  if (FAILED(a->QueryInterface(IID_IUnknown, identityA.ReleaseAndGetVoidAddress()))) return false;
  if (FAILED(b->QueryInterface(IID_IUnknown, identityB.ReleaseAndGetVoidAddress()))) return false;
  return identityA == identityB;
}

}  // namespace ombrix::com
