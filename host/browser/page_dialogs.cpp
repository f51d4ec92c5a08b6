#include "host/browser/page_dialogs.h"

#include "platform/user/message_box.h"

namespace ombrix::host {
namespace {

constexpr char16_t kCaption[] = u"Message from webpage";

}  // namespace

const char* PageDialogKindName(PageDialogKind kind) { return kind == PageDialogKind::Alert ? "alert" : "confirm"; }

bool PageDialogs::Show(HWND frame, PageDialogKind kind, std::u16string_view text) {
  if (m_answerAtOnce) {
    std::lock_guard lock(m_mutex);
    if (m_answered.size() < kListed)
      m_answered.push_back({kind, std::u16string(text)});
    else
      ++m_notListed;
    return true;
  }
  const std::u16string message(text);
  if (kind == PageDialogKind::Alert) {
    MessageBoxW(frame, message.c_str(), kCaption, MB_OK | MB_ICONWARNING);
    return true;
  }
  return MessageBoxW(frame, message.c_str(), kCaption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

std::vector<AnsweredDialog> PageDialogs::Answered() const {
  std::lock_guard lock(m_mutex);
  return m_answered;
}

std::size_t PageDialogs::NotListed() const {
  std::lock_guard lock(m_mutex);
  return m_notListed;
}

}  // namespace ombrix::host
