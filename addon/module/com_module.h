// The add-on's COM server module: its lock count (live objects and server locks). Start-up
// initialises it, shutdown terminates it.
#pragma once

#include "platform/com/module.h"

extern ombrix::com::ComModule g_comModule;

bool InitializeComModule();
void TerminateComModule();
