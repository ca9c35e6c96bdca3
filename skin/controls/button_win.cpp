// Push buttons, check boxes and automatic radio buttons of a skinned
// window: their control procedure and painters. Push buttons are
// owner-drawn (their parent asks DrawButtonItem); check boxes and radio
// buttons paint themselves here.
#include "button_win.h"

#include <cstddef>

#include "background_win.h"
#include "control_procs_win.h"
#include "control_support_win.h"
#include "gdiplus_win.h"
#include "graphics_win.h"
#include "image_button_win.h"
#include "paint_basics_win.h"
#include "skin_object_win.h"

namespace skin {

namespace {

namespace flat = Gdiplus::DllExports;

// What the graphics layer does not wrap: ellipses, a gradient with a preset
// blend, and the path gradient of the radio dot.
bool AddEllipse(gfx::Path& path, RectF box) {
  return path.native() &&
         flat::GdipAddPathEllipse(path.native(), box.x, box.y, box.width, box.height) ==
             Gdiplus::Ok;
}

class BlendedGradientBrush : public gfx::LinearGradientBrush {
 public:
  template <std::size_t N>
  BlendedGradientBrush(gfx::PointF a, gfx::PointF b, const Argb (&colours)[N],
                       const float (&positions)[N])
      : LinearGradientBrush(a, b, colours[0], colours[N - 1]) {
    Gdiplus::ARGB native[N];
    for (std::size_t i = 0; i < N; ++i) native[i] = colours[i];
    if (brush_)
      flat::GdipSetLinePresetBlend(static_cast<Gdiplus::GpLineGradient*>(brush_), native,
                                   positions, static_cast<INT>(N));
  }
};

class PathGradientBrush : public gfx::Brush {
 public:
  PathGradientBrush(const gfx::Path& path, Argb centre, Argb surround) {
    Gdiplus::GpPathGradient* gradient = nullptr;
    if (!path.native() ||
        flat::GdipCreatePathGradientFromPath(path.native(), &gradient) != Gdiplus::Ok)
      return;
    brush_ = gradient;
    Gdiplus::ARGB surroundColours[] = {surround};
    INT count = 1;
    flat::GdipSetPathGradientCenterColor(gradient, centre);
    flat::GdipSetPathGradientSurroundColorsWithCount(gradient, surroundColours, &count);
  }
};

// A check-box picture as a GDI+ bitmap over pixels of its own.
class CheckBoxBitmap : public gfx::Bitmap {
 public:
  explicit CheckBoxBitmap(bool ticked) : pixels_(CheckBoxPicture(ticked)) {
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (flat::GdipCreateBitmapFromScan0(kCheckBoxSize, kCheckBoxSize, kCheckBoxSize * 4,
                                        PixelFormat32bppARGB,
                                        reinterpret_cast<BYTE*>(pixels_.data()),
                                        &bitmap) == Gdiplus::Ok)
      image_ = bitmap;
  }
  // The bitmap goes before the pixels under it.
  ~CheckBoxBitmap() { Dispose(); }

