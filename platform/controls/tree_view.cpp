/*
 * Keeps a tree of nodes for each window and turns messages, clicks and keys into changes of that
 * tree, notifications and repaints. TreeProc fetches the TreeState kept in the window's extra
 * bytes and hands it to the helpers. Callers name items by handle, which Find resolves through a
 * map that Insert and Forget keep in step with the nodes. Painting, hit testing and keyboard
 * movement work on a flat list of rows, rebuilt from the expanded nodes each time, with
 * firstVisible as the row at the top. The state lives from WM_NCCREATE to WM_NCDESTROY.
 */
#include "platform/controls/tree_view.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/control_drawing.h"
#include "platform/controls/image_list.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/system_colors.h"
#include "platform/gdi/text.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace {

using ombrix::controls::ControlFont;
using ombrix::controls::PaintScope;
using ombrix::controls::SendNotify;

constexpr int kDefaultIndent = 19;
constexpr int kImageGap = 3;

// An item. Its parent's vector owns it through a unique_ptr, so a Node* stays good when siblings
// are inserted, and erasing a node frees its whole subtree.
struct Node {
  HTREEITEM handle = nullptr;
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
  std::u16string text;
  int image = 0;
  int selectedImage = 0;
  UINT state = 0;
  // Nonzero gives an item without children a button and lets it expand, so its children can be
  // inserted as late as TVN_ITEMEXPANDINGW.
  int childrenFlag = 0;
  LPARAM value = 0;
};

// One line of the flattened tree; level 0 is a top-level item. The node is borrowed, so rows must
// not be kept across a deletion.
struct Row {
  Node* node;
  int level;
};

struct TreeState {
  // Hidden parent of the top-level items. It has no handle and is not in the map, so code that
  // walks upwards must stop at it.
  Node root;
  std::map<HTREEITEM, Node*> handles;
  // Handles are numbers that count up and are not reused after a deletion, so a stale handle is
  // simply not found.
  ULONG_PTR nextHandle = 0x5000;
  Node* caret = nullptr;
  HIMAGELIST images = nullptr;
  HFONT font = nullptr;
  int indent = kDefaultIndent;
  // An index into VisibleRows, not a pixel offset.
  int firstVisible = 0;
  COLORREF background = CLR_NONE;
};

// Null before WM_NCCREATE and after WM_NCDESTROY, so TreeProc checks it before any use.
TreeState* State(HWND hwnd) { return reinterpret_cast<TreeState*>(GetWindowLongPtrW(hwnd, 0)); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// Gives null for TVI_ROOT as well as for unknown handles; Insert and Delete, which accept the
// root, test for it themselves.
Node* Find(TreeState& state, HTREEITEM handle) {
  if (!handle || handle == TVI_ROOT) return nullptr;
  auto it = state.handles.find(handle);
  return it == state.handles.end() ? nullptr : it->second;
}

bool Expanded(const Node& node) { return node.state & TVIS_EXPANDED; }

// Walks depth first, parent before children. With A expanded over B and C, followed by D, the rows
// are A 0, B 1, C 1, D 0. A collapsed node hides its subtree even where nodes inside it are still
// marked expanded.
void CollectRows(const Node& parent, int level, std::vector<Row>& rows) {
  for (const auto& child : parent.children) {
    rows.push_back({child.get(), level});
    if (Expanded(*child)) CollectRows(*child, level + 1, rows);
  }
}

// Visible here means that every ancestor is expanded; rows scrolled out of the window are
// included.
std::vector<Row> VisibleRows(TreeState& state) {
  std::vector<Row> rows;
  CollectRows(state.root, 0, rows);
  return rows;
}

// The larger of the text height plus 2 and the icon height: a 16 pixel font gives 18 with 16 pixel
// icons, but 32 with 32 pixel icons.
int RowHeight(const TreeState& state) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  // The old font goes back first, so the control's font is not still selected in a context being
  // deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  int width = 0, height = 0;
  if (state.images) ImageList_GetIconSize(state.images, &width, &height);
  return std::max<int>(metrics.tmHeight + 2, height);
}

