// CPropertySheetPellix: the base of the module's property sheets, run like CDialogPellix:
// the framework's modal run, or in a browser of version 8 or later the sheet's modal sequence
// inside the hidden host box of dialog template 1007, whose result it returns.
#pragma once

#include "platform/framework/property_sheet.h"

constexpr UINT IDD_PROPERTY_SHEET_HOST = 1007;

class CPropertySheetPellix : public CPropertySheet {
 public:
  CPropertySheetPellix(LPCWSTR caption, CWnd* parent, UINT firstPage);
  INT_PTR DoModal() override;
  virtual INT_PTR DoModalInHostBox();
  virtual INT_PTR DoModalWithParent(HWND hostBox);
};
