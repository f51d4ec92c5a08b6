// The dialogs a page opens (alert, confirm): a modal message box over the browser's frame that
// waits for the person, or, for unattended runs, answered at once with its default (OK) and
// kept in a list that any thread may read.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::host {

enum class PageDialogKind { Alert, Confirm };

struct AnsweredDialog {
  PageDialogKind kind;
  std::u16string text;
};

const char* PageDialogKindName(PageDialogKind kind);

class PageDialogs {
 public:
  explicit PageDialogs(bool answerAtOnce) : m_answerAtOnce(answerAtOnce) {}

  // On the window's thread: true when the answer is OK.
  bool Show(HWND frame, PageDialogKind kind, std::u16string_view text);
  // From any thread: the dialogs answered at once, in order, the first kListed of them; a page
  // that opens dialogs in a loop would otherwise fill the memory and the report.
  std::vector<AnsweredDialog> Answered() const;
  // From any thread: how many more were answered than listed.
  std::size_t NotListed() const;

  static constexpr std::size_t kListed = 1000;

 private:
  const bool m_answerAtOnce;
  mutable std::mutex m_mutex;
  std::vector<AnsweredDialog> m_answered;
  std::size_t m_notListed = 0;
};

}  // namespace ombrix::host
