// The items behind a menu handle, for the menu calls and the pop-up menu window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::controls {

struct MenuItem {
  UINT type = 0;   // MFT_*
  UINT state = 0;  // MFS_*
  UINT id = 0;
  HMENU submenu = nullptr;
  ULONG_PTR data = 0;
  HBITMAP bitmap = nullptr;
  std::u16string text;
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

std::shared_ptr<Menu> FindMenu(HMENU menu);

}  // namespace ombrix::controls
