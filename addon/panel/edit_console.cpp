/*
 * The static child holding the arrow is made in SetUp, reached from PreSubclassWindow for an
 * existing window and from OnCreate for a new one. Painting lets the edit draw itself first and
 * then updates the child over it.
 */
#include "addon/panel/edit_console.h"

#include "platform/user/paint.h"

namespace {

constexpr int kPromptWidth = 16;

}  // namespace

BEGIN_MESSAGE_MAP(CEditConsole, CEdit)
ON_WM_CREATE()
ON_WM_PAINT()
END_MESSAGE_MAP()

void CEditConsole::PreSubclassWindow() {
  CEdit::PreSubclassWindow();
  // A window being created has no child yet: WM_CREATE sets it up.
  if (!IsAttachingAtCreation()) SetUp();
}

int CEditConsole::OnCreate(LPCREATESTRUCTW createStruct) {
  if (CEdit::OnCreate(createStruct) == -1) return -1;
  SetUp();
  return 0;
}

void CEditConsole::SetUp() {
  // A second run would create another child and widen the margin again.
  if (m_wndPrompt.GetSafeHwnd()) return;
  m_wndPrompt.Create(u"STATIC", u"", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(0, 0, 19, 19), this, kPromptId);
  if (m_bmpPrompt.GetSafeHandle() || m_bmpPrompt.LoadBitmap(kPromptBitmap))
    m_wndPrompt.SetBitmap(static_cast<HBITMAP>(m_bmpPrompt.GetSafeHandle()));
  // Adds to the margin already there: a left margin of 2 becomes 18, and the right one is kept.
  const DWORD margins = GetMargins();
  SetMargins(LOWORD(margins) + kPromptWidth, HIWORD(margins));
}

void CEditConsole::OnPaint() {
  Default();
  RedrawPrompt();
}

void CEditConsole::RedrawPrompt() {
  if (!m_wndPrompt.GetSafeHwnd()) return;
  RedrawWindow(m_wndPrompt.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
