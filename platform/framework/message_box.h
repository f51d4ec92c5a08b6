// AfxMessageBox: the framework's application message box, titled with the application's
// name and owned by the thread's active window. A box that asks for no icon gets the
// framework's default one for its buttons: the exclamation mark for OK and OK/Cancel, the
// question mark for Yes/No and Yes/No/Cancel, the stop sign for Abort/Retry/Ignore and
// Retry/Cancel.
#pragma once

#include "platform/base/types.h"
#include "platform/user/message_box.h"

// The style AfxMessageBox shows for type (the default icon added).
UINT AfxMessageBoxStyle(UINT type);
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
