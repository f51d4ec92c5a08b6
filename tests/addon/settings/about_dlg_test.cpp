// The About dialog: its diagnostics for every combination of the components' states, the
// status picture they choose, and the dialog as it opens, drawn on white.
#include "addon/settings/about_dlg.h"

#include <gtest/gtest.h>

#include "addon/debugger/quoringer.h"
#include "addon/debugger/quoringer_thread.h"
#include "addon/module/trace_log.h"
#include "addon/res/dialog_ids.h"
#include "addon/settings/about_diagnostics.h"
#include "platform/base/text_conversion.h"
#include "platform/controls/static_control.h"
#include "platform/gdi/image_loading.h"
#include "tests/addon/settings/bitmap_pixels.h"
#include "tests/addon/settings/about_operator.h"

namespace {

using namespace ombrix::test;
namespace automation = ombrix::automation;

// One row of the truth table: the component flags with the text and picture they must give. The
// dialog test looks its expectations up here too, so the open dialog and the plain functions are
// held to the same answers.
struct AboutCase {
  const char* name;
  ComponentState state;
  std::u16string diagnostics;
  UINT bitmap;
};

const std::u16string kLoaded = u"Ombrix BHO loaded : OK\r\n";
const std::u16string kNotLoaded = u"Ombrix BHO not loaded : PROBLEM\r\n";
const std::u16string kRunning = u"JS Debugger Thread running : OK\r\n";
const std::u16string kNotRunning = u"JS Debugger Thread not running : PROBLEM\r\n";
// This line and the next end the diagnostics, so they carry no line break, unlike the ones put
// before them.
const std::u16string kConnected = u"JS Debugger connected : OK";
const std::u16string kNotConnected = u"JS Debugger not connected : PROBLEM";
// Takes the place of both debugger lines in protected mode, whatever the thread and connection
// flags say.
const std::u16string kProtected = u"JS Debugger unable to connect in Protected Mode : \r\n       LIMITATION\r\n";

// bhoLoaded, protectedMode, threadRunning, connected.
const AboutCase kCases[] = {
    {"everything works", {true, false, true, true}, kLoaded + kRunning + kConnected, IDB_STATUS_FINE},
    {"a panel without the helper object, no debugger", {false, false, false, false},
     kNotLoaded + kNotRunning + kNotConnected, IDB_STATUS_FAILED},
    {"thread running, not yet connected", {true, false, true, false}, kLoaded + kRunning + kNotConnected, IDB_STATUS_PARTIAL},
    {"helper object only", {true, false, false, false}, kLoaded + kNotRunning + kNotConnected, IDB_STATUS_PARTIAL},
    {"debugger without the helper object", {false, false, true, true}, kNotLoaded + kRunning + kConnected,
     IDB_STATUS_PARTIAL},
    {"connected while the thread stops", {true, false, false, true}, kLoaded + kNotRunning + kConnected, IDB_STATUS_PARTIAL},
    {"protected mode, flags all set", {true, true, true, true}, kLoaded + kProtected, IDB_STATUS_FINE},
    {"protected mode, nothing set", {false, true, false, false}, kNotLoaded + kProtected, IDB_STATUS_FAILED},
    {"protected mode, helper object only", {true, true, false, false}, kLoaded + kProtected, IDB_STATUS_PARTIAL},
};

// The picture depends on the three flags other than protectedMode: all set gives FINE, none gives
// FAILED, a mixture gives PARTIAL. This holds even where the text hides two of them: {true, true,
// false, false} reads as loaded plus the limitation, yet its picture is PARTIAL because thread and
// connection are off.
TEST(AboutDiagnostics, EachCombinationHasItsTextAndPicture) {
  for (const AboutCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AboutDiagnosticsText(c.state), c.diagnostics);
    EXPECT_EQ(AboutStatusBitmap(c.state), c.bitmap);
  }
}

