// The resource-based forms of the image, menu and dialog calls: each finds the module's
// resource and hands its data to the form that takes data.
#include <span>

#include "platform/base/last_error.h"
#include "platform/base/resource.h"
#include "platform/base/winerror.h"
#include "platform/controls/dialog_manager.h"
#include "platform/controls/menu.h"
#include "platform/gdi/bitmap_loading.h"
#include "platform/gdi/image_loading.h"
#include "platform/user/window_tree.h"

namespace {

// Returns a view of the resource's own memory, not a copy. It is empty when the resource is
// missing, cannot be locked or has no bytes, so callers need only test empty().
std::span<const std::uint8_t> ResourceData(HINSTANCE module, LPCWSTR name, LPCWSTR type) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
  return data ? std::span<const std::uint8_t>(data, SizeofResource(module, found)) : std::span<const std::uint8_t>();
}

}  // namespace

// The requested width and height are ignored. Anything but a bitmap from a resource is refused
// with ERROR_NOT_SUPPORTED.
HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int, int, UINT flags) {
  if (type != IMAGE_BITMAP || (flags & LR_LOADFROMFILE)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto data = ResourceData(module, name, RT_BITMAP);
  if (data.empty()) return nullptr;
  HBITMAP bitmap = ombrix::gdi::CreateBitmapFromBmp(data, flags);
  // Set only when the resource was found but its data could not be turned into a bitmap, which
  // sets this case apart from a missing resource.
  if (!bitmap) SetLastError(ERROR_INVALID_DATA);
  return bitmap;
}

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name) {
  return static_cast<HBITMAP>(LoadImageW(module, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

HMENU LoadMenuW(HINSTANCE module, LPCWSTR name) {
  auto data = ResourceData(module, name, RT_MENU);
  if (data.empty()) return nullptr;
  HMENU menu = ombrix::controls::LoadMenuFromTemplate(data.data(), data.size());
  if (!menu) SetLastError(ERROR_INVALID_DATA);
  return menu;
}

// Returns null both when the template is missing and when creating the dialog fails.
HWND CreateDialogParamW(HINSTANCE module, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM initParam) {
  auto data = ResourceData(module, templateName, RT_DIALOG);
  if (data.empty()) return nullptr;
  return ombrix::controls::CreateDialogFromTemplate(module, data.data(), data.size(), parent, procedure, initParam, false);
}

// Returns -1 when the template is missing or the dialog cannot be created, because 0 can be a
// dialog's own result.
INT_PTR DialogBoxParamW(HINSTANCE module, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM initParam) {
  auto data = ResourceData(module, templateName, RT_DIALOG);
  if (data.empty()) return -1;
  // The owner may be a control inside a window, so its top-level ancestor is used, both as the
  // dialog's parent and for the modal loop.
  HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  HWND dialog = ombrix::controls::CreateDialogFromTemplate(module, data.data(), data.size(), root, procedure, initParam, true);
  return dialog ? ombrix::controls::RunModalDialog(dialog, root) : -1;
}
