// Whether the browser (the executable of this process) is of product version 8 or later.
#pragma once

// Computed once per process; while the version cannot be read the answer is false and the
// next call tries again.
bool IsBrowserVersion8OrLater();
