// The input line's notice in a browser that runs in protected mode (this program's browser
// modules say so before the add-on first asks): the debugger cannot attach there.
#include <gtest/gtest.h>

#include "addon/module/module_helpers.h"
#include "addon/panel/dialog_panel_info.h"
#include "addon/panel/panel_report.h"
#include "addon/settings/registry_settings.h"
#include "host/browser/browser_modules.h"
#include "platform/base/text_conversion.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "tests/support/panel_window.h"
#include "tests/support/temp_directory.h"
#include "tests/support/web_browser_stub.h"

TEST(InputLineInProtectedMode, EnterPrintsTheProtectedModeNotice) {
  ombrix::host::EmulationSettings emulation;
  emulation.protectedMode = true;
  ombrix::host::RegisterBrowserModules(emulation);
  ASSERT_TRUE(IsProtectedModeProcess());
  ombrix::test::IsolatedMachine machine;
  // The debugger is switched on: the protected mode is what stops it.
  CRegistrySettings(kSettingsBasePath).WriteInt(0, kOptionsSection, kDisableDebuggerValue);
  ombrix::test::PanelWindow window;
  ASSERT_TRUE(window.ok());
  ombrix::test::WebBrowserOnStack browser;
  window.panel().SetBrowser(&browser);
  window.panel().ShowConsoleMode();
  window.panel().InputLine().SetWindowText(u"1");
  MSG enter{};
  enter.hwnd = window.panel().InputLine().m_hWnd;
  enter.message = WM_KEYDOWN;
  enter.wParam = VK_RETURN;
  EXPECT_EQ(window.panel().TranslateAccelerator(&enter), S_OK);
  ombrix::test::PanelWindow::Pump();
  const std::u16string transcript = VisibleText(window.panel().ConsoleView());
  EXPECT_NE(transcript.find(u"Out[1]=\n    The Ombrix Debugger cannot debug when IE is in Protected Mode. You need to "
                            u"launch IE in full mode to have all Ombrix features enabled.\n"),
            std::u16string::npos)
      << ombrix::WideToUtf8(transcript);
  window.panel().ReleaseBrowser();
}
