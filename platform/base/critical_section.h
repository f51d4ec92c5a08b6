// Critical sections: recursive locks within one process. The owning thread may enter again
// and must leave as often as it entered.
#pragma once

#include <mutex>

#include "platform/base/types.h"

struct CRITICAL_SECTION {
  // Constructed by InitializeCriticalSection and destroyed by DeleteCriticalSection, as the
  // API's contract has it; the structure must not move between the two.
  alignas(std::recursive_mutex) unsigned char storage[sizeof(std::recursive_mutex)];
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION section, DWORD spinCount, DWORD flags);
void EnterCriticalSection(LPCRITICAL_SECTION section);
// TRUE when entered (also when the caller already owns it), FALSE when another thread owns it.
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
