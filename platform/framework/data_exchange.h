// Dialog data exchange: binding controls to members (DDX_Control subclasses the control into
// its object) and moving values between controls and members in the direction given.
#pragma once

#include <string>

#include "platform/base/types.h"

class CWnd;

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;  // TRUE: controls to members
};

void DDX_Control(CDataExchange* exchange, int id, CWnd& control);
void DDX_Text(CDataExchange* exchange, int id, std::u16string& value);
void DDX_Check(CDataExchange* exchange, int id, int& value);
