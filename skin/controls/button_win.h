// The painters of skinned push buttons, check boxes and automatic radio
// buttons. ButtonProc and DrawButtonItem (control_procs_win.h) call them;
// the image-button skin uses GlowOutline too.
#pragma once

#include <windows.h>

#include <array>

#include "geometry.h"

namespace gfx {
class Graphics;
class Path;
}  // namespace gfx

namespace skin {

// The state word every painter takes: owner-draw state bits.
inline constexpr int kStatePressed = ODS_SELECTED;  // 0x1
inline constexpr int kStateDisabled = ODS_DISABLED;  // 0x4
inline constexpr int kStateFocused = ODS_FOCUS;      // 0x10
inline constexpr int kStateHot = ODS_HOTLIGHT;       // 0x40

// The halo of the focused push button and of hot check and radio marks.
inline constexpr Colour kGlowColour = RGB(34, 202, 221);

// Draws the button at once on its own DC, with kStateHot added when hot
// is 1, by the painter of its kind.
void RedrawButtonNow(HWND button, int state, int hot);

// The push-button face over the borrowed background, into dc at (0, 0);
// rect gives the face's place and size (the button's client rectangle).
void PaintPushButton(HWND button, HDC dc, int state, const RECT& rect);
// Check box and radio button over the whole client area, on a DC of their
// own; the check state is the button's (BM_GETCHECK).
void PaintRadioButton(HWND button, int state);
void PaintCheckBox(HWND button, int state);

// Strokes the path `strokes` times, with pens 1, 2, ... strokes pixels
// wide, in the colour at that alpha.
void GlowOutline(gfx::Graphics& graphics, const gfx::Path& path, int strokes, Colour colour,
                 int alpha);

// The two check-box pictures (the empty box, the ticked box), made pixel
// by pixel: ARGB, not premultiplied, row by row from the top-left.
inline constexpr int kCheckBoxSize = 13;
using CheckBoxPixels = std::array<Argb, kCheckBoxSize * kCheckBoxSize>;
CheckBoxPixels CheckBoxPicture(bool ticked);

}  // namespace skin
