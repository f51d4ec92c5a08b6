/*
 * Carries a name lookup or an Invoke to the thread of the window that owns the object, and the
 * answer back. On the holder's thread, both entry points take the calling page's origin and put
 * what the call needs into a task, with a shared record for the answer. The task, on the owner's
 * thread, checks the origin first, and only then finds the object and calls it. The holder reads
 * the record only if the task is known to have run. Since the task shares ownership of the record,
 * one that runs after the holder gave up still writes to live memory.
 */
#include "host/browser/cross_thread_call.h"

#include <memory>
#include <vector>

#include "host/browser/browser_window.h"
#include "host/browser/cross_thread_object.h"
#include "host/browser/page_window.h"
#include "host/browser/window_origin.h"
#include "host/script/script_heap.h"
#include "platform/base/thread.h"

namespace ombrix::host {
namespace {

// What one Invoke takes across and brings back. Dispatch arguments are the owner's objects,
// referenced only once the call runs on the owner's thread.
struct Invocation {
  std::vector<VARIANT> arguments;
  std::vector<DISPID> named;
  // False until the owner's thread has called AddRef on the object arguments. Until then the
  // pointers are borrowed, and the destructor must not release them.
  bool argumentsReferenced = false;
  VARIANT result{};
  EXCEPINFO exception{};
  HRESULT outcome = kCallNotRun;

  ~Invocation() {
    for (VARIANT& argument : arguments) {
      if (argument.vt != VT_DISPATCH || argumentsReferenced) VariantClear(&argument);
    }
    if (result.vt != VT_DISPATCH) VariantClear(&result);  // an object nobody took stays the owner's
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrHelpFile);
  }
};

using Origin = std::optional<std::u16string>;

// The origin of the page whose script calls now, on holder's thread.
Origin CallerOrigin(BrowserWindow& holder) {
  // If no script window is known to be calling, the holder's top page stands for the caller.
  PageWindow* caller = holder.PageWindowOf(holder.heap().callingWindow());
  if (caller == nullptr) caller = holder.topPageWindow();
  return caller ? caller->Origin() : std::nullopt;
}

// On owner's thread: whether a page of that origin may use the owner's page now.
bool MayUse(const BrowserWindow& owner, const Origin& caller) {
  // Asked when the task runs, so it is the page shown by then that counts, even if the owner
  // navigated while the call was queued.
  const PageWindow* page = owner.topPageWindow();
  const Origin theirs = page ? page->Origin() : std::nullopt;
  return !theirs || theirs == caller;
}

bool IsPlainValue(VARTYPE type) {
  switch (type) {
    case VT_EMPTY: case VT_NULL: case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_UI1: case VT_UI2:
    case VT_UI4: case VT_UI8: case VT_INT: case VT_UINT: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BSTR: case VT_BOOL: case VT_ERROR:
      return true;
    default:
      return false;
  }
}

// Plain values are copied; an object must be one of the owner's (unwrapped).
bool CopyArgument(const VARIANT& given, const BrowserWindow& owner, VARIANT* copy) {
  // Script engines may pass a variable as a reference to another VARIANT; one such level is
  // followed, so the value itself is copied.
  const VARIANT& value = given.vt == (VT_BYREF | VT_VARIANT) ? *given.pvarVal : given;
  if (value.vt == VT_DISPATCH) {
    copy->vt = VT_DISPATCH;
    copy->pdispVal = value.pdispVal ? CrossThreadObject::Unwrapped(value.pdispVal, owner) : nullptr;
    // A null object crosses as null. A non-null one that Unwrapped does not recognise as this
    // owner's makes the copy fail.
    return value.pdispVal == nullptr || copy->pdispVal != nullptr;
  }
  return IsPlainValue(value.vt) && SUCCEEDED(VariantCopy(copy, &value));
}

void TakeException(EXCEPINFO& from, EXCEPINFO* to) {
  if (to == nullptr) return;
  *to = from;
  // The strings now belong to the caller; clearing the record keeps the destructor of Invocation
  // from freeing them a second time.
  from = EXCEPINFO{};
}

void TakeResult(BrowserWindow& owner, BrowserWindow& holder, VARIANT& from, VARIANT* to) {
  if (to == nullptr) return;
  if (from.vt == VT_DISPATCH && from.pdispVal != nullptr) {
    to->vt = VT_DISPATCH;
    // Wrap takes over the reference that Invoke returned, so no AddRef or Release is needed here.
    to->pdispVal = CrossThreadObject::Wrap(owner, holder, from.pdispVal).Detach();
  } else {
    *to = from;
  }
  // Marks the value as handed over, so that the destructor does not clear what the caller now
  // holds.
  from.vt = VT_EMPTY;
}

void InvokeOnItsThread(Invocation& call, IDispatch* object, DISPID id, std::u16string& name, WORD flags, bool wantsResult) {
  for (VARIANT& argument : call.arguments) {
    if (argument.vt == VT_DISPATCH && argument.pdispVal) argument.pdispVal->AddRef();
  }
  call.argumentsReferenced = true;
  if (object == nullptr) {
    call.outcome = DISP_E_MEMBERNOTFOUND;
    return;
  }
  // A name takes precedence over the id passed in, which is overwritten by the lookup; a failed
  // lookup ends the call with its own error and nothing is invoked.
  if (!name.empty()) {
    LPOLESTR names[] = {name.data()};
    call.outcome = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(call.outcome)) return;
  }
  DISPPARAMS params{call.arguments.data(), call.named.empty() ? nullptr : call.named.data(),
                    static_cast<UINT>(call.arguments.size()), static_cast<UINT>(call.named.size())};
  call.outcome = object->Invoke(id, IID_NULL, 0, flags, &params, wantsResult ? &call.result : nullptr, &call.exception, nullptr);
}

}  // namespace

