// Up-down controls of a skinned window: the control keeps its behaviour
// (spinning, the buddy, the notifications); the skin only paints it.
#include "updown_win.h"

#include <windowsx.h>

#include "background_win.h"
#include "combo_win.h"
#include "control_procs_win.h"
#include "control_support_win.h"
#include "drawing_win.h"
#include "paint_basics_win.h"
#include "skin_object_win.h"

namespace skin {

namespace {





// A picture made of a mask computed from a predicate on (x, y).
template <typename Opaque>
gfx::Bitmap TrianglePicture(int width, int height, Opaque opaque) {
  char mask[8 * 8 + 1] = {};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) mask[y * width + x] = opaque(x, y) ? '#' : '.';
  return MaskPicture(width, height, mask, 0xFF000000);
}

int Distance(int a, int b) { return a > b ? a - b : b - a; }

struct Half {
  int x, y, width, height;
  bool up;  // the half with the up arrow gets the brighter start
};

void DrawHalf(gfx::Graphics& g, const Half& half, bool lit, bool pressed, const gfx::Image& arrow) {
  if (half.width < 2 || half.height < 2) return;
  const Colour highlight = settings().HighlightColor;
  gfx::Path shape;
  AddRoundRect(shape, F(half.x), F(half.y), F(half.width - 1), F(half.height - 1), 3);
  g.FillPath(gfx::SolidBrush(A(kWhite, 160)), shape);
  const gfx::PointF top{0, F(half.y)}, bottom{0, F(half.y + half.height)};
  if (lit) {
    const Argb from = pressed ? A(highlight, 100) : A(kWhite, 100);
    const Argb to = pressed ? A(kWhite, 150) : A(highlight, 150);
    g.DrawPath(gfx::Pen(A(highlight, 200), 1), shape);
    g.FillPath(gfx::LinearGradientBrush(top, bottom, from, to), shape);
  } else {
    // Stroked first: the fill lies over the inner half of the outline.
    g.DrawPath(gfx::Pen(A(kBlack, 100), 1), shape);
    g.FillPath(gfx::LinearGradientBrush(top, bottom, A(kWhite, half.up ? 60 : 20),
                                        A(highlight, 100)),
               shape);
  }
  // Whole-pixel places, so the arrow is never resampled.
  g.DrawImage(arrow, F(half.x + (half.width - arrow.Width()) / 2),
              F(half.y + (half.height - arrow.Height()) / 2));
}

void Paint(HWND control, const UpDownRecord& record, HDC target) {
  if (!CanDraw()) return;
  RECT client{};
  GetClientRect(control, &client);
  const int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) return;
  Canvas canvas;
  if (!CopyBackground(control, ControlClientRect(control), canvas)) return;
  // While pressed the lit half is the pressed one, wherever the mouse went.
  const bool horizontal = record.horizontal != 0;
  const int litHalf = record.pressed ? UpDownHalfAt(w, h, horizontal, record.lastMouse)
                                     : record.hotHalf;
  const bool lit = record.hot || record.pressed;
  {
    CanvasGraphics graphics(canvas);
    gfx::Graphics& g = graphics.get();
    g.SetSmoothingMode(gfx::kSmoothingAntiAlias);
    g.SetCompositingQuality(gfx::kCompositingHighQuality);
    Half first{}, second{};
    if (horizontal) {
      first = {0, 0, w / 2, h, false};
      second = {w / 2, 0, w - w / 2, h, false};
    } else {
      first = {0, 0, w, h / 2, true};
      second = {0, h / 2, w, h - h / 2, false};
    }
    const gfx::Bitmap firstArrow = horizontal ? LeftArrowPicture() : UpArrowPicture();
    const gfx::Bitmap secondArrow = horizontal ? RightArrowPicture() : DownArrowPicture();
    DrawHalf(g, first, lit && litHalf == 0, record.pressed != 0, firstArrow);
    DrawHalf(g, second, lit && litHalf == 1, record.pressed != 0, secondArrow);
    graphics.Flush();
  }
  if (target) {
    BitBlt(target, 0, 0, w, h, canvas.dc(), 0, 0, SRCCOPY);
  } else {
    WindowDc dc(control);
    if (dc) BitBlt(dc.get(), 0, 0, w, h, canvas.dc(), 0, 0, SRCCOPY);
  }
}

}  // namespace

int UpDownHalfAt(int width, int height, bool horizontal, LPARAM mouse) {
  // Integer halves: for whole-pixel positions "beyond half" is the same
  // whether the half is taken exactly or rounded down.
  return horizontal ? (GET_X_LPARAM(mouse) > width / 2 ? 1 : 0)
                    : (GET_Y_LPARAM(mouse) > height / 2 ? 1 : 0);
}

gfx::Bitmap UpArrowPicture() {
  return TrianglePicture(7, 4, [](int x, int y) { return Distance(x, 3) <= y; });
}

gfx::Bitmap LeftArrowPicture() {
  return TrianglePicture(4, 7, [](int x, int y) { return Distance(y, 3) <= x; });
}

gfx::Bitmap RightArrowPicture() {
  return TrianglePicture(4, 7, [](int x, int y) { return Distance(y, 3) <= 3 - x; });
}

void PaintUpDown(int windowIndex, int position, HDC target) {
  WindowRecord* window = Windows().At(windowIndex);
  const UpDownRecord* record = window ? window->upDowns.At(position) : nullptr;
  if (!record || !record->window) return;
  Paint(record->window, *record, target);
}

LRESULT CALLBACK UpDownProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  const ControlRef<UpDownRecord> ref = FindControl<UpDownRecord>(control);
  if (!ref) return PassOn(control, message, wParam, lParam);
  UpDownRecord& record = *ref.record;
  switch (message) {
    case WM_MOVE:
      Paint(control, record, nullptr);
      break;
    case WM_PAINT:
      Paint(control, record, nullptr);
      return DefWindowProcA(control, message, wParam, lParam);
    case WM_ERASEBKGND:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return 1;
    case WM_NCPAINT:
      return 1;
    case WM_MOUSEMOVE: {
      RECT client{};
      GetClientRect(control, &client);
      const int half = UpDownHalfAt(client.right, client.bottom, record.horizontal != 0, lParam);
      const bool redraw = BeginHover(control, *ref.window, ref.position, kHoverUpDown);
      // The half is noted before drawing: the painter lights the noted one.
      if (redraw || half != record.hotHalf) {
        record.hot = 1;
        record.hotHalf = half;
        Paint(control, record, nullptr);
      }
      EndHoverRedraw(*ref.window, kHoverUpDown);
      record.hotHalf = half;
      break;
    }
    case WM_MOUSELEAVE:
      ref.window->hotControl = 0;
      record.hot = 0;
      Paint(control, record, nullptr);
      break;
    case WM_LBUTTONDOWN:
      record.pressed = 1;
      record.lastMouse = lParam;
      break;
    case WM_LBUTTONUP:
      record.pressed = 0;
      record.lastMouse = lParam;
      break;
  }
  return PassOn(control, message, wParam, lParam);
}

}  // namespace skin
