// Where the Windows paths of the platform lie on the host.
//
// - "c:\dir\file" lies below the drive c: folder: $OMBRIX_DRIVE_C when set, otherwise
//   $XDG_DATA_HOME/ombrix/drive_c (XDG_DATA_HOME defaulting to ~/.local/share).
// - "z:\dir\file" is "/dir/file": drive z: is the root of the host's file system, so that
//   host places outside drive c: (the temporary folder, the build tree) have a Windows form.
// - A host absolute path ("/tmp/x") stands for itself; a relative path is taken from the
//   current directory.
// Backslashes and slashes both separate components; "." and ".." are resolved by name and
// never climb above a drive's root. On drives c: and z: each existing component is matched
// without regard to case (ASCII and Latin-1 letters), the exact spelling first. Other drive
// letters, UNC ("\\server\share") and device paths have no host place.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace ombrix {

// The host folder of drive c:, created (mode 0700) when missing.
std::filesystem::path DriveCDirectory();
// The host path of a Windows path, or nothing when it has no host place.
std::optional<std::filesystem::path> HostPathFromWindowsPath(std::u16string_view path);
// The Windows form of an absolute host path: "c:\..." inside drive c:, "z:\..." elsewhere.
std::u16string WindowsPathFromHostPath(const std::filesystem::path& path);

}  // namespace ombrix
