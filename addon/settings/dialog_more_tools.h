// CDialogMoreTools: the "More Web Development tools..." dialog (template 4016), one picture
// of the maker's tools. A click on the picture keeps the maker's site as the address to open
// and ends the dialog; Close, Escape and the close box leave the address empty. The hand
// cursor shows over the picture only.
#pragma once

#include <string>

#include "addon/settings/dialog_pellix.h"

class CDialogMoreTools : public CDialogPellix {
 public:
  explicit CDialogMoreTools(CWnd* parent = nullptr);

  std::u16string m_strUrlToOpen;

 protected:
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  void OnPictureClicked();

  DECLARE_MESSAGE_MAP()
};
