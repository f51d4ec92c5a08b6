/*
 * Loads recorded or in-memory pages in a browser window and checks how their scripts run: in which
 * order, in which languages, against which window and frame. Each test opens the window with
 * OpenRecorded, navigates and waits, then reads the page's globals back as text through Evaluate.
 * Tests that need the COM objects themselves go through window->Run, which carries the lambda to
 * the window, and start from the WebBrowserObject behind its browser. Memory pages are registered
 * before the navigation that asks for them.
 */
#include <string>

#include "host/browser/page_window.h"
#include "host/net/resource_loader.h"
#include "host/settle/settle_wait.h"
#include "platform/base/text_conversion.h"
#include "tests/host/browser/browser_test_support.h"

namespace {

using ombrix::test::BrowserTest;

TEST_F(BrowserTest, ScriptsRunInDocumentOrderInlineAndExternal) {
  OpenRecorded();
  NavigateAndWait(fixture.HttpUrl("external_scripts.html"));
  EXPECT_EQ(Evaluate(u"order.join()"), u"inline-1,first.js,second.js,inline-2");
}

TEST_F(BrowserTest, OtherLanguagesAreSkipped) {
  OpenRecorded();
  NavigateAndWait(fixture.FileUrl("other_languages.html"));
  EXPECT_EQ(Evaluate(u"ran.join()"), u"plain,javascript1.2,jscript");
}

TEST_F(BrowserTest, BaseElementResolvesExternalScripts) {
  OpenRecorded();
  NavigateAndWait(fixture.HttpUrl("base_element.html"));
  EXPECT_EQ(Evaluate(u"based"), u"loaded through the base element");
}

TEST_F(BrowserTest, AThrowingScriptEndsOnlyItself) {
  OpenRecorded();
  NavigateAndWait(fixture.FileUrl("throws.html"));
  EXPECT_EQ(Evaluate(u"before + after"), u"2");
}

TEST_F(BrowserTest, MissingExternalScriptIsSkipped) {
  OpenRecorded();
  NavigateAndWait(fixture.HttpUrl("missing_script.html"));
  // A bare boolean comes back as "True" with a capital, while a boolean that the script itself
  // joins into a string reads "true", as in the timer test below. Expected values have to follow
  // whichever form the expression takes.
  EXPECT_EQ(Evaluate(u"continued"), u"True");
}

TEST_F(BrowserTest, TimersFireAndClearedOnesDoNot) {
  OpenRecorded();
  NavigateAndWait(fixture.FileUrl("timers.html"));
  // Its timers are all due within the settle window, so the settled page has run them.
  ASSERT_TRUE(ombrix::host::WaitForSettledPage(*window, {}, std::chrono::steady_clock::now() + std::chrono::seconds(20),
                                               [] { return true; }));
  EXPECT_EQ(Evaluate(u"ticks + ' ' + timeoutFired + ' ' + cancelledFired"), u"3 true false");
}

TEST_F(BrowserTest, ScriptsRunOnlyAfterTheirNavigateComplete) {
  // A sink prepares each new window at NavigateComplete2, as an add-on does; the page's first
  // script must see what it put there.
  ombrix::host::RegisterMemoryResource(u"memory://scripts/prepared.html",
                                       "<script>var seenAtLoad = typeof prepared;</script>");
  OpenRecorded();
  // The handler is attached before NavigateAndWait, so it is in place when the first
  // NavigateComplete2 arrives. An ASSERT that fails inside it returns from the handler alone; the
  // navigation and the checks after it still run.
  window->Run([this] {
    recorder->OnEvent([this](DISPID id, DISPPARAMS*) {
      if (id != DISPID_NAVIGATECOMPLETE2) return;
      IHTMLWindow2* page = ombrix::host::WebBrowserObject::From(window->browser())->pageWindow();
      ASSERT_NE(page, nullptr);
      ombrix::com::ComPtr<IDispatchEx> expandos;
      ASSERT_EQ(page->QueryInterface(expandos.ReleaseAndGetAddressOf()), S_OK);
      DISPID name = DISPID_UNKNOWN;
      BSTR text = SysAllocString(u"prepared");
      // fdexNameEnsure makes the window create the name if it has none, so the page gets a global
      // that no script has declared yet.
      ASSERT_EQ(expandos->GetDispID(text, fdexNameEnsure, &name), S_OK);
      SysFreeString(text);
      VARIANT value;
      VariantInit(&value);
      value.vt = VT_I4;
      value.lVal = 7;
      // A property put passes its value as a named argument whose id is DISPID_PROPERTYPUT. The
      // params therefore hold one argument, and that one is also counted as named (1, 1).
      DISPID named = DISPID_PROPERTYPUT;
      DISPPARAMS params{&value, &named, 1, 1};
      ASSERT_EQ(expandos->Invoke(name, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr), S_OK);
    });
  });
  NavigateAndWait(u"memory://scripts/prepared.html");
  // typeof on an undeclared name gives "undefined" instead of throwing. Had the script run before
  // the handler, this check would therefore read "undefined" rather than fail for want of the
  // variable.
  EXPECT_EQ(Evaluate(u"seenAtLoad"), u"number");
  EXPECT_EQ(Evaluate(u"prepared"), u"7");
}

TEST_F(BrowserTest, WindowNamesAreTheGlobalsOfThePage) {
  ombrix::host::RegisterMemoryResource(u"memory://scripts/globals.html", "<script>var existing = 1;</script>");
  OpenRecorded();
  NavigateAndWait(u"memory://scripts/globals.html");
  window->Run([this] {
    IHTMLWindow2* page = ombrix::host::WebBrowserObject::From(window->browser())->pageWindow();
    // GetIDsOfNames takes pointers to writable characters, so the names live in local strings
    // whose buffers are handed over and stay alive for both calls.
    std::u16string existing = u"existing", missing = u"consoleNative";
    LPOLESTR names[] = {existing.data()};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(page->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    names[0] = missing.data();
    // A plain lookup must report an unknown name, not create it as fdexNameEnsure does above;
    // otherwise a caller could not test whether the page defines a global.
    EXPECT_EQ(page->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  });
}

TEST_F(BrowserTest, ExecScriptRunsInTheWindowAndRefusesOtherLanguages) {
  OpenRecorded();
  NavigateAndWait(fixture.FileUrl("simple.html"));
  window->Run([this] {
    IHTMLWindow2* page = ombrix::host::WebBrowserObject::From(window->browser())->pageWindow();
    BSTR code = SysAllocString(u"var injected = 40 + 2;");
    BSTR none = SysAllocString(u"");
    BSTR vbscript = SysAllocString(u"VBScript");
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(page->execScript(code, none, &result), S_OK);
    // The variant is cleared before it is passed as an output again, so that whatever the first
    // run left in it is released rather than overwritten.
    VariantClear(&result);
    // The code is the same text that has just succeeded, so the language name is the one thing
    // that can cause the refusal. The empty language above was accepted.
    EXPECT_EQ(page->execScript(code, vbscript, &result), E_INVALIDARG);
    SysFreeString(code);
    SysFreeString(none);
    SysFreeString(vbscript);
  });
  // The variable was declared through execScript and is read here by a separate evaluation, which
  // shows that the code ran in the page's global scope and not in a scope of its own.
  EXPECT_EQ(Evaluate(u"injected"), u"42");
}

TEST_F(BrowserTest, FramesReachEachOtherThroughParentAndTop) {
  OpenRecorded();
  NavigateAndWait(fixture.HttpUrl("nested_frames.html"));
  EXPECT_EQ(Evaluate(u"frames.length"), u"2");
  EXPECT_EQ(Evaluate(u"frames['1'].frames['1'].frameName"), u"right");
  // Holds a plain pointer without a reference, filled inside Run and used after it. It relies on
  // the frame staying in its parent's list until the last Evaluate.
  IWebBrowser2* inner = nullptr;
  window->Run([&] {
    auto* top = ombrix::host::WebBrowserObject::From(window->browser());
    auto* bottom = ombrix::host::WebBrowserObject::From(top->frames()[1].Get());
    inner = bottom->frames()[0].Get();
  });
  // Evaluated in the first frame of the top page's second frame, so parent is the middle page
  // ("Inline frames") and top the outermost ("Nested frames"). With a single level of frames the
  // two names would give the same title.
  EXPECT_EQ(Evaluate(u"top.document.title + '/' + parent.document.title", inner), u"Nested frames/Inline frames");
}

TEST_F(BrowserTest, DocumentOfEachFrameListsItsScripts) {
  OpenRecorded();
  NavigateAndWait(fixture.HttpUrl("frames.html"));
  window->Run([this] {
    auto* top = ombrix::host::WebBrowserObject::From(window->browser());
    // Guards the index below. On failure ASSERT leaves the lambda, not the test, which is enough
    // here because nothing follows the Run call.
    ASSERT_EQ(top->frames().size(), 2u);
    IHTMLDocument2* left = ombrix::host::WebBrowserObject::From(top->frames()[0].Get())->document();
    ombrix::com::ComPtr<IHTMLElementCollection> scripts;
    ASSERT_EQ(left->get_scripts(scripts.ReleaseAndGetAddressOf()), S_OK);
    LONG length = 0;
    scripts->get_length(&length);
    EXPECT_EQ(length, 1);
  });
}

}  // namespace
