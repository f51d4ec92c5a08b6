/*
 * Shows one clickable picture and leaves the chosen address in m_strUrlToOpen. The dialog opens
 * nothing itself.
 */
#include "addon/settings/dialog_more_tools.h"

#include "addon/res/dialog_ids.h"
#include "addon/settings/endpoint_settings.h"
#include "platform/user/cursor.h"

BEGIN_MESSAGE_MAP(CDialogMoreTools, CDialogPellix)
  ON_WM_SETCURSOR()
  ON_STN_CLICKED(IDC_MORE_TOOLS_PICTURE, OnPictureClicked)
END_MESSAGE_MAP()

CDialogMoreTools::CDialogMoreTools(CWnd* parent) : CDialogPellix(IDD_MORE_TOOLS, parent) {}

BOOL CDialogMoreTools::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (wnd && wnd->m_hWnd == ::GetDlgItem(m_hWnd, IDC_MORE_TOOLS_PICTURE)) {
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    // TRUE ends the handling of the message; passing it on would let the default handling replace
    // the hand.
    return TRUE;
  }
  return CDialogPellix::OnSetCursor(wnd, hitTest, message);
}

void CDialogMoreTools::OnPictureClicked() {
  m_strUrlToOpen = ReadEndpointSettings().MakerSiteUrl;
  EndDialog(0);
}
