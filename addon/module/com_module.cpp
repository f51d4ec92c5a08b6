#include "addon/module/com_module.h"

ombrix::com::ComModule g_comModule;

// The class table is constant: there is nothing that can fail to come up, nor to take down.
bool InitializeComModule() { return true; }

void TerminateComModule() {}
