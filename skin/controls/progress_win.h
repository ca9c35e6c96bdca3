// The progress-bar skin, and the small pieces the trackbar skin shares
// with it: both render a whole control window over the skin background.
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

// A canvas of the control's whole window size holding the skin background
// behind it (opaque white where there is none to borrow).
bool ControlBackground(HWND control, int width, int height, Canvas& canvas);

// A DC of the control's whole window (GetWindowDC), released against it.
class WholeWindowDc {
 public:
  explicit WholeWindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetWindowDC(hwnd)) {}
  ~WholeWindowDc() {
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  WholeWindowDc(const WholeWindowDc&) = delete;
  WholeWindowDc& operator=(const WholeWindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// BeginPaint ... EndPaint.
class PaintScope {
 public:
  explicit PaintScope(HWND hwnd) : hwnd_(hwnd) { BeginPaint(hwnd_, &paint_); }
  ~PaintScope() { EndPaint(hwnd_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

 private:
  HWND hwnd_;
  PAINTSTRUCT paint_{};
};

}  // namespace skin