int ImageWidth(const TreeState& state) {
  int width = 0, height = 0;
  return state.images && ImageList_GetIconSize(state.images, &width, &height) ? width : 0;
}

// The x of an item's image (its button and lines, if any, lie left of it).
int ItemLeft(HWND hwnd, const TreeState& state, int level) {
  // With lines at the root every level moves one indent right, which makes room for the top-level
  // buttons. At indent 19, level 1 starts at (1 + 1) * 19 + 2 = 40, or at 21 without the style.
  const bool rootIndent = Style(hwnd) & (TVS_LINESATROOT);
  return (level + (rootIndent ? 1 : 0)) * state.indent + 2;
}

// The mask only tells the receiver what to read: handle, state, images and value are copied
// whatever it says, and the text is never passed.
void FillItem(const Node& node, UINT mask, TVITEMW& item) {
  item.mask = mask;
  item.hItem = node.handle;
  item.state = node.state;
  item.stateMask = 0xFFFF;
  item.iImage = node.image;
  item.iSelectedImage = node.selectedImage;
  item.lParam = node.value;
  item.pszText = nullptr;
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

// Moves the caret to target, or clears it when target is null. True means the caret is now there,
// including when it already was; false means the parent refused.
bool Select(HWND hwnd, TreeState& state, Node* target, UINT action) {
  if (target == state.caret) return true;
  NMTREEVIEWW change;
  change.action = action;
  if (state.caret) FillItem(*state.caret, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM, change.itemOld);
  if (target) FillItem(*target, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM, change.itemNew);
  // Nothing has changed yet, so a refusal needs no undoing.
  if (SendNotify(hwnd, TVN_SELCHANGINGW, &change.hdr)) return false;
  if (state.caret) state.caret->state &= ~TVIS_SELECTED;
  state.caret = target;
  if (target) target->state |= TVIS_SELECTED;
  // Filled again because the state now includes TVIS_SELECTED; itemOld keeps the state from before
  // the change.
  if (target) FillItem(*target, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM, change.itemNew);
  SendNotify(hwnd, TVN_SELCHANGEDW, &change.hdr);
  Redraw(hwnd);
  return true;
}

// Returns true only if the item really opened or closed. The action is not reported by the
// expansion itself, only by a selection change that it causes.
bool Expand(HWND hwnd, TreeState& state, Node& node, UINT code, UINT action) {
  const bool open = Expanded(node);
  // Keeps the two low bits, so other flags in the code are ignored. Toggle is both bits together,
  // 0x1 | 0x2 = 0x3.
  const UINT operation = code & TVE_TOGGLE;
  const bool wantOpen = operation == TVE_TOGGLE ? !open : operation == TVE_EXPAND;
  if (operation == 0 || wantOpen == open || (wantOpen && node.children.empty() && node.childrenFlag == 0)) return false;
  NMTREEVIEWW change;
  change.action = wantOpen ? TVE_EXPAND : TVE_COLLAPSE;
  FillItem(node, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM, change.itemNew);
  // Sent while the item is still in its old state, so the parent can refuse or fill in children
  // first.
  if (SendNotify(hwnd, TVN_ITEMEXPANDINGW, &change.hdr)) return false;
  // TVIS_EXPANDEDONCE survives a later collapse and so records that the item has been open.
  if (wantOpen) node.state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  else node.state &= ~TVIS_EXPANDED;
  // A collapse that hides the selection moves it to the collapsed item.
  if (!wantOpen && state.caret)
    for (Node* up = state.caret->parent; up; up = up->parent)
      if (up == &node) {
        // The search starts at the caret's parent, so collapsing the selected item itself leaves
        // the selection alone. If the parent refuses this change, the collapse still stands.
        Select(hwnd, state, &node, action);
        break;
      }
  FillItem(node, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM, change.itemNew);
  SendNotify(hwnd, TVN_ITEMEXPANDEDW, &change.hdr);
  Redraw(hwnd);
  return true;
}

// Announces the deletion of a subtree, children before their parent, and drops its handles. It
// frees nothing: the caller must erase the node afterwards.
void Forget(HWND hwnd, TreeState& state, Node& node) {
  for (auto& child : node.children) Forget(hwnd, state, *child);
  NMTREEVIEWW deletion;
  FillItem(node, TVIF_HANDLE | TVIF_PARAM, deletion.itemOld);
  SendNotify(hwnd, TVN_DELETEITEMW, &deletion.hdr);
  // The node is about to be freed, so the caret may not keep pointing at it. No selection
  // notification is sent for this.
  if (state.caret == &node) state.caret = nullptr;
  state.handles.erase(node.handle);
}

// A null handle or TVI_ROOT empties the whole tree, which WM_DESTROY relies on.
bool Delete(HWND hwnd, TreeState& state, HTREEITEM handle) {
  if (!handle || handle == TVI_ROOT) {
    for (auto& child : state.root.children) Forget(hwnd, state, *child);
    state.root.children.clear();
    state.firstVisible = 0;
    Redraw(hwnd);
    return true;
  }
  Node* node = Find(state, handle);
  if (!node) return false;
  // Must come before the erase, since the notifications read the nodes.
  Forget(hwnd, state, *node);
  auto& siblings = node->parent->children;
  // Frees the node with its subtree; node must not be used after this.
  siblings.erase(std::find_if(siblings.begin(), siblings.end(), [node](const auto& c) { return c.get() == node; }));
  Redraw(hwnd);
  return true;
}

// Changes only the fields named in the mask, for new and existing items alike. A null text pointer
// leaves the text as it was.
void Apply(Node& node, const TVITEMW& item) {
  if ((item.mask & TVIF_TEXT) && item.pszText) node.text = item.pszText;
  if (item.mask & TVIF_IMAGE) node.image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) node.selectedImage = item.iSelectedImage;
  if (item.mask & TVIF_PARAM) node.value = item.lParam;
  if (item.mask & TVIF_CHILDREN) node.childrenFlag = item.cChildren;
  if (item.mask & TVIF_STATE) {
    const UINT keep = TVIS_SELECTED;  // selection changes only through TVM_SELECTITEM
    // With state 0x42, item.state 0x20 and stateMask 0x22 the mask becomes 0x20 and the result
    // 0x62: expanded is set, selected stays untouched.
    const UINT mask = item.stateMask & ~keep;
    node.state = (node.state & ~mask) | (item.state & mask);
  }
}