 private:
  CheckBoxPixels pixels_;
};

Argb Opaque(Colour colour) { return ToArgb(colour); }
Argb WithAlpha(Colour colour, int alpha) { return ToArgb(colour, alpha, true); }


gfx::PointF At(float x, float y) { return gfx::PointF{x, y}; }

gfx::Path RoundRect(float x, float y, float w, float h) {
  gfx::Path path;
  AddRoundRect(path, x, y, w, h, 5);
  return path;
}

gfx::Path Ellipse(float x, float y, float w, float h) {
  gfx::Path path;
  AddEllipse(path, RectF{x, y, w, h});
  return path;
}

// A client rectangle as the check and radio painters place their marks:
// the mark's offset from the top is a whole pixel (half the height left
// over, rounded down), so that the box pictures are never resampled.
struct Placement {
  explicit Placement(const RECT& r)
      : l(static_cast<float>(r.left)),
        t(static_cast<float>(r.top)),
        w(static_cast<float>(r.right - r.left)),
        h(static_cast<float>(r.bottom - r.top)),
        height(r.bottom - r.top) {}
  float half(int markHeight) const { return static_cast<float>((height - markHeight) / 2); }
  float l, t, w, h;
  int height;
};

bool IsChecked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The caption in the button's captured font and its text colour.
void DrawCaption(gfx::Graphics& g, const ButtonRecord& record, const ButtonLook& look, RectF rect,
                 int alignment) {
  const gfx::Font font(record.fontFace, static_cast<float>(record.fontSize), record.fontStyle,
                       gfx::kUnitPixel);
  gfx::StringFormat format;
  format.SetAlignment(alignment);
  format.SetLineAlignment(gfx::kAlignCenter);
  // One line and uncut, as the standard button shows it: the layout would
  // otherwise break or cut a caption that only just fits.
  format.SetFlags(0x1000 /* no wrap */ | 0x4000 /* no clip */);
  // Some GDI+ (Wine's) lay a line out only as far as the rectangle reaches,
  // no wrap or not, and drop the glyphs that end within its side margins:
  // a rectangle wider by the same on both sides keeps the caption's anchor
  // and lets a caption that fits the button be drawn whole.
  const float spare = rect.width;
  if (alignment == gfx::kAlignCenter) rect.x -= spare;
  rect.width += 2 * spare;
  g.DrawString(record.caption, font, rect, format,
               gfx::SolidBrush(Opaque(look.text)));
}

ButtonLook LookOf(HWND button, const ButtonRecord& record, int state, const RECT& rect) {
  ButtonLook look;
  look.background = StampOfBackground(button);
  look.state = state;
  look.checked = record.kind != kPushButton && IsChecked(button);
  look.rect = Rect{rect.left, rect.top, rect.right, rect.bottom};
  look.caption = record.caption;
  look.text = ControlTextColour(button);
  look.highlight = settings().HighlightColor;
  return look;
}

// The frame every painter shares: the background behind the button in a
// canvas, drawing on it, and one copy of w x h to the target. The canvas is
// kept with its look: the same look again (a window repainted whole, a
// button uncovered) is that one copy.
template <typename Draw>
void PaintOffScreen(HWND button, ButtonRecord& record, const ButtonLook& look, HDC target, int w,
                    int h, Draw draw) {
  Kept<ButtonLook>& kept = record.picture;
  if (!kept.Holds(look)) {
    Canvas& canvas = kept.Renew();
    if (!CopyParentBackgroundInto(button, ControlClientRect(button), canvas)) return;
    {
      gfx::Graphics g = gfx::Graphics::FromDc(canvas.dc());
      draw(g);
    }
    kept.look = look;
  }
  BitBlt(target, 0, 0, w, h, kept.canvas->dc(), 0, 0, SRCCOPY);
}

// Radio and check painters: the whole client area, on the button's own DC.
template <typename Draw>
void PaintOwnClientArea(HWND button, int state, Draw draw) {
  const ControlRef<ButtonRecord> ref = FindControl<ButtonRecord>(button);
  if (!ref) return;
  RECT client{};
  GetClientRect(button, &client);
  WindowDc dc(button);
  if (!dc) return;
  const ButtonLook look = LookOf(button, *ref.record, state, client);
  PaintOffScreen(button, *ref.record, look, dc.get(), client.right, client.bottom,
                 [&](gfx::Graphics& g) { draw(g, *ref.record, look, client); });
}

}  // namespace

CheckBoxPixels CheckBoxPicture(bool ticked) {
  constexpr int n = kCheckBoxSize;
  constexpr int ramp = 2 * (n - 3);  // steps from the top-left inner pixel to the bottom-right
  auto channel = [](int from, int to, int step) { return from + ((to - from) * step + ramp / 2) / ramp; };
  auto argb = [](int a, int r, int g, int b) {
    return static_cast<Argb>(a) << 24 | static_cast<Argb>(r) << 16 | static_cast<Argb>(g) << 8 |
           static_cast<Argb>(b);
  };
  CheckBoxPixels pixels{};
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      Argb& p = pixels[y * n + x];
      if (x == 0 || y == 0 || x == n - 1 || y == n - 1) {
        p = ticked ? argb(255, 24, 81, 132) : argb(230, 3, 3, 3);
      } else {
        const int step = (x - 1) + (y - 1);
        p = argb(255, channel(222, 253, step), channel(223, 252, step), channel(214, 252, step));
      }
    }
  }
  if (ticked) {
    static constexpr POINT kTick[] = {{9, 3}, {8, 4}, {9, 4}, {3, 5}, {7, 5}, {8, 5}, {9, 5},
                                      {3, 6}, {4, 6}, {6, 6}, {7, 6}, {8, 6}, {3, 7}, {4, 7},
                                      {5, 7}, {6, 7}, {7, 7}, {4, 8}, {5, 8}, {6, 8}, {5, 9}};
    for (const POINT& t : kTick) pixels[t.y * n + t.x] = argb(255, 36, 110, 117);
  }
  return pixels;
}

