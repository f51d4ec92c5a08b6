// Loads a module the way a browser process does and reports whether the load was accepted;
// tests copy this program under other names to play other host processes.
#include <cstdio>

#include "platform/base/module.h"
#include "platform/base/text_conversion.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
    return 2;
  }
  HMODULE module = LoadLibraryW(ombrix::Utf8ToWide(argv[1]).c_str());
  std::printf("%s\n", module ? "loaded" : "refused");
  if (module) FreeLibrary(module);
  return module ? 0 : 1;
}