HTREEITEM Insert(HWND hwnd, TreeState& state, const TVINSERTSTRUCTW& insert) {
  // No parent or TVI_ROOT means top level; an unknown parent makes the insertion fail with null.
  Node* parent = insert.hParent && insert.hParent != TVI_ROOT ? Find(state, insert.hParent) : &state.root;
  if (!parent) return nullptr;
  auto node = std::make_unique<Node>();
  node->parent = parent;
  node->handle = reinterpret_cast<HTREEITEM>(state.nextHandle++);
  TVITEMW item = insert.item;
  item.mask &= ~TVIF_HANDLE;
  Apply(*node, item);
  auto& siblings = parent->children;
  // The end is the default, and also serves when hInsertAfter names no sibling of this parent.
  auto at = siblings.end();
  if (insert.hInsertAfter == TVI_FIRST) {
    at = siblings.begin();
  } else if (insert.hInsertAfter == TVI_SORT) {
    // Goes before the first sibling with a greater text, so equal texts keep their order of
    // insertion. The comparison is by character code, thus case-sensitive, and gives a sorted list
    // only if the siblings are already sorted.
    at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return node->text < c->text; });
  } else if (insert.hInsertAfter && insert.hInsertAfter != TVI_LAST) {
    auto after = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c->handle == insert.hInsertAfter; });
    if (after != siblings.end()) at = after + 1;
  }
  // Taken before the move, which leaves the unique_ptr empty.
  Node* raw = node.get();
  siblings.insert(at, std::move(node));
  state.handles[raw->handle] = raw;
  Redraw(hwnd);
  return raw->handle;
}

