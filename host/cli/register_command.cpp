// `ombrix register` and `ombrix unregister`: load a module and call its DllRegisterServer or
// DllUnregisterServer, printing each registry change it makes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/cli/addon_module.h"
#include "host/cli/subcommand.h"
#include "platform/base/last_error.h"
#include "platform/base/module.h"
#include "platform/base/text_conversion.h"
#include "platform/base/winerror.h"
#include "platform/com/apartment.h"
#include "platform/com/registrar_log.h"
#include "platform/registry/database_location.h"

namespace ombrix::cli {
namespace {

using ServerEntry = HRESULT (*)();

// Unloads the module on leaving the scope; a failed load leaves null and nothing to free.
struct ModuleOwner {
  HMODULE module = nullptr;
  ~ModuleOwner() {
    if (module) FreeLibrary(module);
  }
};

// Only a successful initialisation is undone. S_FALSE, for a thread already initialised, counts as
// success and needs its matching CoUninitialize too.
struct ComScope {
  HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ~ComScope() {
    if (SUCCEEDED(initialised)) CoUninitialize();
  }
};

// Shared by both commands, which differ in the entry point called. Returns 2 for bad arguments, 1
// when loading, finding or calling the entry fails, and 0 on success.
int Run(std::span<char* const> args, const char* command, const char* entryName) {
  std::string module;
  for (std::size_t index = 0; index < args.size(); ++index) {
    const std::string_view arg = args[index];
    // A --registry without a value fails this test and, because of its dashes, is not taken as the
    // module either, so it ends in the usage text. So does a second module.
    if (arg == "--registry" && index + 1 < args.size()) {
      setenv("OMBRIX_REGISTRY", args[++index], 1);
    } else if (arg.starts_with("--registry=")) {
      setenv("OMBRIX_REGISTRY", std::string(arg.substr(11)).c_str(), 1);
    } else if (!arg.starts_with("--") && module.empty()) {
      module = arg;
    } else {
      std::fprintf(stderr, "usage: ombrix %s [--registry FILE] [MODULE]\n", command);
      return 2;
    }
  }
  if (module.empty()) module = DefaultAddonModule().string();

  // Declared before the module's owner and so destroyed after it: the module is unloaded while COM
  // is still initialised.
  const ComScope com;
  // Set before the module is loaded, so that changes reported from then on are printed; the
  // previous observer is put back before returning.
  const com::RegistrarObserver previous = com::SetRegistrarObserver([](std::string_view line) {
    std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
  });
  ModuleOwner owner{LoadLibraryW(Utf8ToWide(module).c_str())};
  // Stays 1 through every failing branch below; only the last one clears it.
  int status = 1;
  if (!owner.module) {
    std::fprintf(stderr, "ombrix %s: cannot load %s (error %lu)\n", command, module.c_str(),
                 static_cast<unsigned long>(GetLastError()));
  } else if (const auto entry = reinterpret_cast<ServerEntry>(GetProcAddress(owner.module, entryName)); !entry) {
    std::fprintf(stderr, "ombrix %s: %s has no %s\n", command, module.c_str(), entryName);
  } else if (const HRESULT result = entry(); FAILED(result)) {
    std::fprintf(stderr, "ombrix %s: %s of %s failed with 0x%08X (registry %s)\n", command, entryName,
                 module.c_str(), static_cast<unsigned>(result), registry::CurrentDatabaseLocation().file.c_str());
  } else {
    std::printf("%s of %s succeeded (registry %s)\n", entryName, module.c_str(),
                registry::CurrentDatabaseLocation().file.c_str());
    status = 0;
  }
  // Pushes the printed changes out before the observer is restored and the module unloaded.
  std::fflush(stdout);
  com::SetRegistrarObserver(previous);
  return status;
}

int RunRegister(std::span<char* const> args) { return Run(args, "register", "DllRegisterServer"); }
int RunUnregister(std::span<char* const> args) { return Run(args, "unregister", "DllUnregisterServer"); }

const SubcommandRegistration registration({"register", "[--registry FILE] [MODULE]",
                                           "register a COM server module (the add-on by default)", RunRegister});
const SubcommandRegistration unregistration({"unregister", "[--registry FILE] [MODULE]",
                                             "remove a COM server module's registration", RunUnregister});

}  // namespace
}  // namespace ombrix::cli
