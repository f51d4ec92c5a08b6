// The product version that the host browser's executable reports, as a browser's version
// resource: fixed part (file and product version major.minor.0.0, an application) and the
// usual texts. The add-on reads it from the executable's file to tell browser generations
// apart; the emulation settings choose it.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::host {

struct BrowserVersion {
  WORD major = 8;
  WORD minor = 0;
  friend bool operator==(const BrowserVersion&, const BrowserVersion&) = default;
};

// "8", "6.0", "11.0": the major and minor parts; nothing for any other text.
std::optional<BrowserVersion> ParseBrowserVersion(std::string_view text);
// The VS_VERSIONINFO block of an executable of that version.
std::vector<BYTE> BrowserVersionBlock(const BrowserVersion& version);

}  // namespace ombrix::host