// Serves both TVM_GETNEXTITEM and the keyboard. Null means there is no such neighbour.
HTREEITEM NextItem(TreeState& state, UINT code, Node* from) {
  auto handleOf = [](const Node* n) { return n ? n->handle : nullptr; };
  auto siblingAt = [](Node* node, int offset) -> Node* {
    auto& siblings = node->parent->children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [node](const auto& c) { return c.get() == node; });
    // Signed, so that one step before the first sibling gives -1 and fails the range check.
    const long index = (it - siblings.begin()) + offset;
    return index >= 0 && index < static_cast<long>(siblings.size()) ? siblings[static_cast<std::size_t>(index)].get() : nullptr;
  };
  auto rows = VisibleRows(state);
  // Gives -1 for an item hidden under a collapsed ancestor.
  auto rowOf = [&](Node* node) {
    auto it = std::find_if(rows.begin(), rows.end(), [node](const Row& r) { return r.node == node; });
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
  };
  switch (code) {
    case TVGN_ROOT: return state.root.children.empty() ? nullptr : state.root.children.front()->handle;
    case TVGN_CARET: return handleOf(state.caret);
    case TVGN_CHILD: {
      // Without an item the search starts at the hidden root, giving the first top-level item.
      Node* parent = from ? from : &state.root;
      return parent->children.empty() ? nullptr : parent->children.front()->handle;
    }
    case TVGN_NEXT: return from ? handleOf(siblingAt(from, 1)) : nullptr;
    case TVGN_PREVIOUS: return from ? handleOf(siblingAt(from, -1)) : nullptr;
    // The hidden root is never handed out, so a top-level item has no parent.
    case TVGN_PARENT: return from && from->parent != &state.root ? from->parent->handle : nullptr;
    case TVGN_FIRSTVISIBLE:
      return state.firstVisible < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(state.firstVisible)].node->handle : nullptr;
    // The last row of the whole expanded tree, not the last one that fits in the window; End
    // relies on this.
    case TVGN_LASTVISIBLE: return rows.empty() ? nullptr : rows.back().node->handle;
    case TVGN_NEXTVISIBLE: {
      const int row = from ? rowOf(from) : -1;
      return row >= 0 && row + 1 < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row + 1)].node->handle : nullptr;
    }
    case TVGN_PREVIOUSVISIBLE: {
      const int row = from ? rowOf(from) : -1;
      return row > 0 ? rows[static_cast<std::size_t>(row - 1)].node->handle : nullptr;
    }
    default: return nullptr;
  }
}

// Measures with the font the control paints in, so that hit testing and item rectangles agree with
// the drawn label.
int TextWidth(const TreeState& state, const std::u16string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx;
}

TVHITTESTINFO HitTest(HWND hwnd, TreeState& state, POINT point) {
  TVHITTESTINFO info;
  info.pt = point;
  RECT client;
  GetClientRect(hwnd, &client);
  if (point.y < 0) info.flags |= TVHT_ABOVE;
  if (point.y >= client.bottom) info.flags |= TVHT_BELOW;
  if (point.x < 0) info.flags |= TVHT_TOLEFT;
  if (point.x >= client.right) info.flags |= TVHT_TORIGHT;
  // Outside the client area the flags can combine, as in above and to the left, 0x100 | 0x800, and
  // no item is reported.
  if (info.flags) return info;
  auto rows = VisibleRows(state);
  // At height 18 with firstVisible 3, y = 40 gives 40 / 18 + 3 = row 5.
  const int row = point.y / RowHeight(state) + state.firstVisible;
  if (row >= static_cast<int>(rows.size())) {
    info.flags = TVHT_NOWHERE;
    return info;
  }
  const Row& hit = rows[static_cast<std::size_t>(row)];
  info.hItem = hit.node->handle;
  const int left = ItemLeft(hwnd, state, hit.level);
  const int labelLeft = left + (state.images ? ImageWidth(state) + kImageGap : 0);
  const int labelRight = labelLeft + TextWidth(state, hit.node->text) + 4;
  // The button zone is the one indent just left of the image: with left 40 and indent 19, x from
  // 21 to 39. It does not depend on the item having children; Expand turns down those with nothing
  // to open.
  if (point.x < left) info.flags = (Style(hwnd) & TVS_HASBUTTONS) && point.x >= left - state.indent ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  else if (point.x < labelLeft) info.flags = TVHT_ONITEMICON;
  else if (point.x < labelRight) info.flags = TVHT_ONITEMLABEL;
  else info.flags = (Style(hwnd) & TVS_FULLROWSELECT) ? TVHT_ONITEMLABEL : TVHT_ONITEMRIGHT;
  return info;
}