void GlowOutline(gfx::Graphics& graphics, const gfx::Path& path, int strokes, Colour colour,
                 int alpha) {
  for (int width = 1; width <= strokes; ++width)
    graphics.DrawPath(gfx::Pen(WithAlpha(colour, alpha), static_cast<float>(width)), path);
}

void PaintPushButton(HWND button, HDC dc, int state, const RECT& rect) {
  const ControlRef<ButtonRecord> ref = FindControl<ButtonRecord>(button);
  if (!ref) return;
  ButtonRecord& record = *ref.record;
  const ButtonLook look = LookOf(button, record, state, rect);
  const Colour highlight = look.highlight;
  const float l = static_cast<float>(rect.left), t = static_cast<float>(rect.top);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);

  PaintOffScreen(button, record, look, dc, w, h, [&](gfx::Graphics& g) {
    const gfx::Path base = RoundRect(l, t, fw - 1, fh - 1);
    g.FillPath(gfx::SolidBrush(WithAlpha(kWhite, 120)), base);
    if (state & kStateDisabled) {
      g.FillRectangle(gfx::SolidBrush(Opaque(RGB(192, 192, 192))), RectF{l, t, fw, fh});
      const Argb colours[] = {WithAlpha(kWhite, 50), WithAlpha(kBlack, 10), WithAlpha(kWhite, 50)};
      const float positions[] = {0.0f, 0.6f, 1.0f};
      g.FillPath(BlendedGradientBrush(At(l, t), At(l, t + fh), colours, positions), base);
      g.DrawPath(gfx::Pen(WithAlpha(kBlack, 80), 1), base);
    } else {
      g.FillPath(gfx::LinearGradientBrush(At(l, t), At(l, t + fh - 1), WithAlpha(kWhite, 0),
                                          WithAlpha(RGB(128, 128, 128), 60)),
                 base);
      gfx::Path gloss;
      AddTopRoundedShape(gloss, l, t, fw - 1, fh / 2, 5);
      g.FillPath(gfx::LinearGradientBrush(At(l, t), At(l, t + fh / 2), WithAlpha(kWhite, 50),
                                          WithAlpha(kWhite, 10)),
                 gloss);
      if (state & kStateHot) {
        g.FillPath(gfx::LinearGradientBrush(At(l, t), At(l, t + fh - 1), WithAlpha(highlight, 60),
                                            WithAlpha(highlight, 10)),
                   base);
        g.DrawPath(gfx::Pen(Opaque(highlight), 1), base);
      } else if (state & kStateFocused) {
        GlowOutline(g, base, 3, kGlowColour, 120);
        g.DrawPath(gfx::Pen(WithAlpha(kBlack, 70), 1), base);
      } else {
        g.DrawPath(gfx::Pen(WithAlpha(kBlack, 120), 1), base);
      }
      if (state & kStatePressed) {
        g.FillPath(gfx::LinearGradientBrush(At(2, 2), At(2, fh - 2), WithAlpha(highlight, 60),
                                            WithAlpha(kWhite, 100)),
                   RoundRect(l + 2, t + 2, fw - 3, fh - 3));
      }
    }
    DrawCaption(g, record, look, RectF{0, 2, fw, fh}, gfx::kAlignCenter);
  });
}

