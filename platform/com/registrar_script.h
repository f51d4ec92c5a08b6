// The registrar's script language, as the module's "REGISTRY" resources are written:
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove {B67C7672-...} = s 'Ombrix'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//           }
//       }
//   }
//
// Hives HKCR, HKCU, HKLM (or their long names); a key is its modifiers (NoRemove,
// ForceRemove), its name (a bare word, or quoted with '' for a quote inside), an optional
// default value and an optional block of subkeys and `val name = value` entries. Values are
// s 'text' (REG_SZ), d 'number' (REG_DWORD, decimal or 0x hex) or b 'hex bytes'
// (REG_BINARY). Keywords compare without case. Text keeps its %NAME% replacements; they are
// resolved when the script is applied.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/registry/registry.h"

namespace ombrix::com {

struct RegistrarValue {
  enum class Kind { String, Number, Binary };
  Kind kind = Kind::String;
  std::u16string text;  // as written, replacements unresolved
};

struct RegistrarNamedValue {
  std::u16string name;
  RegistrarValue value;
  int line = 0;
};

struct RegistrarKey {
  std::u16string name;
  bool noRemove = false;
  bool forceRemove = false;
  std::optional<RegistrarValue> defaultValue;
  std::vector<RegistrarNamedValue> values;
  std::vector<RegistrarKey> subkeys;
  int line = 0;
};

struct RegistrarHive {
  HKEY hive = nullptr;
  std::vector<RegistrarKey> keys;
};

struct RegistrarScript {
  std::vector<RegistrarHive> hives;
};

struct RegistrarSyntaxError {
  int line = 0;
  std::string message;  // what was expected and what was found
};

std::variant<RegistrarScript, RegistrarSyntaxError> ParseRegistrarScript(std::u16string_view text);

// The data of d and b values: a decimal or 0x-hexadecimal 32-bit number; pairs of hex digits.
std::optional<DWORD> RegistrarNumber(std::u16string_view text);
std::optional<std::vector<BYTE>> RegistrarBytes(std::u16string_view text);

}  // namespace ombrix::com
