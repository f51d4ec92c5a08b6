/*
 * Checks how the host browser reads add-on registrations and what it offers to add-ons. The first
 * two tests write registry entries and then look at the toolbar buttons, either read directly or
 * through an opened window. The others open a recorded window, load a page and use the browser's
 * COM interfaces on the window's own thread through Run. Registry entries have to be written
 * before the window opens, as the second test does.
 */
#include "host/browser/addon_registry.h"
#include "platform/registry/registry.h"
#include "platform/user/window_position.h"
#include "tests/host/browser/browser_test_support.h"

namespace {

using ombrix::test::BrowserTest;

// Creates the key if it is absent and writes one string value; an empty name sets the key's
// default value. The byte count includes the terminator, as REG_SZ data requires. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void SetText(const std::u16string& path, const char16_t* name, const std::u16string& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR))),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// No test here registers this class, so creating an object of it is expected to fail.
constexpr char16_t kUnregisteredClass[] = u"{0B1E2C3D-4E5F-4061-8293-A4B5C6D7E8F9}";

TEST_F(BrowserTest, ToolbarButtonsComeFromTheExtensionsKey) {
  const std::u16string extension = std::u16string(ombrix::host::kExtensionsKey) + u"\\{11111111-2222-3333-4444-555555555555}";
  SetText(extension, u"ButtonText", u"Ombrix");
  SetText(extension, u"BandCLSID", kUnregisteredClass);
  SetText(std::u16string(ombrix::host::kExtensionsKey) + u"\\{66666666-2222-3333-4444-555555555555}", u"Exec",
          u"c:\\tool.exe");  // not a bar: no button
  const auto buttons = ombrix::host::ReadToolbarButtons();
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].text, u"Ombrix");
  EXPECT_EQ(buttons[0].bandClassId, kUnregisteredClass);
}

// The same class is entered as a helper object and as a toolbar bar. The button is still listed,
// because reading the key creates nothing, but pressing it reports false, and the page loads as
// usual.
TEST_F(BrowserTest, ClassesThatCannotBeCreatedAreLeftOut) {
  SetText(std::u16string(ombrix::host::kBrowserHelperObjectsKey) + u"\\" + kUnregisteredClass, u"", u"missing");
  SetText(std::u16string(ombrix::host::kExtensionsKey) + u"\\{11111111-2222-3333-4444-555555555555}", u"BandCLSID",
          kUnregisteredClass);
  OpenRecorded();
  NavigateAndWait(fixture.FileUrl("simple.html"));
  // Starts as true so that the check below fails if the task on the window's thread never reaches
  // the press, for instance when the ASSERT before it leaves the lambda.
  bool pressed = true;
  VARIANT property;
  VariantInit(&property);
  window->Run([&] {
    ASSERT_EQ(window->toolbarButtons().size(), 1u);
    pressed = window->PressToolbarButton(0);
    BSTR name = SysAllocString(kUnregisteredClass);
    window->browser()->GetProperty(name, &property);
    SysFreeString(name);
  });
  EXPECT_FALSE(pressed);
  EXPECT_EQ(property.vt, VT_EMPTY);
  EXPECT_EQ(Evaluate(u"document.title"), u"Simple page");
}

TEST_F(BrowserTest, PropertiesAndServicesOfTheBrowser) {
  OpenRecorded();
  NavigateAndWait(fixture.FileUrl("frames.html"));
  window->Run([&] {
    IWebBrowser2* top = window->browser();
    BSTR name = SysAllocString(u"OMBRIX.BHO");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    value.boolVal = VARIANT_TRUE;
    EXPECT_EQ(top->PutProperty(name, value), S_OK);
    VARIANT read;
    VariantInit(&read);
    EXPECT_EQ(top->GetProperty(name, &read), S_OK);
    EXPECT_EQ(read.vt, VT_BOOL);
    SysFreeString(name);

    ombrix::com::ComPtr<IServiceProvider> services;
    ASSERT_EQ(top->QueryInterface(services.ReleaseAndGetAddressOf()), S_OK);
    ombrix::com::ComPtr<IOleWindow> frame;
    ASSERT_EQ(services->QueryService(SID_SShellBrowser, IID_IOleWindow, frame.ReleaseAndGetVoidAddress()), S_OK);
    HWND handle = nullptr;
    frame->GetWindow(&handle);
    EXPECT_EQ(handle, window->frameWindow());
    EXPECT_TRUE(IsWindowVisible(handle)) << "the frame is on screen, as add-ons expect of a browser window";
    // Asked through a frame's browser, SID_SWebBrowserApp has to lead to the top-level browser and
    // not back to the frame.
    IWebBrowser2* child = ombrix::host::WebBrowserObject::From(top)->frames()[0].Get();
    ombrix::com::ComPtr<IServiceProvider> childServices;
    child->QueryInterface(childServices.ReleaseAndGetAddressOf());
    ombrix::com::ComPtr<IWebBrowser2> app;
    ASSERT_EQ(childServices->QueryService(SID_SWebBrowserApp, IID_IWebBrowser2, app.ReleaseAndGetVoidAddress()), S_OK);
    // Two interface pointers to one COM object may differ, so identity is compared instead of the
    // raw pointers.
    EXPECT_TRUE(ombrix::com::IsSameObject(app.Get(), top));
    READYSTATE state;
    top->get_ReadyState(&state);
    EXPECT_EQ(state, READYSTATE_COMPLETE);
    BSTR url = nullptr;
    top->get_LocationURL(&url);
    EXPECT_TRUE(std::u16string(url).ends_with(u"/frames.html"));
    SysFreeString(url);
  });
}

TEST_F(BrowserTest, ClosingFiresOnQuit) {
  OpenRecorded();
  NavigateAndWait(fixture.FileUrl("simple.html"));
  // Moving the recorder out also leaves TearDown an empty pointer to reset, so the events stay
  // readable after Close.
  const auto kept = std::move(recorder);  // outlives the window, whose sinks are dropped
  window->Close();
  EXPECT_EQ(kept->events().back(), "OnQuit");
}

}  // namespace
