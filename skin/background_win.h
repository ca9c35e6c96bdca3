// How a child control borrows the rendered background behind it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "geometry.h"
#include "owners_win.h"

namespace skin {

class Canvas;

// Where the control's client area lies inside its window rectangle.
Rect ControlClientRect(HWND control);
// A registered memory DC holding the background behind rect (in the
// control's window coordinates); give it back with ReleaseBackgroundDc.
// Null when there is no source or the area is empty.
HDC CopyParentBackground(HWND control, const Rect& rect);
// The same into a canvas of the caller's, made rect's size (one of that
// size already is drawn over); false when there is no source or the area
// is empty.
bool CopyParentBackgroundInto(HWND control, const Rect& rect, Canvas& canvas);
// 1 when the DC was registered (and is now gone), else 0.
int ReleaseBackgroundDc(HDC dc);
// The control's background under the white veil, as a bitmap of its own.
UniqueBitmap BackgroundBitmap(HWND control);
// What the background behind a control's client area is drawn from: the
// same stamp, the same pixels. Stamps of a control whose source has no
// count of its renders (a frame window's) never equal.
struct BackgroundStamp {
  HDC source = nullptr;
  std::uint32_t frameSerial = 0;
  Rect place;   // the client area in the source's coordinates
  Colour fill = 0;  // a container's own fill, colour and alpha
  int fillAlpha = 0;
  bool known = false;
  bool operator==(const BackgroundStamp& o) const {
    return known && o.known && source == o.source && frameSerial == o.frameSerial &&
           place == o.place && fill == o.fill && fillAlpha == o.fillAlpha;
  }
};
BackgroundStamp StampOfBackground(HWND control);
// How many borrowed DCs are out (0 whenever no control is painting).
int BackgroundDcCount();

}  // namespace skin