// Sets the module-wide flags for a test and puts them back afterwards.
class ComponentFlags {
 public:
  // Each exchange stores the test's value and returns the old one, so the members hold the state
  // to be restored.
  ComponentFlags(bool threadRunning, bool connected, bool logOpen)
      : m_thread(g_bDebuggerThreadRunning.exchange(threadRunning)),
        m_connected(g_bDebuggerConnected.exchange(connected)),
        m_log(std::exchange(g_bLogFileOpen, logOpen)) {}
  // Runs at the end of each loop pass and also when a failed ASSERT leaves the test early, so
  // changed flags do not leak into later tests.
  ~ComponentFlags() {
    g_bDebuggerThreadRunning = m_thread;
    g_bDebuggerConnected = m_connected;
    g_bLogFileOpen = m_log;
  }

 private:
  bool m_thread, m_connected, m_log;
};

TEST(AboutDiagnostics, TheLogLineNamesTheFileOrWhyItIsMissing) {
  for (const bool open : {true, false}) {
    ComponentFlags flags(false, false, open);
    // The path is needed in both passes: it is the whole line when the log is open and the tail of
    // the message when it is not.
    const std::u16string path = g_logFile.GetFilePath();
    EXPECT_EQ(AboutLogFileLine(), open ? path : u"Unable to open log file : " + path);
  }
}

TEST(AboutDialog, ShowsTheSnapshotOfEachStateOnWhite) {
  LoadedAddonModule module;
  const struct {
    const char* screenshot;
    bool bhoLoaded, threadRunning, connected, logOpen;
  } cases[] = {
      {"about_fine.png", true, true, true, true},
      {"about_partial.png", true, true, false, true},
      {"about_failed.png", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screenshot);
    ComponentFlags flags(c.threadRunning, c.connected, c.logOpen);
    const ComponentState state{c.bhoLoaded, false, c.threadRunning, c.connected};
    const AboutCase* expected = nullptr;
    // The loop has no break, so the last match wins. Without the protectedMode condition, three
    // set flags would match "everything works" and then "protected mode, flags all set", whose
    // text differs.
    for (const AboutCase& known : kCases)
      if (known.state.bhoLoaded == state.bhoLoaded && known.state.threadRunning == state.threadRunning &&
          known.state.connected == state.connected && !known.state.protectedMode)
        expected = &known;
    ASSERT_NE(expected, nullptr);
    // Returns after the dialog has closed, so the checks below work on what was copied while it
    // was open.
    const AboutSight sight = OpenAbout(c.bhoLoaded, c.screenshot);
    EXPECT_EQ(sight.version, u"Ombrix version " + GetModuleVersionText());
    EXPECT_EQ(sight.diagnostics, expected->diagnostics);
    EXPECT_EQ(sight.log.starts_with(u"Unable to open log file : "), !c.logOpen) << ombrix::WideToUtf8(sight.log);
    EXPECT_NE(sight.credits.find(u"\r\n\r\n"), std::u16string::npos) << "two paragraphs";
    // The expected picture is loaded separately and compared by pixels, since two loads of one
    // resource need not share a handle.
    HBITMAP resource = LoadBitmapW(GetAddonModule(), MAKEINTRESOURCEW(expected->bitmap));
    const BitmapPixels wanted = PixelsOf(resource);
    DeleteObject(resource);
    // The fixed size guards the comparison below: PixelsOf gives an empty result for a null
    // bitmap, so two missing pictures would otherwise count as equal.
    EXPECT_EQ(wanted.width, 40);
    EXPECT_EQ(wanted.height, 39);
    EXPECT_TRUE(sight.status == wanted) << "status picture " << expected->bitmap;
    // GetObjectW returns 0 for a handle that no longer names a GDI object; any other result would
    // mean that the logo outlived its dialog.
    BITMAP logo{};
    EXPECT_EQ(GetObjectW(sight.logo, sizeof(logo), &logo), 0) << "the logo the control loaded went with it";
    for (COLORREF background : {sight.dialogBackground, sight.diagnosticsBackground, sight.logBackground})
      EXPECT_EQ(background, RGB(255, 255, 255));
  }
}

}  // namespace
