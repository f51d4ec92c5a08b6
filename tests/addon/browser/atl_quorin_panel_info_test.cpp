// The Explorer band on its own: the band information it answers, its site and how siting
// fails, closing, and the forwarding of keyboard and focus traffic to its panel.
#include "addon/browser/atl_quorin_panel_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "addon/module/com_module.h"
#include "addon/module/module_helpers.h"
#include "addon/module/module_ids.h"
#include "addon/panel/dialog_panel_info.h"
#include "platform/base/text_conversion.h"
#include "platform/com/apartment.h"
#include "platform/com/service_provider.h"
#include "platform/user/focus.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"
#include "tests/support/resource_module_scope.h"
#include "tests/support/web_browser_stub.h"

namespace {

using ombrix::com::ComObject;
using ombrix::com::ComPtr;

using Browser = ombrix::test::WebBrowserOnStack;

// What a site offers; each part can be missing.
struct SiteParts {
  // The defaults describe a complete site, so a test names just the part it wants to take away.
  bool window = true;
  bool windowIsReal = true;
  bool inputSite = true;
  bool services = true;
  bool browser = true;
};

// A site whose count of references is only a number to inspect: Release does not delete, because
// the fixture's list owns the object.
class Site final : public IOleWindow, public IInputObjectSite, public IServiceProvider {
 public:
  Site(SiteParts parts, HWND window, Browser* browser) : m_parts(parts), m_window(window), m_browser(browser) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    // IUnknown is answered through the same base as IOleWindow whatever parts are missing, which
    // keeps one stable identity pointer for the site.
    if (IsEqualIID(iid, IID_IUnknown))
      *object = static_cast<IOleWindow*>(this);
    else if (IsEqualIID(iid, IID_IOleWindow) && m_parts.window)
      *object = static_cast<IOleWindow*>(this);
    else if (IsEqualIID(iid, IID_IInputObjectSite) && m_parts.inputSite)
      *object = static_cast<IInputObjectSite*>(this);
    else if (IsEqualIID(iid, IID_IServiceProvider) && m_parts.services)
      *object = static_cast<IServiceProvider*>(this);
    if (*object == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }

  // Reports success even for the made-up handle, so the band has to test the handle itself to
  // notice that it is no window.
  HRESULT GetWindow(HWND* window) override {
    *window = m_parts.windowIsReal ? m_window : reinterpret_cast<HWND>(0x7777);
    return S_OK;
  }
  HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }
  // The object pointer is stored without a reference and is meant for comparison only.
  HRESULT OnFocusChangeIS(IUnknown* object, BOOL setFocus) override {
    focusChanges.push_back({object, setFocus});
    return S_OK;
  }
  // Leads from the site to the stub browser for one service id; any other service, or a site
  // without a browser, gets E_NOINTERFACE.
  HRESULT QueryService(REFGUID service, REFIID iid, void** object) override {
    *object = nullptr;
    if (!m_parts.browser || !IsEqualGUID(service, SID_SWebBrowserApp)) return E_NOINTERFACE;
    return m_browser->QueryInterface(iid, object);
  }

  struct FocusChange {
    IUnknown* object;
    BOOL setFocus;
  };
  std::vector<FocusChange> focusChanges;
  ULONG references = 1;

 private:
  SiteParts m_parts;
  HWND m_window;
  Browser* m_browser;
};

// Gives each test a fresh band that has no site yet, along with a parent window and a stub
// browser. Tests that need a panel make a site and pass it through SiteWith.
class Band : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The parent is visible, so whether a panel inside it counts as visible depends on the panel's
    // own state.
    parent = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 300, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_EQ(ComObject<CATLQuorinPanelInfo>::CreateInstance(g_comModule, nullptr, IID_IUnknown,
                                                             identity.ReleaseAndGetVoidAddress()),
              S_OK);
    band = identity.As<IDeskBand>();
    ASSERT_TRUE(band);
    // The interface pointer is cast back to the class to reach members such as Panel() that the
    // tests inspect directly.
    object = static_cast<CATLQuorinPanelInfo*>(band.Get());
  }
  void TearDown() override {
    // The order matters: the band lets go of the site and the browser while both still exist, its
    // panel is closed before the parent window is destroyed, and the interface pointers are
    // released before COM is shut down.
    if (auto sited = identity.As<IObjectWithSite>()) sited->SetSite(nullptr);
    band->CloseDW(0);
    band.Reset();
    identity.Reset();
    DestroyWindow(parent);
    CoUninitialize();
  }
  // Site has three COM bases, so a conversion straight to IUnknown would be ambiguous; the cast
  // picks one.
  HRESULT SiteWith(Site& site) { return identity.As<IObjectWithSite>()->SetSite(static_cast<IOleWindow*>(&site)); }
  // Sites live as long as the test: the band may keep one after a failed siting.
  Site& MakeSite(SiteParts parts, HWND window) { return sites.emplace_back(parts, window, &browser); }

  ombrix::test::ResourceModuleScope resources{GetAddonModule()};
  HWND parent = nullptr;
  Browser browser;
  ComPtr<IUnknown> identity;
  ComPtr<IDeskBand> band;
  CATLQuorinPanelInfo* object = nullptr;
  // A list keeps the addresses of its elements when more are added, so references from MakeSite
  // and pointers held by the band stay valid.
  std::list<Site> sites;
};

