#include "addon/settings/update_check.h"

#include <memory>
#include <vector>

#include "addon/module/module_helpers.h"
#include "addon/settings/endpoint_settings.h"
#include "platform/base/text_conversion.h"
#include "platform/framework/internet_session.h"
#include "platform/user/message_box.h"

namespace {

std::u16string AnsiBytesToWide(const char* bytes, int count) {
  if (count <= 0) return {};
  std::u16string wide(static_cast<std::size_t>(count), u'\0');
  const int written = MultiByteToWideChar(CP_ACP, 0, bytes, count, wide.data(), count);
  wide.resize(static_cast<std::size_t>(written > 0 ? written : 0));
  return wide;
}

}  // namespace

bool DownloadTextFile(const std::u16string& url, std::u16string& text) {
  text.clear();
  std::vector<char> buffer(kUpdateBufferBytes);
  try {
    CInternetSession session;
    std::unique_ptr<CStdioFile> file(session.OpenURL(url.c_str(), 1, kUpdateOpenFlags));
    UINT read = file->Read(buffer.data(), kUpdateBufferBytes);
    if (read >= kUpdateBufferBytes) read = kUpdateBufferBytes - 1;
    text = AnsiBytesToWide(buffer.data(), static_cast<int>(read));
    file->Close();
    session.Close();
    return true;
  } catch (CInternetException* exception) {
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
  if (showMessage(kNewVersionText, MB_YESNO) == IDYES) urlToOpen = endpoints.HomePageUrl;
}
