// CAboutDlg: the About dialog (template 210). A snapshot, taken when it opens, of the
// version, the trace log's file and the state of each component, summed up by a status
// picture; the dialog and all its controls are drawn on white.
#pragma once

#include "platform/framework/controls.h"
#include "platform/framework/ctl_color.h"
#include "platform/framework/gdi_objects.h"
#include "addon/settings/dialog_pellix.h"

class CAboutDlg : public CDialogPellix {
 public:
  explicit CAboutDlg(CWnd* parent = nullptr);

  CBrush m_brushWhite;
  CBitmap m_bitmapStatus;
  BYTE m_bBHOLoaded = FALSE;  // set by the product menu before the run
  CEdit m_editCredits;
  CStatic m_staticVersion;
  CEdit m_editLogFile;
  CEdit m_editDiagnostics;
  CStatic m_staticStatus;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;

 protected:
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor);

  DECLARE_MESSAGE_MAP()
};
