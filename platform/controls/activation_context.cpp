/*
 * Keeps activation contexts as reference-counted entries in a handle table, and the activations of
 * each thread as a stack of context and cookie pairs. Activating takes a reference that
 * deactivating gives back, so a context outlives its creator's release while it is active. The
 * table is shared by the threads, but the stack and the cookie counter are per thread, so a cookie
 * has meaning only on the thread that received it. A manifest is checked for existence and not
 * read.
 */
#include "platform/controls/activation_context.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/resource.h"
#include "platform/base/winerror.h"
#include "platform/gdi/handle_table.h"

namespace {

struct Context {
  // The first reference belongs to the caller of CreateActCtxW.
  int references = 1;
};

ombrix::gdi::HandleTable<Context>& Contexts() {
  static ombrix::gdi::HandleTable<Context> table(0x50000);
  return table;
}

struct Activation {
  HANDLE context;
  ULONG_PTR cookie;
};

thread_local std::vector<Activation> t_active;
thread_local ULONG_PTR t_nextCookie = 1;

bool ManifestExists(const ACTCTXW& request) {
  if (request.dwFlags & ACTCTX_FLAG_RESOURCE_NAME_VALID) {
    HMODULE module = (request.dwFlags & ACTCTX_FLAG_HMODULE_VALID) ? request.hModule : nullptr;
    return FindResourceW(module, request.lpResourceName, RT_MANIFEST) != nullptr;
  }
  if (!request.lpSource) return false;
  std::u16string source(request.lpSource);
  std::error_code error;
  // The error_code overload turns a file system error into false instead of an exception.
  return std::filesystem::exists(std::filesystem::path(source), error);
}

}  // namespace

HANDLE CreateActCtxW(PCACTCTXW request) {
  if (!request || request->cbSize < sizeof(ACTCTXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (!ManifestExists(*request)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return Contexts().add<HANDLE>(std::make_shared<Context>());
}

void AddRefActCtx(HANDLE context) {
  if (auto found = Contexts().find(context)) ++found->references;
}

void ReleaseActCtx(HANDLE context) {
  auto found = Contexts().find(context);
  if (found && --found->references == 0) Contexts().remove(context);
}

BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie) {
  // A null context is accepted and still pushes an activation with its own cookie.
  if (!cookie || (context && !Contexts().find(context))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  AddRefActCtx(context);
  *cookie = t_nextCookie++;
  t_active.push_back({context, *cookie});
  return TRUE;
}

BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie) {
  auto it = std::find_if(t_active.rbegin(), t_active.rend(), [cookie](const Activation& a) { return a.cookie == cookie; });
  if (it == t_active.rend()) {
    SetLastError(ERROR_SXS_INVALID_DEACTIVATION);
    return FALSE;
  }
  if (it != t_active.rbegin() && !(flags & DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION)) {
    SetLastError(ERROR_SXS_EARLY_DEACTIVATION);
    return FALSE;
  }
  // Deactivating an outer activation also ends the ones made after it.
  const auto keep = static_cast<std::size_t>(t_active.rend() - it) - 1;
  // With three activations and the cookie of the second, rend - it is 2 and keep is 1: entries 1
  // and 2 are released and one stays.
  for (std::size_t i = keep; i < t_active.size(); ++i) ReleaseActCtx(t_active[i].context);
  t_active.resize(keep);
  return TRUE;
}

BOOL GetCurrentActCtx(HANDLE* context) {
  if (!context) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *context = t_active.empty() ? nullptr : t_active.back().context;
  AddRefActCtx(*context);
  return TRUE;
}
