/*
 * Drives a tree view by messages, mouse and keys and checks its items, their state and the order
 * in which it tells its parent. Each test builds an ErrorTree and acts on it; where notifications
 * matter, they are taken from the host and compared with an expected list. Taking empties the
 * record, so what the setup caused is taken before the action under test. Keys go through the
 * input queue to the focused window, so focus has to be set before one is pressed.
 */
#include "platform/controls/tree_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/controls/image_list.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "tests/platform/controls/control_host.h"
#include "tests/support/queued_messages.h"
#include "tests/support/sequence_match.h"

using ombrix::test::ControlHost;
using ombrix::test::Notification;
using ombrix::test::SequenceMatches;

namespace {

constexpr int kId = 4007;

// TVI_LAST keeps siblings in the order of the calls, which the walking tests count on. The result
// is null if the item was not inserted.
HTREEITEM Add(HWND tree, HTREEITEM parent, const char16_t* text, int image, LPARAM value) {
  TVINSERTSTRUCTW insert;
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = const_cast<LPWSTR>(text);
  insert.item.iImage = insert.item.iSelectedImage = image;
  insert.item.lParam = value;
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

HTREEITEM Next(HWND tree, UINT code, HTREEITEM from = nullptr) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
}

// TVM_GETITEMRECT takes the item in the rectangle it fills.
RECT ItemRectRequest(HTREEITEM item) {
  RECT request{};
  // On a 64-bit build the handle covers left and top. Copying its bytes avoids writing a pointer
  // through a RECT, which is aligned only for LONG. The answer overwrites the handle, so a second
  // request needs a new rectangle.
  std::memcpy(static_cast<void*>(&request), &item, sizeof(item));
  return request;
}

Notification Tree(UINT code) { return {WM_NOTIFY, static_cast<int>(code), kId}; }
// Sets the fourth member, which Tree leaves at its default. A list that holds such an entry is
// compared through SequenceMatches and not with ==.
Notification MayCome(UINT code) { return {WM_NOTIFY, static_cast<int>(code), kId, true}; }

// The error tree of the panel: two errors, the first with a call stack of two frames.
struct ErrorTree {
  // Members are initialized in the order they stand: the tree needs the host, and an item needs
  // the tree and its parent. Moving one up would use a handle that is not set yet. The first error
  // starts collapsed, and the values 100 to 102 and 200 tell the items apart.
  ControlHost host;
  HWND tree = host.add(WC_TREEVIEW, u"", WS_BORDER | WS_TABSTOP | TVS_FULLROWSELECT | TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP,
                       kId, {0, 0, 260, 160});
  HTREEITEM first = Add(tree, TVI_ROOT, u"x is not defined (line 3) (page.html)", 0, 100);
  HTREEITEM frame1 = Add(tree, first, u"page.html (line 3)", 2, 101);
  HTREEITEM frame2 = Add(tree, first, u"lib.js (line 9)", 2, 102);
  HTREEITEM second = Add(tree, TVI_ROOT, u"Syntax error (line 1) (lib.js)", 2, 200);
};

}  // namespace

