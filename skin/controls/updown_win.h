// The up-down control skin: two rounded halves over the skin background,
// each with its arrow; only the half under the mouse lights up. Also the
// up, left and right arrow pictures (the down arrow is the combo box's).
#pragma once

#include <windows.h>

#include "graphics_win.h"

namespace skin {

// Paints the up-down control at that position of the window's up-down
// list into target at (0, 0), or into the control's own DC without one.
void PaintUpDown(int windowIndex, int position, HDC target = nullptr);

// Which half a mouse position word falls in: for a vertical control 1 when
// y lies below half the height, for a horizontal one 1 when x lies right
// of half the width; else 0.
int UpDownHalfAt(int width, int height, bool horizontal, LPARAM mouse);

// Opaque black triangles on transparent, made pixel by pixel: up 7 x 4
// (rows of 1, 3, 5, 7 pixels, point on top), left and right 4 x 7
// (columns of 1, 3, 5, 7 and 7, 5, 3, 1 pixels, pointing that way).
gfx::Bitmap UpArrowPicture();
gfx::Bitmap LeftArrowPicture();
gfx::Bitmap RightArrowPicture();

}  // namespace skin
