#include "progress_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>

#include "background_win.h"
#include "control_procs_win.h"
#include "control_support_win.h"
#include "graphics_win.h"
#include "paint_basics_win.h"
#include "skin_object_win.h"

namespace skin {

namespace {



// The graphics library goes down before the last windows do.


// A rounded rectangle; a shape without area is left out.
void FillRound(gfx::Graphics& g, const gfx::Brush& brush, RectF r, int corner) {
  if (!(r.width > 0 && r.height > 0)) return;
  gfx::Path path;
  AddRoundRect(path, r.x, r.y, r.width, r.height, corner);
  g.FillPath(brush, path);
}

void StrokeRound(gfx::Graphics& g, const gfx::Pen& pen, RectF r, int corner) {
  if (!(r.width > 0 && r.height > 0)) return;
  gfx::Path path;
  AddRoundRect(path, r.x, r.y, r.width, r.height, corner);
  g.DrawPath(pen, path);
}

void DrawProgress(gfx::Graphics& g, HWND bar, bool vertical, int w, int h) {
  StrokeRound(g, gfx::Pen(A(kBlack, 50), 1), RectF{0, 0, F(w - 1), F(h - 1)}, 5);
  const gfx::PointF troughEnd = vertical ? gfx::PointF{F(w - 1), 0} : gfx::PointF{0, F(h - 1)};
  FillRound(g, gfx::LinearGradientBrush({0, 0}, troughEnd, A(kWhite, 160), A(kBlack, 30)),
            RectF{1, 1, F(w - 2), F(h - 2)}, 1);

  PBRANGE range{};
  SendMessageA(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  const int pos = static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0));
  const int length = ProgressFill(pos, range.iLow, range.iHigh, vertical ? h : w);
  if (length <= 0) return;

  const Colour highlight = settings().HighlightColor;
  RectF fill;
  gfx::PointF from, to;
  if (vertical) {
    const int top = h - length;  // grows from the bottom
    fill = RectF{1, F(top + 1), F(w - 3), F(length - 3)};
    from = {0, F(top)};
    to = {F(w - 1), F(top)};
  } else {
    fill = RectF{1, 1, F(length - 3), F(h - 3)};
    from = {0, 0};
    to = {0, F(h - 1)};
  }
  FillRound(g, gfx::LinearGradientBrush(from, to, A(kWhite, 90), A(highlight, 255)), fill, 3);
  StrokeRound(g, gfx::Pen(A(highlight, 150), 1), fill, 3);
}

}  // namespace

int ProgressFill(int pos, int low, int high, int length) {
  if (high == low || length <= 0) return 0;
  // 64 bits: a 32-bit range times the length overflows an int.
  const std::int64_t filled = (static_cast<std::int64_t>(pos) - low) * length /
                              (static_cast<std::int64_t>(high) - low);
  return static_cast<int>(std::clamp<std::int64_t>(filled, 0, length));
}

void PaintProgress(int windowIndex, int position, HDC target) {
  if (!CanDraw()) return;
  WindowRecord* window = Windows().At(windowIndex);
  ProgressRecord* record = window ? window->progressBars.At(position) : nullptr;
  if (!record || !record->window) return;
  const HWND bar = record->window;
  const bool vertical = record->vertical != 0;
  RECT r{};
  if (!GetWindowRect(bar, &r)) return;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;

  Canvas canvas;
  if (!BackgroundCanvas(bar, Rect{0, 0, w, h}, canvas)) return;
  {
    CanvasGraphics graphics(canvas);
    DrawProgress(graphics.get(), bar, vertical, w, h);
    graphics.Flush();
  }
  if (target) {
    BitBlt(target, 0, 0, w, h, canvas.dc(), 0, 0, SRCCOPY);
  } else {
    WindowAreaDc dc(bar);
    if (dc.get()) BitBlt(dc.get(), 0, 0, w, h, canvas.dc(), 0, 0, SRCCOPY);
  }
}

LRESULT CALLBACK ProgressProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  const auto ref = FindControl<ProgressRecord>(w);
  if (!ref) return PassOn(w, m, wp, lp);
  switch (m) {
    case WM_MOVE:
      PaintProgress(ref.windowIndex, ref.position);
      break;
    case WM_PAINT: {
      {
        PaintScope paint(w);
        // The whole window, frame included: the painter works in window
        // coordinates.
        PaintProgress(ref.windowIndex, ref.position);
      }
      return DefWindowProcA(w, m, wp, lp);
    }
    case WM_ERASEBKGND:
      SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
      return 1;
    case WM_NCPAINT:
      PaintProgress(ref.windowIndex, ref.position);
      return 1;
  }
  return PassOn(w, m, wp, lp);
}

}  // namespace skin
