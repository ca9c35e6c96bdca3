// Image and picture buttons: their registration in the button list and
// their painters. Everything else (hover, focus, double clicks, owner-draw
// dispatch) is ButtonProc's, as for push buttons.
#include "image_button_win.h"

#include <memory>
#include <utility>

#include "background_win.h"
#include "button_win.h"
#include "control_procs_win.h"
#include "control_support_win.h"
#include "drawing_win.h"
#include "gdiplus_win.h"
#include "graphics_win.h"
#include "paint_basics_win.h"
#include "skin_object_win.h"

namespace skin {

namespace {

namespace flat = Gdiplus::DllExports;


Argb Opaque(Colour colour) { return ToArgb(colour); }
Argb WithAlpha(Colour colour, int alpha) { return ToArgb(colour, alpha, true); }
gfx::PointF At(float x, float y) { return gfx::PointF{x, y}; }

// A rounded rectangle; one without area stays empty, so a tiny button
// draws nothing of it rather than a shape turned inside out.
gfx::Path RoundRect(float x, float y, float w, float h, int corner) {
  gfx::Path path;
  if (w > 0 && h > 0) AddRoundRect(path, x, y, w, h, corner);
  return path;
}

// Horizontal gradient bright in the middle, fading to both ends.
class CentreBlendBrush : public gfx::LinearGradientBrush {
 public:
  CentreBlendBrush(gfx::PointF a, gfx::PointF b, Argb colourA, Argb colourB, float focus,
                   float scale)
      : LinearGradientBrush(a, b, colourA, colourB) {
    if (brush_)
      flat::GdipSetLineLinearBlend(static_cast<Gdiplus::GpLineGradient*>(brush_), focus, scale);
  }
};

Text WindowTextOf(HWND w) {
  const int length = GetWindowTextLengthA(w);
  Text text(static_cast<size_t>(length) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(w, text.data(), length + 1)));
  return text;
}

// The button carries another skin's procedure: subclassing it again would
// make that skin's previous procedure its own, and it would recurse.
bool SkinnedAsOtherControl(HWND control) {
  return GetPropA(control, kPropOldProc) != nullptr ||
         GetPropA(control, kPropFlatOldProc) != nullptr;
}

struct Pictures {
  Bytes normal, hot, pressed, disabled;
};

int MakeButton(HWND button, int kind, Pictures pictures, int layout, const Text& tooltipText) {
  if (!button || !IsWindow(button)) return 0;
  const int windowIndex = FindSkinnedAncestor(button);
  const std::shared_ptr<WindowRecord> window = Windows().Share(windowIndex);
  if (!window) return 0;
  int position = window->buttons.Find(button);
  const bool reused = position > 0;
  if (!reused) {
    if (SkinnedAsOtherControl(button)) return 0;
    ButtonRecord fresh;
    fresh.window = button;
    position = window->buttons.Add(std::move(fresh));
  }
  ButtonRecord* record = window->buttons.At(position);
  if (!record) return 0;
  record->kind = kind;
  record->normalPicture = std::move(pictures.normal);
  record->hotPicture = std::move(pictures.hot);
  record->pressedPicture = std::move(pictures.pressed);
  record->disabledPicture = std::move(pictures.disabled);
  if (kind == kImageButton) {
    record->layout = layout;
    record->caption = WindowTextOf(button);
  }
  SetWindowLongPtrA(button, GWL_STYLE, GetWindowLongPtrA(button, GWL_STYLE) | BS_OWNERDRAW);
  // The style change sent the button messages: look the record up again.
  record = window->buttons.At(position);
  if (!record || record->window != button) return 0;
  if (!reused) {
    // Properties first: the new procedure finds its record by them.
    SetNumberProp(button, kPropOwnerIndex, windowIndex);
    SetNumberProp(button, kPropIndex, position);
    auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ButtonProc)));
    record->oldProc = previous;
    KeepOldProc(button, previous);
  }
  // The tooltip subclasses the button too; added after ButtonProc, its
  // removal gives ButtonProc back rather than the standard procedure.
  if (!tooltipText.empty()) {
    if (record->tooltip.Handle()) {
      record->tooltip.SetToolText(1, tooltipText);
    } else if (record->tooltip.Create(button, false)) {
      RECT client{};
      GetClientRect(button, &client);
      record->tooltip.AddTool(Rect{client.left, client.top, client.right, client.bottom},
                              tooltipText, 1);
    }
  }
  InvalidateRect(button, nullptr, TRUE);
  return 1;
}

