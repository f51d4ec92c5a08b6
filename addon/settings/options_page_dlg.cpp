/*
 * Ties a check box to the stored setting that switches the debugger off. The setting is read when
 * the page opens and written at each click, so nothing is left to save when the sheet closes.
 */
#include "addon/settings/options_page_dlg.h"

#include "addon/res/dialog_ids.h"
#include "addon/settings/registry_settings.h"
#include "platform/controls/button_control.h"

BEGIN_MESSAGE_MAP(COptionsPageDlg, CPropertyPage)
  ON_BN_CLICKED(IDC_DISABLE_DEBUGGER, OnDisableDebuggerClicked)
END_MESSAGE_MAP()

COptionsPageDlg::COptionsPageDlg() : CPropertyPage(IDD_OPTIONS_PAGE) {}

void COptionsPageDlg::DoDataExchange(CDataExchange* exchange) {
  CPropertyPage::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_DISABLE_DEBUGGER, m_checkDisableDebugger);
}

BOOL COptionsPageDlg::OnInitDialog() {
  // Attaches m_checkDisableDebugger through DoDataExchange, so it must come before SetCheck.
  CPropertyPage::OnInitDialog();
  if (CWnd* notes = GetDlgItem(IDC_OPTIONS_NOTES)) notes->SetWindowText(kOptionsNotesText);
  CRegistrySettings settings(kSettingsBasePath);
  const int disabled = settings.ReadInt(kOptionsSection, kDisableDebuggerValue);
  // Only a stored 1 ticks the box; any other number shows it unticked.
  m_checkDisableDebugger.SetCheck(disabled == 1 ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void COptionsPageDlg::OnDisableDebuggerClicked() {
  CRegistrySettings settings(kSettingsBasePath);
  settings.WriteInt(m_checkDisableDebugger.GetCheck() == BST_CHECKED ? 1 : 0, kOptionsSection, kDisableDebuggerValue);
}
