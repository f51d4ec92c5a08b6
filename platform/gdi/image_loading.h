// Loading of images: bitmaps from a module's BITMAP resources or from BMP files.
#pragma once

#include "platform/base/types.h"

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;

constexpr UINT LR_DEFAULTCOLOR = 0x0;
constexpr UINT LR_MONOCHROME = 0x1;
constexpr UINT LR_LOADFROMFILE = 0x10;
constexpr UINT LR_LOADTRANSPARENT = 0x20;
constexpr UINT LR_DEFAULTSIZE = 0x40;
constexpr UINT LR_LOADMAP3DCOLORS = 0x1000;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr UINT LR_SHARED = 0x8000;

// name is a resource name or number (MAKEINTRESOURCEW) of the module's BITMAP resources;
// only IMAGE_BITMAP is supported, and no LR_LOADFROMFILE (ERROR_NOT_SUPPORTED). LR_LOADMAP3DCOLORS maps the
// colour-table greys 128, 192 and 223 to the 3D shadow, face and light colours;
// LR_LOADTRANSPARENT maps the colour of the first pixel to the window colour.
HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int width, int height, UINT flags);
HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);