// The frame of both painters: the background behind the button in an
// off-screen DC, drawing on it, and one copy of w x h to the target.
template <typename Draw>
void PaintOffScreen(HWND button, HDC target, int w, int h, Draw draw) {
  if (w <= 0 || h <= 0) return;
  Canvas canvas;
  if (!CopyBackground(button, ControlClientRect(button), canvas)) return;
  {
    CanvasGraphics g(canvas);
    draw(g.get());
    g.Flush();
  }
  BitBlt(target, 0, 0, w, h, canvas.dc(), 0, 0, SRCCOPY);
}

// Sampling beyond a picture's edge mirrors it: the default leaves a
// half-transparent rim around every stretched picture.
class MirroredEdges {
 public:
  MirroredEdges() {
    if (flat::GdipCreateImageAttributes(&attributes_) != Gdiplus::Ok) attributes_ = nullptr;
    if (attributes_)
      flat::GdipSetImageAttributesWrapMode(attributes_, Gdiplus::WrapModeTileFlipXY, 0, FALSE);
  }
  ~MirroredEdges() {
    if (attributes_) flat::GdipDisposeImageAttributes(attributes_);
  }
  MirroredEdges(const MirroredEdges&) = delete;
  MirroredEdges& operator=(const MirroredEdges&) = delete;
  Gdiplus::GpImageAttributes* get() const { return attributes_; }

 private:
  Gdiplus::GpImageAttributes* attributes_ = nullptr;
};

// A picture stretched into a box; an empty or undecodable one draws
// nothing.
void DrawPicture(gfx::Graphics& g, const Bytes& picture, RectF box) {
  if (picture.empty() || box.width <= 0 || box.height <= 0 || !g) return;
  const gfx::Image image = gfx::Image::FromBytes(picture);
  const int w = image.Width(), h = image.Height();
  if (w <= 0 || h <= 0) return;
  const MirroredEdges edges;
  // Pixel centres at half coordinates: the box's first column and row are
  // covered as well as its last ones.
  g.SetPixelOffsetMode(gfx::kPixelOffsetHalf);
  flat::GdipDrawImageRectRect(g.native(), image.native(), box.x, box.y, box.width, box.height, 0,
                              0, static_cast<float>(w), static_cast<float>(h),
                              Gdiplus::UnitPixel, edges.get(), nullptr, nullptr);
  g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeDefault);
}

void DrawPictureAt(gfx::Graphics& g, const gfx::Image& image, float x, float y) {
  if (image) g.DrawImage(image, x, y);
}

void DrawImageCaption(gfx::Graphics& g, HWND button, const ButtonRecord& record, RectF rect,
                      int alignment, int lineAlignment, bool ellipsis) {
  if (record.caption.empty() || rect.width <= 0 || rect.height <= 0) return;
  // A button the installers never took has no captured font.
  const Text face = record.fontFace.empty() ? Text("宋体") : record.fontFace;
  const int size = record.fontSize > 0 ? record.fontSize : 12;
  const gfx::Font font(face, static_cast<float>(size), record.fontStyle, gfx::kUnitPixel);
  gfx::StringFormat format;
  format.SetAlignment(alignment);
  format.SetLineAlignment(lineAlignment);
  if (ellipsis) format.SetTrimming(3);  // an ellipsis character
  g.DrawString(record.caption, font, rect, format,
               gfx::SolidBrush(Opaque(ControlTextColour(button))));
}

// The caption font's size as layout 0 reserves room for it.
int CaptionSize(const ButtonRecord& record) { return record.fontSize > 0 ? record.fontSize : 12; }

}  // namespace

int MakeImageButton(HWND button, const Bytes& picture, int layout, const Text& tooltipText) {
  return MakeButton(button, kImageButton, Pictures{picture, {}, {}, {}}, layout, tooltipText);
}

int MakePictureButton(HWND button, const Bytes& normal, const Bytes& hot, const Bytes& pressed,
                      const Bytes& disabled, const Text& tooltipText) {
  return MakeButton(button, kPictureButton, Pictures{normal, hot, pressed, disabled}, 0,
                    tooltipText);
}

