// Where the panel's layout puts each control, for client sizes worked out by hand: one table
// for browsers before version 7 and one for version 7 and later (8 pixels left at the right).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "addon/panel/dialog_panel_info.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace ombrix::test {

struct Placement {
  UINT control;
  RECT rect;  // left, top, width, height
};

struct LayoutCase {
  int width;
  int height;
  std::vector<Placement> placements;
};

inline const std::vector<LayoutCase> kLayoutBefore7 = {
    {900, 300,
     {{kPanelProductToolbar, {866, 0, 34, 25}},
      {kPanelMainToolbar, {0, 0, 866, 25}},
      {kPanelSourceView, {0, 25, 600, 255}},
      {kPanelErrorTree, {600, 25, 300, 255}},
      {kPanelDocumentList, {0, 280, 600, 20}},
      {kPanelConsoleView, {0, 25, 900, 255}},
      {kPanelInputLine, {0, 280, 900, 20}}}},
    // Below 45 pixels the lines sit under the toolbar and the views have no height.
    {300, 40,
     {{kPanelProductToolbar, {266, 0, 34, 25}},
      {kPanelMainToolbar, {0, 0, 266, 25}},
      {kPanelSourceView, {0, 25, 200, 0}},
      {kPanelErrorTree, {200, 25, 100, 0}},
      {kPanelDocumentList, {0, 25, 200, 20}},
      {kPanelConsoleView, {0, 25, 300, 0}},
      {kPanelInputLine, {0, 25, 300, 15}}}},
};

inline const std::vector<LayoutCase> kLayoutFrom7 = {
    {900, 300,
     {{kPanelProductToolbar, {858, 0, 42, 25}},
      {kPanelMainToolbar, {0, 0, 858, 25}},
      {kPanelSourceView, {0, 25, 594, 255}},
      {kPanelErrorTree, {594, 25, 298, 255}},
      {kPanelDocumentList, {0, 280, 594, 20}},
      {kPanelConsoleView, {0, 25, 892, 255}},
      {kPanelInputLine, {0, 280, 892, 20}}}},
    {300, 40,
     {{kPanelProductToolbar, {258, 0, 42, 25}},
      {kPanelMainToolbar, {0, 0, 258, 25}},
      {kPanelSourceView, {0, 25, 194, 0}},
      {kPanelErrorTree, {194, 25, 98, 0}},
      {kPanelDocumentList, {0, 25, 194, 20}},
      {kPanelConsoleView, {0, 25, 292, 0}},
      {kPanelInputLine, {0, 25, 292, 15}}}},
};

// The panel at each size places every control where the case says.
inline void ExpectLayout(HWND panel, const std::vector<LayoutCase>& cases) {
  for (const LayoutCase& layout : cases) {
    MoveWindow(panel, 0, 0, layout.width, layout.height, TRUE);
    for (const Placement& placement : layout.placements) {
      HWND control = GetDlgItem(panel, static_cast<int>(placement.control));
      ASSERT_NE(control, nullptr) << placement.control;
      RECT rect{};
      GetWindowRect(control, &rect);
      POINT topLeft{rect.left, rect.top};
      ScreenToClient(panel, &topLeft);
      const RECT got{topLeft.x, topLeft.y, rect.right - rect.left, rect.bottom - rect.top};
      EXPECT_EQ(got.left, placement.rect.left) << layout.width << "x" << layout.height << " control " << placement.control;
      EXPECT_EQ(got.top, placement.rect.top) << layout.width << "x" << layout.height << " control " << placement.control;
      EXPECT_EQ(got.right, placement.rect.right) << layout.width << "x" << layout.height << " control " << placement.control;
      EXPECT_EQ(got.bottom, placement.rect.bottom)
          << layout.width << "x" << layout.height << " control " << placement.control;
    }
  }
}

}  // namespace ombrix::test
