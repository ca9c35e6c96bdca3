// How a child control borrows the rendered background behind it.
#pragma once

#include <windows.h>

#include "geometry.h"
#include "owners_win.h"

namespace skin {

// Where the control's client area lies inside its window rectangle.
Rect ControlClientRect(HWND control);
// A registered memory DC holding the background behind rect (in the
// control's window coordinates); give it back with ReleaseBackgroundDc.
// Null when there is no source or the area is empty.
HDC CopyParentBackground(HWND control, const Rect& rect);
// 1 when the DC was registered (and is now gone), else 0.
int ReleaseBackgroundDc(HDC dc);
// The control's background under the white veil, as a bitmap of its own.
UniqueBitmap BackgroundBitmap(HWND control);
// How many borrowed DCs are out (0 whenever no control is painting).
int BackgroundDcCount();

}  // namespace skin
