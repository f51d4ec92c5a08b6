// Modules: shared libraries loaded with dlopen, the executable, and built-in modules that
// the program registers by name (built_in_module.h).
//
// - A module handle (HMODULE, HINSTANCE) of a mapped library or of the executable is the
//   address where it is mapped, as dladdr reports it; handles of built-in modules and of
//   files loaded as data are values the module table hands out. Other values are refused.
// - LoadLibraryW takes a host path, a Windows path, or a bare file name (searched in the
//   executable's folder, then by the dynamic linker). The first LoadLibraryW of a library
//   calls the DllMain it defines itself (never one of its dependencies) with
//   DLL_PROCESS_ATTACH; FALSE undoes the load (DllMain then sees DLL_PROCESS_DETACH) and
//   fails with ERROR_DLL_INIT_FAILED. The last FreeLibrary calls it with DLL_PROCESS_DETACH.
//   A library that the dynamic linker mapped as a dependency is attached by its first
//   LoadLibraryW too. Nothing is detached at process exit.
// - The loader lock is held while DllMain runs: it may call module functions, but it must
//   not wait for another thread that loads or frees a module.
#pragma once

#include "platform/base/types.h"

// The generic function pointer that callers cast to the export's real type (this form casts
// without warnings, unlike one with a return type).
using FARPROC = void (*)();
using DllEntryPoint = BOOL (*)(HINSTANCE instance, DWORD reason, LPVOID reserved);

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x1;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x2;
constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x20;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE = 0x40;

constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x1;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;

// ERROR_MOD_NOT_FOUND when there is no such file, ERROR_BAD_EXE_FORMAT when it is no library.
HMODULE LoadLibraryW(LPCWSTR fileName);
// The LOAD_LIBRARY_AS_DATAFILE forms read the module's resources from its file without
// mapping it or running anything of it; such a handle serves the resource functions only.
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);
// Only the module's own exports (ERROR_PROC_NOT_FOUND otherwise), by their symbol names: the
// entry points that modules export for others are extern "C".
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// NULL is the executable. The real absolute host path of the file (a built-in module's
// registered name). Too small a buffer gets the truncated name with its NUL, the answer is
// size and the error ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
// NULL is the executable; a name is matched without case against the file names of the
// mapped modules and the built-in modules, a path against their paths. The count is not raised.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, moduleName is an address inside the module.
// Without GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT the module's count is raised as by
// LoadLibraryW (without running its entry), to be lowered by FreeLibrary; with
// GET_MODULE_HANDLE_EX_FLAG_PIN the module stays loaded until the process ends.
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module);
// Accepted and ignored: no thread notifications are sent to modules.
BOOL DisableThreadLibraryCalls(HMODULE module);