TEST(TreeView, ItemsAreWalkedByTheNextItemCodes) {
  ErrorTree t;
  ASSERT_TRUE(t.first && t.frame1 && t.frame2 && t.second);
  EXPECT_EQ(SendMessageW(t.tree, TVM_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(Next(t.tree, TVGN_ROOT), t.first);
  EXPECT_EQ(Next(t.tree, TVGN_NEXT, t.first), t.second);
  EXPECT_EQ(Next(t.tree, TVGN_NEXT, t.second), nullptr);
  EXPECT_EQ(Next(t.tree, TVGN_CHILD, t.first), t.frame1);
  EXPECT_EQ(Next(t.tree, TVGN_NEXT, t.frame1), t.frame2);
  EXPECT_EQ(Next(t.tree, TVGN_PARENT, t.frame2), t.first);
  EXPECT_EQ(Next(t.tree, TVGN_PARENT, t.first), nullptr);
  EXPECT_EQ(Next(t.tree, TVGN_CARET), nullptr);
  EXPECT_EQ(Next(t.tree, TVGN_NEXTVISIBLE, t.first), t.second) << "the children are hidden while collapsed";
  TVITEMW item;
  item.mask = TVIF_PARAM | TVIF_IMAGE | TVIF_TEXT;
  item.hItem = t.frame2;
  WCHAR text[64];
  item.pszText = text;
  item.cchTextMax = 64;
  ASSERT_TRUE(SendMessageW(t.tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(item.lParam, 102);
  EXPECT_EQ(item.iImage, 2);
  EXPECT_EQ(std::u16string(text), u"lib.js (line 9)");
  // A handle the tree never gave out must be recognized as unknown and refused, not followed as a
  // pointer.
  item.hItem = reinterpret_cast<HTREEITEM>(0x99);
  EXPECT_FALSE(SendMessageW(t.tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) << "unknown items are refused";
}

TEST(TreeView, SelectionAndExpansionNotifyInOrder) {
  ErrorTree t;
  t.host.take();
  ASSERT_TRUE(SendMessageW(t.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(t.second)));
  // Equality covers count and order, so an extra notification or a swapped pair fails as well.
  EXPECT_EQ(t.host.take(), (std::vector<Notification>{Tree(TVN_SELCHANGINGW), Tree(TVN_SELCHANGEDW)}));
  EXPECT_EQ(Next(t.tree, TVGN_CARET), t.second);
  EXPECT_EQ(SendMessageW(t.tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(t.second), TVIS_SELECTED), TVIS_SELECTED);
  SendMessageW(t.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(t.second));
  EXPECT_TRUE(t.host.take().empty()) << "selecting the selected item changes nothing";
  ASSERT_TRUE(SendMessageW(t.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(t.first)));
  EXPECT_EQ(t.host.take(), (std::vector<Notification>{Tree(TVN_ITEMEXPANDINGW), Tree(TVN_ITEMEXPANDEDW)}));
  EXPECT_EQ(SendMessageW(t.tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(t.first), TVIS_EXPANDED), TVIS_EXPANDED);
  EXPECT_EQ(Next(t.tree, TVGN_NEXTVISIBLE, t.first), t.frame1);
  EXPECT_FALSE(SendMessageW(t.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(t.second))) << "no children";
  SendMessageW(t.tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(t.first));
  EXPECT_EQ(SendMessageW(t.tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(t.first), TVIS_EXPANDED), 0);
  // A nonzero answer to TVN_SELCHANGING forbids the change, so the message fails and the caret
  // stays on the second error. The answer goes back to 0 below, or clearing the caret would be
  // refused too.
  t.host.notifyAnswer = TRUE;  // the parent refuses the next change
  t.host.take();
  EXPECT_FALSE(SendMessageW(t.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(t.first)));
  EXPECT_EQ(Next(t.tree, TVGN_CARET), t.second);
  t.host.notifyAnswer = 0;
  SendMessageW(t.tree, TVM_SELECTITEM, TVGN_CARET, 0);
  EXPECT_EQ(Next(t.tree, TVGN_CARET), nullptr);
}

TEST(TreeView, HitTestAndClicksWithTheMouse) {
  ErrorTree t;
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
  // The list holds no images, but its width of 16 makes room for an icon before the label. It is
  // set before the label's rectangle is asked for, since that room moves the label to the right; x
  // = 5 then falls on the icon.
  SendMessageW(t.tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  RECT second = ItemRectRequest(t.second);
  ASSERT_TRUE(SendMessageW(t.tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&second)));
  TVHITTESTINFO hit;
  hit.pt = {second.left + 3, (second.top + second.bottom) / 2};
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(t.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), t.second);
  EXPECT_EQ(hit.flags, TVHT_ONITEMLABEL);
  hit.pt = {5, (second.top + second.bottom) / 2};
  SendMessageW(t.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  EXPECT_EQ(hit.flags, TVHT_ONITEMICON);
  // The two rows of the collapsed tree do not reach down to y = 150, so the point is inside the
  // control but on no item.
  hit.pt = {5, 150};
  EXPECT_EQ(SendMessageW(t.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
  EXPECT_EQ(hit.flags, TVHT_NOWHERE);
  t.host.take();
  const LPARAM at = MAKELPARAM(static_cast<WORD>(second.left + 3), static_cast<WORD>(second.top + 2));
  SendMessageW(t.tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_TRUE(SequenceMatches(t.host.take(), {MayCome(NM_SETFOCUS), Tree(TVN_SELCHANGINGW), Tree(TVN_SELCHANGEDW), Tree(NM_CLICK)}));
  SendMessageW(t.tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_EQ(t.host.take(), (std::vector<Notification>{Tree(NM_CLICK)})) << "a click on the selected item: only NM_CLICK";
  RECT first = ItemRectRequest(t.first);
  SendMessageW(t.tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&first));
  SendMessageW(t.tree, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(first.left + 3), static_cast<WORD>(first.top + 2)));
  EXPECT_EQ(SendMessageW(t.tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(t.first), TVIS_EXPANDED), TVIS_EXPANDED)
      << "a double click expands";
  ImageList_Destroy(images);
}

TEST(TreeView, DeletionNotifiesEachItemAndClearsTheSelection) {
  ErrorTree t;
  SendMessageW(t.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(t.frame1));
  t.host.take();
  ASSERT_TRUE(SendMessageW(t.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(t.first)));
  // One notification for the error and one for each of its two frames, which leaves 4 - 3 = 1
  // item. The caret was on a frame that goes too, yet no selection notification is among them.
  EXPECT_EQ(t.host.take(), (std::vector<Notification>{Tree(TVN_DELETEITEMW), Tree(TVN_DELETEITEMW), Tree(TVN_DELETEITEMW)}));
  EXPECT_EQ(SendMessageW(t.tree, TVM_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(Next(t.tree, TVGN_CARET), nullptr);
  EXPECT_EQ(Next(t.tree, TVGN_ROOT), t.second);
  EXPECT_FALSE(SendMessageW(t.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(t.frame1))) << "already gone";
  // TVI_ROOT stands for all items and not for a single one.
  SendMessageW(t.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  EXPECT_EQ(SendMessageW(t.tree, TVM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Next(t.tree, TVGN_ROOT), nullptr);
}

namespace {

HTREEITEM ErrorTree::*const kNone = nullptr;

// What one key does to the error tree, from a caret and an expansion of the first error.
struct KeyCase {
  // Items are named by pointers to members because each case builds its own ErrorTree, so no
  // handles exist yet when the table is written.
  const char* name;
  HTREEITEM ErrorTree::*caret;
  bool firstExpanded;
  WORD key;
  std::vector<Notification> notifications;
  HTREEITEM ErrorTree::*caretAfter;
  bool firstExpandedAfter;
};

// A null member becomes a null handle, which clears the caret when selected and equals what
// TVGN_CARET answers when there is none.
HTREEITEM Item(ErrorTree& t, HTREEITEM ErrorTree::*member) { return member ? t.*member : nullptr; }

bool FirstExpanded(ErrorTree& t) {
  return SendMessageW(t.tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(t.first), TVIS_EXPANDED) != 0;
}

// Presses the key as a person does: through the thread's input, to the focused tree.
void Press(HWND tree, WORD key) {
  ombrix::user::InjectKey(tree, key, true);
  ombrix::user::InjectKey(tree, key, false);
  // The strokes take effect as the queued messages are dispatched; without this the caller would
  // look at the host too early.
  ombrix::test::DispatchQueued();
}

}  // namespace

TEST(TreeView, KeysMoveTheCaretAndExpandAfterTellingTheParent) {
  const Notification keyDown = Tree(TVN_KEYDOWN);
  const std::vector<Notification> selects{keyDown, Tree(TVN_SELCHANGINGW), Tree(TVN_SELCHANGEDW)};
  // Collapsing sends the same two codes as expanding, so the case of the left key uses this list
  // too.
  const std::vector<Notification> expands{keyDown, Tree(TVN_ITEMEXPANDINGW), Tree(TVN_ITEMEXPANDEDW)};
  // Up and down follow the visible rows. With the first error expanded these are first, frame1,
  // frame2, second, so up from second lands on frame2; collapsed they are first and second, so
  // down from first skips the frames.
  const KeyCase cases[] = {
      {"down without a caret selects the first item", kNone, false, VK_DOWN, selects, &ErrorTree::first, false},
      {"down skips collapsed children", &ErrorTree::first, false, VK_DOWN, selects, &ErrorTree::second, false},
      {"down enters expanded children", &ErrorTree::first, true, VK_DOWN, selects, &ErrorTree::frame1, true},
      {"up from the first item goes nowhere", &ErrorTree::first, false, VK_UP, {keyDown}, &ErrorTree::first, false},
      {"up into the children above", &ErrorTree::second, true, VK_UP, selects, &ErrorTree::frame2, true},
      {"right expands", &ErrorTree::first, false, VK_RIGHT, expands, &ErrorTree::first, true},
      {"right on an expanded item goes to its child", &ErrorTree::first, true, VK_RIGHT, selects, &ErrorTree::frame1, true},
      {"left collapses", &ErrorTree::first, true, VK_LEFT, expands, &ErrorTree::first, false},
      {"left on a child goes to its parent", &ErrorTree::frame2, true, VK_LEFT, selects, &ErrorTree::first, true},
      {"home", &ErrorTree::second, false, VK_HOME, selects, &ErrorTree::first, false},
      {"end goes to the last visible item", &ErrorTree::first, false, VK_END, selects, &ErrorTree::second, false},
      {"return tells the parent", &ErrorTree::frame1, true, VK_RETURN, {keyDown, Tree(NM_RETURN)}, &ErrorTree::frame1, true},
      {"a letter is only told", &ErrorTree::second, false, 'X', {keyDown}, &ErrorTree::second, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorTree t;
    // Expansion, caret and focus are all set before the record is emptied, so that only the key's
    // own notifications are compared.
    if (c.firstExpanded) SendMessageW(t.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(t.first));
    SendMessageW(t.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Item(t, c.caret)));
    SetFocus(t.tree);
    t.host.take();
    Press(t.tree, c.key);
    EXPECT_TRUE(SequenceMatches(t.host.take(), c.notifications));
    EXPECT_EQ(Next(t.tree, TVGN_CARET), Item(t, c.caretAfter));
    EXPECT_EQ(FirstExpanded(t), c.firstExpandedAfter);
  }
}

namespace {

// A window procedure is a plain function with no state of its own, so the procedure it stands in
// for and the last key told are kept here.
WNDPROC g_hostProc = nullptr;
WORD g_notifiedKey = 0;

LRESULT KeyRecordingHost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The code is read through NMHDR, which starts every notification, before lParam is taken for
  // the longer NMTVKEYDOWN. This message too is then passed on, so the host still sees all of
  // them.
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == TVN_KEYDOWN)
    g_notifiedKey = reinterpret_cast<const NMTVKEYDOWN*>(lParam)->wVKey;
  return CallWindowProcW(g_hostProc, hwnd, message, wParam, lParam);
}

}  // namespace

TEST(TreeView, TheKeyNotificationCarriesTheKey) {
  ErrorTree t;
  g_hostProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(t.host.window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(KeyRecordingHost)));
  SetFocus(t.tree);
  for (WORD key : {WORD{VK_END}, WORD{'Q'}}) {
    // Cleared for each key, so that a notification that fails to come leaves 0 and not the key
    // before.
    g_notifiedKey = 0;
    Press(t.tree, key);
    EXPECT_EQ(g_notifiedKey, key);
  }
}
