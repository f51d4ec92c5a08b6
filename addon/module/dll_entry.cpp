// The module's exported entry points that belong to its start-up.
#include "addon/module/com_module.h"
#include "addon/module/quorin_app.h"

extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) { return AfxDllMain(theApp, instance, reason); }

extern "C" HRESULT DllCanUnloadNow() { return g_comModule.CanUnloadNow(); }
