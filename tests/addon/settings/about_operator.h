// Opens the About dialog and reads what it shows, as a user sees it, from an operator thread.
#pragma once

#include <string>

#include "addon/res/dialog_ids.h"
#include "addon/settings/about_dlg.h"
#include "platform/controls/static_control.h"
#include "platform/gdi/image_loading.h"
#include "tests/addon/settings/bitmap_pixels.h"
#include "tests/support/dialog_operator.h"

namespace ombrix::test {

// What an operator reads in the open dialog.
struct AboutSight {
  // The strings and the status pixels are copies and outlast the dialog, while the logo is a bare
  // handle, kept to check what became of the bitmap.
  std::u16string version, diagnostics, log, credits;
  BitmapPixels status;
  HBITMAP logo = nullptr;  // the picture the logo control loaded from the template
  COLORREF dialogBackground = 0, diagnosticsBackground = 0, logBackground = 0;
};

// Samples a control's background three pixels in from its lower right corner, away from where
// left-aligned text starts. A control whose screen rectangle ends at 200, 50 is read at 197, 47,
// converted to the dialog's client coordinates, which index the picture.
inline COLORREF PixelAt(HBITMAP picture, HWND dialog, HWND control) {
  RECT place{};
  GetWindowRect(control, &place);
  POINT inside{place.right - 3, place.bottom - 3};
  ScreenToClient(dialog, &inside);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  const COLORREF colour = GetPixel(dc, inside.x, inside.y);
  // The picture must leave the device context before the caller deletes it, because a bitmap that
  // is still selected cannot be deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  return colour;
}

// DoModal blocks the calling thread, so the operator reads and closes the dialog from its own. It
// fills sight by reference, and the inner block ends the operator's life before sight is returned.
inline AboutSight OpenAbout(BYTE bhoLoaded, const std::string& screenshot) {
  AboutSight sight;
  CAboutDlg about(nullptr);
  about.m_bBHOLoaded = bhoLoaded;
  {
    Operator user([&] {
      HWND dialog = WaitForDialogTitled(u"About Ombrix");
      ASSERT_NE(dialog, nullptr);
      sight.version = ControlText(GetDlgItem(dialog, IDC_ABOUT_VERSION));
      sight.diagnostics = ControlText(GetDlgItem(dialog, IDC_ABOUT_DIAGNOSTICS));
      sight.log = ControlText(GetDlgItem(dialog, IDC_ABOUT_LOG_FILE));
      sight.credits = ControlText(GetDlgItem(dialog, IDC_ABOUT_CREDITS));
      sight.status = PixelsOf(reinterpret_cast<HBITMAP>(
          SendMessageW(GetDlgItem(dialog, IDC_ABOUT_STATUS), STM_GETIMAGE, IMAGE_BITMAP, 0)));
      sight.logo = reinterpret_cast<HBITMAP>(
          SendMessageW(GetDlgItem(dialog, IDC_ABOUT_LOGO), STM_GETIMAGE, IMAGE_BITMAP, 0));
      // One capture serves all three background samples, so they show the same moment; it is
      // deleted once they are taken.
      HBITMAP picture = ombrix::gdi::CaptureWindow(dialog);
      sight.dialogBackground = PixelAt(picture, dialog, GetDlgItem(dialog, IDC_ABOUT_LOG_LABEL));
      sight.diagnosticsBackground = PixelAt(picture, dialog, GetDlgItem(dialog, IDC_ABOUT_DIAGNOSTICS));
      sight.logBackground = PixelAt(picture, dialog, GetDlgItem(dialog, IDC_ABOUT_LOG_FILE));
      DeleteObject(picture);
      EXPECT_TRUE(ombrix::gdi::SaveWindowAsPng(dialog, ArtifactPath(screenshot)));
      // The click has to come last: it ends DoModal with IDOK, and the controls read above go away
      // with the dialog.
      ombrix::automation::Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(about.DoModal(), IDOK);
  }
  return sight;
}

}  // namespace ombrix::test
