// Buttons drawn from the caller's pictures: the glass-style image button
// (one picture with its caption) and the picture button (up to four state
// pictures). Both live in the button list and are served by ButtonProc;
// only their painters are their own.
#pragma once

#include <windows.h>

#include "text.h"

namespace skin {

// Makes a button inside a skinned window an image button showing the
// picture (PNG, JPEG, GIF or BMP bytes) with its caption, placed by
// layout: 0 picture above the caption, any other value beside it. A button
// already in the window's button list keeps its record, which is
// rewritten. A non-empty tooltip text sets tool 1 of the button's tooltip.
// 1 on success, 0 when the button lies in no skinned window (or carries
// another control skin).
int MakeImageButton(HWND button, const Bytes& picture, int layout = 0,
                    const Text& tooltipText = {});

// The same for a button drawn entirely from state pictures; a left-out
// state picture gives a look made from the normal one.
int MakePictureButton(HWND button, const Bytes& normal, const Bytes& hot = {},
                      const Bytes& pressed = {}, const Bytes& disabled = {},
                      const Text& tooltipText = {});

// The painters, as PaintPushButton: over the borrowed background, into dc
// at (0, 0); rect is the button's client rectangle.
void PaintImageButton(HWND button, HDC dc, int state, const RECT& rect);
void PaintPictureButton(HWND button, HDC dc, int state, const RECT& rect);

}  // namespace skin