TEST_F(Band, AnswersEachOfItsInterfacesFromOneIdentity) {
  const IID interfaces[] = {IID_IATLQuorinPanelInfo, IID_IOleWindow,    IID_IDockingWindow,
                            IID_IObjectWithSite,     IID_IDeskBand,     IID_IPersist,
                            IID_IInputObject,        IID_IPersistStream, IID_IDispatch};
  // COM requires that asking any interface for IUnknown gives the same pointer, so each answer is
  // taken back to IUnknown and compared with the fixture's.
  for (const IID& iid : interfaces) {
    ComPtr<IUnknown> answered;
    ASSERT_EQ(identity->QueryInterface(iid, answered.ReleaseAndGetVoidAddress()), S_OK) << ombrix::WideToUtf8(ombrix::com::GuidToString(iid));
    ComPtr<IUnknown> back;
    ASSERT_EQ(answered->QueryInterface(IID_IUnknown, back.ReleaseAndGetVoidAddress()), S_OK);
    EXPECT_EQ(back.Get(), identity.Get());
  }
}

TEST_F(Band, CanBeAggregated) {
  ComPtr<IUnknown> inner;
  // A non-null outer object is allowed only together with a request for IUnknown, which is what
  // the call asks for. The inner pointer is released at the end of the test body, before TearDown
  // drops the outer one.
  EXPECT_EQ(ComObject<CATLQuorinPanelInfo>::CreateInstance(g_comModule, identity.Get(), IID_IUnknown,
                                                           inner.ReleaseAndGetVoidAddress()),
            S_OK);
  EXPECT_TRUE(inner);
}

TEST_F(Band, FillsExactlyTheBandInformationEachMaskBitAsksFor) {
  const std::u16string title = u"Ombrix v" + GetModuleVersionText();
  // Pairs the mask passed in with the mask expected back. The band clears the background colour
  // bit because it does not supply a colour: alone it leaves 0, and 0x7F with all seven bits set
  // comes back as 0x3F.
  struct Case {
    DWORD mask;
    DWORD maskAfter;
  };
  const Case cases[] = {
      {DBIM_MINSIZE, DBIM_MINSIZE},   {DBIM_MAXSIZE, DBIM_MAXSIZE},     {DBIM_INTEGRAL, DBIM_INTEGRAL},
      {DBIM_ACTUAL, DBIM_ACTUAL},     {DBIM_TITLE, DBIM_TITLE},         {DBIM_MODEFLAGS, DBIM_MODEFLAGS},
      {DBIM_BKCOLOR, 0},              {0x7F, 0x3F},
  };
  for (const Case& c : cases) {
    DESKBANDINFO info;
    // The structure is filled with a pattern and copied before the call, so a field that was not
    // asked for can be shown to have kept its bytes.
    std::memset(static_cast<void*>(&info), 0x5A, sizeof info);
    const DESKBANDINFO untouched = info;
    info.dwMask = c.mask;
    ASSERT_EQ(band->GetBandInfo(0, DBIF_VIEWMODE_NORMAL, &info), S_OK);
    EXPECT_EQ(info.dwMask, c.maskAfter) << c.mask;
    // Chooses the expected value by mask bit: the band's own value if the bit was requested,
    // otherwise the pattern from before the call.
    const auto expectPoint = [&](DWORD bit, const POINTL& got, const POINTL& set, const POINTL& before) {
      const POINTL want = (c.mask & bit) ? set : before;
      EXPECT_EQ(got.x, want.x) << c.mask << " bit " << bit;
      EXPECT_EQ(got.y, want.y) << c.mask << " bit " << bit;
    };
    expectPoint(DBIM_MINSIZE, info.ptMinSize, {250, 40}, untouched.ptMinSize);
    expectPoint(DBIM_MAXSIZE, info.ptMaxSize, {0, -1}, untouched.ptMaxSize);
    expectPoint(DBIM_INTEGRAL, info.ptIntegral, {1, 1}, untouched.ptIntegral);
    expectPoint(DBIM_ACTUAL, info.ptActual, {250, 40}, untouched.ptActual);
    // A requested title is compared as a string, but an unrequested one is compared byte by byte,
    // since the pattern need not contain a terminator.
    if (c.mask & DBIM_TITLE)
      EXPECT_EQ(std::u16string(info.wszTitle), title);
    else
      EXPECT_EQ(std::memcmp(info.wszTitle, untouched.wszTitle, sizeof info.wszTitle), 0) << c.mask;
    EXPECT_EQ(info.dwModeFlags, (c.mask & DBIM_MODEFLAGS) ? DBIMF_VARIABLEHEIGHT : untouched.dwModeFlags) << c.mask;
    EXPECT_EQ(info.crBkgnd, untouched.crBkgnd) << "the background colour is never written";
  }
  // A null structure is accepted and still answers S_OK.
  EXPECT_EQ(band->GetBandInfo(0, 0, nullptr), S_OK);
}

