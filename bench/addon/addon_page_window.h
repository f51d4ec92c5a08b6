// A host browser window for the add-on's benchmarks: a private machine with the add-on
// registered (or not, for the engine's own limit), pages written for the benchmark, and the
// time from a step taken on the window's thread until the page record shows a condition.
#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "addon/debugger/quoringer.h"
#include "host/browser/web_browser_object.h"
#include "platform/base/text_conversion.h"
#include "tests/support/addon_browser.h"
#include "tests/support/host_fixture.h"

class BenchAddonWindow {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Addon { Absent, Present };

  // With the add-on present its debugger is on and connected before the window is used.
  explicit BenchAddonWindow(Addon addon) {
    if (addon == Addon::Present) m_registration.emplace(ombrix::test::Band::None, ombrix::test::Debugger::On);
    m_window = ombrix::test::OpenWindow(m_fixture);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (addon == Addon::Present && !g_bDebuggerConnected && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~BenchAddonWindow() { m_window->Close(); }

  bool ready() const { return !m_registration || (m_registration->ok() && g_bDebuggerConnected); }
  ombrix::host::BrowserWindow& window() { return *m_window; }

  std::u16string Page(const std::string& name, const std::string& html) {
    const auto path = m_fixture.machine().root() / name;
    std::ofstream(path) << html;
    return ombrix::Utf8ToWide("file://" + path.string());
  }
  // Seconds from the start of step (on the window's thread) until done holds for the page
  // record, or nothing when it did not within the limit.
  std::optional<double> SecondsUntil(std::function<void()> step, std::function<bool(ombrix::test::PageCounts)> done,
                                     std::chrono::seconds limit = std::chrono::seconds(60)) {
    Clock::time_point start;
    if (!m_window->Run(
            [&] {
              start = Clock::now();
              step();
            },
            limit))
      return std::nullopt;
    const auto deadline = start + limit;
    for (;;) {
      ombrix::test::PageCounts counts;
      Clock::time_point seen;
      m_window->Run([&] {
        counts = ombrix::test::CountsOfPage(*m_window);
        seen = Clock::now();
      });
      if (done(counts)) return std::chrono::duration<double>(seen - start).count();
      if (Clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Steps for SecondsUntil: a navigation of the window, a script run in its page.
  std::function<void()> Navigation(const std::u16string& url) {
    return [this, url] {
      BSTR address = SysAllocString(url.c_str());
      m_window->browser()->Navigate(address, nullptr, nullptr, nullptr, nullptr);
      SysFreeString(address);
    };
  }
  std::function<void()> Script(const std::u16string& code) {
    return [this, code] {
      IHTMLWindow2* page = ombrix::host::WebBrowserObject::From(m_window->browser())->pageWindow();
      if (!page) return;
      BSTR text = SysAllocString(code.c_str());
      VARIANT result;
      VariantInit(&result);
      page->execScript(text, nullptr, &result);
      VariantClear(&result);
      SysFreeString(text);
    };
  }

 private:
  ombrix::test::HostFixture m_fixture;
  std::optional<ombrix::test::AddonRegistration> m_registration;
  std::unique_ptr<ombrix::host::BrowserWindow> m_window;
};
