// The trackbar skin: a framed translucent backing, a thin channel, a round
// thumb that grows while the mouse is over the control, and the position
// line in the highlight colour.
#pragma once

#include <windows.h>

namespace skin {

// Renders the trackbar at `position` of the trackbar list of window
// `windowIndex` into target at (0, 0), or into the trackbar's own window
// DC when target is null. A trackbar without area draws nothing.
void PaintTrackbar(int windowIndex, int position, HDC target = nullptr);

}  // namespace skin
