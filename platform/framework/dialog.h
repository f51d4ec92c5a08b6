// CDialog: a dialog from a template of the framework's resource module (or one given in
// memory), modal (DoModal) or modeless (Create). The object is attached before WM_INITDIALOG;
// OnInitDialog moves the members into the controls (UpdateData(FALSE)); OK moves them back
// and ends the dialog with IDOK, Cancel ends it with IDCANCEL. WM_DRAWITEM for an attached
// owner-drawn button goes to its DrawItem.
#pragma once

#include <vector>

#include "platform/base/types.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/wnd.h"
#include "platform/user/dialog.h"

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr) : m_nIDHelp(templateId), m_pParentWnd(parent) {}

  UINT m_nIDHelp;  // the template's resource id
  CWnd* m_pParentWnd;

  virtual INT_PTR DoModal();
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  // Uses this template instead of the resource (kept by the caller while the dialog runs).
  void InitModalIndirect(const void* dialogTemplate, std::size_t size);
  void EndDialog(int result);
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange*) {}

  // The procedure of the framework's dialogs; lParam of WM_INITDIALOG is the object.
  static INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  HWND ParentHandle() const;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  const void* m_lpDialogTemplate = nullptr;
  std::size_t m_nTemplateSize = 0;

  DECLARE_MESSAGE_MAP()
};
