// The program that is the browser, and the flags its launcher would have added that matter
// here. Debian's `chromium` is a launcher script that checks the machine, reads its settings
// and then starts the browser's own program; the script's checks cost a good part of a short
// run, so the program behind it is started directly when it is where Debian puts it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ombrix::host::chromium {

// The browser's program for that executable: for a launcher script `DIR/bin/NAME`, the
// program `DIR/lib/NAME/NAME` when it exists and is an executable ELF file; else the executable.
std::filesystem::path BrowserProgram(const std::filesystem::path& executable);

// Whether /dev/shm has less room than the launcher wants for chromium's shared memory.
bool SmallSharedMemory();

// Flags the launcher would add for this machine: shared memory from /tmp when /dev/shm is
// small (as in many containers), where the renderers would fail for want of it.
std::vector<std::string> MachineFlags();

}  // namespace ombrix::host::chromium
