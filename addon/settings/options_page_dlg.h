// COptionsPageDlg: the options page (template 107). Its check box shows whether the script
// debugger is switched off and writes the setting at every click; the notes beside it tell
// the user to restart the browser.
#pragma once

#include "platform/framework/controls.h"
#include "platform/framework/property_sheet.h"

inline constexpr const char16_t* kOptionsNotesText =
    u"Notes:\r\n"
    u"\r\n"
    u"* You will need to restart IE in order to validate the change.\r\n"
    u"* Disabling the debugger will stop the error/call stack reporting, but the \"console\" feature will be still "
    u"enabled.\r\n"
    u"* This option has been added to allow users to connect with another debugger like Visual Studio.";

class COptionsPageDlg : public CPropertyPage {
 public:
  COptionsPageDlg();

  CButton m_checkDisableDebugger;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;

 protected:
  void OnDisableDebuggerClicked();

  DECLARE_MESSAGE_MAP()
};
