#include "trackbar_win.h"

#include <commctrl.h>

#include "control_procs_win.h"
#include "control_support_win.h"
#include "drawing_win.h"
#include "graphics_win.h"
#include "paint_basics_win.h"
#include "progress_win.h"
#include "skin_object_win.h"

namespace skin {

namespace {

constexpr int kTicksAbove = 0;
constexpr int kTicksBoth = 2;



// Maps (along, across) to the window: along is x for a horizontal
// trackbar and y for a vertical one.
struct Axes {
  bool vertical;
  RectF Box(float along, float across, float alongLength, float acrossLength) const {
    return vertical ? RectF{across, along, acrossLength, alongLength}
                    : RectF{along, across, alongLength, acrossLength};
  }
  gfx::PointF Point(float along, float across) const {
    return vertical ? gfx::PointF{across, along} : gfx::PointF{along, across};
  }
};

bool HasArea(const RectF& r) { return r.width > 0 && r.height > 0; }

void DrawFrame(gfx::Graphics& g, bool vertical, int w, int h) {
  gfx::Path outline;
  AddRoundRect(outline, 0, 0, static_cast<float>(w - 1), static_cast<float>(h - 1), 5);
  g.DrawPath(gfx::Pen(A(kBlack, 30), 1), outline);
  if (w <= 2 || h <= 2) return;
  gfx::Path backing;
  AddRoundRect(backing, 1, 1, static_cast<float>(w - 2), static_cast<float>(h - 2), 3);
  const gfx::PointF end = vertical ? gfx::PointF{static_cast<float>(w - 1), 0}
                                   : gfx::PointF{0, static_cast<float>(h - 1)};
  g.FillPath(gfx::LinearGradientBrush({0, 0}, end, A(kWhite, 160), A(kBlack, 30)), backing);
}

void DrawTrackbar(gfx::Graphics& g, HWND bar, const TrackbarRecord& record, int w, int h) {
  const Axes axes{record.vertical != 0};
  const bool selection = record.selectionRange != 0;
  const bool hot = record.hot != 0;
  if (settings().trackbarFrame == 1) DrawFrame(g, axes.vertical, w, h);

  RECT c{}, t{};
  SendMessageA(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&c));
  SendMessageA(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&t));
  const LRESULT pos = SendMessageA(bar, TBM_GETPOS, 0, 0);
  const LRESULT max = SendMessageA(bar, TBM_GETRANGEMAX, 0, 0);
  const bool atMax = pos == max;
  // Read in horizontal orientation, as the system reports it for both
  // kinds; some versions give a vertical trackbar's channel upright.
  if (axes.vertical && c.bottom - c.top > c.right - c.left)
    c = RECT{c.top, c.left, c.bottom, c.right};
  const float along = F(c.left), alongLength = F(c.right - c.left);
  const float thickness = F(c.bottom - c.top);
  const float middle = F(c.top) + (thickness - 4) / 2;  // of a selection channel
  const float lead = axes.vertical ? F(t.top) : F(t.left);

  // Channel.
  const float e = selection ? middle : F(c.top);
  const float channelThickness = selection ? 4 : thickness;
  const RectF channel = axes.Box(along, e, alongLength, channelThickness);
  if (HasArea(channel)) {
    gfx::Path path;
    AddRoundRect(path, channel.x, channel.y, channel.width, channel.height, 1);
    g.FillPath(gfx::LinearGradientBrush(axes.Point(0, e), axes.Point(0, e + channelThickness),
                                        A(kBlack, 50), A(kBlack, 30)),
               path);
  }

