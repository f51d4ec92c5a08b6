/*
 * Keeps a link range beside the text and tests mouse positions against it for both the cursor and
 * the click. The range is not adjusted when text changes, so each setter takes the new one along
 * with the text.
 */
#include "addon/panel/rich_edit_notify.h"

#include "addon/module/private_messages.h"

BEGIN_MESSAGE_MAP(CRichEditNotify, CRichEditCtrl)
ON_WM_SETCURSOR()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CRichEditNotify::SetTextWithLink(const std::u16string& text, LONG start, LONG end) {
  SetWindowText(text.c_str());
  m_linkStart = start;
  m_linkEnd = end;
}

void CRichEditNotify::ReplaceWithLink(LONG first, LONG length, const std::u16string& text, LONG start, LONG end) {
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  SetSel(first, first + 1);
  // Read while the old first character is still there, since the replacement removes it.
  SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  SetSel(first, first + length);
  ReplaceSel(text.c_str());
  // Replacing leaves the caret behind the new text, which has to be selected again to receive the
  // format.
  SetSel(first, first + static_cast<LONG>(text.size()));
  SetSelectionCharFormat(format);
  SetSel(0, 0);
  m_linkStart = start;
  m_linkEnd = end;
}

bool CRichEditNotify::IsOverLink(CPoint point) const {
  const int position = CharFromPos(point);
  return position >= m_linkStart && position <= m_linkEnd;
}

BOOL CRichEditNotify::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (hitTest != HTCLIENT) return CRichEditCtrl::OnSetCursor(wnd, hitTest, message);
  CPoint at;
  GetCursorPos(&at);
  ScreenToClient(&at);
  ::SetCursor(IsOverLink(at) ? m_hHandCursor : m_hArrowCursor);
  // TRUE ends the message's processing, so the cursor just set stays.
  return TRUE;
}

void CRichEditNotify::OnLButtonUp(UINT, CPoint point) {
  // The control finishes its own handling of the click before the parent reacts to it.
  Default();
  if (!IsOverLink(point)) return;
  if (HWND parent = ::GetParent(m_hWnd)) ::SendMessageW(parent, WM_LINK_CLICKED, 0, 0);
}
