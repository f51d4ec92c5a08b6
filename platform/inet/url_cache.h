// The process's URL cache: bodies kept by absolute address for the life of the process. The
// browser stores every body it fetches here; RetrieveUrlCacheEntryStreamW and its companions
// read it. Safe to use from any thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ombrix::inet {

using CachedBody = std::shared_ptr<const std::string>;

// A later body under the same address replaces the earlier one; open streams keep what they saw.
void StoreInUrlCache(std::u16string_view url, std::string body);
// Null when the address is not cached.
CachedBody FindInUrlCache(std::u16string_view url);

}  // namespace ombrix::inet
