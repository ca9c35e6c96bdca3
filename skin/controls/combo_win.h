// The combo box skin: a veiled face with a flat border, a rounded
// drop-down button with its arrow, and the current text of a drop-down
// list; the inner edit and the list of a simple combo box paint themselves
// in holes the skin leaves open. Also the small arrow pictures that other
// control skins draw.
#pragma once

#include <windows.h>

#include <optional>

#include "graphics_win.h"

namespace skin {

// Pixels an off-screen picture keeps off the screen.
inline constexpr COLORREF kKeyColour = RGB(255, 0, 255);

// Paints the combo box at that position of the window's combo list. Hot
// counts only when given; focused left out comes from the record.
void PaintCombo(int windowIndex, int position, std::optional<int> hot = std::nullopt,
                std::optional<int> focused = std::nullopt);

// A picture made pixel by pixel: `mask` holds `height` rows of `width`
// characters, '#' for an opaque pixel of the colour, anything else for a
// transparent one. Empty when the mask is too short.
gfx::Bitmap MaskPicture(int width, int height, const char* mask, Argb colour);

// The drop-down arrow: a black downward triangle, 7 x 4, rows 7, 5, 3 and
// 1 pixels wide, centred.
inline constexpr int kArrowWidth = 7;
inline constexpr int kArrowHeight = 4;
inline constexpr char kDownArrowMask[] =
    "#######"
    ".#####."
    "..###.."
    "...#...";
gfx::Bitmap DownArrowPicture();

}  // namespace skin