void PaintRadioButton(HWND button, int state) {
  PaintOwnClientArea(button, state, [&](gfx::Graphics& g, const ButtonRecord& record,
                                        const ButtonLook& look, const RECT& rect) {
    const Colour highlight = look.highlight;
    const Placement p(rect);
    const float l = p.l, c = p.t + p.half(12);
    g.SetSmoothingMode(gfx::kSmoothingAntiAlias);
    g.DrawPath(gfx::Pen(WithAlpha(kBlack, 200), 1), Ellipse(l + 2, c, 12, 12));
    const gfx::Path disc = Ellipse(l + 3, p.t + p.half(11) + 1, 9, 9);
    g.DrawPath(gfx::Pen(Opaque(kWhite), 1), disc);
    g.FillPath(gfx::SolidBrush(Opaque(kWhite)), disc);
    g.FillPath(gfx::LinearGradientBrush(At(l + 3, c + 1), At(l + 13, c + 11),
                                        WithAlpha(kBlack, 100), WithAlpha(kBlack, 0)),
               disc);
    if (state & kStateHot) {
      g.FillPath(gfx::LinearGradientBrush(At(l + 3, c + 1), At(l + 14, c + 12),
                                          WithAlpha(highlight, 100), WithAlpha(kBlack, 0)),
                 disc);
      GlowOutline(g, disc, 2, kGlowColour, 30);
    }
    if (look.checked) {
      const gfx::Path dot = Ellipse(l + 5, c + 3, 6, 6);
      g.DrawPath(gfx::Pen(WithAlpha(kBlack, 200), 1), dot);
      g.FillPath(PathGradientBrush(dot, WithAlpha(kWhite, 100), Opaque(RGB(0, 128, 128))), dot);
    }
    DrawCaption(g, record, look, RectF{l + 18, 2, p.w, p.h}, gfx::kAlignNear);
  });
}

void PaintCheckBox(HWND button, int state) {
  PaintOwnClientArea(button, state, [&](gfx::Graphics& g, const ButtonRecord& record,
                                        const ButtonLook& look, const RECT& rect) {
    const Colour highlight = look.highlight;
    const Placement p(rect);
    const float l = p.l, b = p.t + p.half(kCheckBoxSize);
    g.DrawImage(CheckBoxBitmap(false), l, b);
    if (look.checked) g.DrawImage(CheckBoxBitmap(true), l, b);
    if (state & kStateHot) {
      const float gx = l + 3, gy = p.t + p.half(12) + 1;
      gfx::Path square;
      square.AddRectangle(RectF{l, b, kCheckBoxSize, kCheckBoxSize});
      g.FillPath(gfx::LinearGradientBrush(At(gx, gy), At(gx + 11, gy + 11),
                                          WithAlpha(highlight, 100), WithAlpha(kBlack, 0)),
                 square);
      GlowOutline(g, square, 2, kGlowColour, 30);
    }
    DrawCaption(g, record, look, RectF{l + 17, 2, p.w - 19, p.h}, gfx::kAlignNear);
  });
}