TEST_F(Band, SitingFailsForEachMissingPartOfTheSite) {
  struct Case {
    const char* missing;
    SiteParts parts;
  };
  const Case cases[] = {
      {"window", {.window = false}},          {"real window", {.windowIsReal = false}},
      {"input site", {.inputSite = false}},   {"services", {.services = false}},
      {"browser", {.browser = false}},
  };
  // The same band is sited again for each case, so a failure must not leave a panel behind for the
  // next one.
  for (const Case& c : cases) {
    Site& site = MakeSite(c.parts, parent);
    EXPECT_EQ(SiteWith(site), E_FAIL) << c.missing;
    // Starts as a non-null value, so the check below proves that GetWindow wrote the null itself.
    HWND window = reinterpret_cast<HWND>(1);
    EXPECT_EQ(band->GetWindow(&window), S_OK);
    EXPECT_EQ(window, nullptr) << "no panel window without " << c.missing;
  }
}

TEST_F(Band, ASiteGivesThePanelWindowFillingTheParent) {
  Site& site = MakeSite({}, parent);
  ASSERT_EQ(SiteWith(site), S_OK);
  HWND window = nullptr;
  ASSERT_EQ(band->GetWindow(&window), S_OK);
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(GetParent(window), parent);
  // Client rectangles start at 0,0, so equal right and bottom edges mean equal sizes.
  RECT client{}, panel{};
  GetClientRect(parent, &client);
  GetClientRect(window, &panel);
  EXPECT_EQ(panel.right, client.right);
  EXPECT_EQ(panel.bottom, client.bottom);
  EXPECT_FALSE(IsWindowVisible(window)) << "shown by ShowDW only";
  band->ShowDW(TRUE);
  EXPECT_TRUE(IsWindowVisible(window));
  band->ShowDW(FALSE);
  EXPECT_FALSE(IsWindowVisible(window));
  ComPtr<IInputObjectSite> answered;
  EXPECT_EQ(identity.As<IObjectWithSite>()->GetSite(IID_IInputObjectSite, answered.ReleaseAndGetVoidAddress()), S_OK);
  // The site has a different address for each base, so the comparison casts to the interface that
  // was requested.
  EXPECT_EQ(answered.Get(), static_cast<IInputObjectSite*>(&site));
  // The browser is not handed over directly: the band has to get it through the site's service
  // provider.
  EXPECT_EQ(object->Panel()->Browser(), &browser);
}

