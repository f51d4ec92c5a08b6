#include "host/cli/addon_entry.h"

#include "host/cli/addon_module.h"
#include "host/settle/settle_wait.h"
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

void WaitForAddonDebugger(host::BrowserWindow& window, std::chrono::steady_clock::time_point deadline) {
  host::WaitForDebugger(window, deadline);
}

}  // namespace ombrix::cli
