/*
 * Activates the module's manifest in the constructor and undoes it in the destructor, in reverse
 * order.
 */
#include "addon/settings/module_activation_context.h"

#include "platform/base/last_error.h"
#include "platform/controls/activation_context.h"
#include "platform/framework/resource_handle.h"

CModuleActivationScope::CModuleActivationScope() {
  ACTCTXW context;
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
  context.hModule = AfxGetResourceHandle();
  context.lpResourceName = MAKEINTRESOURCEW(2);
  m_hContext = CreateActCtxW(&context);
  // Stays false when either step fails, so the destructor deactivates only what was activated.
  m_active = m_hContext != INVALID_HANDLE_VALUE && ActivateActCtx(m_hContext, &m_cookie);
}

CModuleActivationScope::~CModuleActivationScope() {
  // Saved before the cleanup calls, which could overwrite it.
  const DWORD error = GetLastError();
  if (m_active) DeactivateActCtx(0, m_cookie);
  if (m_hContext != INVALID_HANDLE_VALUE) ReleaseActCtx(m_hContext);
  SetLastError(error);
}
