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
#include "tests/support/dialog_operator.h"

namespace {

using namespace ombrix::test;

TEST(AboutInProtectedMode, ShowsTheLimitationAndThePictureOfTheFlags) {
  ombrix::host::EmulationSettings emulation;
  emulation.protectedMode = true;
  ombrix::host::RegisterBrowserModules(emulation);
  ASSERT_TRUE(IsProtectedModeProcess());
  LoadedAddonModule module;
  const bool thread = g_bDebuggerThreadRunning.exchange(true);
  std::u16string diagnostics;
  BitmapPixels status;
  CAboutDlg about(nullptr);
  about.m_bBHOLoaded = TRUE;
  {
    Operator user([&] {
      HWND dialog = WaitForDialogTitled(u"About Ombrix");
      ASSERT_NE(dialog, nullptr);
      diagnostics = ControlText(GetDlgItem(dialog, IDC_ABOUT_DIAGNOSTICS));
      status = PixelsOf(reinterpret_cast<HBITMAP>(
          SendMessageW(GetDlgItem(dialog, IDC_ABOUT_STATUS), STM_GETIMAGE, IMAGE_BITMAP, 0)));
      EXPECT_TRUE(ombrix::gdi::SaveWindowAsPng(dialog, ArtifactPath("about_protected.png")));
      ombrix::automation::Click(GetDlgItem(dialog, IDOK));
    });
    about.DoModal();
  }
  g_bDebuggerThreadRunning = thread;
  EXPECT_EQ(diagnostics, u"Ombrix BHO loaded : OK\r\nJS Debugger unable to connect in Protected Mode : \r\n       LIMITATION\r\n");
  HBITMAP partial = LoadBitmapW(GetAddonModule(), MAKEINTRESOURCEW(IDB_STATUS_PARTIAL));
  EXPECT_TRUE(status == PixelsOf(partial)) << "loaded and running but not connected: partly working";
  DeleteObject(partial);
}

}  // namespace
