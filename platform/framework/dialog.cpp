/*
 * Runs dialogs from a resource or an in-memory template and ties each window to its CDialog. The
 * object's address travels as the creation parameter to DialogProc, which subclasses the window on
 * WM_INITDIALOG and then calls OnInitDialog. From there the message map leads the OK and Cancel
 * commands to OnOK and OnCancel, which end the dialog through EndDialog. UpdateData carries values
 * both ways through DoDataExchange.
 */
#include "platform/framework/dialog.h"

#include "platform/controls/dialog_manager.h"
#include "platform/controls/owner_draw.h"
#include "platform/framework/controls.h"
#include "platform/framework/resource_handle.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

INT_PTR CDialog::DialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  // FALSE leaves the message to the dialog's default handling; the object gets its messages
  // through the subclassed window instead.
  if (message != WM_INITDIALOG) return FALSE;
  auto* self = reinterpret_cast<CDialog*>(lParam);
  if (!self) return FALSE;
  // Attach first: OnInitDialog and the data exchange it starts work on the object's window.
  self->SubclassWindow(dialog);
  // TRUE lets the dialog manager set the initial focus; an override that sets the focus itself
  // returns FALSE.
  return self->OnInitDialog();
}

HWND CDialog::ParentHandle() const {
  if (m_pParentWnd) return m_pParentWnd->m_hWnd;
  return nullptr;
}

void CDialog::InitModalIndirect(const void* dialogTemplate, std::size_t size) {
  m_lpDialogTemplate = dialogTemplate;
  m_nTemplateSize = size;
}

INT_PTR CDialog::DoModal() {
  HWND owner = ParentHandle();
  if (m_lpDialogTemplate) {
    // The owner must be a top-level window, so a child parent is replaced by the root above it.
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    HWND dialog = ombrix::controls::CreateDialogFromTemplate(AfxGetResourceHandle(), m_lpDialogTemplate, m_nTemplateSize, root,
                                                             DialogProc, reinterpret_cast<LPARAM>(this), true);
    // -1 means the dialog could not be created, the same answer DialogBoxParamW gives, so callers
    // need not know which template was used.
    return dialog ? ombrix::controls::RunModalDialog(dialog, root) : -1;
  }
  return DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(static_cast<WORD>(m_nIDHelp)), owner, DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nIDHelp = templateId;
  m_pParentWnd = parent;
  HWND window = m_lpDialogTemplate
                    ? ombrix::controls::CreateDialogFromTemplate(AfxGetResourceHandle(), m_lpDialogTemplate, m_nTemplateSize,
                                                                 ParentHandle(), DialogProc, reinterpret_cast<LPARAM>(this), false)
                    : CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(static_cast<WORD>(templateId)), ParentHandle(),
                                         DialogProc, reinterpret_cast<LPARAM>(this));
  // A window alone is not enough: the handles match only if DialogProc has attached this object to
  // it.
  return window != nullptr && m_hWnd == window;
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange exchange(this, saveAndValidate);
  DoDataExchange(&exchange);
  return TRUE;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DRAWITEM && lParam) {
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    // The cast gives null both for a control with no attached object and for one of another class;
    // those go on to the base class.
    if (auto* button = dynamic_cast<CBitmapButton*>(CWnd::FromHandlePermanent(item->hwndItem))) {
      button->DrawItem(item);
      if (result) *result = TRUE;
      return TRUE;
    }
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}
