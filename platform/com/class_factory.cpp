/*
 * Searches a server's class table linearly and lets the first entry with the class id create the
 * factory; *object is null when none matches.
 */
#include "platform/com/class_factory.h"

namespace ombrix::com {

HRESULT GetClassObjectFromTable(std::span<const ClassEntry> classes, ComModule& module, REFCLSID clsid, REFIID iid,
                                void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const ClassEntry& entry : classes) {
    if (IsEqualCLSID(*entry.clsid, clsid)) return entry.createFactory(module, iid, object);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace ombrix::com
