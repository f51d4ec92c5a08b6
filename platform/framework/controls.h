// The framework's control classes: each a CWnd whose methods are the control's messages.
#pragma once

#include <string>

#include "platform/controls/button_control.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/owner_draw.h"
#include "platform/controls/edit_control.h"
#include "platform/controls/static_control.h"
#include "platform/controls/toolbar.h"
#include "platform/controls/tree_view.h"
#include "platform/framework/gdi_objects.h"
#include "platform/framework/image_list.h"
#include "platform/framework/wnd.h"
#include "platform/gdi/image_loading.h"

// Typed wrappers that turn calls into window messages and cast the control's answer back. The
// state lives in the control itself, apart from the bitmap a CBitmapButton holds, so an object
// needs its window before its methods have an effect. Larger operations, such as reading a combo
// box text, are built in the .cpp from these wrappers.
class CStatic : public CWnd {
 public:
  // Answers the bitmap set before, which the caller has to dispose of if it is no longer needed.
  HBITMAP SetBitmap(HBITMAP bitmap) { return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap))); }
  HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP, 0)); }
};

// Positions are zero-based character offsets, and a selection runs from start up to but not
// including end.
class CEdit : public CWnd {
 public:
  // SetSel(0, -1) selects the whole text. EM_SETSEL does not scroll by itself, so a second message
  // brings the caret into view unless noScroll is set.
  void SetSel(int start, int end, BOOL noScroll = FALSE) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    if (!noScroll) SendMessage(EM_SCROLLCARET);
  }
  // Reads both ends through pointers, because the message's own result packs them into 16 bits
  // each and cannot carry positions above 65535.
  void GetSel(int& start, int& end) const {
    DWORD from = 0, to = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    start = static_cast<int>(from);
    end = static_cast<int>(to);
  }
  // With nothing selected, the text is inserted at the caret.
  void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
  // Limits what the user can enter; text set by the program may be longer.
  void SetLimitText(UINT limit) { SendMessage(EM_LIMITTEXT, limit); }
  void SetReadOnly(BOOL readOnly = TRUE) { SendMessage(EM_SETREADONLY, readOnly); }
  DWORD GetMargins() const { return static_cast<DWORD>(SendMessage(EM_GETMARGINS)); }
  // Both flags are needed, as a side without its flag keeps its margin. The left margin goes in
  // the low word and the right in the high word: (4, 6) is sent as 0x00060004, the same layout
  // GetMargins answers.
  void SetMargins(UINT left, UINT right) {
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(static_cast<WORD>(left), static_cast<WORD>(right)));
  }
  BOOL SetCueBanner(LPCWSTR text, BOOL drawFocused = FALSE) {
    return static_cast<BOOL>(SendMessage(EM_SETCUEBANNER, drawFocused, reinterpret_cast<LPARAM>(text)));
  }
};

class CButton : public CWnd {
 public:
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
  // Besides the check state, the answer has bits for being pushed and having the focus, so mask it
  // before comparing.
  UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
  HBITMAP SetBitmap(HBITMAP bitmap) { return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap))); }
};

// An owner-drawn button painting its bitmap; a dialog hands WM_DRAWITEM for it to DrawItem.
class CBitmapButton : public CButton {
 public:
  // Has to be loaded before the button can show anything; DrawItem returns early without it.
  CBitmap m_bitmap;
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  BOOL LoadBitmaps(UINT id) { return m_bitmap.LoadBitmap(id); }
};

// Items are addressed by zero-based index. The int answers pass the control's errors through as
// negative numbers: CB_ERR is -1 and CB_ERRSPACE is -2.
class CComboBox : public CWnd {
 public:
  // In a sorted combo box the new item may land anywhere, so use the index answered here for a
  // following SetItemData.
  int AddString(LPCWSTR text) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
  // Index -1 appends; unlike AddString, this does not sort.
  int InsertString(int index, LPCWSTR text) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
  }
  // Answers the number of items left. Later items move down by one: after deleting index 1 of 3,
  // the former item 2 is item 1.
  int DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  // Index -1 clears the selection and answers -1 as well, so that answer is not an error then. The
  // parent gets no CBN_SELCHANGE for a change made this way.
  int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
  // An invalid index gives CB_ERR, which as a DWORD_PTR has all bits set; avoid storing that value
  // as item data.
  DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index))); }
  int SetItemData(int index, DWORD_PTR data) {
    return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
  }
  void GetLBText(int index, std::u16string& text) const;
};

