/*
 * Answers a request from the bodies registered in memory or else by a transfer, and brings both
 * into the same result. Only then does it decide about the URL cache, so that both sources follow
 * one rule. The registered bodies are shared by all threads and guarded by a mutex.
 */
#include "host/net/resource_loader.h"

#include <mutex>
#include <unordered_map>

#include "platform/base/text_conversion.h"
#include "platform/inet/url_cache.h"
#include "platform/inet/url_fetch.h"

namespace ombrix::host {
namespace {

struct MemoryResource {
  std::string body;
  std::string contentType;
};

class MemoryResources {
 public:
  void Register(std::u16string_view url, MemoryResource resource) {
    std::lock_guard lock(m_mutex);
    m_resources[std::u16string(url)] = std::move(resource);
  }

  bool Find(std::u16string_view url, MemoryResource& out) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_resources.find(std::u16string(url));
    if (it == m_resources.end()) return false;
    // Copied while the lock is held, since another thread may replace the entry as soon as it is
    // released.
    out = it->second;
    return true;
  }

 private:
  mutable std::mutex m_mutex;
  std::unordered_map<std::u16string, MemoryResource> m_resources;
};

MemoryResources& Memory() {
  // Built at first use, so a registration made while other static objects are being set up already
  // finds it; the language makes this first use thread-safe.
  static MemoryResources resources;
  return resources;
}

}  // namespace

void RegisterMemoryResource(std::u16string_view url, std::string body, std::string contentType) {
  Memory().Register(url, {std::move(body), std::move(contentType)});
}

LoadedResource LoadResource(std::u16string_view absoluteUrl, const LoaderSettings& settings, const PostBody* post) {
  LoadedResource loaded;
  MemoryResource memory;
  // A POST goes past the registered bodies, even for a registered address. The address must match
  // exactly, so one with a "#" added is another entry.
  if (post == nullptr && Memory().Find(absoluteUrl, memory)) {
    loaded.status = 200;
    loaded.body = std::move(memory.body);
    loaded.contentType = std::move(memory.contentType);
  } else {
    inet::FetchSettings fetch;
    fetch.connectTimeout = settings.connectTimeout;
    fetch.totalTimeout = settings.totalTimeout;
    fetch.cancelled = settings.cancelled;
    inet::FetchRequest request;
    request.url = WideToUtf8(absoluteUrl);
    if (post) {
      request.method = "POST";
      request.headers.push_back("Content-Type: " + post->contentType);
      request.body = post->data;
    }
    inet::FetchResult result = inet::Fetch(request, fetch);
    loaded.error = result.error;
    loaded.status = result.status;
    loaded.body = std::move(result.body);
    loaded.contentType = std::move(result.contentType);
    loaded.noStore = result.noStore;
  }
  // An answer of 404 still reaches the caller with its body but is not cached, as ok() takes
  // statuses from 200 to 399.
  if (loaded.ok() && !loaded.noStore) inet::StoreInUrlCache(absoluteUrl, loaded.body);
  return loaded;
}

}  // namespace ombrix::host
