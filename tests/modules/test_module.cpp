// A module for the loader tests. Its entry notes each call in the file named by
// OMBRIX_TEST_MODULE_LOG, which outlives the module, and answers as its variant says.
#include <cstdlib>
#include <fstream>

#include "platform/base/module.h"

namespace {

void Note(const char* what) {
  if (const char* log = std::getenv("OMBRIX_TEST_MODULE_LOG")) std::ofstream(log, std::ios::app) << what << '\n';
}

}  // namespace

extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&Note), &self);
  Note(self == instance ? "instance" : "wrong instance");
  Note(reason == DLL_PROCESS_ATTACH ? "attach" : reason == DLL_PROCESS_DETACH ? "detach" : "other");
#ifdef OMBRIX_TEST_MODULE_REFUSING
  return FALSE;
#else
  return TRUE;
#endif
}

extern "C" int TestModuleAnswer() { return 42; }