// Items are named by handles the control gives out; a handle is no longer valid once its item is
// deleted. A null handle answered by the navigation methods means there is no such item.
class CTreeCtrl : public CWnd {
 public:
  // The defaults add a top-level item after the existing ones.
  HTREEITEM InsertItem(LPCWSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(const TVINSERTSTRUCTW* insert) {
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(insert)));
  }
  BOOL DeleteItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item))); }
  // TVI_ROOT stands for the invisible parent of the top-level items, so deleting it empties the
  // tree.
  BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
  // The navigation methods below differ just in the code they pass. To walk the children of an
  // item, start with GetChildItem and call GetNextSiblingItem until it answers null.
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const {
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  // A null item removes the selection.
  BOOL SelectItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item))); }
  BOOL Expand(HTREEITEM item, UINT code) { return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item))); }
  // The caller fills in mask and hItem first, and for text also a buffer and its size; the mask
  // decides which fields are read.
  BOOL GetItem(TVITEMW* item) const { return static_cast<BOOL>(SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
  BOOL SetItem(TVITEMW* item) { return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  UINT GetItemState(HTREEITEM item, UINT mask) const {
    return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
  }
  BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
  HTREEITEM HitTest(POINT point, UINT* flags = nullptr) const;
  // The tree does not take ownership of the list, so it must live as long as the tree uses it. A
  // null list removes the current one; the previous handle is answered.
  HIMAGELIST SetImageList(CImageList* list, int kind) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(kind),
                                                    reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr)));
  }
};

// Buttons are addressed by command id in most methods, but by zero-based position in GetItemRect;
// the two are not interchangeable.
class CToolBarCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Send this before adding buttons: the control learns from the size which TBBUTTON layout the
  // caller uses.
  void SetButtonStructSize(int size) { SendMessage(TB_BUTTONSTRUCTSIZE, static_cast<WPARAM>(size)); }
  // A button has one image index for its normal, hot and disabled looks, so the three lists should
  // hold matching images in the same order.
  HIMAGELIST SetImageList(CImageList* list) { return SetList(TB_SETIMAGELIST, list); }
  HIMAGELIST SetHotImageList(CImageList* list) { return SetList(TB_SETHOTIMAGELIST, list); }
  HIMAGELIST SetDisabledImageList(CImageList* list) { return SetList(TB_SETDISABLEDIMAGELIST, list); }
  HIMAGELIST GetImageList() const { return reinterpret_cast<HIMAGELIST>(SendMessage(TB_GETIMAGELIST)); }
  HIMAGELIST GetHotImageList() const { return reinterpret_cast<HIMAGELIST>(SendMessage(TB_GETHOTIMAGELIST)); }
  HIMAGELIST GetDisabledImageList() const { return reinterpret_cast<HIMAGELIST>(SendMessage(TB_GETDISABLEDIMAGELIST)); }
  // Texts of the buttons are ANSI, as the add-on's toolbars give them.
  BOOL AddButtons(int count, const TBBUTTON* buttons) {
    return static_cast<BOOL>(SendMessage(TB_ADDBUTTONSA, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons)));
  }
  // The zero wParam means no mask: the whole set of extended styles is replaced, and those missing
  // from style are switched off. Answers the previous styles.
  DWORD SetExtendedStyle(DWORD style) { return static_cast<DWORD>(SendMessage(TB_SETEXTENDEDSTYLE, 0, static_cast<LPARAM>(style))); }
  BOOL CheckButton(int command, BOOL check = TRUE) { return static_cast<BOOL>(SendMessage(TB_CHECKBUTTON, static_cast<WPARAM>(command), check)); }
  BOOL EnableButton(int command, BOOL enable = TRUE) {
    return static_cast<BOOL>(SendMessage(TB_ENABLEBUTTON, static_cast<WPARAM>(command), enable));
  }
  // The control answers -1 for an unknown command, which would count as true without the
  // comparison.
  BOOL IsButtonChecked(int command) const { return SendMessage(TB_ISBUTTONCHECKED, static_cast<WPARAM>(command)) > 0; }
  BOOL IsButtonEnabled(int command) const { return SendMessage(TB_ISBUTTONENABLED, static_cast<WPARAM>(command)) > 0; }
  BOOL GetRect(int command, LPRECT rect) const { return static_cast<BOOL>(SendMessage(TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(rect))); }
  // Takes a position, not a command id, and fails for a hidden button.
  BOOL GetItemRect(int index, LPRECT rect) const {
    return static_cast<BOOL>(SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
  }
  // Works in wide characters, unlike AddButtons; the mask in info selects the properties to
  // change.
  BOOL SetButtonInfo(int command, TBBUTTONINFOW* info) {
    return static_cast<BOOL>(SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(info)));
  }
  int GetButtonCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }
  void AutoSize() { SendMessage(TB_AUTOSIZE); }
  // Redirects the toolbar's notifications to owner without moving the window to another parent;
  // answers the window notified before.
  HWND SetOwner(CWnd* owner) { return reinterpret_cast<HWND>(SendMessage(TB_SETPARENT, reinterpret_cast<WPARAM>(owner ? owner->m_hWnd : nullptr))); }

 private:
  // Shared by the three setters; a null list is sent as a null handle, which removes the images.
  HIMAGELIST SetList(UINT message, CImageList* list) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(message, 0, reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr)));
  }
};
