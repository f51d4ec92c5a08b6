// Registration of a test COM server from its registrar script, "%MODULE%" standing for the
// server's own file. Internal linkage on purpose: the address that finds the module must lie
// in the library that includes this header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/module.h"
#include "platform/com/registrar.h"

namespace {

HRESULT RunSelfRegistration(std::u16string_view script, ombrix::com::RegistrarMode mode) {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&RunSelfRegistration), &self);
  WCHAR path[4096];
  const DWORD length = GetModuleFileNameW(self, path, 4096);
  const std::vector<ombrix::com::RegistrarReplacement> replacements = {{u"Module", std::u16string(path, length)}};
  return ombrix::com::RunRegistrarScript(script, mode, replacements);
}

}  // namespace