  // Thumb: a large circle while hot, whose place across depends on the
  // ticks; a small one otherwise.
  const float d = hot ? 11.0f : 4.0f;
  float across = e - (d - 3) / 2;
  if (hot && record.tickPlacement == kTicksAbove) across += 2;
  if (hot && record.tickPlacement == kTicksBoth) across += 1;
  const float thumbAlong = lead + (!hot && atMax ? 8.0f : 0.0f);
  const RectF square = axes.Box(thumbAlong, across, d, d);
  {
    gfx::Path circle;
    circle.AddArc(square, 0, 360);
    circle.CloseFigure();
    g.FillPath(gfx::SolidBrush(A(kWhite, 255)), circle);
    g.FillPath(gfx::LinearGradientBrush({square.x, square.y}, {square.x, square.y + d},
                                        A(kWhite, 0), A(kBlack, 90)),
               circle);
    g.DrawPath(gfx::Pen(A(kBlack, 50), 1), circle);
  }

  // Selection mark; the scale needs a non-zero range maximum.
  if (selection && max != 0) {
    const LRESULT start = SendMessageA(bar, TBM_GETSELSTART, 0, 0);
    const LRESULT end = SendMessageA(bar, TBM_GETSELEND, 0, 0);
    const float k = alongLength / static_cast<float>(max);
    const RectF mark = axes.Box(along + static_cast<float>(start) * k - 1, middle + 1,
                                static_cast<float>(end - start) * k, 1);
    if (HasArea(mark)) g.DrawRectangle(gfx::Pen(A(kWhite, 160), 1), mark);
  }

  // Position line, over the thumb.
  const float lineLength = lead - along - 1 + (atMax ? 10.0f : 0.0f);
  const RectF line = axes.Box(along, selection ? middle + 1 : F(c.top) + 1, lineLength, 1);
  if (HasArea(line)) g.DrawRectangle(gfx::Pen(A(settings().HighlightColor, 200), 1), line);
}

}  // namespace

void PaintTrackbar(int windowIndex, int position, HDC target) {
  if (!CanDraw()) return;
  WindowRecord* window = Windows().At(windowIndex);
  TrackbarRecord* found = window ? window->trackbars.At(position) : nullptr;
  if (!found || !found->window) return;
  // A copy: the messages below may run code that grows the list.
  const TrackbarRecord record = *found;
  RECT r{};
  if (!GetWindowRect(record.window, &r)) return;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;

  Canvas canvas;
  if (!BackgroundCanvas(record.window, Rect{0, 0, w, h}, canvas)) return;
  {
    CanvasGraphics graphics(canvas);
    DrawTrackbar(graphics.get(), record.window, record, w, h);
    graphics.Flush();
  }
  if (target) {
    BitBlt(target, 0, 0, w, h, canvas.dc(), 0, 0, SRCCOPY);
  } else {
    WindowAreaDc dc(record.window);
    if (dc.get()) BitBlt(dc.get(), 0, 0, w, h, canvas.dc(), 0, 0, SRCCOPY);
  }
}

LRESULT CALLBACK TrackbarProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  const auto ref = FindControl<TrackbarRecord>(w);
  if (!ref) return PassOn(w, m, wp, lp);
  switch (m) {
    case WM_MOVE:
      PaintTrackbar(ref.windowIndex, ref.position);
      break;
    case WM_PAINT: {
      {
        PaintScope paint(w);
        PaintTrackbar(ref.windowIndex, ref.position);
      }
      return DefWindowProcA(w, m, wp, lp);
    }
    case WM_ERASEBKGND:
      SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
      return 1;
    case WM_NCPAINT:
      PaintTrackbar(ref.windowIndex, ref.position);
      return 1;
    case WM_MOUSEMOVE:
      if (BeginHover(w, *ref.window, ref.position, kHoverTrackbar)) {
        ref.record->hot = 1;
        PaintTrackbar(ref.windowIndex, ref.position);
      }
      EndHoverRedraw(*ref.window, kHoverTrackbar);
      break;
    case WM_MOUSELEAVE:
      ref.window->hotControl = 0;
      ref.record->hot = 0;
      PaintTrackbar(ref.windowIndex, ref.position);
      break;
  }
  return PassOn(w, m, wp, lp);
}

}  // namespace skin
