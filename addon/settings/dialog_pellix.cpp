/*
 * Runs a dialog modally, either directly or from inside a host box. For the second way
 * DoModalInHostBox creates a box from the same template, and HostBoxProc starts the real dialog
 * through DoStandardModal and ends the box with its result.
 */
#include "addon/settings/dialog_pellix.h"

#include "platform/controls/dialog_manager.h"
#include "platform/framework/resource_handle.h"
#include "addon/settings/browser_version.h"
#include "addon/settings/module_activation_context.h"

namespace {

INT_PTR HostBoxProc(HWND hostBox, UINT message, WPARAM, LPARAM lParam) {
  // The whole inner run takes place inside WM_INITDIALOG, before the box would become visible, and
  // EndDialog then closes it unseen.
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<CDialogPellix*>(lParam);
    ::EndDialog(hostBox, dialog->DoStandardModal());
  }
  return 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialogPellix, CDialog)
END_MESSAGE_MAP()

HWND PellixSafeOwner(CWnd* parent) { return parent && parent->m_hWnd ? GetAncestor(parent->m_hWnd, GA_ROOT) : nullptr; }

CDialogPellix::CDialogPellix(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

INT_PTR CDialogPellix::DoModal() { return IsBrowserVersion8OrLater() ? DoModalInHostBox() : DoStandardModal(); }

INT_PTR CDialogPellix::DoModalInHostBox() {
  HWND owner = PellixSafeOwner(m_pParentWnd);
  // Must live until DialogBoxParamW returns, since the inner dialog is created during that call.
  CModuleActivationScope styles;
  return DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(static_cast<WORD>(m_nIDHelp)), owner, HostBoxProc,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR CDialogPellix::DoStandardModal() { return CDialog::DoModal(); }
