// Shared steps of the browser tests: a window with an event recorder subscribed before its
// first navigation, navigation and refresh from the test thread, and reading values on the
// window's thread.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "host/browser/browser_window.h"
#include "host/browser/web_browser_object.h"
#include "platform/base/text_conversion.h"
#include "platform/com/variant.h"
#include "tests/support/host_fixture.h"
#include "tests/support/program_run.h"

namespace ombrix::test {

// `ombrix run --json` with the add-on registered in machine's registry, on page. A settled page
// ends the run at once; the time-out is for a sanitizer build on a loaded machine, where a big
// library alone takes many seconds to load.
inline ProgramResult RunOmbrix(const IsolatedMachine& machine, const std::filesystem::path& page,
                               std::vector<std::string> options = {}) {
  std::vector<std::string> arguments = {"run", "--registry", machine.registry().string(), "--timeout", "60", "--json"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(page.string());
  return RunProgram(std::filesystem::path(OMBRIX_BINARY_DIR) / "bin/ombrix", arguments, std::chrono::seconds(120));
}

// An expression evaluated in a page and the text of its value.
struct ExpectedValue {
  const char16_t* expression;
  const char16_t* value;
};

class BrowserTest : public ::testing::Test {
 protected:
  void OpenRecorded(host::BrowserOptions options = {}) {
    window = fixture.Open(u"", std::move(options));
    ASSERT_TRUE(window->Run([this] { recorder = std::make_unique<EventRecorder>(window->browser()); }));
  }
  void TearDown() override {
    if (window) {
      window->Run([this] { recorder.reset(); });
      window->Close();
    }
  }

  void Navigate(IWebBrowser2* browser, const std::u16string& url) {
    BSTR address = SysAllocString(url.c_str());
    browser->Navigate(address, nullptr, nullptr, nullptr, nullptr);
    SysFreeString(address);
  }
  void NavigateAndWait(const std::u16string& url, std::chrono::seconds limit = std::chrono::seconds(10)) {
    ASSERT_TRUE(window->Run([&] { Navigate(window->browser(), url); }));
    ASSERT_TRUE(window->WaitUntilSettled(limit));
  }
  // The value of a script expression in the top-level page, as text ("" on failure). A loaded
  // machine may keep the window busy long (drawing a big page), hence the generous bound; the
  // task owns what it touches, so that one left behind by the bound harms nothing.
  std::u16string Evaluate(const std::u16string& expression, IWebBrowser2* browser = nullptr) {
    return EvaluateIn(*window, expression, browser);
  }
  // As Evaluate, in another window of the test.
  std::u16string EvaluateIn(host::BrowserWindow& shown, const std::u16string& expression, IWebBrowser2* browser = nullptr) {
    auto text = std::make_shared<std::u16string>();
    const bool ran = shown.Run(
        [text, expression, browser, shown = &shown] {
          IHTMLWindow2* page = host::WebBrowserObject::From(browser ? browser : shown->browser())->pageWindow();
          if (page == nullptr) return;
          BSTR code = SysAllocString(expression.c_str());
          VARIANT result;
          VariantInit(&result);
          if (SUCCEEDED(page->execScript(code, nullptr, &result))) {
            VARIANT converted;
            VariantInit(&converted);
            if (SUCCEEDED(VariantChangeType(&converted, &result, 0, VT_BSTR))) {
              text->assign(converted.bstrVal, SysStringLen(converted.bstrVal));
              VariantClear(&converted);
            }
          }
          VariantClear(&result);
          SysFreeString(code);
        },
        std::chrono::minutes(2));
    EXPECT_TRUE(ran) << "the window evaluated " << WideToUtf8(expression);
    return *text;
  }
  // Each case's expression, as Framed gives it, evaluated against its text.
  void ExpectValues(std::initializer_list<ExpectedValue> cases, IWebBrowser2* browser = nullptr) {
    for (const ExpectedValue& c : cases)
      EXPECT_EQ(Evaluate(Framed(c.expression), browser), c.value) << WideToUtf8(c.expression);
  }
  // What is evaluated for an expression of a case: the expression itself, unless a test says otherwise.
  virtual std::u16string Framed(std::u16string_view expression) const { return std::u16string(expression); }

  HostFixture fixture;
  std::unique_ptr<host::BrowserWindow> window;
  std::unique_ptr<EventRecorder> recorder;
};

}  // namespace ombrix::test
