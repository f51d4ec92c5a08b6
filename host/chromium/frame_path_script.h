// The function that the host's page scripts use to name their frame: framePath() answers the
// frame's positions among its siblings, from the top (empty for the top-level page).
#pragma once

namespace ombrix::host::chromium {

inline constexpr char kFramePathFunction[] = R"js(
  function framePath() {
    var path = [];
    try {
      for (var w = window; w !== w.parent; w = w.parent) {
        var frames = w.parent.frames, i = 0;
        while (i < frames.length && frames[i] !== w) i++;
        path.unshift(i);
      }
    } catch (e) {}
    return path;
  }
)js";

}  // namespace ombrix::host::chromium
