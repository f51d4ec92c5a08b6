// CPropertyPage and CPropertySheet. A page is a dialog whose template the sheet shows; the
// sheet's notifications come to OnSetActive, OnKillActive, OnApply (then OnOK) and OnReset.
// The sheet's modal run creates the sheet modeless (attached, and OnInitDialog run, before it
// is shown), disables its parent and runs the modal loop until the sheet ends, then answers
// IDOK or IDCANCEL.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/property_sheet.h"
#include "platform/framework/dialog.h"

class CPropertyPage : public CDialog {
 public:
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);
  PROPSHEETPAGEW m_psp;

  virtual BOOL OnSetActive() { return TRUE; }
  virtual BOOL OnKillActive() { return UpdateData(TRUE); }
  virtual BOOL OnApply() {
    OnOK();
    return TRUE;
  }
  virtual void OnReset() { OnCancel(); }
  void OnOK() override {}
  void OnCancel() override {}

  static INT_PTR PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CPropertySheet : public CWnd {
 public:
  CPropertySheet(LPCWSTR caption, CWnd* parent = nullptr, UINT firstPage = 0);
  PROPSHEETHEADERW m_psh;

  void AddPage(CPropertyPage* page) { m_pages.push_back(page); }
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const { return m_pages[static_cast<std::size_t>(index)]; }
  virtual INT_PTR DoModal();
  virtual BOOL OnInitDialog() { return TRUE; }
  // From the sheet's creation callback.
  void AttachAtCreation(HWND sheet);

 protected:
  // The modal sequence with the given window as the sheet's parent.
  INT_PTR RunModalSheet(HWND parent);
  void BuildPages();

  std::u16string m_strCaption;
  CWnd* m_pParentWnd;
  std::vector<CPropertyPage*> m_pages;
  std::vector<PROPSHEETPAGEW> m_pageArray;
};