void RedrawButtonNow(HWND button, int state, int hot) {
  const ControlRef<ButtonRecord> ref = FindControl<ButtonRecord>(button);
  if (!ref) return;
  if (hot == 1) state |= kStateHot;
  const int kind = ref.record->kind;
  switch (kind) {
    case kPushButton:
    case kImageButton:
    case kPictureButton: {
      RECT client{};
      GetClientRect(button, &client);
      WindowDc dc(button);
      if (!dc) break;
      if (kind == kImageButton)
        PaintImageButton(button, dc.get(), state, client);
      else if (kind == kPictureButton)
        PaintPictureButton(button, dc.get(), state, client);
      else
        PaintPushButton(button, dc.get(), state, client);
      break;
    }
    case kRadioButton:
      PaintRadioButton(button, state);
      break;
    case kCheckBox:
      PaintCheckBox(button, state);
      break;
    default:
      break;
  }
}

void DrawButtonItem(int windowIndex, const DRAWITEMSTRUCT& item) {
  if (item.CtlType != ODT_BUTTON) return;
  WindowRecord* window = Windows().At(windowIndex);
  const ButtonRecord* record =
      window ? window->buttons.At(window->buttons.Find(item.hwndItem)) : nullptr;
  if (!record || record->window != item.hwndItem) return;
  // Check boxes and radio buttons are not owner-drawn.
  const int state = static_cast<int>(item.itemState);
  if (record->kind == kImageButton)
    PaintImageButton(item.hwndItem, item.hDC, state, item.rcItem);
  else if (record->kind == kPushButton)
    PaintPushButton(item.hwndItem, item.hDC, state, item.rcItem);
  else if (record->kind == kPictureButton)
    PaintPictureButton(item.hwndItem, item.hDC, state, item.rcItem);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ControlRef<ButtonRecord> ref = FindControl<ButtonRecord>(hwnd);
  if (!ref) return PassOn(hwnd, message, wParam, lParam);
  // The record may move while the previous procedure runs (a list can grow
  // under it); it is not used after a call that passes the message on.
  ButtonRecord& record = *ref.record;
  const int kind = record.kind;
  const bool selfPainted = kind == kRadioButton || kind == kCheckBox;
  auto paintSelf = [&](int state) {
    if (kind == kRadioButton)
      PaintRadioButton(hwnd, state);
    else
      PaintCheckBox(hwnd, state);
  };

  switch (message) {
    case WM_MOVE:
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case WM_SETFOCUS:
      record.focused = 1;
      break;
    case WM_KILLFOCUS:
      record.focused = 0;
      break;
    case WM_SETTEXT:
      record.caption = lParam ? Text(reinterpret_cast<const char*>(lParam)) : Text();
      break;
    case WM_PAINT: {
      if (!selfPainted) break;
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      paintSelf(0);
      EndPaint(hwnd, &ps);
      return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    case WM_ERASEBKGND: {
      const auto dc = reinterpret_cast<HDC>(wParam);
      SetBkMode(dc, TRANSPARENT);
      return static_cast<LRESULT>(SetTextColor(dc, ControlTextColour(hwnd)));
    }
    case WM_NCPAINT:
      return 1;
    case WM_KEYDOWN:
      if (wParam != VK_SPACE) break;
      [[fallthrough]];
    case BM_SETCHECK:
    case WM_LBUTTONDOWN:
      if (!selfPainted) break;
      PassOn(hwnd, message, wParam, lParam);
      // A radio button shows its press; a check box its state as it is now.
      paintSelf(kind == kRadioButton ? kStatePressed : 0);
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_MOUSEMOVE:
      if (BeginHover(hwnd, *ref.window, ref.position, kHoverButton)) {
        RedrawButtonNow(hwnd, 0, 1);
        EndHoverRedraw(*ref.window, kHoverButton);
      }
      break;
    case WM_LBUTTONUP:
      ref.window->hotControl = 0;
      break;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click is not a click.
      return 0;
    case WM_MOUSELEAVE:
      ref.window->hotControl = 0;
      RedrawButtonNow(hwnd, record.focused == 1 ? kStateFocused : 0, 0);
      break;
    default:
      break;
  }
  return PassOn(hwnd, message, wParam, lParam);
}

}  // namespace skin
