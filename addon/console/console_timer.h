// Readings for console.time/timeEnd: the performance counter when the system has one, else
// the millisecond tick count in the low 32 bits.
#pragma once

#include "platform/base/types.h"

// The counter's frequency, read once when the module is loaded.
extern const LONGLONG g_llCounterFrequency;
extern const bool g_bHighResolutionCounter;

LONGLONG ReadTimerStart();

// Milliseconds since start, taken as a signed 32-bit value. With the counter the product is
// formed before the truncating division; with ticks the 32-bit difference wraps.
INT ElapsedMilliseconds(LONGLONG start);
