// Activation contexts. There are no visual styles to switch here, but the calls keep their
// contract: a context is made from a manifest (a resource of a module, or a file), counted by
// references, and activated per thread in stack order; deactivation must name the innermost
// activation's cookie.
#pragma once

#include "platform/base/types.h"

constexpr DWORD ACTCTX_FLAG_PROCESSOR_ARCHITECTURE_VALID = 0x001;
constexpr DWORD ACTCTX_FLAG_LANGID_VALID = 0x002;
constexpr DWORD ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID = 0x004;
constexpr DWORD ACTCTX_FLAG_RESOURCE_NAME_VALID = 0x008;
constexpr DWORD ACTCTX_FLAG_SET_PROCESS_DEFAULT = 0x010;
constexpr DWORD ACTCTX_FLAG_APPLICATION_NAME_VALID = 0x020;
constexpr DWORD ACTCTX_FLAG_HMODULE_VALID = 0x080;
constexpr DWORD DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION = 0x1;
constexpr LONG ERROR_SXS_INVALID_DEACTIVATION = 14103;
constexpr LONG ERROR_SXS_EARLY_DEACTIVATION = 14084;

struct ACTCTXW {
  ULONG cbSize = sizeof(ACTCTXW);
  DWORD dwFlags = 0;
  LPCWSTR lpSource = nullptr;
  USHORT wProcessorArchitecture = 0;
  WORD wLangId = 0;
  LPCWSTR lpAssemblyDirectory = nullptr;
  LPCWSTR lpResourceName = nullptr;
  LPCWSTR lpApplicationName = nullptr;
  HMODULE hModule = nullptr;
};
using PCACTCTXW = const ACTCTXW*;

// INVALID_HANDLE_VALUE on failure (no such manifest, bad size).
HANDLE CreateActCtxW(PCACTCTXW context);
void AddRefActCtx(HANDLE context);
void ReleaseActCtx(HANDLE context);
BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie);
BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie);
// The innermost active context of the thread (with a reference for the caller), or nullptr.
BOOL GetCurrentActCtx(HANDLE* context);
