/*
 * Combines a rich edit with a gutter painted over its left side. SetRtfText fills the control,
 * copies its plain text to the shadow, and the shadow's line count then decides the gutter's
 * width. UpdateGutter moves the formatting rectangle to make room, and OnPaint draws the numbers
 * into that room after the control has painted. Without a shadow the view still works, but no
 * numbers are drawn.
 */
#include "addon/panel/rich_edit_ctrl_pellix.h"

#include <new>
#include <string>

#include "addon/format/menu_with_strings.h"
#include "addon/panel/rich_edit_gutter.h"
#include "platform/framework/dc.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/user/paint.h"
#include "addon/res/rich_edit_menu_ids.h"

namespace {

constexpr LONG kShadowTextLimit = 500000;
constexpr UINT kShadowId = 1;

}  // namespace

BEGIN_MESSAGE_MAP(CRichEditCtrlPellix, CRichEditCtrl)
ON_WM_RBUTTONUP()
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CRichEditCtrlPellix::PreSubclassWindow() {
  CRichEditCtrl::PreSubclassWindow();
  // A window being created is not yet a rich edit: WM_CREATE sets it up.
  if (!IsAttachingAtCreation()) SetUp();
}

int CRichEditCtrlPellix::OnCreate(LPCREATESTRUCTW createStruct) {
  if (CRichEditCtrl::OnCreate(createStruct) == -1) return -1;
  SetUp();
  return 0;
}

void CRichEditCtrlPellix::SetUp() {
  // Keeps the selection visible when the control loses the focus.
  SetOptions(ECOOP_OR, ECO_NOHIDESEL);
  if (m_pShadow) return;
  auto shadow = std::make_unique<CRichEditCtrl>();
  // Stored in m_pShadow only once its window exists, so a non-null pointer there means a usable
  // control. It has no WS_VISIBLE and no size, hence it never shows.
  if (!shadow->Create(RICHEDIT_CLASSA, u"", WS_CHILD | ES_MULTILINE, CRect(0, 0, 0, 0), this, kShadowId)) return;
  shadow->LimitText(kShadowTextLimit);
  // A line width of -1 turns wrapping off, so a line here is a line of the text however long it
  // is.
  shadow->SetTargetDevice(nullptr, -1);
  m_pShadow = std::move(shadow);
}

void CRichEditCtrlPellix::OnDestroy() {
  if (m_pShadow) {
    // The child window goes before its C++ object, and the pointer is cleared so that later
    // messages find no shadow.
    m_pShadow->DestroyWindow();
    m_pShadow.reset();
  }
  CRichEditCtrl::OnDestroy();
}

void CRichEditCtrlPellix::SetFont(CFont* font) {
  // Only the pointer is kept: the font must outlive its use here, because NumberFont reads it at
  // each painting of the gutter.
  m_pFont = font;
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? static_cast<HFONT>(*font) : nullptr), TRUE);
}

void CRichEditCtrlPellix::SetWordWrap(bool on) {
  // The gutter needs no new width: it is sized from the shadow's line count, which wrapping does
  // not change.
  SetTargetDevice(nullptr, on ? 0 : -1);
  m_bWordWrap = on;
}

void CRichEditCtrlPellix::ShowLines(bool on) {
  if (on == m_bShowLines) return;
  // Set before UpdateGutter, which reads it to choose between making room and giving it back.
  m_bShowLines = on;
  UpdateGutter();
  RedrawNow();
}

void CRichEditCtrlPellix::SetRtfText(const std::u16string& text) {
  SetWindowText(text.c_str());
  // Has to follow SetWindowText: the shadow is filled from the control's text, after any RTF has
  // been parsed.
  if (m_pShadow) RefreshShadow();
  if (m_bShowLines) {
    UpdateGutter();
    RedrawNow();
  }
}

// The shadow takes the plain text as UTF-16, so that its character positions are the
// control's one for one (a character outside the ANSI code page would shift them).
void CRichEditCtrlPellix::RefreshShadow() {
  std::u16string plain;
  try {
    GetWindowText(plain);
  } catch (const std::bad_alloc&) {
    return;  // the shadow keeps its previous text
  }
  m_pShadow->SetWindowText(plain.c_str());
  // Acts on this control, not the shadow: new content is shown with the caret at its start.
  SetSel(0, 0);
}

int CRichEditCtrlPellix::LineIndex(int line) const {
  if (m_bWordWrap && m_pShadow) return m_pShadow->LineIndex(line);
  return CRichEditCtrl::LineIndex(line);
}

int CRichEditCtrlPellix::VisibleLineCount() const {
  // With a single line there is no second top to measure a line height from.
  if (GetLineCount() == 1) return 1;
  CRect client;
  GetClientRect(&client);
  // The base class is named because visual lines are wanted; this class's LineIndex would skip
  // wrapped parts. Tops 15 pixels apart in a client area 310 high give 20 lines, the partly
  // visible one not counted.
  const int distance = PosFromChar(static_cast<UINT>(CRichEditCtrl::LineIndex(1))).y - PosFromChar(static_cast<UINT>(CRichEditCtrl::LineIndex(0))).y;
  return distance > 0 ? client.Height() / distance : 1;
}

void CRichEditCtrlPellix::EnableMenuSwitches(bool wordWrap, bool showLines) {
  m_bWordWrapEnabled = wordWrap;
  m_bShowLinesEnabled = showLines;
}

