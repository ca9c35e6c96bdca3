// The edit skin: a thin flat ring in place of the edit's border, and, for
// translucent controls, the veiled skin background behind its text.
#pragma once

#include <windows.h>

#include <optional>

#include "drawing_win.h"
#include "geometry.h"
#include "graphics_win.h"
#include "owners_win.h"

namespace skin {

// Draws the ring between the edit's window rectangle and its client area
// (scroll bars included). A value left out comes from the edit's record.
void PaintEditFrame(HWND edit, std::optional<int> focused = std::nullopt,
                    std::optional<int> hot = std::nullopt);

// The flat ring of an edit or a list between its window rectangle and
// the inner area: veiled (or white), then a border that shows hover (2 px)
// or focus (1 px) in the highlight colour at stateAlpha, else black at
// normalAlpha.
void DrawFrameRing(gfx::Graphics& g, int w, int h, const Rect& inner, bool hot, bool focused,
                   int stateAlpha, int normalAlpha);

// Fills the control's client area with the veiled skin background: into
// dc at (0, 0), or, with toWindowDc, into the control's own window DC
// where the client area lies.
void PaintVeiledBackground(HWND control, HDC dc, bool toWindowDc = false);

// The client area together with its scroll bars, centred in the window
// rectangle of that size, in window coordinates: what a frame surrounds.
Rect InnerArea(HWND control, int windowWidth, int windowHeight);

// The union of the control's scroll bars in screen coordinates, with the
// corner square between two bars; empty without a scroll bar style.
UniqueRegion ScrollBarRegion(HWND control);

}  // namespace skin
