#include "host/cli/addon_entry.h"

#include <chrono>
#include <thread>

#include "host/cli/addon_module.h"
#include "host/debug/debug_application.h"
#include "platform/base/text_conversion.h"
#include "platform/com/com_ptr.h"

namespace ombrix::cli {

LoadedAddon::LoadedAddon() : m_module(LoadLibraryW(Utf8ToWide(DefaultAddonModule().string()).c_str())) {}

LoadedAddon::~LoadedAddon() {
  if (m_module) FreeLibrary(m_module);
}

bool LoadedAddon::Register() const {
  using RegisterFn = HRESULT (*)();
  const auto entry = Entry<RegisterFn>("DllRegisterServer");
  return entry && SUCCEEDED(entry());
}

void WaitForAddonDebugger(std::chrono::milliseconds limit) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    com::ComPtr<IApplicationDebugger> debugger;
    if (SUCCEEDED(host::debug::DebugApplication::instance().GetDebugger(debugger.ReleaseAndGetAddressOf())) && debugger)
      return;
    std::this_thread::sleep_for(20ms);
  }
}

}  // namespace ombrix::cli