HFONT CRichEditCtrlPellix::NumberFont() const {
  if (m_pFont) return *m_pFont;
  return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
}

// The formatting rectangle leaves room for the widest number; it changes only when the number
// of digits of the line count does.
void CRichEditCtrlPellix::UpdateGutter() {
  CRect client;
  GetClientRect(&client);
  if (!m_bShowLines) {
    // Zero digits match no line count, so showing the gutter again measures it afresh.
    m_nGutterDigits = 0;
    SetRectNP(&client);
    m_bFormatRectSet = true;
    return;
  }
  const std::u16string count = LineNumberText((m_pShadow ? *m_pShadow : static_cast<CRichEditCtrl&>(*this)).GetLineCount());
  // Going from 99 to 100 lines changes the digits from 2 to 3 and sets a new rectangle; going from
  // 100 to 250 returns here.
  if (static_cast<int>(count.size()) == m_nGutterDigits || !m_pShadow) return;
  m_nGutterDigits = static_cast<int>(count.size());
  CRect text = client;
  CClientDC dc(this);
  if (dc.GetSafeHdc()) {
    // Measured with the font that draws the numbers.
    HFONT font = NumberFont();
    HGDIOBJ previous = font ? dc.SelectObject(font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32W(dc, count.c_str(), static_cast<int>(count.size()), &size);
    if (previous) dc.SelectObject(previous);
    // A count 24 pixels wide puts the text at 34, the gap included.
    text.left += size.cx + kGutterGap;
  }
  SetRectNP(&text);
  m_bFormatRectSet = true;
}

// A formatting rectangle set for the gutter would keep the old size: it is made again.
void CRichEditCtrlPellix::OnSize(UINT type, int cx, int cy) {
  CRichEditCtrl::OnSize(type, cx, cy);
  // Until a rectangle has been set explicitly, the control's own sizing is left alone.
  if (!m_bFormatRectSet) return;
  // The digit count is usually unchanged by a resize, and UpdateGutter would return early without
  // this reset.
  m_nGutterDigits = 0;
  UpdateGutter();
}

void CRichEditCtrlPellix::RedrawNow() { RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

void CRichEditCtrlPellix::OnPaint() {
  // The control paints first, or it would cover the numbers, which go through a separate client
  // DC.
  Default();
  if (m_bShowLines && m_pShadow) PaintLineNumbers();
}

void CRichEditCtrlPellix::PaintLineNumbers() {
  CClientDC dc(this);
  if (!dc.GetSafeHdc()) return;
  CRect format, client;
  GetRect(&format);
  GetClientRect(&client);
  CRect gutter = client;
  // Undoes the sum made in UpdateGutter: text starting at 34 leaves a gutter 24 wide. If no room
  // was made, the right edge is not beyond the left and nothing is painted.
  gutter.right = format.left - kGutterGap;
  if (gutter.left >= gutter.right) return;
  PaintGutter(dc, gutter, NumberFont(), VisibleGutterNumbers(*this, *m_pShadow, m_bWordWrap, client, gutter));
}

void CRichEditCtrlPellix::OnRButtonUp(UINT, CPoint point) { RunContextMenu(point); }

void CRichEditCtrlPellix::RunContextMenu(CPoint point) {
  CMenu menu;
  // The menu is loaded for each click, so the marks below start from the current state and need no
  // upkeep elsewhere.
  if (!LoadMenuWithStrings(menu, IDR_REDIT_CONTEXTMENU)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  popup->CheckMenuItem(ID_REDIT_WORDWRAP, MF_BYCOMMAND | (m_bWordWrap ? MF_CHECKED : MF_UNCHECKED));
  popup->EnableMenuItem(ID_REDIT_WORDWRAP, MF_BYCOMMAND | (m_bWordWrapEnabled ? MF_ENABLED : MF_GRAYED));
  popup->CheckMenuItem(ID_REDIT_SHOWLINES, MF_BYCOMMAND | (m_bShowLines ? MF_CHECKED : MF_UNCHECKED));
  popup->EnableMenuItem(ID_REDIT_SHOWLINES, MF_BYCOMMAND | (m_bShowLinesEnabled ? MF_ENABLED : MF_GRAYED));
  LONG start = 0, end = 0;
  GetSel(start, end);
  const bool holdsText = GetWindowTextLength() > 0;
  // Copy needs a selection that is not empty, Select All just some text.
  popup->EnableMenuItem(ID_REDIT_COPY, MF_BYCOMMAND | (holdsText && start != end ? MF_ENABLED : MF_GRAYED));
  popup->EnableMenuItem(ID_REDIT_SELECTALL, MF_BYCOMMAND | (holdsText ? MF_ENABLED : MF_GRAYED));

  // The mouse message gives client coordinates, while TrackPopupMenu expects screen ones.
  ClientToScreen(&point);
  // TPM_RETURNCMD makes the call return the chosen item instead of posting WM_COMMAND; 0, for a
  // dismissed menu, falls to the default case.
  const UINT command = static_cast<UINT>(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, this));
  switch (command) {
    case ID_REDIT_COPY: SendMessage(WM_COPY); break;
    case ID_REDIT_SHOWLINES: ShowLines(!m_bShowLines); break;
    case ID_REDIT_WORDWRAP: SetWordWrap(!m_bWordWrap); break;
    case ID_REDIT_SELECTALL: SetSel(0, -1); break;
    default: break;
  }
}
