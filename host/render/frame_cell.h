// What a frameset lays out in its cells: frames and nested framesets, each drawn into the cell
// the frameset gives it.
#pragma once

#include <litehtml/litehtml.h>

#include "platform/base/types.h"

namespace ombrix::host::render {

class FrameCell {
 public:
  virtual void DrawCell(HDC dc, const RECT& cell, const RECT& clip) = 0;

 protected:
  ~FrameCell() = default;
};

}  // namespace ombrix::host::render
