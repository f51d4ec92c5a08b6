// An object of another window's thread (the owner's) as the scripts of this thread (the
// holder's) see it: its members are called there (cross_thread_call.h) while the two windows'
// pages have one origin; across origins every use is a permission error. Its reference is
// released on the owner's thread.
//
// Thread: the holder's; the owner outlives it (an opener ends after the windows it opened).
#pragma once

#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"

namespace ombrix::host {

class BrowserWindow;

class CrossThreadObject : public com::ComObjectRoot<com::ApartmentThreaded>, public IDispatch {
 public:
  using Interfaces = com::InterfaceList<IDispatch>;

  // Takes the reference to object, a COM object of owner's thread.
  CrossThreadObject(BrowserWindow& owner, BrowserWindow& holder, IDispatch* object);
  ~CrossThreadObject();
  static com::ComPtr<IDispatch> Wrap(BrowserWindow& owner, BrowserWindow& holder, IDispatch* object);
  // The owner's object behind value when it is a CrossThreadObject of this thread for owner.
  static IDispatch* Unwrapped(IDispatch* value, const BrowserWindow& owner);

  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError) override;

 private:
  BrowserWindow& m_owner;
  BrowserWindow& m_holder;
  IDispatch* m_object;  // referenced; touched on the owner's thread only
};

}  // namespace ombrix::host
