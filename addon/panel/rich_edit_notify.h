// CRichEditNotify: a rich edit line with one clickable character range (both ends included).
// Over the range the mouse pointer is the hand, elsewhere the arrow (chosen on WM_SETCURSOR);
// a left click inside it sends WM_LINK_CLICKED to the parent window.
#pragma once

#include <string>

#include "platform/controls/rich_edit_ctrl.h"
#include "platform/user/cursor.h"

class CRichEditNotify : public CRichEditCtrl {
 public:
  // Sets the text (rich text when it begins with "{\rtf") and the clickable range.
  void SetTextWithLink(const std::u16string& text, LONG start, LONG end);
  // Replaces `length` characters from `first` with plain text in the format of the first
  // character replaced, and sets the clickable range; the caret goes to the start, as after
  // SetTextWithLink.
  void ReplaceWithLink(LONG first, LONG length, const std::u16string& text, LONG start, LONG end);
  // Whether the character nearest to the point (client coordinates) lies in the range.
  bool IsOverLink(CPoint point) const;

  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  void OnLButtonUp(UINT flags, CPoint point);

 private:
  HCURSOR m_hArrowCursor = LoadCursorW(nullptr, IDC_ARROW);
  HCURSOR m_hHandCursor = LoadCursorW(nullptr, IDC_HAND);
  LONG m_linkStart = 0;
  LONG m_linkEnd = 0;

  DECLARE_MESSAGE_MAP()
};
