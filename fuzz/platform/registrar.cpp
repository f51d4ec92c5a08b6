// Arbitrary text into the registrar's parser: it must answer a script or a syntax error,
// never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/text_conversion.h"
#include "platform/com/registrar_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = ombrix::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
  const auto parsed = ombrix::com::ParseRegistrarScript(text);
  if (const auto* error = std::get_if<ombrix::com::RegistrarSyntaxError>(&parsed)) {
    if (error->line < 1 || error->message.empty()) __builtin_trap();
  }
  return 0;
}
