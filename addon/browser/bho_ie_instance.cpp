/*
 * Ties a browser window to its thread's page record, notifier bar and band. The constructor
 * registers the record under the thread id, and SetSite fetches the browser, subscribes to its
 * events and creates the notifier. Events then arrive in Invoke, which injects the console where
 * needed and passes them to OnBrowserEvent, while the page callbacks at the end record the loading
 * state. AddEntry stores entries and updates the band or slides the notifier in. The tables are
 * keyed by the current thread, so creation and destruction belong on the same thread.
 */
#include "addon/browser/bho_ie_instance.h"

#include "addon/browser/atl_quorin_panel_info_interface.h"
#include "addon/browser/console_injection.h"
#include "addon/browser/console_script.h"
#include "addon/browser/doc_object_view.h"
#include "addon/browser/window_hook.h"
#include "addon/browser/xp_style_context.h"
#include "addon/debugger/quoringer_thread.h"
#include "addon/module/live_helper_object.h"
#include "addon/module/module_helpers.h"
#include "addon/module/quorin_app.h"
#include "addon/module/thread_tables.h"
#include "addon/module/trace_log.h"
#include "addon/module/trace_steps.h"
#include "platform/base/interlocked.h"
#include "platform/base/thread.h"
#include "platform/base/wait.h"
#include "platform/base/clock.h"
#include "platform/user/window_tree.h"
#include "platform/com/bstr.h"
#include "platform/com/connection_point.h"
#include "platform/com/ole_window.h"
#include "platform/com/service_provider.h"
#include "platform/interfaces/exdispid.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "addon/settings/registry_settings.h"

namespace {

using ombrix::com::ComPtr;

constexpr DWORD kDebuggerStopWait = 10000;
constexpr int kSlideSteps = 20;  // milliseconds per step
// The property whose change means the page's document is ready for scripts.
constexpr char16_t kDocumentReadyProperty[] = u"{265b75c1-4158-11d0-90f6-00c04fd497ea}";

// A GUID in braces takes 38 characters, so 40 leaves room for the terminator.
std::u16string BandClassIdText() {
  WCHAR text[40] = {};
  StringFromGUID2(CLSID_ATLQuorinPanelInfo, text, 40);
  return text;
}

VARIANT BstrVariant(const std::u16string& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return v;
}

// A failed start is only traced, and construction of the helper object goes on without a debugger.
// Only the value 1 in DisableDebugger turns it off; another number lets the start go on.
void StartDebugger() {
  CRegistrySettings settings(kSettingsBasePath);
  if (settings.ReadInt(u"Options", u"DisableDebugger") == 1) return;
  if (IsProtectedModeProcess()) return;
  TraceStep(Step::DebuggerStartAllowed);
  if (!g_bDebuggerThreadRunning) {
    TraceStep(Step::DebuggerThreadStarting);
    try {
      if (!AfxBeginThread(RUNTIME_CLASS(CQuoringerThread))) TraceStep(Step::DebuggerThreadStartFailed);
      TraceStep(Step::DebuggerThreadStartAttempted);
    } catch (...) {
      TraceStep(Step::DebuggerThreadStartThrew);
    }
  }
  TraceStep(Step::DebuggerStartDone);
}

// Asks twice, by RequestStop and by WM_QUIT, then waits up to 10 seconds for the ended event;
// after that it returns whether or not the thread has finished.
void StopDebugger() {
  CQuoringerThread* thread = g_pDebuggerThread;
  if (!thread) return;
  // A stop ends a thread still connecting at once, and the thread deletes itself: its id, not
  // the object, names it from here on.
  const DWORD threadId = thread->m_nThreadID;
  thread->RequestStop();
  PostThreadMessageW(threadId, WM_QUIT, 0, 0);
  WaitForSingleObject(g_hDebuggerThreadEnded, kDebuggerStopWait);
}

// The first string argument of an event (arguments arrive in reverse order).
std::u16string FirstStringArgument(const DISPPARAMS& params) {
  if (params.cArgs == 0) return {};
  // With three arguments the first one is at rgvarg[2]. One level of VT_BYREF | VT_VARIANT is
  // followed; a value that is not a string gives an empty result, which cannot equal the ready
  // property.
  const VARIANT& first = params.rgvarg[params.cArgs - 1];
  const VARIANT& value = (first.vt == (VT_BYREF | VT_VARIANT) && first.pvarVal) ? *first.pvarVal : first;
  if (value.vt != VT_BSTR || !value.bstrVal) return {};
  return std::u16string(value.bstrVal, SysStringLen(value.bstrVal));
}

}  // namespace

