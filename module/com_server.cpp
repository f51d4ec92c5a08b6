#include "module/com_server.h"

#include "module/com_module.h"
#include "module/module_ids.h"

namespace {

// The band, the helper object and the console object are built by their own parts of the
// add-on; until each class exists its factory answers CLASS_E_CLASSNOTAVAILABLE, and its
// entry here is replaced by MakeClassEntry<TheClass>(its class id) when it lands.
HRESULT ClassNotBuiltYet(ombrix::com::ComModule&, REFIID, void** object) {
  if (object) *object = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

// The debugger's class has no factory: nothing outside the module can create it.
constexpr ombrix::com::ClassEntry kClasses[] = {
    {&CLSID_ATLQuorinPanelInfo, &ClassNotBuiltYet},
    {&CLSID_BHOIEInstance, &ClassNotBuiltYet},
    {&CLSID_ScriptLogger, &ClassNotBuiltYet},
};

}  // namespace

std::span<const ombrix::com::ClassEntry> ServerClasses() { return kClasses; }

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return ombrix::com::GetClassObjectFromTable(ServerClasses(), g_comModule, clsid, iid, object);
}
