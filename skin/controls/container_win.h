// Containers (group boxes and other controls that hold controls) and
// flat-colour controls: their surfaces over the skin background, and the
// operations the skin object offers for them.
#pragma once

#include <windows.h>

#include <optional>

#include "drawing_win.h"
#include "geometry.h"

namespace skin {

// Renders the container's surface (background, then its group-box or plain
// frame) and copies it to target at (0, 0), or, without a target, to the
// container itself with its visible children left out. Clears needsRender.
// False when there was nothing to render (no record, no background).
bool PaintContainer(int windowIndex, int position, HDC target = nullptr);

// The group box's double frame with its title cut into the top edge, drawn
// on a picture that already holds the container's background.
void PaintGroupBox(int windowIndex, int position, Canvas& picture);

// Changes the fill opacity of a skinned container that has a fill colour
// and has it repainted; anything else is left alone.
void SetContainerAlpha(HWND container, int alpha);

// Gives a control whose own background is one flat colour (keyColour,
// by default the button face) the skin background instead. A control with
// children is also skinned as a container, without painting, with the
// given fill; that registration's position is returned, else 0.
int SkinFlatControl(HWND control, std::optional<Colour> keyColour = std::nullopt,
                    Colour fillColour = 0, std::optional<int> fillAlpha = std::nullopt);

}  // namespace skin