void Paint(HWND hwnd, TreeState& state) {
  PaintScope scope(hwnd, state.font);
  HDC dc = scope.dc();
  if (!dc) return;
  RECT client = scope.client();
  HBRUSH background = state.background == CLR_NONE ? GetSysColorBrush(COLOR_WINDOW) : CreateSolidBrush(state.background);
  FillRect(dc, &client, background);
  // Only the brush created here is deleted; the system colour brush belongs to the system.
  if (state.background != CLR_NONE) DeleteObject(background);
  const bool border = (Style(hwnd) & WS_BORDER) || (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  const int height = RowHeight(state);
  const bool focused = GetFocus() == hwnd;
  const bool fullRow = Style(hwnd) & TVS_FULLROWSELECT;
  // Without focus the selection is drawn only under TVS_SHOWSELALWAYS, and then in the button face
  // colour.
  const bool showSelection = focused || (Style(hwnd) & TVS_SHOWSELALWAYS);
  SetBkMode(dc, TRANSPARENT);
  auto rows = VisibleRows(state);
  int y = border ? 2 : 0;
  // Runs until y passes the bottom, so a last row that fits only in part is drawn too.
  for (std::size_t i = static_cast<std::size_t>(state.firstVisible); i < rows.size() && y < client.bottom; ++i, y += height) {
    const Node& node = *rows[i].node;
    const int left = ItemLeft(hwnd, state, rows[i].level) + (border ? 2 : 0);
    const bool selected = (node.state & TVIS_SELECTED) && showSelection;
    // A top-level item gets a button only with TVS_LINESATROOT, as ItemLeft leaves no indent for
    // it otherwise.
    if ((Style(hwnd) & TVS_HASBUTTONS) && (!node.children.empty() || node.childrenFlag) &&
        (rows[i].level > 0 || (Style(hwnd) & TVS_LINESATROOT))) {
      // A 9 by 9 box centred half an indent left of the image: left 40 and indent 19 give x from
      // 27 up to, but not including, 36.
      RECT box = {left - state.indent / 2 - 4, y + height / 2 - 4, left - state.indent / 2 + 5, y + height / 2 + 5};
      FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
      RECT minus = {box.left + 2, y + height / 2, box.right - 2, y + height / 2 + 1};
      FillRect(dc, &minus, GetSysColorBrush(COLOR_WINDOWTEXT));
      // The horizontal stroke is already there; the vertical one turns the minus into a plus.
      if (!Expanded(node)) {
        RECT plus = {left - state.indent / 2, box.top + 2, left - state.indent / 2 + 1, box.bottom - 2};
        FillRect(dc, &plus, GetSysColorBrush(COLOR_WINDOWTEXT));
      }
    }
    int x = left;
    if (state.images) {
      int w = 0, h = 0;
      ImageList_GetIconSize(state.images, &w, &h);
      // Tests the state rather than selected, so the selected image stays even while the highlight
      // is hidden.
      ImageList_Draw(state.images, (node.state & TVIS_SELECTED) ? node.selectedImage : node.image, dc, x, y + (height - h) / 2,
                     ILD_TRANSPARENT);
      x += w + kImageGap;
    }
    RECT label = {x, y, x + TextWidth(state, node.text) + 4, y + height};
    if (fullRow) label.right = client.right - (border ? 2 : 0);
    if (selected) FillRect(dc, &label, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT text = {label.left + 2, label.top, label.right, label.bottom};
    // DT_NOPREFIX draws an ampersand in the text as it is instead of underlining the next letter.
    DrawTextW(dc, node.text.c_str(), static_cast<int>(node.text.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (selected && focused) DrawFocusRect(dc, &label);
  }
  // Drawn last, so that no row paints over the edge.
  if (border) DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
}

// Opens the collapsed ancestors, with the usual notifications, then scrolls no further than
// needed. The node must be a real item, not null.
void EnsureVisible(HWND hwnd, TreeState& state, Node* node) {
  for (Node* up = node->parent; up && up != &state.root; up = up->parent)
    if (!Expanded(*up)) Expand(hwnd, state, *up, TVE_EXPAND, TVC_UNKNOWN);
  auto rows = VisibleRows(state);
  const int row = static_cast<int>(std::find_if(rows.begin(), rows.end(), [node](const Row& r) { return r.node == node; }) - rows.begin());
  RECT client;
  GetClientRect(hwnd, &client);
  // At least 1, so that a window lower than one row still scrolls to the item.
  const int fit = std::max(1, static_cast<int>(client.bottom) / RowHeight(state));
  // With firstVisible 0 and room for 10 rows, row 12 gives 12 - 10 + 1 = 3, which puts it on the
  // last full line.
  if (row < state.firstVisible) state.firstVisible = row;
  else if (row >= state.firstVisible + fit) state.firstVisible = row - fit + 1;
  Redraw(hwnd);
}

// Acts first and notifies afterwards, so on NM_CLICK the parent already finds the new selection.
// The notification goes out even if no item was hit.
void Click(HWND hwnd, TreeState& state, LPARAM lParam, UINT code) {
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  TVHITTESTINFO hit = HitTest(hwnd, state, point);
  Node* node = Find(state, hit.hItem);
  if (code == NM_CLICK) {
    if (GetFocus() != hwnd) SetFocus(hwnd);
    if (node && (hit.flags & TVHT_ONITEMBUTTON)) Expand(hwnd, state, *node, TVE_TOGGLE, TVC_BYMOUSE);
    else if (node && (hit.flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT))) Select(hwnd, state, node, TVC_BYMOUSE);
  } else if (code == NM_DBLCLK && node && (hit.flags & TVHT_ONITEM)) {
    Expand(hwnd, state, *node, TVE_TOGGLE, TVC_BYMOUSE);
  }
  NMHDR header;
  SendNotify(hwnd, code, &header);
}

// The parent hears of every key first; its answer only matters to incremental search, which
// this tree does not do.
void NotifyKey(HWND hwnd, WPARAM key) {
  NMTVKEYDOWN down;
  down.wVKey = static_cast<WORD>(key);
  SendNotify(hwnd, TVN_KEYDOWN, &down.hdr);
}

void Key(HWND hwnd, TreeState& state, WPARAM key) {
  NotifyKey(hwnd, key);
  // Read after the notification, because the parent may have changed the selection in answer to
  // it.
  Node* caret = state.caret;
  // A null target finds no node, so a key with nowhere to go does nothing.
  auto go = [&](HTREEITEM target) {
    if (Node* node = Find(state, target)) {
      Select(hwnd, state, node, TVC_BYKEYBOARD);
      EnsureVisible(hwnd, state, node);
    }
  };
  switch (key) {
    // With nothing selected, Down starts at the first item, while Up does nothing.
    case VK_DOWN: go(caret ? NextItem(state, TVGN_NEXTVISIBLE, caret) : NextItem(state, TVGN_ROOT, nullptr)); break;
    case VK_UP: go(caret ? NextItem(state, TVGN_PREVIOUSVISIBLE, caret) : nullptr); break;
    case VK_HOME: go(NextItem(state, TVGN_ROOT, nullptr)); break;
    case VK_END: go(NextItem(state, TVGN_LASTVISIBLE, nullptr)); break;
    case VK_RIGHT:
      // The first press opens the item, the next moves to its first child. Left does the reverse:
      // close, then go to the parent.
      if (caret && !Expanded(*caret)) Expand(hwnd, state, *caret, TVE_EXPAND, TVC_BYKEYBOARD);
      else if (caret) go(NextItem(state, TVGN_CHILD, caret));
      break;
    case VK_LEFT:
      if (caret && Expanded(*caret)) Expand(hwnd, state, *caret, TVE_COLLAPSE, TVC_BYKEYBOARD);
      else if (caret) go(NextItem(state, TVGN_PARENT, caret));
      break;
    case VK_RETURN: {
      NMHDR header;
      SendNotify(hwnd, NM_RETURN, &header);
      break;
    }
    default: break;
  }
}

LRESULT GetItem(TreeState& state, TVITEMW* item) {
  Node* node = item ? Find(state, item->hItem) : nullptr;
  if (!node) return FALSE;
  if (item->mask & TVIF_TEXT && item->pszText && item->cchTextMax > 0) {
    // Leaves room for the terminator: a buffer of 5 receives "Fold" and a null from "Folder".
    const std::size_t copied = std::min<std::size_t>(node->text.size(), static_cast<std::size_t>(item->cchTextMax) - 1);
    std::copy_n(node->text.data(), copied, item->pszText);
    item->pszText[copied] = 0;
  }
  if (item->mask & TVIF_IMAGE) item->iImage = node->image;
  if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = node->selectedImage;
  if (item->mask & TVIF_PARAM) item->lParam = node->value;
  if (item->mask & TVIF_STATE) item->state = node->state & item->stateMask;
  // Real children count before the flag, which matters only while there are none.
  if (item->mask & TVIF_CHILDREN) item->cChildren = node->children.empty() ? node->childrenFlag : 1;
  return TRUE;
}

LRESULT TreeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new TreeState));
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  TreeState* state = State(hwnd);
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    // Items are announced as deleted while the window still exists; the state itself must last
    // until WM_NCDESTROY.
    case WM_DESTROY: Delete(hwnd, *state, TVI_ROOT); return 0;
    case WM_NCDESTROY:
      // Cleared before the delete, so any later message goes to DefWindowProcW instead of freed
      // memory.
      SetWindowLongPtrW(hwnd, 0, 0);
      delete state;
      return 0;
    // Inside a dialog this makes the arrow keys reach the tree rather than move the focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) Redraw(hwnd);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    case WM_PAINT: Paint(hwnd, *state); return 0;
    // Claims the background is erased, since Paint fills the whole client area itself; this avoids
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      Redraw(hwnd);
      NMHDR header;
      SendNotify(hwnd, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &header);
      return 0;
    }
    case WM_LBUTTONDOWN: Click(hwnd, *state, lParam, NM_CLICK); return 0;
    case WM_LBUTTONDBLCLK: Click(hwnd, *state, lParam, NM_DBLCLK); return 0;
    case WM_RBUTTONUP: {
      NMHDR header;
      SendNotify(hwnd, NM_RCLICK, &header);
      return 0;
    }
    case WM_KEYDOWN: Key(hwnd, *state, wParam); return 0;
    case TVM_INSERTITEMW: return lParam ? reinterpret_cast<LRESULT>(Insert(hwnd, *state, *reinterpret_cast<const TVINSERTSTRUCTW*>(lParam))) : 0;
    case TVM_DELETEITEM: return Delete(hwnd, *state, reinterpret_cast<HTREEITEM>(lParam)) ? TRUE : FALSE;
    case TVM_EXPAND: {
      Node* node = Find(*state, reinterpret_cast<HTREEITEM>(lParam));
      return node && Expand(hwnd, *state, *node, static_cast<UINT>(wParam), TVC_UNKNOWN) ? TRUE : FALSE;
    }
    case TVM_GETCOUNT: return static_cast<LRESULT>(state->handles.size());
    case TVM_GETINDENT: return state->indent;
    case TVM_SETINDENT: state->indent = std::max(1, static_cast<int>(wParam)); Redraw(hwnd); return 0;
    case TVM_GETIMAGELIST: return wParam == TVSIL_NORMAL ? reinterpret_cast<LRESULT>(state->images) : 0;
    case TVM_SETIMAGELIST: {
      if (wParam != TVSIL_NORMAL) return 0;
      LRESULT previous = reinterpret_cast<LRESULT>(state->images);
      state->images = reinterpret_cast<HIMAGELIST>(lParam);
      Redraw(hwnd);
      return previous;
    }
    case TVM_GETNEXTITEM: {
      Node* from = Find(*state, reinterpret_cast<HTREEITEM>(lParam));
      const UINT code = static_cast<UINT>(wParam);
      const bool needsItem = code == TVGN_NEXT || code == TVGN_PREVIOUS || code == TVGN_PARENT || code == TVGN_NEXTVISIBLE ||
                             code == TVGN_PREVIOUSVISIBLE;
      if (needsItem && !from) return 0;
      return reinterpret_cast<LRESULT>(NextItem(*state, code, from));
    }
    case TVM_SELECTITEM: {
      if (wParam != TVGN_CARET && wParam != TVGN_FIRSTVISIBLE) return wParam == TVGN_DROPHILITE;
      Node* node = Find(*state, reinterpret_cast<HTREEITEM>(lParam));
      // A null handle is valid and clears the selection; an unknown one fails.
      if (lParam && !node) return FALSE;
      if (wParam == TVGN_FIRSTVISIBLE) {
        if (node) EnsureVisible(hwnd, *state, node);
        return TRUE;
      }
      if (!Select(hwnd, *state, node, TVC_UNKNOWN)) return FALSE;
      if (node) EnsureVisible(hwnd, *state, node);
      return TRUE;
    }
    case TVM_GETITEMW: return GetItem(*state, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW: {
      auto* item = reinterpret_cast<const TVITEMW*>(lParam);
      Node* node = item ? Find(*state, item->hItem) : nullptr;
      if (!node) return FALSE;
      Apply(*node, *item);
      Redraw(hwnd);
      return TRUE;
    }
    case TVM_GETITEMSTATE: {
      Node* node = Find(*state, reinterpret_cast<HTREEITEM>(wParam));
      return node ? static_cast<LRESULT>(node->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!info) return 0;
      *info = HitTest(hwnd, *state, info->pt);
      return reinterpret_cast<LRESULT>(info->flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT) ? info->hItem : nullptr);
    }
    case TVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      HTREEITEM asked = nullptr;
      // The same bytes are overwritten with the answer below, so the handle must be copied out
      // first.
      if (rect) std::memcpy(&asked, rect, sizeof(asked));  // the item travels in the rectangle
      Node* node = Find(*state, asked);
      if (!node) return FALSE;
      auto rows = VisibleRows(*state);
      auto it = std::find_if(rows.begin(), rows.end(), [node](const Row& r) { return r.node == node; });
      if (it == rows.end()) return FALSE;
      const int height = RowHeight(*state);
      // Negative for rows scrolled off the top: row 2 with firstVisible 5 and height 18 gives -54.
      const int top = (static_cast<int>(it - rows.begin()) - state->firstVisible) * height;
      RECT client;
      GetClientRect(hwnd, &client);
      // Used only when wParam asks for the label alone; otherwise the rectangle spans the full
      // client width.
      const int left = ItemLeft(hwnd, *state, it->level) + (state->images ? ImageWidth(*state) + kImageGap : 0);
      *rect = wParam ? RECT{left, top, left + TextWidth(*state, node->text) + 4, top + height} : RECT{0, top, client.right, top + height};
      return TRUE;
    }
    case TVM_ENSUREVISIBLE: {
      Node* node = Find(*state, reinterpret_cast<HTREEITEM>(lParam));
      if (!node) return FALSE;
      EnsureVisible(hwnd, *state, node);
      return TRUE;
    }
    case TVM_GETVISIBLECOUNT: {
      RECT client;
      GetClientRect(hwnd, &client);
      // Counts whole rows only: 100 pixels at height 18 give 5.
      return client.bottom / RowHeight(*state);
    }
    case TVM_SETBKCOLOR: {
      const LRESULT previous = static_cast<LRESULT>(state->background == CLR_NONE ? static_cast<COLORREF>(-1) : state->background);
      state->background = static_cast<COLORREF>(lParam);
      Redraw(hwnd);
      return previous;
    }
    case TVM_GETBKCOLOR: return static_cast<LRESULT>(static_cast<LONG>(state->background));
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Exists so that its initializer registers the window class before any tree is created.
const bool g_registered = [] {
  WNDCLASSEXW treeClass;
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK.
  treeClass.style = CS_DBLCLKS;
  treeClass.lpfnWndProc = TreeProc;
  // Room for the one pointer that State reads at offset 0.
  treeClass.cbWndExtra = static_cast<int>(sizeof(LONG_PTR));
  treeClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  treeClass.lpszClassName = WC_TREEVIEW;
  ombrix::user::RegisterSystemClass(treeClass);
  return true;
}();

}  // namespace
