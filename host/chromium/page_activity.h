// What a chromium page still has coming, from its protocol events: the network requests under
// way (Network.requestWillBeSent until loadingFinished or loadingFailed, or until their frame
// shows another document: chromium tells nothing more of a request of a document gone, such
// as the one for its icon), the frames loading
// (Page.frameStartedLoading until frameStoppedLoading), the pauses in the debugger (until the
// engine tells that the pause has ended: what the debugger posted during it has been handled
// by then), the timers its timer script reported
// (page_timer_script.h), by execution context.
// Events reach this object some time after the page did what they tell, so after each change
// the facts count as unconfirmed until the page has answered a probe sent after it (a round
// trip past the tasks queued by then): anything the page did before answering has come first.
// Every change notifies the process's SettleSignal.
//
// Owned through a shared pointer (probe answers may come after its owner has gone).
// Thread: events and probe answers on the connection's reader thread; facts read on any thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "host/settle/settle_rules.h"

namespace ombrix::host::chromium {

class PageActivity : public std::enable_shared_from_this<PageActivity> {
 public:
  // Sends a probe to the page; the engine calls `answered` when its reply comes (any reply).
  using ProbeSender = std::function<void(std::function<void()> answered)>;

  explicit PageActivity(ProbeSender probe);

  // An event of the page; those that tell nothing about its activity are ignored.
  void HandleEvent(const std::string& method, const std::string& params);
  // The earliest pause the page was stopped in that still counted is over.
  void PauseEnded();
  // Adds what the page has coming to facts read from the window.
  void AddTo(SettleFacts& facts) const;

 private:
  using TimerKey = std::pair<int, long long>;  // execution context, the page's timer id

  void TimerReported(int context, const std::string& report);
  void Changed(std::unique_lock<std::mutex>& lock);
  void SendProbe(std::unique_lock<std::mutex>& lock);
  void ProbeAnswered(unsigned long long sentAt);
  void ForgetContext(int context);
  // The requests of the frame's documents other than that loader's go.
  bool ForgetRequestsOfOtherDocuments(const std::string& frame, const std::string& loader);

  ProbeSender m_probe;
  mutable std::mutex m_mutex;  // guards everything below
  struct Request {
    std::string frame;
    std::string loader;  // of the document that made it
  };
  std::map<std::string, Request> m_requests;  // by request id
  std::set<std::string> m_loadingFrames;
  std::map<TimerKey, TimerClock::time_point> m_timers;  // their due times
  int m_pauses = 0;  // stopped in and not over yet
  unsigned long long m_changes = 0;    // counts every change
  unsigned long long m_confirmed = 0;  // the count a probe answered after
  bool m_probing = false;
};

}  // namespace ombrix::host::chromium
