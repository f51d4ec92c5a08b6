// The registry's export text, as the registry editor writes it: a header line, then one
// "[HKEY_...\path]" section per key (the key, then each key below it, subkeys in name order)
// with one line per value: @ for the default value, "name"="text" for a terminated string,
// "name"=dword:0000002a, hex:.. for binary data and hex(N):.. for other types or for strings
// that are not one terminated text. Hex lists wrap with a trailing backslash. Text is UTF-8.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/registry/registry_key_path.h"

namespace ombrix::registry {

constexpr std::string_view kExportHeader = "Windows Registry Editor Version 5.00\n";

std::string FormatExportValue(std::u16string_view name, DWORD type, std::span<const BYTE> data);
// Appends the sections of the key at path and of every key below it; answers the first error.
LONG ExportKey(const RegistryKeyPath& path, std::string& text);

}  // namespace ombrix::registry
