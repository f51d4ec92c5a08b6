/*
 * Answers a page's dialogs in one of two ways, fixed at construction: a modal box whose result is
 * returned, or an immediate answer recorded in a list. The mutex guards the list and its overflow
 * count, which other threads may read while dialogs are still being answered.
 */
#include "host/browser/page_dialogs.h"

#include "host/browser/prompt_dialog.h"
#include "platform/user/message_box.h"

namespace ombrix::host {
namespace {

constexpr char16_t kCaption[] = u"Message from webpage";

}  // namespace

const char* PageDialogKindName(PageDialogKind kind) {
  switch (kind) {
    case PageDialogKind::Alert: return "alert";
    case PageDialogKind::Confirm: return "confirm";
    case PageDialogKind::Prompt: return "prompt";
    case PageDialogKind::Close: return "close";
  }
  return "";
}

void PageDialogs::List(AnsweredDialog dialog) {
  std::lock_guard lock(m_mutex);
  // With kListed at 1000, the 1001st dialog is only counted, and m_notListed becomes 1.
  if (m_answered.size() < kListed)
    m_answered.push_back(std::move(dialog));
  else
    ++m_notListed;
}

bool PageDialogs::Show(HWND frame, PageDialogKind kind, std::u16string_view text) {
  if (m_answerAtOnce) {
    List({kind, std::u16string(text), std::nullopt});
    return true;
  }
  // A string_view need not end in a null character, which MessageBoxW requires, so the text is
  // copied.
  const std::u16string message(text);
  if (kind == PageDialogKind::Alert) {
    MessageBoxW(frame, message.c_str(), kCaption, MB_OK | MB_ICONWARNING);
    return true;
  }
  // Confirm and Close both come here; dismissing the box with Esc yields IDCANCEL and so counts as
  // a refusal.
  return MessageBoxW(frame, message.c_str(), kCaption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

std::optional<std::u16string> PageDialogs::Prompt(HWND frame, std::u16string_view text, std::u16string_view answer) {
  if (m_answerAtOnce) {
    List({PageDialogKind::Prompt, std::u16string(text), std::u16string(answer)});
    return std::u16string(answer);
  }
  return ShowPromptDialog(frame, text, answer);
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
