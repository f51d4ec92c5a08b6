// The dialogs a page opens (alert, confirm, prompt): a modal dialog over the browser's frame
// that waits for the person, or, for unattended runs, answered at once with OK (prompt with
// its default answer; the close question with No) and kept in a list that any thread may read.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::host {

// Close: the browser's question whether a page may close a window that no script opened.
enum class PageDialogKind { Alert, Confirm, Prompt, Close };

struct AnsweredDialog {
  PageDialogKind kind;
  std::u16string text;
  std::optional<std::u16string> answer;  // a prompt's
};

const char* PageDialogKindName(PageDialogKind kind);

class PageDialogs {
 public:
  explicit PageDialogs(bool answerAtOnce) : m_answerAtOnce(answerAtOnce) {}

  // Whether dialogs are answered at once; Show and Prompt then run on any thread (their
  // frame unused).
  bool answersAtOnce() const { return m_answerAtOnce; }
  // On the window's thread: true when the answer is OK.
  bool Show(HWND frame, PageDialogKind kind, std::u16string_view text);
  // On the window's thread: the answer, nothing when cancelled.
  std::optional<std::u16string> Prompt(HWND frame, std::u16string_view text, std::u16string_view answer);
  // Unattended: a question answered No at once, listed as the others.
  void ListRefused(PageDialogKind kind, std::u16string_view text) { List({kind, std::u16string(text), std::nullopt}); }
  // From any thread: the dialogs answered at once, in order, the first kListed of them; a page
  // that opens dialogs in a loop would otherwise fill the memory and the report.
  std::vector<AnsweredDialog> Answered() const;
  // From any thread: how many more were answered than listed.
  std::size_t NotListed() const;

  static constexpr std::size_t kListed = 1000;

 private:
  void List(AnsweredDialog dialog);

  const bool m_answerAtOnce;
  mutable std::mutex m_mutex;
  std::vector<AnsweredDialog> m_answered;
  std::size_t m_notListed = 0;
};

}  // namespace ombrix::host
