// CDialogPellix: the base of the module's dialogs. Its modal run is the framework's, except
// in a browser of version 8 or later, where the dialog runs inside an invisible host dialog
// box made with the module's activation context current and owned by the dialog's safe
// owner; the host box ends with the inner run's result and is never shown.
#pragma once

#include "platform/framework/dialog.h"

class CDialogPellix : public CDialog {
 public:
  CDialogPellix(UINT templateId, CWnd* parent);
  INT_PTR DoModal() override;
  virtual INT_PTR DoModalInHostBox();
  virtual INT_PTR DoStandardModal();

 protected:
  DECLARE_MESSAGE_MAP()
};

// The top-level window that owns parent (nullptr without a parent).
HWND PellixSafeOwner(CWnd* parent);
