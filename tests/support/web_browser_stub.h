// Test doubles: IWebBrowser2 and IDispatch with every operation answering E_NOTIMPL, for
// fakes that override only what a test needs.
#pragma once

#include "platform/interfaces/exdisp.h"

namespace ombrix::test {

// The Interface parameter lets these IDispatch answers serve any interface derived from IDispatch
// while inheriting it only once. The IUnknown methods are not implemented here, so a class derived
// from this one must supply QueryInterface, AddRef and Release before it can be created.
template <class Interface = IDispatch>
class DispatchStub : public Interface {
 public:
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

// Still abstract, for want of the IUnknown methods. The answers leave out parameters untouched, so
// a caller has to look at the HRESULT before it reads a result.
class WebBrowserStub : public DispatchStub<IWebBrowser2> {
 public:
  HRESULT GoBack() override { return E_NOTIMPL; }
  HRESULT GoForward() override { return E_NOTIMPL; }
  HRESULT GoHome() override { return E_NOTIMPL; }
  HRESULT GoSearch() override { return E_NOTIMPL; }
  HRESULT Navigate(BSTR, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  HRESULT Refresh() override { return E_NOTIMPL; }
  HRESULT Refresh2(VARIANT*) override { return E_NOTIMPL; }
  HRESULT Stop() override { return E_NOTIMPL; }
  HRESULT get_Application(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Parent(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Container(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_Document(IDispatch**) override { return E_NOTIMPL; }
  HRESULT get_TopLevelContainer(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_Type(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_LocationName(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_LocationURL(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Busy(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT Quit() override { return E_NOTIMPL; }
  HRESULT PutProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
  HRESULT GetProperty(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_HWND(SHANDLE_PTR*) override { return E_NOTIMPL; }
  HRESULT get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT Navigate2(VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  HRESULT ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  HRESULT get_ReadyState(READYSTATE*) override { return E_NOTIMPL; }
  HRESULT get_Silent(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_Silent(VARIANT_BOOL) override { return E_NOTIMPL; }
};

// A browser stub on the stack: it answers IUnknown, IDispatch and IWebBrowser2 and counts its
// references (starting at 1, its owner's) without ever deleting itself.
class WebBrowserOnStack : public WebBrowserStub {
 public:
  // The three accepted ids get the same pointer, since IWebBrowser2 derives from IDispatch and
  // that from IUnknown. For another id the caller gets null and E_NOINTERFACE, and the count stays
  // as it was.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, IID_IWebBrowser2)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IWebBrowser2*>(this);
    // By COM's rules the pointer handed out is a counted reference, which the caller gives back
    // with Release.
    AddRef();
    return S_OK;
  }
  // A plain increment, not an interlocked one, so the object must be used from one thread at a
  // time.
  ULONG AddRef() override { return ++references; }
  // Reaching 0 frees nothing. The count is unsigned, so one Release too many wraps it to a huge
  // value.
  ULONG Release() override { return --references; }

  // Public, so that a test can check that it is back at 1 when the code under test has let go of
  // the browser.
  ULONG references = 1;
};

}  // namespace ombrix::test
