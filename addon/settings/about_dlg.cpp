/*
 * Fills the About dialog once, as it opens, and paints it white. The data exchange ties the
 * members to their controls, OnInitDialog writes into them, and OnCtlColor hands out the white
 * brush. m_bBHOLoaded must be set before the run, because it is read only during initialisation.
 */
#include "addon/settings/about_dlg.h"

#include "addon/res/dialog_ids.h"
#include "addon/settings/about_diagnostics.h"

namespace {
constexpr COLORREF kWhite = RGB(255, 255, 255);
}  // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialogPellix)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CWnd* parent) : CDialogPellix(IDD_ABOUT, parent) {}

void CAboutDlg::DoDataExchange(CDataExchange* exchange) {
  CDialogPellix::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_ABOUT_CREDITS, m_editCredits);
  DDX_Control(exchange, IDC_ABOUT_VERSION, m_staticVersion);
  DDX_Control(exchange, IDC_ABOUT_LOG_FILE, m_editLogFile);
  DDX_Control(exchange, IDC_ABOUT_DIAGNOSTICS, m_editDiagnostics);
  DDX_Control(exchange, IDC_ABOUT_STATUS, m_staticStatus);
}

BOOL CAboutDlg::OnInitDialog() {
  // Goes first: the base class runs DoDataExchange, and the control members have no window before
  // that.
  CDialogPellix::OnInitDialog();
  m_brushWhite.CreateSolidBrush(kWhite);
  m_staticVersion.SetWindowText(AboutVersionLine().c_str());
  m_editCredits.SetWindowText(kAboutCreditsText);
  m_editLogFile.SetWindowText(AboutLogFileLine().c_str());
  const ComponentState state = CurrentComponentState(m_bBHOLoaded != FALSE);
  m_editDiagnostics.SetWindowText(AboutDiagnosticsText(state).c_str());
  if (m_bitmapStatus.LoadBitmap(AboutStatusBitmap(state))) m_staticStatus.SetBitmap(m_bitmapStatus);
  return TRUE;
}

HBRUSH CAboutDlg::OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) {
  CDialogPellix::OnCtlColor(dc, control, ctlColor);
  dc->SetBkColor(kWhite);
  // The brush stays owned by the dialog, so it is still valid when the system paints with it.
  return m_brushWhite;
}
