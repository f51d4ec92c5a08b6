/*
 * Runs CheckForUpdate with a callback that records the message and answers at once, then copies
 * the outcome to the caller's buffer.
 */
#include "addon/settings/update_check_report.h"

#include "addon/settings/front_end_text.h"
#include "addon/settings/update_check.h"
#include "platform/user/message_box.h"

extern "C" int OmbrixCheckForUpdate(int answerYes, char* buffer, int capacity, unsigned* type) {
  std::u16string message, urlToOpen;
  UINT shownType = MB_OK;
  CheckForUpdate(
      [&](const std::u16string& text, UINT boxType) {
        message = text;
        shownType = boxType;
        // answerYes matters only for the question; an MB_OK message gets IDOK.
        return boxType == MB_YESNO ? (answerYes ? IDYES : IDNO) : IDOK;
      },
      urlToOpen);
  if (type) *type = shownType;
  return CopyForFrontEnd(urlToOpen.empty() ? message : message + u"\n" + urlToOpen, buffer, capacity);
}
