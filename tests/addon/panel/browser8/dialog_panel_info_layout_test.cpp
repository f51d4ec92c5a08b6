// The panel's layout in a browser of version 8 (this program's version resource says 8.0):
// an 8-pixel strip stays free at the right.
#include <gtest/gtest.h>

#include "addon/module/module_helpers.h"
#include "tests/addon/panel/panel_layout_cases.h"
#include "tests/support/panel_window.h"

TEST(PanelInBrowser8, LaysOutEveryControlInBothModesLeavingTheStrip) {
  ASSERT_TRUE(IsBrowserVersion7OrLater());
  ombrix::test::PanelWindow window;
  ASSERT_TRUE(window.ok());
  ombrix::test::ExpectLayout(window.panel().m_hWnd, ombrix::test::kLayoutFrom7);
  window.panel().ShowConsoleMode();
  ombrix::test::ExpectLayout(window.panel().m_hWnd, ombrix::test::kLayoutFrom7);
}
