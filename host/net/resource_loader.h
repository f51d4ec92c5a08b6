// Where the browser's pages, frames and external scripts come from: file:, http: and https:
// addresses through the platform's transfers (bounded by the settings' time-outs), and pages
// registered in memory under any address (for tests and built-in pages), which win over the
// network. Every body that is loaded goes into the URL cache under the address asked for,
// except a response that forbids storing (Cache-Control: no-store), as a browser's cache does.
// Safe to use from any thread.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace ombrix::host {

struct LoaderSettings {
  std::chrono::milliseconds connectTimeout{5'000};
  std::chrono::milliseconds totalTimeout{15'000};
  // Asked during a network transfer (on the loading thread): true ends it as cancelled.
  std::function<bool()> cancelled;
};

struct LoadedResource {
  LONG error = 0;   // ERROR_SUCCESS, or the system or ERROR_INTERNET_* code of the failure
  long status = 0;  // HTTP status (200 for files and memory pages)
  std::string body;
  std::string contentType;
  bool noStore = false;  // the server forbade keeping the body

  bool ok() const { return error == 0 && status >= 200 && status < 400; }
};

// What a form sends with POST.
struct PostBody {
  std::string contentType;
  std::string data;
};

// With post, the address is asked with POST and that body; its answer is cached as any other.
LoadedResource LoadResource(std::u16string_view absoluteUrl, const LoaderSettings& settings,
                            const PostBody* post = nullptr);

// A body served for url until the process ends; a later registration replaces it.
void RegisterMemoryResource(std::u16string_view url, std::string body, std::string contentType = "text/html");

}  // namespace ombrix::host
