// The More tools dialog: a click on the picture hands back the maker's site, every other way
// out hands back nothing; the hand cursor over the picture only.
#include "addon/settings/dialog_more_tools.h"

#include <gtest/gtest.h>

#include "addon/res/dialog_ids.h"
#include "platform/user/cursor.h"
#include "tests/support/dialog_operator.h"
#include "tests/addon/settings/update_fixture.h"
#include "tests/support/queued_messages.h"

namespace {

using namespace ombrix::test;
namespace automation = ombrix::automation;

// The test writes this address into the settings as the maker's site and then expects it back
// unchanged from the dialog.
constexpr const char16_t* kMakerSite = u"http://maker.test/tools";
constexpr const char16_t* kCaption = u"More Web Development tools...";

TEST(MoreToolsDialog, OnlyAClickOnThePictureOpensTheMakersSite) {
  IsolatedMachine machine;
  // Written after the isolated machine exists, so the setting lands in its private registry, and
  // before any dialog is built.
  SetEndpoint(u"MakerSiteUrl", ombrix::WideToUtf8(kMakerSite));
  LoadedAddonModule module;
  const struct {
    const char* name;
    void (*leave)(HWND dialog);
    // What DoModal must return. The picture ends the dialog with 0 rather than IDOK, so a caller
    // can tell that click from Close.
    INT_PTR result;
    std::u16string url;
  } cases[] = {
      {"the picture", [](HWND dialog) { automation::Click(GetDlgItem(dialog, IDC_MORE_TOOLS_PICTURE)); }, 0, kMakerSite},
      {"Close", [](HWND dialog) { automation::Click(GetDlgItem(dialog, IDOK)); }, IDOK, u""},
      {"Escape", [](HWND dialog) { automation::PressKey(dialog, VK_ESCAPE); }, IDCANCEL, u""},
      {"the close box", [](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); }, IDCANCEL, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDialogMoreTools dialog(nullptr);
    // No case expects -1, so a run that never delivers its result cannot pass by accident.
    INT_PTR result = -1;
    {
      // DoModal blocks this thread until the dialog ends, so the operator has to exist first and
      // do the waiting and clicking. The inner block ends its lifetime before the results are
      // checked.
      Operator user([&] {
        HWND shown = WaitForDialogTitled(kCaption);
        ASSERT_NE(shown, nullptr);
        // True for the first entry only, so the picture is saved once and not overwritten by later
        // cases.
        if (&c == cases) {
          EXPECT_TRUE(ombrix::gdi::SaveWindowAsPng(shown, ArtifactPath("more_tools.png")));
        }
        c.leave(shown);
      });
      result = dialog.DoModal();
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(dialog.m_strUrlToOpen, c.url);
  }
}

TEST(MoreToolsDialog, TheHandCursorShowsOverThePictureAndTheArrowBesideIt) {
  LoadedAddonModule module;
  CDialogMoreTools dialog(nullptr);
  // Created modeless, so the test keeps control and can pump messages itself between mouse moves.
  ASSERT_TRUE(dialog.Create(IDD_MORE_TOOLS));
  HWND picture = GetDlgItem(dialog.m_hWnd, IDC_MORE_TOOLS_PICTURE);
  HWND close = GetDlgItem(dialog.m_hWnd, IDOK);
  ASSERT_NE(picture, nullptr);
  RECT pictureRect{}, closeRect{};
  GetWindowRect(picture, &pictureRect);
  GetWindowRect(close, &closeRect);
  // Below the picture, left of the Close button: the dialog itself.
  POINT beside{pictureRect.left + 10, closeRect.top + 2};
  // GetWindowRect gave screen coordinates, while the points in the table are relative to the
  // window they are sent to.
  ScreenToClient(dialog.m_hWnd, &beside);
  const struct {
    const char* name;
    HWND window;
    POINT point;
    LPCWSTR cursor;
  } cases[] = {
      {"the picture's middle", picture, {200, 150}, IDC_HAND},
      {"the picture's corner", picture, {1, 1}, IDC_HAND},
      {"beside the picture", dialog.m_hWnd, beside, IDC_ARROW},
      {"the Close button", close, {5, 5}, IDC_ARROW},
      {"back over the picture", picture, {30, 30}, IDC_HAND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // None of the cases expects this cursor, so a move that sets nothing fails instead of passing
    // on the previous case's cursor.
    SetCursor(LoadCursorW(nullptr, IDC_NO));
    ASSERT_TRUE(ombrix::user::InjectMouse(c.window, WM_MOUSEMOVE, c.point));
    // The injected move has to be dispatched before GetCursor can show its effect.
    ombrix::test::DispatchQueued();
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, c.cursor));
  }
  dialog.DestroyWindow();
}

}  // namespace