void PaintImageButton(HWND button, HDC dc, int state, const RECT& rect) {
  const ControlRef<ButtonRecord> ref = FindControl<ButtonRecord>(button);
  if (!ref) return;
  const ButtonRecord& record = *ref.record;
  const float l = static_cast<float>(rect.left), t = static_cast<float>(rect.top);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);

  PaintOffScreen(button, dc, w, h, [&](gfx::Graphics& g) {
    if (state & kStateDisabled) {
      g.FillPath(gfx::LinearGradientBrush(At(1, 1), At(1, fh), WithAlpha(RGB(128, 128, 128), 50),
                                          WithAlpha(kWhite, 0)),
                 RoundRect(l + 2, t + 2, fw - 6, fh - 6, 5));
    } else {
      const bool hot = (state & kStateHot) != 0;
      if (hot) {
        g.FillPath(gfx::LinearGradientBrush(At(l + 1, t + 1), At(l + 1, t + fh - 4),
                                            WithAlpha(kWhite, 50), WithAlpha(kWhite, 40)),
                   RoundRect(l + 2, t + 1, fw - 5, fh - 4, 2));
        const CentreBlendBrush shine(At(l + 1, t + 1), At(fw - 1, t + 1), WithAlpha(kWhite, 10),
                                     Opaque(kWhite), 0.5f, 0.8f);
        g.DrawLine(gfx::Pen(shine, 2), l + 1, fh - 4, fw - 1, fh - 4);
      }
      if (hot || (state & kStateFocused)) {
        g.FillPath(gfx::LinearGradientBrush(At(2, 3), At(2, fh), WithAlpha(kWhite, 60),
                                            WithAlpha(kWhite, 50)),
                   RoundRect(l + 2, t + 2, fw - 5, fh - 5, 2));
        g.DrawPath(gfx::Pen(WithAlpha(kBlack, 60), 1), RoundRect(l, t, fw - 2, fh - 2, 5));
        g.DrawPath(gfx::Pen(WithAlpha(kWhite, 120), 1), RoundRect(l + 1, t + 1, fw - 4, fh - 4, 5));
      }
    }

    const bool hasPicture = !record.normalPicture.empty();
    const bool hasCaption = !record.caption.empty();
    if (record.layout != 0) {
      const int m = static_cast<int>(0.8 * h);
      const float fm = static_cast<float>(m);
      if (hasPicture && hasCaption) {
        DrawPicture(g, record.normalPicture, RectF{3, static_cast<float>((h - m) / 2), fm, fm});
        DrawImageCaption(g, button, record, RectF{fm + 5, 2, fw - fm - 7, fh}, gfx::kAlignNear,
                         gfx::kAlignCenter, false);
      } else if (hasPicture) {
        DrawPicture(g, record.normalPicture,
                    RectF{static_cast<float>((w - m) / 2), static_cast<float>((h - m) / 2), fm, fm});
      } else {
        DrawImageCaption(g, button, record, RectF{0, 0, fw, fh}, gfx::kAlignCenter,
                         gfx::kAlignCenter, false);
      }
    } else {
      const int m = static_cast<int>(0.8 * (h - CaptionSize(record) - 2));
      const float fm = static_cast<float>(m), top = 0.05f * fh;
      DrawPicture(g, record.normalPicture, RectF{static_cast<float>((w - m) / 2), top, fm, fm});
      DrawImageCaption(g, button, record, RectF{0, fm + top + 2, fw, fh - fm}, gfx::kAlignCenter,
                       gfx::kAlignNear, true);
    }
  });
}

void PaintPictureButton(HWND button, HDC dc, int state, const RECT& rect) {
  const ControlRef<ButtonRecord> ref = FindControl<ButtonRecord>(button);
  if (!ref) return;
  const ButtonRecord& record = *ref.record;
  const Colour highlight = settings().HighlightColor;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;

  PaintOffScreen(button, dc, w, h, [&](gfx::Graphics& g) {
    const gfx::Image normal = gfx::Image::FromBytes(record.normalPicture);
    const float pw = static_cast<float>(normal.Width()), ph = static_cast<float>(normal.Height());
    // A state without its own picture: the normal one under a framed veil.
    auto framed = [&](float grow, int corner, const gfx::Pen& pen, Argb top, Argb bottom) {
      const gfx::Path outline = RoundRect(0, 0, pw + grow, ph + grow, corner);
      g.DrawPath(pen, outline);
      g.FillPath(gfx::LinearGradientBrush(At(0, 0), At(0, ph + grow), top, bottom), outline);
      if (normal) g.DrawImage(normal, RectF{2, 2, pw, ph});
    };
    auto own = [&](const Bytes& picture) {
      DrawPictureAt(g, gfx::Image::FromBytes(picture), 2, 2);
    };
    if (state & kStateDisabled) {
      if (!record.disabledPicture.empty())
        own(record.disabledPicture);
      else
        framed(2, 5, gfx::Pen(WithAlpha(kBlack, 80), 1), WithAlpha(kWhite, 60),
               WithAlpha(kBlack, 100));
    } else if (state & kStateHot) {
      if (!record.hotPicture.empty())
        own(record.hotPicture);
      else
        framed(3, 3, gfx::Pen(WithAlpha(highlight, 250), 1), WithAlpha(kWhite, 120),
               WithAlpha(highlight, 100));
    } else if (state & kStatePressed) {
      if (!record.pressedPicture.empty())
        own(record.pressedPicture);
      else
        framed(3, 3, gfx::Pen(WithAlpha(highlight, 250), 1), WithAlpha(kBlack, 60),
               WithAlpha(kWhite, 100));
    } else {
      DrawPictureAt(g, normal, 2, 2);
    }
  });
}

}  // namespace skin
