// The framework's application message box: the default icon of each kind of box, and the
// title that the module's application gives it.
#include "platform/framework/message_box.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/framework/win_app.h"
#include "platform/user/automation.h"
#include "platform/user/winuser.h"

namespace {

TEST(AfxMessageBox, ABoxWithoutAnIconGetsTheDefaultOneOfItsButtons) {
  const struct {
    UINT type;
    UINT style;
  } cases[] = {
      {MB_OK, MB_OK | MB_ICONEXCLAMATION},
      {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
      {MB_YESNO, MB_YESNO | MB_ICONQUESTION},
      {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONQUESTION},
      {MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE | MB_ICONSTOP},
      {MB_RETRYCANCEL, MB_RETRYCANCEL | MB_ICONSTOP},
      {MB_YESNO | MB_ICONINFORMATION, MB_YESNO | MB_ICONINFORMATION},
      {MB_OK | MB_DEFBUTTON2, MB_OK | MB_DEFBUTTON2 | MB_ICONEXCLAMATION},
  };
  for (const auto& c : cases) EXPECT_EQ(AfxMessageBoxStyle(c.type), c.style) << c.type;
}

// This program has no title string: its application is named after its file.
TEST(AfxMessageBox, IsTitledWithTheApplicationsNameAndShowsItsIcon) {
  CWinApp app;
  ASSERT_TRUE(AfxDllMain(app, nullptr, 1));
  EXPECT_EQ(AfxGetApp(), &app);
  EXPECT_EQ(std::u16string(app.m_pszAppName), u"test_platform_framework");
  std::thread user([] {
    HWND box = ombrix::automation::WaitForWindow(
        ombrix::automation::WindowQuery::OfClass(u"#32770").WithText(u"test_platform_framework"), 10000);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(GetDlgItem(box, IDC_MESSAGEBOX_ICON), nullptr);
    ombrix::automation::Click(GetDlgItem(box, IDNO));
  });
  EXPECT_EQ(AfxMessageBox(u"Go on?", MB_YESNO), IDNO);
  user.join();
  AfxDllMain(app, nullptr, 0);
  EXPECT_EQ(AfxGetApp(), nullptr);
}

}  // namespace
