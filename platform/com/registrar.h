// The registrar: applies a registration script (registrar_script.h) to the registry.
//
// Register mode writes every key with its default value and values; a ForceRemove key is
// first deleted with everything below it. Unregister mode removes every key of the script
// with everything below it, except NoRemove keys, which stay (only what the script names
// below them is removed: their subkeys and `val` values). %NAME% in names and values is
// replaced by the caller's value of that name (names compare without case); %% is one %.
//
// A script runs as one transaction: it is applied whole or not at all.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/base/types.h"
#include "platform/base/winerror.h"

namespace ombrix::com {

enum class RegistrarMode { Register, Unregister };

struct RegistrarReplacement {
  std::u16string name;
  std::u16string value;
};

// S_OK; DISP_E_EXCEPTION for a script that does not parse or names an unknown replacement
// (*error then gives the line and the fault); HRESULT_FROM_WIN32 of the registry's code
// when the registry refuses a step. On any failure nothing of the script is written.
HRESULT RunRegistrarScript(std::u16string_view script, RegistrarMode mode,
                           std::span<const RegistrarReplacement> replacements, std::string* error = nullptr);

// Runs the module's "REGISTRY" resource resourceId (UTF-8 text) as above; the resource
// functions' error when the module has no such resource.
HRESULT UpdateRegistryFromResource(HMODULE module, UINT resourceId, RegistrarMode mode,
                                   std::span<const RegistrarReplacement> replacements);

}  // namespace ombrix::com