bool RunOnWindowThread(BrowserWindow& owner, BrowserWindow& holder, std::function<void()> work) {
  if (owner.threadId() == GetCurrentThreadId()) {
    work();
    return true;
  }
  return owner.Call(std::move(work), holder, kCrossThreadCallLimit);
}

HRESULT FindMemberThere(BrowserWindow& owner, BrowserWindow& holder, ObjectThere object, std::u16string name,
                        DISPID* id) {
  struct Found {
    // This default is the answer when the task runs but object() gives null.
    HRESULT outcome = DISP_E_UNKNOWNNAME;
    DISPID id = DISPID_UNKNOWN;
  };
  auto found = std::make_shared<Found>();
  const bool ran = RunOnWindowThread(owner, holder, [&owner, caller = CallerOrigin(holder), found, object = std::move(object),
                                             name = std::move(name)]() mutable {
    LPOLESTR names[] = {name.data()};
    if (!MayUse(owner, caller)) {
      found->outcome = E_ACCESSDENIED;
    } else if (IDispatch* there = object()) {
      found->outcome = there->GetIDsOfNames(IID_NULL, names, 1, 0, &found->id);
    }
  });
  // Leaves *id untouched: the task may still be queued or running, so found must not be read.
  if (!ran) return kCallNotRun;
  *id = found->id;
  return found->outcome;
}

HRESULT InvokeThere(BrowserWindow& owner, BrowserWindow& holder, ObjectThere object, DISPID id, std::u16string name,
                    WORD flags, const DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception) {
  auto call = std::make_shared<Invocation>();
  const UINT count = params ? params->cArgs : 0;
  call->arguments.resize(count);
  for (UINT i = 0; i < count; ++i) {
    // Copied index by index, which keeps the order of DISPPARAMS (last argument first, so f(1, 2)
    // arrives as 2, 1) and lets the named ids still match their values. One argument that cannot
    // cross ends the call before anything is posted.
    if (!CopyArgument(params->rgvarg[i], owner, &call->arguments[i])) return DISP_E_TYPEMISMATCH;
  }
  if (params && params->cNamedArgs > 0)
    call->named.assign(params->rgdispidNamedArgs, params->rgdispidNamedArgs + params->cNamedArgs);
  // Only this flag goes into the task, not the caller's result pointer, which may be gone by the
  // time of a late run.
  const bool wantsResult = result != nullptr;
  const bool ran = RunOnWindowThread(owner, holder, [&owner, caller = CallerOrigin(holder), call, object = std::move(object), id,
                                             name = std::move(name), flags, wantsResult]() mutable {
    if (!MayUse(owner, caller)) {
      call->outcome = PermissionDenied(&call->exception);
    } else {
      InvokeOnItsThread(*call, object(), id, name, flags, wantsResult);
    }
  });
  if (!ran) return kCallNotRun;
  // Done whatever the outcome, since a failed Invoke is the one that fills in the exception.
  TakeException(call->exception, exception);
  TakeResult(owner, holder, call->result, result);
  return call->outcome;
}

}  // namespace ombrix::host
