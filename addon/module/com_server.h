// The module's COM server: its class table and the exported entry points DllGetClassObject,
// DllRegisterServer and DllUnregisterServer (DllCanUnloadNow belongs to the start-up,
// dll_entry.cpp).
#pragma once

#include <span>

#include "platform/com/class_factory.h"

// The registered classes, in registration order: band, helper object, console object.
std::span<const ombrix::com::ClassEntry> ServerClasses();