TEST_F(Band, ANewSiteMovesTheSamePanelWindowIntoItsWindow) {
  Site& first = MakeSite({}, parent);
  ASSERT_EQ(SiteWith(first), S_OK);
  HWND window = nullptr;
  band->GetWindow(&window);
  HWND second = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPEDWINDOW, 0, 0, 500, 200, nullptr, nullptr, nullptr, nullptr);
  Site& next = MakeSite({}, second);
  ASSERT_EQ(SiteWith(next), S_OK);
  HWND again = nullptr;
  band->GetWindow(&again);
  // The handle must be unchanged: siting again moves the existing panel window and does not create
  // another.
  EXPECT_EQ(again, window);
  EXPECT_EQ(GetParent(again), second);
  // The panel now lives in the second window, so it is unsited and closed before that window is
  // destroyed. TearDown repeats both calls on a band that has already been closed.
  identity.As<IObjectWithSite>()->SetSite(nullptr);
  band->CloseDW(0);
  DestroyWindow(second);
}

TEST_F(Band, UnsitingReleasesTheBrowserAndClosingDestroysThePanel) {
  Site& site = MakeSite({}, parent);
  ASSERT_EQ(SiteWith(site), S_OK);
  // The handle is kept from before closing, because afterwards the band no longer has a panel to
  // ask.
  HWND window = nullptr;
  band->GetWindow(&window);
  ASSERT_EQ(identity.As<IObjectWithSite>()->SetSite(nullptr), S_OK);
  ASSERT_NE(object->Panel(), nullptr) << "the panel stays until CloseDW";
  EXPECT_EQ(object->Panel()->Browser(), nullptr);
  // The count is back to one, so neither the band nor its panel still holds the browser.
  EXPECT_EQ(browser.references, 1u);
  ComPtr<IUnknown> none;
  EXPECT_EQ(identity.As<IObjectWithSite>()->GetSite(IID_IUnknown, none.ReleaseAndGetVoidAddress()), E_FAIL);
  EXPECT_EQ(band->CloseDW(0), S_OK);
  EXPECT_EQ(object->Panel(), nullptr);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(identity.As<IATLQuorinPanelInfo>()->Update(), S_OK) << "an update after closing does nothing";
}

// The band is not sited here, so there is no panel. The calls must still answer with plain
// results: S_FALSE where the answer is no, S_OK where there is nothing to do, and E_NOTIMPL for
// what is unsupported.
TEST_F(Band, WithoutAPanelEveryOperationAnswersAsDocumented) {
  const auto input = identity.As<IInputObject>();
  MSG msg{};
  EXPECT_EQ(input->UIActivateIO(TRUE, &msg), S_FALSE);
  EXPECT_EQ(input->HasFocusIO(), S_FALSE);
  EXPECT_EQ(input->TranslateAcceleratorIO(&msg), S_FALSE);
  EXPECT_EQ(band->CloseDW(0), S_OK);
  // The null output pointer is refused even though there is no window to report.
  EXPECT_EQ(band->GetWindow(nullptr), E_INVALIDARG);
  EXPECT_EQ(band->ContextSensitiveHelp(TRUE), S_OK);
  EXPECT_EQ(band->ResizeBorderDW(nullptr, nullptr, FALSE), E_NOTIMPL);
  EXPECT_EQ(identity.As<IATLQuorinPanelInfo>()->Update(), S_OK);
  const auto persist = identity.As<IPersistStream>();
  CLSID clsid{};
  EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_ATLQuorinPanelInfo));
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  // Both stream calls get a null stream and must succeed, so the band has to leave the stream
  // alone.
  EXPECT_EQ(persist->Load(nullptr), S_OK);
  EXPECT_EQ(persist->Save(nullptr, TRUE), S_OK);
  ULARGE_INTEGER size{};
  EXPECT_EQ(persist->GetSizeMax(&size), E_NOTIMPL);
}

TEST_F(Band, TheFocusInAnEditOfThePanelIsReportedToTheSiteWithTheBandsIdentity) {
  Site& site = MakeSite({}, parent);
  ASSERT_EQ(SiteWith(site), S_OK);
  band->ShowDW(TRUE);
  object->Panel()->ShowConsoleMode();
  // Setting the focus on the edit itself exercises the whole way from the control through the
  // panel and the band to the site.
  object->Panel()->InputLine().SetFocus();
  ASSERT_FALSE(site.focusChanges.empty());
  // Only the latest report is examined, since more than one may arrive. The pointer must be the
  // band's IUnknown, the one COM guarantees to be comparable.
  EXPECT_EQ(site.focusChanges.back().object, identity.Get());
  EXPECT_TRUE(site.focusChanges.back().setFocus);
  EXPECT_EQ(identity.As<IInputObject>()->HasFocusIO(), S_OK);
}

}  // namespace
