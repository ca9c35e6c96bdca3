// The progress-bar skin: the whole control window over the skin background.
#pragma once

#include <windows.h>

#include "drawing_win.h"
#include "geometry.h"

namespace skin {

// Renders the progress bar at `position` of the progress list of window
// `windowIndex` into target at (0, 0), or into the bar's own window DC
// when target is null. A bar without area draws nothing.
void PaintProgress(int windowIndex, int position, HDC target = nullptr);

// The filled length of a bar `length` pixels long: (pos - low) * length /
// (high - low), truncated, kept within 0 ... length; 0 for an empty range.
int ProgressFill(int pos, int low, int high, int length);

}  // namespace skin
