// Files and folders by name. Paths are Windows paths or host paths (see drive_map.h).
#pragma once

#include "platform/base/types.h"

// ERROR_SHARING_VIOLATION while an open of this process does not share deletion;
// ERROR_ACCESS_DENIED for a folder.
BOOL DeleteFileW(LPCWSTR fileName);
// New folders get mode 0700; ERROR_ALREADY_EXISTS when the name exists.
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES attributes);
// ERROR_DIR_NOT_EMPTY while it holds anything.
BOOL RemoveDirectoryW(LPCWSTR pathName);
// FILE_ATTRIBUTE_DIRECTORY for folders, FILE_ATTRIBUTE_ARCHIVE for files (with
// FILE_ATTRIBUTE_READONLY when the owner may not write); INVALID_FILE_ATTRIBUTES on failure.
DWORD GetFileAttributesW(LPCWSTR fileName);
