// A dialog like the panel, built from a template, printed into a PNG and looked at.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/controls/button_control.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dialog_manager.h"
#include "platform/controls/edit_control.h"
#include "platform/controls/image_list.h"
#include "platform/controls/toolbar.h"
#include "platform/controls/tree_view.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/bitmap_loading.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/png_output.h"
#include "platform/gdi/system_colors.h"
#include "platform/gdi/window_capture.h"
#include "platform/user/focus.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"
#include "tests/platform/controls/dialog_template_builder.h"

using ombrix::test::DialogTemplateBuilder;

namespace {

// Cuts a bitmap strip into images 16 pixels wide and as high as the strip, so a strip of 48 pixels
// gives three. The caller owns the list and has to destroy it.
HIMAGELIST ListFrom(const char* file) {
  std::ifstream in(std::string(OMBRIX_SOURCE_DIR) + "/addon/res/" + file, std::ios::binary);
  std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  HBITMAP strip = ombrix::gdi::CreateBitmapFromBmp(data, 0);
  BITMAP info;
  GetObjectW(strip, sizeof(info), &info);
  HIMAGELIST list = ImageList_Create(16, info.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 1);
  // White pixels go into the mask and are drawn transparent. The list keeps its own copy of the
  // pixels, which is why the strip can be deleted right after.
  ImageList_AddMasked(list, strip, RGB(255, 255, 255));
  DeleteObject(strip);
  return list;
}

// Owns both lists, while the toolbar and the tree only borrow them. It therefore has to live until
// the dialog is destroyed.
struct Images {
  HIMAGELIST toolbar = ListFrom("toolbar_normal.bmp");
  HIMAGELIST tree = ListFrom("error_tree.bmp");
  ~Images() {
    ImageList_Destroy(toolbar);
    ImageList_Destroy(tree);
  }
};

// Fills the dialog during WM_INITDIALOG, so everything is in place when the create call returns.
// The lParam carries the Images of the test.
INT_PTR PanelLikeProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* images = reinterpret_cast<Images*>(lParam);
  // For a child window the menu argument is the control id, which is how GetDlgItem finds the
  // toolbar as 106 later. CCS_NORESIZE keeps the given 300 x 25 instead of fitting the bar to the
  // dialog.
  HWND toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, u"", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NORESIZE,
                                 0, 0, 300, 25, dialog, reinterpret_cast<HMENU>(106), nullptr, nullptr);
  SendMessageW(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images->toolbar));
  TBBUTTON buttons[2];
  // The labels are narrow strings because they are added with TB_ADDBUTTONSA, the 8-bit form of
  // the message.
  buttons[0] = {0, 1044, TBSTATE_ENABLED | TBSTATE_CHECKED, BTNS_CHECK | BTNS_AUTOSIZE, {}, 0, reinterpret_cast<INT_PTR>("Source")};
  buttons[1] = {1, 1045, TBSTATE_ENABLED, BTNS_CHECK | BTNS_AUTOSIZE, {}, 0, reinterpret_cast<INT_PTR>("Console")};
  SendMessageW(toolbar, TB_ADDBUTTONSA, 2, reinterpret_cast<LPARAM>(buttons));
  HWND tree = GetDlgItem(dialog, 4007);
  SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images->tree));
  TVINSERTSTRUCTW insert;
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<LPWSTR>(u"x is not defined (line 3) (page.html)");
  // The same image serves the selected and the unselected state, so the colour sampled later does
  // not depend on the selection.
  insert.item.iImage = insert.item.iSelectedImage = 2;
  SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
  HWND combo = GetDlgItem(dialog, 4008);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"http://example.test/"));
  // Adding a string does not select it; without this the closed field would stay empty.
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  SendMessageW(GetDlgItem(dialog, 4005), EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(u"Enter script code to evaluate..."));
  CheckDlgButton(dialog, 4014, BST_CHECKED);
  // FALSE tells the dialog manager not to place the focus; the test does that itself.
  return FALSE;
}

// Reads the picture at a point given in the control's client coordinates: for a control at (10,
// 20), the point (3, 5) reads pixel (13, 25). This works only while the picture starts at the
// dialog's client corner, so the dialog must have no caption or border.
COLORREF At(HDC dc, HWND dialog, HWND control, int x, int y) {
  POINT p{x, y};
  MapWindowPoints(control, dialog, &p, 1);
  return GetPixel(dc, p.x, p.y);
}

}  // namespace