CBHOIEInstance::CBHOIEInstance() : CPellixEventManager(static_cast<IPellixEvents*>(this)) {
  TraceStep(Step::BhoMembersConstructed);
  // The record's entry and the hook go in under one lock, the same one the destructor holds while
  // taking both out.
  EnterCriticalSection(&g_csThreadTables);
  m_pPageInfo = new CJSPageInfo();
  g_mapThreadPageInfo.SetAt(GetCurrentThreadId(), m_pPageInfo);
  InstallHook();
  LeaveCriticalSection(&g_csThreadTables);
  TraceStep(Step::BhoRegistered);
  // Counts helper objects across the process: going from 0 to 1 starts the debugger and loads the
  // script, a second object at 2 skips both, and the destructor that returns to 0 stops the
  // debugger.
  if (InterlockedIncrement(&g_nBHOInstances) == 1) {
    StartDebugger();
    LoadConsoleScript();
  }
  TraceStep(Step::BhoConstructed);
}

HRESULT CBHOIEInstance::FinalConstruct() {
  // Console objects recognise this object as the live helper object of the thread.
  RegisterLiveHelperObject(Identity(), this);
  return S_OK;
}

CBHOIEInstance::~CBHOIEInstance() {
  TraceStep(Step::BhoDestructionBegins);
  UnregisterLiveHelperObject(this);
  EnterCriticalSection(&g_csThreadTables);
  CJSPageInfo* registered = nullptr;
  // The table entry goes before the record is deleted, so that a lookup under the lock does not
  // yield a freed record.
  if (g_mapThreadPageInfo.Lookup(GetCurrentThreadId(), registered)) {
    g_mapThreadPageInfo.RemoveKey(GetCurrentThreadId());
  }
  delete m_pPageInfo;
  // AddEntry, RefreshCounts and SetPageState all test this pointer, so calls that arrive during
  // the rest of the teardown do nothing.
  m_pPageInfo = nullptr;
  RemoveHook();
  LeaveCriticalSection(&g_csThreadTables);
  if (InterlockedDecrement(&g_nBHOInstances) == 0) StopDebugger();
  Detach();
}

IUnknown* CBHOIEInstance::Identity() { return ControllingUnknown(); }

// A new site first detaches the old one. The result is S_OK even when no browser is found; without
// one, injection, band calls and counts return early.
HRESULT CBHOIEInstance::SetSite(IUnknown* site) {
  if (m_spSite) Detach();
  if (!site) return S_OK;
  m_spSite = ComPtr<IUnknown>(site);
  ComPtr<IServiceProvider> services;
  if (FAILED(site->QueryInterface(IID_PPV_ARGS(services.ReleaseAndGetAddressOf()))) || !services) return S_OK;
  if (FAILED(services->QueryService(SID_SWebBrowserApp, IID_IWebBrowser2, m_spWebBrowser.ReleaseAndGetVoidAddress())) ||
      !m_spWebBrowser)
    return S_OK;
  ConnectEvents();
  CreateNotifier();
  VARIANT loaded;
  VariantInit(&loaded);
  loaded.vt = VT_BOOL;
  loaded.boolVal = VARIANT_TRUE;
  BSTR name = SysAllocString(kHelperObjectProperty);
  m_spWebBrowser->PutProperty(name, loaded);
  SysFreeString(name);
  return S_OK;
}

HRESULT CBHOIEInstance::GetSite(REFIID iid, void** site) {
  if (!site) return E_POINTER;
  *site = nullptr;
  if (!m_spSite) return E_FAIL;
  return m_spSite->QueryInterface(iid, site);
}

void CBHOIEInstance::ConnectEvents() {
  // A nonzero cookie means already subscribed; a second Advise would deliver each event twice.
  if (m_dwEventCookie) return;
  ComPtr<IConnectionPointContainer> container;
  ComPtr<IConnectionPoint> point;
  if (SUCCEEDED(m_spWebBrowser->QueryInterface(IID_PPV_ARGS(container.ReleaseAndGetAddressOf()))) && container &&
      SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.ReleaseAndGetAddressOf())) && point)
    point->Advise(static_cast<IBHOIEInstance*>(this), &m_dwEventCookie);
}

