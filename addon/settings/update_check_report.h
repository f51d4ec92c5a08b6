// The update check for the front ends: the same download and decision as the menu command,
// with the message box replaced by the caller's answer.
#pragma once

// Exported: runs the check; a question is answered Yes when answerYes is non-zero, else No.
// The buffer receives the message's text and, when an address would be opened, a line
// break and that address. *type (when given) receives the box's MB_* buttons.
extern "C" int OmbrixCheckForUpdate(int answerYes, char* buffer, int capacity, unsigned* type);
