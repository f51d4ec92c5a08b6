/*
 * Builds a property sheet from dialog pages and runs it modally on top of a modeless sheet. Each
 * page stores its own address in its page structure, from which PageProc finds the object and
 * attaches it. RunModalSheet gathers those structures, creates the sheet, which is attached during
 * the creation callback, and loops until it ends. Meanwhile OnNotify turns the sheet's
 * notifications into virtual calls on the page.
 */
#include "platform/framework/property_sheet.h"

#include "platform/framework/resource_handle.h"
#include "platform/user/dialog.h"

CPropertyPage::CPropertyPage(UINT templateId, UINT) : CDialog(templateId) {
  m_psp.hInstance = AfxGetResourceHandle();
  m_psp.pszTemplate = MAKEINTRESOURCEW(static_cast<WORD>(templateId));
  m_psp.pfnDlgProc = PageProc;
  // The page must stay at this address while a sheet uses it.
  m_psp.lParam = reinterpret_cast<LPARAM>(this);
}

INT_PTR CPropertyPage::PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG || !lParam) return FALSE;
  // Here lParam points to the page structure, and that structure's own lParam holds the object.
  auto* self = reinterpret_cast<CPropertyPage*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
  self->SubclassWindow(page);
  return self->OnInitDialog();
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  LRESULT answer = 0;
  switch (header ? header->code : 0) {
    // 0 accepts the activation and -1 refuses it.
    case PSN_SETACTIVE: answer = OnSetActive() ? 0 : -1; break;
    // The answer is reversed: TRUE tells the sheet to keep the page active, so a refusing
    // OnKillActive yields TRUE.
    case PSN_KILLACTIVE: answer = OnKillActive() ? FALSE : TRUE; break;
    case PSN_APPLY: answer = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID; break;
    case PSN_RESET: OnReset(); break;
    default: return CDialog::OnNotify(wParam, lParam, result);
  }
  // A dialog procedure's return value only says whether the message was handled; the sheet reads
  // the actual answer from DWLP_MSGRESULT.
  SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, answer);
  if (result) *result = answer;
  return TRUE;
}

namespace {

// The sheet whose window the calling thread is creating: it is attached, and its
// OnInitDialog run, from the creation callback, before the window is shown.
thread_local CPropertySheet* t_sheetInCreation = nullptr;

int AttachSheetInCreation(HWND sheet, UINT message, LPARAM) {
  // The callback receives no object pointer, so the sheet is found through the thread's variable.
  if (message == PSCB_INITIALIZED && t_sheetInCreation) t_sheetInCreation->AttachAtCreation(sheet);
  return 0;
}

}  // namespace

void CPropertySheet::AttachAtCreation(HWND sheet) {
  SubclassWindow(sheet);
  OnInitDialog();
}

CPropertySheet::CPropertySheet(LPCWSTR caption, CWnd* parent, UINT firstPage)
    : m_strCaption(caption ? caption : u""), m_pParentWnd(parent) {
  m_psh.nStartPage = firstPage;
}

void CPropertySheet::BuildPages() {
  m_pageArray.clear();
  // The structures are copied, so changes to a page's m_psp count only if made before this.
  for (CPropertyPage* page : m_pages) m_pageArray.push_back(page->m_psp);
  m_psh.dwFlags |= PSH_PROPSHEETPAGE;
  m_psh.hInstance = AfxGetResourceHandle();
  // The header borrows the caption and the page array; neither may change while the sheet is being
  // created from them.
  m_psh.pszCaption = m_strCaption.c_str();
  m_psh.nPages = static_cast<UINT>(m_pageArray.size());
  m_psh.ppsp = m_pageArray.data();
}

// The sheet is owned by, and disables, the top-level window of its parent (a child, such as a
// toolbar, cannot own it).
INT_PTR CPropertySheet::DoModal() {
  return RunModalSheet(m_pParentWnd && m_pParentWnd->m_hWnd ? GetAncestor(m_pParentWnd->m_hWnd, GA_ROOT) : nullptr);
}

INT_PTR CPropertySheet::RunModalSheet(HWND parent) {
  BuildPages();
  m_psh.hwndParent = parent;
  m_psh.dwFlags |= PSH_MODELESS;
  m_psh.pfnCallback = AttachSheetInCreation;
  // EnableWindow returns nonzero if the window was already disabled. The flag is thus true only
  // when this call disabled the parent, and a parent disabled by someone else stays so.
  const bool disabledParent = parent && ::IsWindowEnabled(parent) && !::EnableWindow(parent, FALSE);
  t_sheetInCreation = this;
  auto sheet = reinterpret_cast<HWND>(PropertySheetW(&m_psh));
  t_sheetInCreation = nullptr;
  INT_PTR result = IDCANCEL;
  if (sheet && sheet != reinterpret_cast<HWND>(-1)) {
    ombrix::user::ModalResult outcome = ombrix::user::RunModalLoop(sheet);
    // Only a loop ended with result 1 counts as OK; any other ending is a cancel.
    result = outcome.ended && outcome.result == 1 ? IDOK : IDCANCEL;
    ::ShowWindow(sheet, SW_HIDE);
    // Enable the parent before the sheet is destroyed, or Windows would pass activation to some
    // other window.
    if (disabledParent) ::EnableWindow(parent, TRUE);
    ::DestroyWindow(sheet);
  } else if (disabledParent) {
    ::EnableWindow(parent, TRUE);
  }
  m_psh.dwFlags &= ~PSH_MODELESS;
  return result;
}
