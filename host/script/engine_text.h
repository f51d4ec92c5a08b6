// Text between the host's UTF-16 and the engine's internal encoding (CESU-8: every UTF-16
// code unit as its own UTF-8 sequence), lossless both ways for any UTF-16 input.
#pragma once

#include <string>
#include <string_view>

namespace ombrix::host::script {

std::string toEngineText(std::u16string_view text);
// Accepts CESU-8 and UTF-8 (four-byte sequences become surrogate pairs); bytes that form no
// sequence become U+FFFD.
std::u16string fromEngineText(std::string_view bytes);

}  // namespace ombrix::host::script
