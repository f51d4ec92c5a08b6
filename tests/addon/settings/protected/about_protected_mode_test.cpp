// The About dialog in a browser process that runs in protected mode (this program's browser
// modules answer so before anything asks): the debugger's block is the limitation, and the
// status picture still follows the three flags.
#include <gtest/gtest.h>

#include "addon/debugger/quoringer.h"
#include "addon/debugger/quoringer_thread.h"
#include "addon/res/dialog_ids.h"
#include "addon/settings/about_dlg.h"
#include "host/browser/browser_modules.h"
#include "platform/controls/static_control.h"
#include "platform/gdi/image_loading.h"
#include "tests/addon/settings/bitmap_pixels.h"
#include "tests/addon/settings/about_operator.h"

namespace {

using namespace ombrix::test;

TEST(AboutInProtectedMode, ShowsTheLimitationAndThePictureOfTheFlags) {
  ombrix::host::EmulationSettings emulation;
  emulation.protectedMode = true;
  ombrix::host::RegisterBrowserModules(emulation);
  ASSERT_TRUE(IsProtectedModeProcess());
  LoadedAddonModule module;
  const bool thread = g_bDebuggerThreadRunning.exchange(true);
  const AboutSight sight = OpenAbout(TRUE, "about_protected.png");
  g_bDebuggerThreadRunning = thread;
  EXPECT_EQ(sight.diagnostics, u"Ombrix BHO loaded : OK\r\nJS Debugger unable to connect in Protected Mode : \r\n       LIMITATION\r\n");
  HBITMAP partial = LoadBitmapW(GetAddonModule(), MAKEINTRESOURCEW(IDB_STATUS_PARTIAL));
  EXPECT_TRUE(sight.status == PixelsOf(partial)) << "loaded and running but not connected: partly working";
  DeleteObject(partial);
}

}  // namespace
