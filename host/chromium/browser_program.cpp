/*
 * Finds the program to start for chromium and tells whether this machine needs its shared memory
 * moved. Both answers come from probing the file system at the time of the call, and a failed
 * probe gives the cautious answer: the executable as given, or the flag added.
 */
#include "host/chromium/browser_program.h"

#include <fstream>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ombrix::host::chromium {
namespace {

// Below this, Debian's launcher moves chromium's shared memory to /tmp.
constexpr unsigned long long kSmallSharedMemory = 4080218931ULL;

std::string FirstBytes(const std::filesystem::path& file, std::size_t count) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool IsExecutableElf(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::is_regular_file(file, error) && access(file.c_str(), X_OK) == 0 &&
         FirstBytes(file, 4) == "\x7f" "ELF";
}

}  // namespace

// A script at /usr/bin/chromium gives /usr/lib/chromium/chromium. A file that cannot be read
// yields no "#!" and comes back unchanged.
std::filesystem::path BrowserProgram(const std::filesystem::path& executable) {
  if (FirstBytes(executable, 2) != "#!") return executable;
  const std::filesystem::path name = executable.filename();
  const std::filesystem::path program = executable.parent_path().parent_path() / "lib" / name / name;
  return IsExecutableElf(program) ? program : executable;
}

bool SmallSharedMemory() {
  struct statvfs shared {};
  if (statvfs("/dev/shm", &shared) != 0) return true;
  // The cast comes before the product so that a 32-bit block count cannot overflow it: 16384
  // blocks of 4096 bytes make 67108864, which is small.
  return static_cast<unsigned long long>(shared.f_bavail) * shared.f_frsize < kSmallSharedMemory;
}

std::vector<std::string> MachineFlags() {
  if (SmallSharedMemory()) return {"--disable-dev-shm-usage"};
  return {};
}

}  // namespace ombrix::host::chromium
