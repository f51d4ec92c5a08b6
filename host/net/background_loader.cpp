/*
 * Runs loads on up to a fixed number of threads that share one queue under one mutex. Start queues
 * a request and may add a thread; Work takes requests one at a time and performs them with the
 * mutex released.
 */
#include "host/net/background_loader.h"

#include <algorithm>

#include "platform/inet/wininet.h"

namespace ombrix::host {
namespace {

LoadedResource Cancelled() {
  LoadedResource loaded;
  loaded.error = ERROR_INTERNET_OPERATION_CANCELLED;
  return loaded;
}

}  // namespace

// At least one thread, as with none a queued request would wait until destruction.
BackgroundLoader::BackgroundLoader(LoaderSettings settings, std::size_t threads)
    : m_settings(std::move(settings)), m_maxThreads(std::max<std::size_t>(threads, 1)) {}

BackgroundLoader::~BackgroundLoader() {
  std::deque<Request> dropped;
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    dropped.swap(m_requests);
  }
  m_queued.notify_all();
  // Called without the mutex, because the callback may call Start, which locks it; m_stopping is
  // already set, so such a load is answered as cancelled at once.
  for (Request& request : dropped) request.finished(Cancelled());
  for (std::thread& thread : m_threads) thread.join();
}

void BackgroundLoader::Start(std::u16string url, std::weak_ptr<const void> wanted, Finished finished) {
  {
    std::lock_guard lock(m_mutex);
    if (!m_stopping) {
      m_requests.push_back({std::move(url), std::move(wanted), std::move(finished)});
      if (m_idle == 0 && m_threads.size() < m_maxThreads) m_threads.emplace_back([this] { Work(); });
      m_queued.notify_one();
      return;
    }
  }
  // After stopping began, the callback runs on the calling thread, before Start returns.
  finished(Cancelled());
}

void BackgroundLoader::Work() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    ++m_idle;
    m_queued.wait(lock, [this] { return m_stopping || !m_requests.empty(); });
    --m_idle;
    // The wait ends with an empty queue only when the loader is stopping.
    if (m_requests.empty()) return;
    Request request = std::move(m_requests.front());
    m_requests.pop_front();
    lock.unlock();
    request.finished(Perform(request));
    lock.lock();
  }
}

LoadedResource BackgroundLoader::Perform(const Request& request) {
  // Locks the mutex, which is not recursive, so it must not be called with the mutex held. The
  // transfer asks it again and again, which is how a running load learns that its requester has
  // gone.
  const auto gone = [this, &request] {
    if (request.wanted.expired()) return true;
    std::lock_guard lock(m_mutex);
    return m_stopping;
  };
  if (gone()) return Cancelled();
  LoaderSettings settings = m_settings;
  settings.cancelled = gone;
  return LoadResource(request.url, settings);
}

}  // namespace ombrix::host
