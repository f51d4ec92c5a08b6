// Fuzzes the resource compiler with arbitrary scripts, then reads what it compiled the way
// the platform does (directories, dialog and menu templates, version blocks).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/dialog_template.h"
#include "platform/base/menu_template.h"
#include "platform/base/resource_directory.h"
#include "platform/base/version_info.h"
#include "tools/rc/compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ombrix::rc::MemoryFiles files;
  files.Add("/f/main.rc", std::string(reinterpret_cast<const char*>(data), size));
  files.Add("/f/ids.h", "#define IDD_MAIN 100\n#define IDC_EDIT 1001\n");
  // The length is passed because the text holds NULs: 2 letters, 12 NULs and 6 letters make 20,
  // where a plain literal would end after "BM".
  files.Add("/f/data.bin", std::string("BM\0\0\0\0\0\0\0\0\0\0\0\0pixels", 20));
  // A CompileError is an accepted answer to a bad script; an exception of another type leaves the
  // function and ends the run.
  try {
    const auto result = ombrix::rc::Compile("/f/main.rc", {"/f"}, files);
    for (const auto& resource : ombrix::resources::ReadDirectories(result.directory)) {
      // 5, 4 and 16 are the Win32 type numbers of dialogs, menus and version blocks.
      if (resource.type == ombrix::resources::ResourceKey::Number(5))
        ombrix::resources::ParseDialogTemplate(resource.data);
      if (resource.type == ombrix::resources::ResourceKey::Number(4)) ombrix::resources::ParseMenuTemplate(resource.data);
      if (resource.type == ombrix::resources::ResourceKey::Number(16)) {
        const std::vector<BYTE> block(resource.data.begin(), resource.data.end());
        LPVOID value = nullptr;
        UINT length = 0;
        // The result is ignored, since a script need not define this string. A value found points
        // into block.
        VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\ProductVersion", &value, &length);
      }
    }
  } catch (const ombrix::rc::CompileError&) {
  }
  return 0;
}