void CBHOIEInstance::CreateNotifier() {
  ComPtr<IServiceProvider> services;
  ComPtr<IOleWindow> frame;
  HWND frameWindow = nullptr;
  if (SUCCEEDED(m_spWebBrowser->QueryInterface(IID_PPV_ARGS(services.ReleaseAndGetAddressOf()))) && services &&
      SUCCEEDED(services->QueryService(SID_SShellBrowser, IID_IOleWindow, frame.ReleaseAndGetVoidAddress())) && frame &&
      SUCCEEDED(frame->GetWindow(&frameWindow)))
    m_hHostWindow = frameWindow;
  if (!m_hHostWindow) return;
  // The document view may not exist yet. In that case the bar stays on the frame window and
  // SlideIn searches again.
  if (HWND view = FindDocObjectView(m_hHostWindow)) {
    m_hHostWindow = view;
    m_bDocViewFound = true;
    m_notifier.SetReparented(true);
  }
  CXPStyleContext styles;
  if (!m_notifier.Create(nullptr)) return;
  SetParent(m_notifier.GetSafeHwnd(), m_hHostWindow);
  g_mapThreadNotifier.SetAt(GetCurrentThreadId(), m_notifier.GetSafeHwnd());
  m_notifier.SetOwner(this);
}

// Can run repeatedly, from SetSite, the quit event and the destructor: the cookie is zeroed after
// Unadvise, and the table is searched before a key is removed.
void CBHOIEInstance::Detach() {
  if (m_dwEventCookie && m_spWebBrowser) {
    ComPtr<IConnectionPointContainer> container;
    ComPtr<IConnectionPoint> point;
    if (SUCCEEDED(m_spWebBrowser->QueryInterface(IID_PPV_ARGS(container.ReleaseAndGetAddressOf()))) && container &&
        SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.ReleaseAndGetAddressOf())) && point)
      point->Unadvise(m_dwEventCookie);
  }
  m_dwEventCookie = 0;
  m_spSite = nullptr;
  m_notifier.DestroyWindow();
  HWND registered = nullptr;
  if (g_mapThreadNotifier.Lookup(GetCurrentThreadId(), registered)) g_mapThreadNotifier.RemoveKey(GetCurrentThreadId());
}

HRESULT CBHOIEInstance::Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* exception, UINT* argumentError) {
  if (!params) return E_INVALIDARG;
  switch (member) {
    // Injection is tried on several events because the document may not be reachable at the first;
    // a window that already has the console is not given another.
    case DISPID_DOWNLOADBEGIN:
    case DISPID_NAVIGATECOMPLETE2:
      Inject();
      break;
    case DISPID_PROPERTYCHANGE:
      if (FirstStringArgument(*params) == kDocumentReadyProperty) Inject();
      break;
    case DISPID_BEFORENAVIGATE2:
      CloseBandOnce();
      break;
    case DISPID_ONQUIT:
      if (m_spWebBrowser) Detach();
      break;
    default:
      break;
  }
  // The quit event may have released the last outside reference; stay alive to finish.
  ComPtr<IUnknown> keepAlive(Identity());
  OnBrowserEvent(member, iid, locale, flags, params, result, exception, argumentError);
  return S_OK;
}

void CBHOIEInstance::Inject() {
  if (m_spWebBrowser) InjectConsole(m_spWebBrowser.Get(), Identity());
}

// Closes the band only on the first navigation with a browser present. The flag is set whatever
// ShowBrowserBar returns, so a band opened later stays open across navigations.
void CBHOIEInstance::CloseBandOnce() {
  if (m_bBandHidden || !m_spWebBrowser) return;
  VARIANT band = BstrVariant(BandClassIdText());
  VARIANT show;
  VariantInit(&show);
  show.vt = VT_BOOL;
  show.boolVal = VARIANT_FALSE;
  VARIANT size;
  VariantInit(&size);
  m_spWebBrowser->ShowBrowserBar(&band, &show, &size);
  VariantClear(&band);
  m_bBandHidden = true;
}

ComPtr<IUnknown> CBHOIEInstance::OpenBand() const {
  if (!m_spWebBrowser) return nullptr;
  const std::u16string name = BandClassIdText();
  BSTR property = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
  VARIANT value;
  VariantInit(&value);
  const HRESULT hr = m_spWebBrowser->GetProperty(property, &value);
  SysFreeString(property);
  ComPtr<IUnknown> band;
  // Takes its own reference before VariantClear releases the variant's. Reading punkVal works for
  // VT_DISPATCH too, since the union members overlap and IDispatch derives from IUnknown.
  if (SUCCEEDED(hr) && (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) && value.punkVal) band = ComPtr<IUnknown>(value.punkVal);
  VariantClear(&value);
  return band;
}

