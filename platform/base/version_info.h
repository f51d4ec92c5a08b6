// Version resources of module files (the VERSIONINFO of their resource script), read without
// loading the file: a library, the executable, or a built-in module by its name. A version
// block set for the executable (executable_version.h) stands in for the file's own.
// The block that GetFileVersionInfoW copies has the documented VS_VERSIONINFO layout.
#pragma once

#include "platform/base/types.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // VS_FFI_SIGNATURE
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
constexpr DWORD VS_FFI_FILEFLAGSMASK = 0x3F;
constexpr DWORD VS_FF_DEBUG = 0x1;
constexpr DWORD VS_FF_PRERELEASE = 0x2;
constexpr DWORD VS_FF_PATCHED = 0x4;
constexpr DWORD VS_FF_PRIVATEBUILD = 0x8;
constexpr DWORD VS_FF_INFOINFERRED = 0x10;
constexpr DWORD VS_FF_SPECIALBUILD = 0x20;
constexpr DWORD VOS_NT_WINDOWS32 = 0x40004;
constexpr DWORD VFT_APP = 0x1;
constexpr DWORD VFT_DLL = 0x2;

// The size of the version block, 0 when the file cannot be read (ERROR_FILE_NOT_FOUND,
// ERROR_BAD_EXE_FORMAT) or has none (ERROR_RESOURCE_TYPE_NOT_FOUND). *handle is set to 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
// Copies the version block, cut to length bytes.
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD length, LPVOID data);
// "\\" gives the VS_FIXEDFILEINFO (length in bytes); "\\VarFileInfo\\Translation" the
// language and code page pairs (bytes); "\\StringFileInfo\\<lang><codepage>\\<name>" a text
// (length in characters, with its NUL). Names are compared without case. The pointer lies
// inside block.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);
