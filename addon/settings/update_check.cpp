/*
 * Fetches a small text file and compares it, character for character, with the module's own
 * version text. CheckForUpdate talks to the user only through the callback it is given, and takes
 * both addresses from one read of the endpoint settings.
 */
#include "addon/settings/update_check.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "addon/module/module_helpers.h"
#include "addon/settings/endpoint_settings.h"
#include "platform/base/text_conversion.h"
#include "platform/framework/internet_session.h"
#include "platform/user/message_box.h"

bool DownloadTextFile(const std::u16string& url, std::u16string& text) {
  text.clear();
  std::vector<char> buffer(kUpdateBufferBytes);
  try {
    CInternetSession session;
    // Declared after session, so on an exception the file is destroyed before the session it came
    // from.
    std::unique_ptr<CStdioFile> file(session.OpenURL(url.c_str(), 1, kUpdateOpenFlags));
    UINT read = file->Read(buffer.data(), kUpdateBufferBytes);
    if (read >= kUpdateBufferBytes) read = kUpdateBufferBytes - 1;
    // The bytes end where they were terminated: at the count read, or at a NUL among them.
    text = ombrix::AnsiToWide(std::string(buffer.data(), strnlen(buffer.data(), read)));
    file->Close();
    session.Close();
    return true;
  } catch (CInternetException* exception) {
    // Framework exceptions are caught by pointer and must be deleted by the catcher.
    exception->Delete();
    text.clear();
    return false;
  }
}

void CheckForUpdate(const UpdateMessageBox& showMessage, std::u16string& urlToOpen) {
  const EndpointSettings endpoints = ReadEndpointSettings();
  std::u16string text;
  if (!DownloadTextFile(endpoints.UpdateFileUrl, text)) {
    showMessage(kUpdateFailedText, MB_OK);
    return;
  }
  if (text == GetModuleVersionText()) {
    showMessage(kUpToDateText, MB_OK);
    return;
  }
  // Any answer but Yes leaves urlToOpen as the caller passed it.
  if (showMessage(kNewVersionText, MB_YESNO) == IDYES) urlToOpen = endpoints.HomePageUrl;
}
