// Loads that run off the caller's thread, on a few threads of their own (started as loads
// come, as browsers keep a few connections per page): each load ends in `finished` on the
// loading thread, exactly once. A load whose requester has gone (its `wanted` expired) is
// not begun, or ends as cancelled within about a second; destruction cancels every load
// under way or queued and waits for the threads.
//
// Owns: its threads. Thread: any.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/net/resource_loader.h"

namespace ombrix::host {

class BackgroundLoader {
 public:
  using Finished = std::function<void(LoadedResource)>;

  BackgroundLoader(LoaderSettings settings, std::size_t threads);
  ~BackgroundLoader();
  BackgroundLoader(const BackgroundLoader&) = delete;
  BackgroundLoader& operator=(const BackgroundLoader&) = delete;

  void Start(std::u16string url, std::weak_ptr<const void> wanted, Finished finished);

 private:
  struct Request {
    std::u16string url;
    std::weak_ptr<const void> wanted;
    Finished finished;
  };

  void Work();
  LoadedResource Perform(const Request& request);

  const LoaderSettings m_settings;
  const std::size_t m_maxThreads;
  std::mutex m_mutex;
  std::condition_variable m_queued;
  std::deque<Request> m_requests;
  std::size_t m_idle = 0;
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
};

}  // namespace ombrix::host
