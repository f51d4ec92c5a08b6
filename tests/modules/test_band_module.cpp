// A stand-in Explorer band registered under the add-on's band class id: a window in the
// browser's band site, shown and hidden as the browser asks, and a count of the refresh
// requests (Update) it received. The browser opens it through ShowBrowserBar like the real band.

#include "addon/browser/atl_quorin_panel_info_interface.h"
#include "platform/com/class_factory.h"
#include "platform/com/object_with_site.h"
#include "platform/interfaces/shlobj.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "tests/modules/self_registration.h"
#include "tests/modules/test_band_interfaces.h"

namespace {

// One ComModule for the whole library, built on first use. DllGetClassObject and DllCanUnloadNow
// must reach the same object, or the unload check would not reflect the objects handed out.
ombrix::com::ComModule& ServerModule() {
  static ombrix::com::ComModule module;
  return module;
}

// Several bases derive from the same parents, so Via names the route to take: IOleWindow and
// IDockingWindow are reached through IDeskBand, IDispatch through IATLQuorinPanelInfo.
class TestBand : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>,
                 public IDeskBand,
                 public IObjectWithSite,
                 public IATLQuorinPanelInfo,
                 public ITestBand {
 public:
  using Interfaces = ombrix::com::InterfaceList<IDeskBand, ombrix::com::Via<IDockingWindow, IDeskBand>,
                                                ombrix::com::Via<IOleWindow, IDeskBand>, IObjectWithSite,
                                                IATLQuorinPanelInfo, ombrix::com::Via<IDispatch, IATLQuorinPanelInfo>,
                                                ITestBand>;
  // A band released without being closed still takes its window with it; after an earlier CloseDW
  // this does nothing, as m_window is null by then.
  ~TestBand() { CloseDW(0); }

  HRESULT GetWindow(HWND* window) override {
    if (!window) return E_INVALIDARG;
    *window = m_window;
    // Before SetSite has made the window, and after CloseDW, this succeeds with a null window.
    return S_OK;
  }
  HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }
  HRESULT ShowDW(BOOL show) override {
    if (m_window) ShowWindow(m_window, show ? SW_SHOW : SW_HIDE);
    return S_OK;
  }
  HRESULT CloseDW(DWORD) override {
    if (m_window) DestroyWindow(m_window);
    // Clearing the handle makes a second close harmless and lets a later SetSite create a new
    // window.
    m_window = nullptr;
    return S_OK;
  }
  HRESULT ResizeBorderDW(const RECT*, IUnknown*, BOOL) override { return E_NOTIMPL; }
  HRESULT GetBandInfo(DWORD, DWORD, DESKBANDINFO*) override { return S_OK; }

  HRESULT SetSite(IUnknown* site) override {
    // The new site replaces the old one before anything can fail, so GetSite answers from it even
    // if no window could be made.
    m_site = ombrix::com::ComPtr<IUnknown>(site);
    // A null site only drops the reference; the window stays until CloseDW. A band that already
    // has a window keeps it, under its first parent.
    if (!site || m_window) return S_OK;
    ombrix::com::ComPtr<IOleWindow> parent;
    HWND parentWindow = nullptr;
    // The site has to offer IOleWindow, since its window becomes the parent of the band's.
    if (FAILED(site->QueryInterface(IID_PPV_ARGS(parent.ReleaseAndGetAddressOf()))) || !parent ||
        FAILED(parent->GetWindow(&parentWindow)))
      return E_FAIL;
    // WS_VISIBLE is left out, so the band stays hidden until ShowDW(TRUE).
    m_window = CreateWindowExW(0, u"Static", u"band", WS_CHILD, 0, 0, 250, 40, parentWindow, nullptr, nullptr, nullptr);
    return m_window ? S_OK : E_FAIL;
  }
  HRESULT GetSite(REFIID iid, void** site) override {
    if (!site) return E_POINTER;
    *site = nullptr;
    // QueryInterface gives the caller a reference of its own. Without a site, the caller gets
    // E_FAIL and the null stored above.
    return m_site ? m_site->QueryInterface(iid, site) : E_FAIL;
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT Update() override {
    // Counts calls only; tests read the total through ITestBand::UpdateCount.
    ++m_updates;
    return S_OK;
  }

  int UpdateCount() override { return m_updates; }

 private:
  ombrix::com::ComPtr<IUnknown> m_site;
  HWND m_window = nullptr;
  int m_updates = 0;
};

constexpr ombrix::com::ClassEntry kClasses[] = {ombrix::com::MakeClassEntry<TestBand>(CLSID_ATLQuorinPanelInfo)};

// The id is written out as text and must agree with CLSID_ATLQuorinPanelInfo in kClasses, or
// creating the registered class would ask DllGetClassObject for an id that is not in the table.
constexpr const char16_t* kRegistration = uR"(HKCR
{
  NoRemove CLSID
  {
    ForceRemove {B67C7672-A175-4141-AE42-75B4A8882EAD} = s 'Stand-in band'
    {
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
      }
      'Implemented Categories'
      {
        {00021494-0000-0000-C000-000000000046}
      }
    }
  }
})";

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return ombrix::com::GetClassObjectFromTable(kClasses, ServerModule(), clsid, iid, object);
}

extern "C" HRESULT DllCanUnloadNow() { return ServerModule().CanUnloadNow(); }

extern "C" HRESULT DllRegisterServer() { return RunSelfRegistration(kRegistration, ombrix::com::RegistrarMode::Register); }
