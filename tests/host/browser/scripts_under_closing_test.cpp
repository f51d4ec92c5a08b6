// A running script keeps its window and document: navigation it asks for waits until it has
// returned, and closing the window while it waits in a dialog's modal loop ends that loop and
// the script cleanly.
#include <condition_variable>
#include <mutex>

#include "platform/base/text_conversion.h"
#include "platform/user/dialog.h"
#include "platform/user/hooks.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_tree.h"
#include "tests/host/browser/browser_test_support.h"

namespace {

using namespace std::chrono_literals;
using ombrix::Utf8ToWide;
using ombrix::test::BrowserTest;

// The dialogs created on one thread, as a WH_CBT hook sees them.
class DialogWatch {
 public:
  // The pointer is set before the hook is installed because the hook may be called from then on;
  // the destructor goes the opposite way. The pointer is shared by the whole process, so just one
  // watch may exist at a time.
  explicit DialogWatch(DWORD threadId) {
    s_current = this;
    m_hook = SetWindowsHookExW(WH_CBT, Hook, nullptr, threadId);
  }
  ~DialogWatch() {
    UnhookWindowsHookEx(m_hook);
    s_current = nullptr;
  }
  // Waits until the count-th dialog has been created.
  bool WaitFor(int count) {
    // Compares the running total, so a dialog created before the wait began counts too. The result
    // is false if there are still too few after 30 seconds.
    std::unique_lock lock(m_mutex);
    return m_shown.wait_for(lock, 30s, [&] { return m_count >= count; });
  }
  HWND last() {
    std::lock_guard lock(m_mutex);
    return m_last;
  }

 private:
  // A hook procedure gets no pointer of its own to work with, so it finds its watch through
  // s_current. For HCBT_CREATEWND, wParam is the handle of the new window. Every call is passed
  // on, so watching does not stop a window from being created.
  static LRESULT Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && s_current) s_current->Shown(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  void Shown(HWND window) {
    WCHAR name[32] = {};
    GetClassNameW(window, name, 32);
    // The hook reports every window created on the thread, a dialog's buttons among them; without
    // this test on the class they would be counted as dialogs.
    if (std::u16string_view(name) != WC_DIALOG) return;
    {
      std::lock_guard lock(m_mutex);
      ++m_count;
      m_last = window;
    }
    // The lock is released first, so that a woken waiter can take it at once.
    m_shown.notify_all();
  }

  static inline DialogWatch* s_current = nullptr;
  HHOOK m_hook = nullptr;
  std::mutex m_mutex;
  std::condition_variable m_shown;
  int m_count = 0;
  HWND m_last = nullptr;
};

class ScriptsUnderClosing : public BrowserTest {
 protected:
  std::u16string Serve(const std::string& name, const std::string& script) {
    fixture.server().ServeText("/" + name, "text/html",
                               "<html><head><title>" + name + "</title></head><body><script>" + script +
                                   "</script></body></html>");
    return Utf8ToWide(fixture.server().Url("/" + name));
  }
  // Returns once the navigation has been asked for, without waiting for the page, because the
  // scripts in these tests stop in a dialog or do not end at all.
  void Start(const std::u16string& url) {
    ASSERT_TRUE(window->Run([&] { Navigate(window->browser(), url); }));
  }
  std::u16string Location() {
    std::u16string location;
    window->Run([&] { location = ombrix::host::WebBrowserObject::From(window->browser())->location(); });
    return location;
  }
};

TEST_F(ScriptsUnderClosing, NavigationAskedByARunningScriptComesAfterItReturns) {
  // Every request must end at simple.html. In the last one a reload follows the navigation, and it
  // must not bring back the asking page.
  const char* requests[] = {"location.href = 'simple.html'", "location.assign('simple.html')",
                            "location.replace('simple.html')", "location.href = 'simple.html'; location.reload()"};
  int page = 0;
  for (const char* request : requests) {
    SCOPED_TRACE(request);
    fixture.server().ServeText("/simple.html", "text/html", "<html><head><title>simple</title></head></html>");
    OpenRecorded();
    DialogWatch dialogs(window->threadId());
    // The script goes on after its request: it opens an alert, and once that is dismissed it still
    // reads its document.
    const auto first = Serve("asks" + std::to_string(++page) + ".html", std::string(request) + "; alert('waiting'); var title = document.title;");
    Start(first);
    ASSERT_TRUE(dialogs.WaitFor(1));
    // The script waits in the alert's loop, which runs this call: the page is still its own.
    std::u16string during;
    bool stillThere = false;
    ASSERT_TRUE(window->Run([&] {
      during = ombrix::host::WebBrowserObject::From(window->browser())->location();
      stillThere = IsWindow(dialogs.last());
      // IDOK is what pressing the OK button sends, so this ends the alert and lets the script run
      // on to its end. The location was read before it, while the script was still waiting.
      SendMessageW(dialogs.last(), WM_COMMAND, IDOK, 0);
    }));
    EXPECT_EQ(during, first);
    EXPECT_TRUE(stillThere);
    ASSERT_TRUE(window->WaitUntilSettled(10s));
    EXPECT_EQ(Location(), Utf8ToWide(fixture.server().Url("/simple.html")));
    EXPECT_EQ(Evaluate(u"document.title"), u"simple");
    TearDown();
    window.reset();
  }
}

TEST_F(ScriptsUnderClosing, ClosingEndsTheModalLoopAndTheScript) {
  struct Case {
    const char* name;
    const char* script;
    int dialogs;  // shown before the window is closed
  };
  // The last number says how many dialogs must appear before the window is closed. The scripts
  // have more to do after that alert, such as a second alert or a new title, so closing finds each
  // of them unfinished.
  const Case cases[] = {
      {"alert in the page's script", "alert('one'); alert('never'); document.title = 'gone';", 1},
      {"alert in a timer", "setTimeout(function () { alert('timer'); document.title = 'x'; }, 0);", 1},
      {"alert after a navigation it asked for", "location.reload(); alert('again');", 1},
      {"a loop of alerts", "for (var i = 0; ; ++i) alert(i);", 3},
  };
  int page = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    OpenRecorded();
    DialogWatch dialogs(window->threadId());
    Start(Serve("closing" + std::to_string(++page) + ".html", test.script));
    // Dismisses each dialog but the last. With 3 the first and second are answered and the third
    // is left open; with 1 the loop does not run. The window is therefore closed while an alert is
    // waiting.
    for (int shown = 1; shown < test.dialogs; ++shown) {
      ASSERT_TRUE(dialogs.WaitFor(shown));
      ASSERT_TRUE(window->Run([&] { SendMessageW(dialogs.last(), WM_COMMAND, IDOK, 0); }));
    }
    ASSERT_TRUE(dialogs.WaitFor(test.dialogs));
    // The recorder is released through the window while it still takes calls, since Close ends its
    // thread.
    window->Run([this] { recorder.reset(); });
    window->Close();  // returns: the loop ended and the thread is gone
    window.reset();
  }
}

TEST_F(ScriptsUnderClosing, ClosingStopsAScriptThatNeverReturns) {
  OpenRecorded();
  Start(Serve("endless.html", "while (true) {}"));
  // No dialog or settled state will ever come to wait for, so the window is closed right away. The
  // test passes by Close returning; a script that could not be stopped would show as a hang.
  window->Close();
  window.reset();
}

}  // namespace