void CBHOIEInstance::AddEntry(std::unique_ptr<CJSErrorInfo> entry) {
  if (!entry || !m_pPageInfo) return;
  // Stored before the band is updated, since the panel refreshes from this record. An entry is
  // kept even when there is no browser to show it.
  m_pPageInfo->Add(std::move(entry));
  if (!m_spWebBrowser) return;
  bool bandVisible = false;
  if (ComPtr<IUnknown> band = OpenBand()) {
    UpdateBand(band.Get());
    ComPtr<IOleWindow> window;
    HWND bandWindow = nullptr;
    if (SUCCEEDED(band->QueryInterface(IID_PPV_ARGS(window.ReleaseAndGetAddressOf()))) && window &&
        SUCCEEDED(window->GetWindow(&bandWindow)))
      bandVisible = IsWindowVisible(bandWindow);
  }
  m_notifier.SetCounts(static_cast<int>(m_pPageInfo->m_arrErrors.size()), static_cast<int>(m_pPageInfo->m_arrLogs.size()));
  // The bar appears only when the band is absent or hidden; a visible band has just been updated.
  if (!bandVisible && m_notifier.GetSafeHwnd()) SlideIn();
}

void CBHOIEInstance::RefreshCounts() {
  if (!m_spWebBrowser || !m_pPageInfo) return;
  m_notifier.SetCounts(static_cast<int>(m_pPageInfo->m_arrErrors.size()), static_cast<int>(m_pPageInfo->m_arrLogs.size()));
  if (ComPtr<IUnknown> band = OpenBand()) UpdateBand(band.Get());
}

void CBHOIEInstance::UpdateBand(IUnknown* band) {
  ComPtr<IATLQuorinPanelInfo> panel;
  if (SUCCEEDED(band->QueryInterface(IID_PPV_ARGS(panel.ReleaseAndGetAddressOf()))) && panel) panel->Update();
}

void CBHOIEInstance::SlideIn() {
  HWND bar = m_notifier.GetSafeHwnd();
  if (!bar || IsWindowVisible(bar)) return;
  // Second chance for the document view that CreateNotifier did not find; the flag stops the
  // search once it succeeds.
  if (!m_bDocViewFound && m_hHostWindow) {
    if (HWND view = FindDocObjectView(m_hHostWindow)) {
      SetParent(bar, view);
      m_hHostWindow = view;
      m_bDocViewFound = true;
      m_notifier.SetReparented(true);
    }
  }
  RECT rect{};
  GetWindowRect(bar, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  MoveWindow(bar, 3, -height, width, height, TRUE);
  ShowWindow(bar, SW_SHOW);
  // With a height of 30, d = 1.0 gives y = -27 and d near 0.5 gives y = -12, so the bar drops in
  // from above the parent's top edge. Each step sleeps 20 ms on the calling thread, roughly 220 ms
  // in all.
  for (double d = 1.0; d >= 0; d -= 0.1) {
    MoveWindow(bar, 3, static_cast<int>(3 - d * height), width, height, TRUE);
    Sleep(kSlideSteps);
  }
  // Repeated subtraction of 0.1 leaves a tiny remainder rather than zero and the cast truncates,
  // so the loop can end at y = 2; this sets exactly 3.
  MoveWindow(bar, 3, 3, width, height, TRUE);
}

// Entries are deleted before RefreshCounts runs, so the notifier and an open band are updated from
// the emptied record.
void CBHOIEInstance::SetPageState(INT state, bool clearEntries) {
  if (!m_pPageInfo) return;
  if (clearEntries) m_pPageInfo->DeleteEntries();
  m_pPageInfo->m_nState = state;
  RefreshCounts();
}

// Only a page navigation or page refresh clears the entries; a frame's events change the state and
// keep what the page has logged so far.
void CBHOIEInstance::OnPageNavigateBegin(IDispatch*, const std::u16string&) { SetPageState(PageNavigating, true); }
void CBHOIEInstance::OnPageNavigateComplete(IDispatch*, const std::u16string&) { SetPageState(PageIdle, false); }
void CBHOIEInstance::OnFrameNavigateBegin(IDispatch*, const std::u16string&, const std::u16string&) {
  SetPageState(PageFrameNavigating, false);
}
void CBHOIEInstance::OnFrameNavigateComplete(IDispatch*, const std::u16string&) { SetPageState(PageIdle, false); }
void CBHOIEInstance::OnPageRefreshBegin(IDispatch*, const std::u16string&) { SetPageState(PageRefreshing, true); }
void CBHOIEInstance::OnPageRefreshComplete() { SetPageState(PageIdle, false); }
void CBHOIEInstance::OnFrameRefreshBegin(IDispatch*, const std::u16string&, const std::u16string&) {
  SetPageState(PageFrameRefreshing, false);
}
void CBHOIEInstance::OnFrameRefreshComplete() { SetPageState(PageIdle, false); }
