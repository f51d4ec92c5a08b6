#include "host/browser/cross_thread_object.h"

#include <map>
#include <memory>

#include "host/browser/browser_window.h"
#include "host/browser/cross_thread_call.h"
#include "host/script/host_com_module.h"

namespace ombrix::host {
namespace {

// This thread's live objects, so that one passed back to its owner is known.
thread_local std::map<const IDispatch*, const CrossThreadObject*> t_objects;

// Released where it lives, in a task of its thread (or once that thread has ended).
struct OwnersReference {
  explicit OwnersReference(IDispatch* held) : object(held) {}
  OwnersReference(const OwnersReference&) = delete;
  OwnersReference& operator=(const OwnersReference&) = delete;
  ~OwnersReference() { object->Release(); }
  IDispatch* object;
};

}  // namespace

CrossThreadObject::CrossThreadObject(BrowserWindow& owner, BrowserWindow& holder, IDispatch* object)
    : m_owner(owner), m_holder(holder), m_object(object) {
  t_objects[static_cast<IDispatch*>(this)] = this;
}

CrossThreadObject::~CrossThreadObject() {
  t_objects.erase(static_cast<IDispatch*>(this));
  m_owner.PostTask([reference = std::make_shared<OwnersReference>(m_object)] {});
}

com::ComPtr<IDispatch> CrossThreadObject::Wrap(BrowserWindow& owner, BrowserWindow& holder, IDispatch* object) {
  com::ComPtr<IDispatch> wrapped;
  if (&owner == &holder) {  // one thread: the object as it is
    wrapped = com::ComPtr<IDispatch>(object);
    object->Release();
    return wrapped;
  }
  com::ComObject<CrossThreadObject>::CreateInstance(hostComModule(), nullptr, IID_IDispatch,
                                                    wrapped.ReleaseAndGetVoidAddress(), owner, holder, object);
  return wrapped;
}

IDispatch* CrossThreadObject::Unwrapped(IDispatch* value, const BrowserWindow& owner) {
  const auto found = t_objects.find(value);
  return found != t_objects.end() && &found->second->m_owner == &owner ? found->second->m_object : nullptr;
}

HRESULT CrossThreadObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT CrossThreadObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT CrossThreadObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr || count != 1 || names[0] == nullptr) return DISP_E_UNKNOWNNAME;
  const HRESULT found = FindMemberThere(m_owner, m_holder, [object = m_object] { return object; }, names[0], ids);
  // Refused across origins, every name is there, so that using it is the permission error.
  if (found == E_ACCESSDENIED) *ids = DISPID_VALUE;
  return found == E_ACCESSDENIED ? S_OK : found;
}

HRESULT CrossThreadObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                  EXCEPINFO* exception, UINT*) {
  return InvokeThere(m_owner, m_holder, [object = m_object] { return object; }, id, u"", flags, params, result,
                     exception);
}

}  // namespace ombrix::host