TEST(DialogScreenshot, PanelLikeDialogShowsEveryControlInItsColours) {
  // No caption and no frame styles, so window and client coordinates coincide, as At needs.
  const auto data = DialogTemplateBuilder(WS_POPUP | WS_VISIBLE, 0, 0, 250, 160, u"Screenshot")
                        .add({u"SysTreeView32", 0, u"", 0, 4007, WS_VISIBLE | WS_BORDER | TVS_FULLROWSELECT, 5, 20, 240, 50})
                        .add({{}, 0x85, u"", 0, 4008, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT, 5, 75, 160, 80})
                        .add({{}, 0x81, u"", 0, 4005, WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 5, 95, 240, 14})
                        .add({{}, 0x80, u"Disable Javascript Debugger", 0, 4014, WS_VISIBLE | BS_AUTOCHECKBOX, 5, 115, 150, 10})
                        .build();
  Images images;
  HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(data.data()), nullptr, PanelLikeProc,
                                           reinterpret_cast<LPARAM>(&images));
  ASSERT_NE(dialog, nullptr);
  // Keeps the focus off the edit field and the combo box, whose plain background colours are
  // sampled below.
  SetFocus(GetDlgItem(dialog, 4014));
  const auto folder = std::filesystem::path(OMBRIX_BINARY_DIR) / "test-artifacts";
  std::filesystem::create_directories(folder);
  HBITMAP picture = ombrix::gdi::CaptureWindow(dialog);
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(ombrix::gdi::SaveBitmapAsPng(picture, folder / "dialog_panel_like.png"));
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);

  HWND toolbar = GetDlgItem(dialog, 106), tree = GetDlgItem(dialog, 4007), combo = GetDlgItem(dialog, 4008);
  HWND edit = GetDlgItem(dialog, 4005), check = GetDlgItem(dialog, 4014);
  // Column 2 is left of the template's controls, which start 5 dialog units in, and row 140 is
  // below the 25 pixel toolbar, so only the dialog itself is there.
  EXPECT_EQ(GetPixel(dc, 2, 140), GetSysColor(COLOR_BTNFACE)) << "the dialog face";
  // The first toolbar image is a page with a grey border at columns 3 and 12.
  RECT source{};
  // TB_GETRECT takes the command id of the button, not its index.
  SendMessageW(toolbar, TB_GETRECT, 1044, reinterpret_cast<LPARAM>(&source));
  // The image starts 3 + 1 = 4 pixels inside the button on both axes; the final 3 and 5 are the
  // column and row within the image.
  EXPECT_EQ(At(dc, dialog, toolbar, source.left + 3 + 1 + 3, source.top + 3 + 1 + 5), RGB(128, 128, 128));
  // The tree's image 2 is a red error sign centred at (7, 9) of the 16 x 16 image.
  RECT row{};
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  // TVM_GETITEMRECT expects the item handle in the first bytes of the rectangle it will overwrite.
  // Copying the bytes avoids writing a handle through a RECT pointer cast to another type.
  std::memcpy(static_cast<void*>(&row), &item, sizeof(item));
  SendMessageW(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row));
  // Column 7 - 3 = 4 and row 9 of the image, three pixels left of the centre of the sign.
  EXPECT_EQ(At(dc, dialog, tree, 2 + 2 + 7 - 3, row.top + 2 + 9), RGB(220, 30, 30));
  EXPECT_EQ(At(dc, dialog, tree, 200, 40), GetSysColor(COLOR_WINDOW)) << "the tree's background";
  RECT comboRect;
  GetClientRect(combo, &comboRect);
  EXPECT_EQ(At(dc, dialog, combo, comboRect.right - 7, 5), GetSysColor(COLOR_BTNFACE)) << "the drop button";
  EXPECT_EQ(At(dc, dialog, combo, 6, comboRect.bottom / 2), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(At(dc, dialog, edit, 5, 5), GetSysColor(COLOR_WINDOW)) << "the edit field";
  RECT checkRect;
  GetClientRect(check, &checkRect);
  // The box is 13 pixels high and centred: in a control 16 pixels high it starts at (16 - 13) / 2
  // = 1, so the tick is sampled at row 8 and the box at row 4.
  const int boxTop = (checkRect.bottom - 13) / 2;
  EXPECT_EQ(At(dc, dialog, check, 6, boxTop + 7), GetSysColor(COLOR_WINDOWTEXT)) << "the tick in the box";
  EXPECT_EQ(At(dc, dialog, check, 3, boxTop + 3), GetSysColor(COLOR_WINDOW)) << "the box";
  // The picture has to leave the device context before it can be deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
  DestroyWindow(dialog);
}
