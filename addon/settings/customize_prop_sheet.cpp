/*
 * Reduces the options sheet to its OK button once the base class has set the sheet up.
 */
#include "addon/settings/customize_prop_sheet.h"

#include "platform/user/dialog.h"

CCustomizePropSheet::CCustomizePropSheet(LPCWSTR caption, CWnd* parent, UINT firstPage)
    : CPropertySheetPellix(caption, parent, firstPage) {}

BOOL CCustomizePropSheet::OnInitDialog() {
  const BOOL result = CPropertySheetPellix::OnInitDialog();
  // The buttons are hidden, not destroyed, so Apply can still be asked for its place below.
  for (int id : {IDCANCEL, ID_APPLY_NOW, IDHELP})
    if (CWnd* button = GetDlgItem(id)) button->ShowWindow(SW_HIDE);
  CWnd* ok = GetDlgItem(IDOK);
  CWnd* apply = GetDlgItem(ID_APPLY_NOW);
  if (ok && apply) {
    RECT place;
    apply->GetWindowRect(&place);
    // GetWindowRect answers in screen coordinates while MoveWindow wants the sheet's client
    // coordinates, so both corners are converted.
    POINT topLeft{place.left, place.top}, bottomRight{place.right, place.bottom};
    ScreenToClient(&topLeft);
    ScreenToClient(&bottomRight);
    ok->MoveWindow(RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
    ok->Invalidate();
  }
  return result;
}
