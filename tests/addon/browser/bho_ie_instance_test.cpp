// The helper object on a stand-in browser whose frame window may lack the document view:
// where its notifier bar goes, and the search again at the next slide-in.
#include "addon/browser/bho_ie_instance.h"

#include <gtest/gtest.h>

#include "addon/module/com_module.h"
#include "platform/com/apartment.h"
#include "platform/com/ole_window.h"
#include "platform/com/service_provider.h"
#include "platform/interfaces/exdispid.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"
#include "addon/settings/registry_settings.h"
#include "tests/support/temp_directory.h"
#include "tests/support/web_browser_stub.h"

namespace ombrix::test {
namespace {

using com::ComPtr;

// A browser that answers its services and its frame window, and nothing else.
class StandInBrowser : public com::ComObjectRoot<com::ApartmentThreaded>,
                       public WebBrowserStub,
                       public IServiceProvider,
                       public IOleWindow {
 public:
  using Interfaces = com::InterfaceList<IWebBrowser2, com::Via<IDispatch, IWebBrowser2>, IServiceProvider, IOleWindow>;
  explicit StandInBrowser(HWND frame) : m_frame(frame) {}

  // Both service ids lead to the browser's own QueryInterface, so the caller gets the interface it
  // names and not the service itself. For another id the out pointer is cleared before the
  // refusal, so a caller that ignores the result holds null and not a stray value.
  HRESULT QueryService(REFGUID service, REFIID iid, void** object) override {
    if (IsEqualGUID(service, SID_SWebBrowserApp) || IsEqualGUID(service, SID_SShellBrowser))
      return static_cast<IServiceProvider*>(this)->QueryInterface(iid, object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT GetWindow(HWND* window) override {
    *window = m_frame;
    return S_OK;
  }
  HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }

 private:
  HWND m_frame;
};

LRESULT PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// Without a parent the window is a popup, with one it is a child. Both are made visible, which
// matters later: IsWindowVisible needs every ancestor to be visible, so a hidden frame or tab
// would fail the check that the entry slides the bar in.
HWND MakeWindow(const char16_t* className, HWND parent) {
  WNDCLASSEXW windowClass{};
  windowClass.lpfnWndProc = PlainProcedure;
  windowClass.lpszClassName = className;
  RegisterClassExW(&windowClass);
  return CreateWindowExW(0, className, u"", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, 0, 0, 800, 600, parent,
                         nullptr, nullptr, nullptr);
}

// Gives a new entry on each call, because AddEntry takes the ownership.
std::unique_ptr<CJSErrorInfo> ConsoleEntry() {
  auto entry = std::make_unique<CJSErrorInfo>(CJSErrorInfo::ConsoleEntry{1});
  entry->m_strText = u"entry";
  return entry;
}

// Says when the view window is made, relative to SetSite and AddEntry, the two moments at which
// the bar's parent is checked.
enum class View { AtSiting, BeforeTheEntry, Never };

struct PlacementCase {
  const char* name;
  View view;
  // False in this field or the next means that the bar is expected directly under the frame at
  // that moment.
  bool parentedToViewAtSiting;
  bool parentedToViewAfterEntry;
};

class HelperObjectWithoutDocumentView : public ::testing::TestWithParam<PlacementCase> {
 protected:
  // The setting is written before the helper object exists, so it is in place whenever the helper
  // reads it. The browser needs the frame's handle at its creation, so the windows come first.
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CRegistrySettings(kSettingsBasePath).WriteInt(1, u"Options", u"DisableDebugger");
    frame = MakeWindow(u"OmbrixTestFrame", nullptr);
    // The view lies below an intermediate window, as the browser's tab windows do.
    tab = MakeWindow(u"OmbrixTestTab", frame);
    com::ComObject<StandInBrowser>::Create(g_comModule, &browser, frame);
    com::ComObject<CBHOIEInstance>::Create(g_comModule, &helper);
  }
  // The helper is detached while the frame still exists, and both references are dropped before
  // CoUninitialize, since COM objects must be released while the apartment is alive. The helper is
  // tested for null in case SetUp did not get as far as making it.
  void TearDown() override {
    if (helper) helper->SetSite(nullptr);
    helper.Reset();
    browser.Reset();
    // Destroying the frame destroys its descendants too, so the tab and an added view need no call
    // of their own.
    DestroyWindow(frame);
    CoUninitialize();
  }
  // The view becomes a grandchild of the frame, so a search through the frame's direct children
  // alone would miss it.
  HWND AddView() { return MakeWindow(u"Shell DocObject View", tab); }

  IsolatedMachine machine;
  HWND frame = nullptr;
  HWND tab = nullptr;
  ComPtr<com::ComObject<StandInBrowser>> browser;
  ComPtr<com::ComObject<CBHOIEInstance>> helper;
};

TEST_P(HelperObjectWithoutDocumentView, TheBarGoesToTheFrameWindowUntilTheViewIsFound) {
  const PlacementCase& c = GetParam();
  // In the case without a view this stays null, but null is not compared with anything: both flags
  // are false there, so the frame is the expected parent each time.
  HWND view = c.view == View::AtSiting ? AddView() : nullptr;
  ASSERT_EQ(helper->SetSite(static_cast<IWebBrowser2*>(browser.Get())), S_OK);
  HWND bar = helper->Notifier().GetSafeHwnd();
  ASSERT_NE(bar, nullptr) << "the bar is made even without a document view";
  EXPECT_EQ(GetAncestor(bar, GA_PARENT), c.parentedToViewAtSiting ? view : frame);
  EXPECT_EQ(helper->Notifier().IsReparented(), c.parentedToViewAtSiting);
  EXPECT_FALSE(IsWindowVisible(bar));

  // Here the bar already sits under the frame. The entry must make the helper search again and
  // move the same window: the handle in bar is still used below.
  if (c.view == View::BeforeTheEntry) view = AddView();
  helper->AddEntry(ConsoleEntry());
  EXPECT_TRUE(IsWindowVisible(bar)) << "no band: the entry slides the bar in";
  EXPECT_EQ(GetAncestor(bar, GA_PARENT), c.parentedToViewAfterEntry ? view : frame);
  EXPECT_EQ(helper->Notifier().IsReparented(), c.parentedToViewAfterEntry);
  // The bar's screen position is turned into client coordinates of its present parent, so the same
  // offset of 3, 3 holds whether that parent is the view or the frame.
  RECT rect{};
  GetWindowRect(bar, &rect);
  POINT place{rect.left, rect.top};
  ScreenToClient(GetAncestor(bar, GA_PARENT), &place);
  EXPECT_EQ(place.x, 3);
  EXPECT_EQ(place.y, 3);
  EXPECT_EQ(helper->PageInfo()->m_arrLogs.size(), 1u);
}

// The lambda makes the case name the test's suffix, so the names must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Placements, HelperObjectWithoutDocumentView,
                         ::testing::Values(PlacementCase{"ViewFromTheStart", View::AtSiting, true, true},
                                           PlacementCase{"ViewFoundAtTheSlideIn", View::BeforeTheEntry, false, true},
                                           PlacementCase{"NoViewAtAll", View::Never, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain test on the parameterized fixture: it has no parameter, so it must not call GetParam.
TEST_F(HelperObjectWithoutDocumentView, GetSiteAnswersTheSitesInterfacesOnlyWhileSited) {
  EXPECT_EQ(helper->GetSite(IID_IUnknown, nullptr), E_POINTER);
  // A non-null start value shows that the failing call itself clears the pointer.
  void* site = reinterpret_cast<void*>(1);
  EXPECT_EQ(helper->GetSite(IID_IUnknown, &site), E_FAIL);
  EXPECT_EQ(site, nullptr);
  ASSERT_EQ(helper->SetSite(static_cast<IWebBrowser2*>(browser.Get())), S_OK);
  ComPtr<IOleWindow> window;
  ASSERT_EQ(helper->GetSite(IID_IOleWindow, window.ReleaseAndGetVoidAddress()), S_OK);
  EXPECT_TRUE(com::IsSameObject(window.Get(), static_cast<IWebBrowser2*>(browser.Get())));
  ComPtr<IUnknown> missing;
  EXPECT_EQ(helper->GetSite(ombrix::com::IidOf<IObjectWithSite>(), missing.ReleaseAndGetVoidAddress()), E_NOINTERFACE);
  ASSERT_EQ(helper->SetSite(nullptr), S_OK);
  EXPECT_EQ(helper->GetSite(IID_IUnknown, &site), E_FAIL);
  EXPECT_EQ(helper->Notifier().GetSafeHwnd(), nullptr) << "detaching destroys the bar";
}

// A null parameter block is refused, while a block with zero arguments is accepted, although this
// event normally carries two.
TEST_F(HelperObjectWithoutDocumentView, EventsWithoutParametersAreRefused) {
  ASSERT_EQ(helper->SetSite(static_cast<IWebBrowser2*>(browser.Get())), S_OK);
  EXPECT_EQ(helper->Invoke(DISPID_NAVIGATECOMPLETE2, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
            E_INVALIDARG);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(helper->Invoke(DISPID_NAVIGATECOMPLETE2, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            S_OK);
}

}  // namespace
}  // namespace ombrix::test
