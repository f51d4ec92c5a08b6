/*
 * Runs a property sheet through the framework's modal loop or, for the newer browsers, inside a
 * host dialog box. The box is given the sheet's pointer, and its procedure calls back into the
 * sheet, whose result leaves through EndDialog.
 */
#include "addon/settings/property_sheet_pellix.h"

#include "platform/controls/dialog_manager.h"
#include "platform/framework/resource_handle.h"
#include "addon/settings/browser_version.h"
#include "addon/settings/dialog_pellix.h"
#include "addon/settings/module_activation_context.h"

namespace {

INT_PTR HostBoxProc(HWND hostBox, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The whole sheet runs inside WM_INITDIALOG, and ending the box there closes it before it is
    // ever shown.
    auto* sheet = reinterpret_cast<CPropertySheetPellix*>(lParam);
    ::EndDialog(hostBox, sheet->DoModalWithParent(hostBox));
  }
  return 0;
}

}  // namespace

CPropertySheetPellix::CPropertySheetPellix(LPCWSTR caption, CWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage) {}

INT_PTR CPropertySheetPellix::DoModal() { return IsBrowserVersion8OrLater() ? DoModalInHostBox() : CPropertySheet::DoModal(); }

INT_PTR CPropertySheetPellix::DoModalInHostBox() {
  HWND owner = PellixSafeOwner(m_pParentWnd);
  CModuleActivationScope styles;
  return DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDD_PROPERTY_SHEET_HOST), owner, HostBoxProc,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR CPropertySheetPellix::DoModalWithParent(HWND hostBox) { return RunModalSheet(hostBox); }
