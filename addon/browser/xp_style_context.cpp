/*
 * Keeps an activation context in force for the lifetime of one object. The constructor finds the
 * system calls, creates the context and activates it; the destructor undoes both steps.
 * Activations form a stack on each thread, so the object must be destroyed on the thread that
 * created it and in reverse order of nesting.
 */
#include "addon/browser/xp_style_context.h"

#include "addon/module/module_helpers.h"
#include "platform/base/module.h"

namespace {

constexpr DWORD kActCtxFlagResourceNameValid = 0x008;
constexpr DWORD kActCtxFlagHModuleValid = 0x080;
constexpr WORD kManifestResource = 2;

// The activation-context description, laid out as the system's.
struct ActivationContextDescription {
  ULONG cbSize;
  DWORD dwFlags;
  LPCWSTR lpSource;
  USHORT wProcessorArchitecture;
  USHORT wLangId;
  LPCWSTR lpAssemblyDirectory;
  LPCWSTR lpResourceName;
  LPCWSTR lpApplicationName;
  HMODULE hModule;
};

using CreateFn = HANDLE (*)(const ActivationContextDescription*);
using ActivateFn = BOOL (*)(HANDLE, ULONG_PTR*);
using DeactivateFn = BOOL (*)(DWORD, ULONG_PTR);
using ReleaseFn = void (*)(HANDLE);

// Returns null if kernel32 has no such export; the cast is unchecked, so Fn must match the
// export's signature.
template <class Fn>
Fn SystemCall(const char* name) {
  HMODULE kernel = GetModuleHandleW(u"kernel32.dll");
  return kernel ? reinterpret_cast<Fn>(GetProcAddress(kernel, name)) : nullptr;
}

}  // namespace

CXPStyleContext::CXPStyleContext() {
  auto create = SystemCall<CreateFn>("CreateActCtxW");
  auto activate = SystemCall<ActivateFn>("ActivateActCtx");
  if (!create || !activate) return;
  WCHAR path[MAX_PATH] = {};
  if (!GetModuleFileNameW(GetAddonModule(), path, MAX_PATH)) return;
  ActivationContextDescription description{};
  description.cbSize = sizeof description;
  // These flags make the system read lpResourceName and hModule.
  description.dwFlags = kActCtxFlagResourceNameValid | kActCtxFlagHModuleValid;
  description.lpSource = path;
  description.lpResourceName = MAKEINTRESOURCEW(kManifestResource);
  description.hModule = GetAddonModule();
  HANDLE context = create(&description);
  // CreateActCtxW reports failure as INVALID_HANDLE_VALUE; m_hActCtx then stays null, which makes
  // the destructor do nothing.
  if (!context || context == INVALID_HANDLE_VALUE) return;
  m_hActCtx = context;
  activate(m_hActCtx, &m_ulActivationCookie);
}

CXPStyleContext::~CXPStyleContext() {
  if (!m_hActCtx) return;
  // The context is deactivated before its handle is released, using the cookie from the
  // activation.
  if (auto deactivate = SystemCall<DeactivateFn>("DeactivateActCtx")) deactivate(0, m_ulActivationCookie);
  if (auto release = SystemCall<ReleaseFn>("ReleaseActCtx")) release(m_hActCtx);
}
