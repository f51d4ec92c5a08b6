// A fresh profile folder for one browser. Chromium writes over a hundred files into it and the
// run removes them all at its end, which on a busy disk costs as much as the rest of a short
// run: so the folder goes into memory where there is room, the user's runtime folder
// (XDG_RUNTIME_DIR, when it is the user's own), else /dev/shm (unless it is small), else the
// temporary folder. The folder is made with mkdtemp (mode 0700, a name of its own).
#pragma once

#include <filesystem>
#include <optional>

namespace ombrix::host::chromium {

std::optional<std::filesystem::path> NewProfileFolder();

}  // namespace ombrix::host::chromium
