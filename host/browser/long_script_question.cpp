#include "host/browser/long_script_question.h"

#include <chrono>
#include <future>

#include "platform/base/thread.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"

namespace ombrix::host {

bool AskToStopLongScript(const std::function<bool()>& giveUp) {
  std::promise<DWORD> askingThread;
  std::future<DWORD> askerId = askingThread.get_future();
  std::future<int> answer = std::async(std::launch::async, [&askingThread] {
    askingThread.set_value(GetCurrentThreadId());
    return MessageBoxW(nullptr, kLongScriptQuestion, kLongScriptCaption, MB_YESNO | MB_ICONWARNING);
  });
  const DWORD asker = askerId.get();
  // A quit posted before the box's loop has begun would be missed, so it is posted again.
  constexpr auto kLookAgain = std::chrono::milliseconds(50);
  while (answer.wait_for(kLookAgain) != std::future_status::ready) {
    if (giveUp()) PostThreadMessageW(asker, WM_QUIT, 0, 0);
  }
  return answer.get() != IDNO;
}

}  // namespace ombrix::host
