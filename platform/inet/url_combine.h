// Relative address resolution after the generic URL syntax: the engine of InternetCombineUrlW,
// also used by the browser so that what it caches is found under the address the add-on computes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace ombrix::inet {

// The absolute address of relative seen from base, with the ICU_* flags of InternetCombineUrlW;
// nothing when neither gives a scheme.
std::optional<std::u16string> CombineUrl(std::u16string_view base, std::u16string_view relative, DWORD flags);

// The scheme of an absolute address, lower-cased, without the colon; empty when there is none.
std::u16string UrlScheme(std::u16string_view url);

}  // namespace ombrix::inet
