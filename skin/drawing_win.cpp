#include "drawing_win.h"

#include "gdiplus_win.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>
#include <utility>

namespace skin {

namespace {

constexpr Argb kMagenta = 0xFFFF00FF;
constexpr Argb kTransparentWhite = 0x00FFFFFF;

Colour AverageOf(const gfx::Bitmap& bitmap, int samples) {
  ColourAverage sum;
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0 || samples <= 0) return sum.Result();
  // A fixed seed: the same picture always gets the same colour.
  std::mt19937 random(0x5EED);
  std::uniform_int_distribution<int> xs(0, w - 1), ys(0, h - 1);
  for (int i = 0; i < samples; ++i) {
    const int x = xs(random);
    const int y = ys(random);
    sum.Add(bitmap.GetPixel(x, y));
  }
  return sum.Result();
}

Bytes Prepare(const gfx::Image& picture, Colour colour, int side) {
  const int w = picture.Width(), h = picture.Height();
  if (w <= 0 || h <= 0) return {};
  gfx::Bitmap canvas(w, h);
  {
    gfx::Graphics g = gfx::Graphics::FromImage(canvas);
    g.SetCompositingQuality(gfx::kCompositingGammaCorrected);
    g.DrawImage(picture, RectF{0, 0, static_cast<float>(w), static_cast<float>(h)});
    const float a = static_cast<float>(FadeWidth(w));
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const Argb solid = ToArgb(colour);
    if (side == 1) {
      g.FillRectangle(gfx::LinearGradientBrush({fw - a, 0}, {fw, 0}, kTransparentWhite, solid),
                      RectF{fw - a + 1, 0, a, fh});
    } else {
      g.FillRectangle(gfx::LinearGradientBrush({0, 0}, {a, 0}, solid, kTransparentWhite),
                      RectF{0, 0, a, fh});
    }
    // The bottom strip is as high as the side strip is wide.
    g.FillRectangle(
        gfx::LinearGradientBrush({0, fh - a}, {0, fh}, ToArgb(colour, 0, true), solid),
        RectF{0, fh - a + 1, fw, a});
  }  // the context goes before the bitmap is encoded
  return canvas.SavePng();
}

// Mode 4's image: the picture, its mirror, the picture, ... until a copy
// reaches the client width.
gfx::Bitmap LayoutStrip(gfx::Image& source, int clientWidth) {
  const std::vector<StripCopy> copies = StripCopies(clientWidth, source.Width());
  if (copies.empty()) return {};
  gfx::Bitmap strip(clientWidth, source.Height());
  gfx::Graphics g = gfx::Graphics::FromImage(strip);
  bool mirrored = false;
  for (const StripCopy& copy : copies) {
    if (copy.mirrored != mirrored) {
      source.RotateFlip(gfx::kRotateNoneFlipX);
      mirrored = copy.mirrored;
    }
    g.DrawImage(source, static_cast<float>(copy.x), 0);
  }
  return strip;
}

struct TextTools {
  gfx::Font font;
  gfx::StringFormat format;
  TextTools(const Text& face, int style, float size, int alignment, int lineAlignment)
      : font(face, size, style, gfx::kUnitWorld) {
    format.SetAlignment(alignment);
    format.SetLineAlignment(lineAlignment);
  }
};

}  // namespace

Colour AverageColour(const Bytes& picture, int samples) {
  return AverageOf(gfx::Bitmap::FromBytes(picture), samples);
}
Colour AverageColour(const Text& fileName, int samples) {
  return AverageOf(gfx::Bitmap::FromFile(fileName), samples);
}

Bytes PreparePicture(const Bytes& picture, Colour colour, int side) {
  return Prepare(gfx::Image::FromBytes(picture), colour, side);
}
Bytes PreparePicture(const Text& fileName, Colour colour, int side) {
  return Prepare(gfx::Image::FromFile(fileName), colour, side);
}

bool AddRoundRect(gfx::Path& path, float x, float y, float w, float h, int d) {
  bool ok = true;
  for (const Arc& arc : RoundRectArcs(x, y, w, h, d))
    ok = path.AddArc(arc.box, arc.startAngle, arc.sweepAngle) && ok;
  return path.CloseFigure() && ok;
}

bool AddTopRoundedShape(gfx::Path& path, float x, float y, float w, float h, float d) {
  bool ok = path.AddLine(x, y + h, x, y + d);
  ok = path.AddArc(RectF{x, y, d, d}, 180, 90) && ok;
  ok = path.AddLine(x + d, y, x + w - d, y) && ok;
  ok = path.AddArc(RectF{x + w - d, y, d, d}, 270, 90) && ok;
  return path.AddLine(x + w, y + d, x + w, y + h) && ok;
}

bool AddTopRightRoundedShape(gfx::Path& path, float x, float y, float w, float h, float d) {
  bool ok = path.AddLine(x, y + h, x, y);
  ok = path.AddLine(x, y, x + w - d, y) && ok;
  ok = path.AddArc(RectF{x + w - d, y, d, d}, 270, 90) && ok;
  return path.AddLine(x + w, y + d, x + w, y + h) && ok;
}

void DrawOutlinedText(gfx::Graphics& g, const Text& text, RectF rect, Colour textColour,
                      Colour outlineColour, float offset, const Text& face, int style,
                      float size, int alignment, int lineAlignment) {
  if (!(rect.width > 0 && rect.height > 0)) return;
  TextTools tools(face, style, size, alignment, lineAlignment);
  const gfx::SolidBrush outline(ToArgb(outlineColour, 150, true));
  const RectF shifted[] = {
      {rect.x + offset, rect.y, rect.width, rect.height},
      {rect.x - offset, rect.y, rect.width, rect.height},
      {rect.x, rect.y + offset, rect.width, rect.height},
      {rect.x, rect.y - offset, rect.width, rect.height},
  };
  for (const RectF& r : shifted) g.DrawString(text, tools.font, r, tools.format, outline);
  g.DrawString(text, tools.font, rect, tools.format, gfx::SolidBrush(ToArgb(textColour)));
}

void DrawGlowText(gfx::Graphics& g, const Text& text, RectF rect, Colour textColour,
                  Colour glowColour, int d, const Text& face, int style, float size,
                  int alignment, int lineAlignment) {
  // Whole pixels, truncated; a NaN or negative size falls out here too.
  const int w = rect.width >= 1 && rect.width < 1e6f ? static_cast<int>(rect.width) : 0;
  const int h = rect.height >= 1 && rect.height < 1e6f ? static_cast<int>(rect.height) : 0;
  if (d <= 0 || w / d == 0 || h / d == 0) return;
  TextTools tools(face, style, size, alignment, lineAlignment);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float half = d / 2.0f;

  gfx::Bitmap sharp(w, h);
  {
    gfx::Graphics ga = gfx::Graphics::FromImage(sharp);
    ga.SetSmoothingMode(gfx::kSmoothingAntiAlias);
    ga.SetCompositingQuality(gfx::kCompositingGammaCorrected);
    ga.SetInterpolationMode(gfx::kInterpolationHighQualityBicubic);
    ga.SetPixelOffsetMode(gfx::kPixelOffsetHalf);
    ga.DrawString(text, tools.font, RectF{half, half, fw + half, fh + half}, tools.format,
                  gfx::SolidBrush(ToArgb(glowColour)));
  }
  // Shrinking and blowing up again is the blur.
  gfx::Bitmap small(w / d, h / d);
  {
    gfx::Graphics gb = gfx::Graphics::FromImage(small);
    gb.SetInterpolationMode(gfx::kInterpolationHighQualityBicubic);
    gb.SetCompositingQuality(gfx::kCompositingHighQuality);
    gb.SetPixelOffsetMode(gfx::kPixelOffsetHalf);
    gb.DrawImage(sharp, RectF{0, 0, static_cast<float>(w / d), static_cast<float>(h / d)});
  }
  sharp = gfx::Bitmap();
  gfx::Bitmap glow(w, h);
  {
    gfx::Graphics ga = gfx::Graphics::FromImage(glow);
    ga.SetCompositingQuality(gfx::kCompositingGammaCorrected);
    ga.SetInterpolationMode(gfx::kInterpolationHighQualityBicubic);
    ga.SetSmoothingMode(gfx::kSmoothingAntiAlias);
    ga.DrawImage(small, RectF{0, 0, fw, fh});
    small = gfx::Bitmap();
    const gfx::SolidBrush faint(ToArgb(glowColour, 60, true));
    const float top = 0.7f * d;
    const gfx::PointF corners[] = {
        {half - 1, top}, {half + 1, top}, {half, top - 1}, {half, top + 1}};
    for (const gfx::PointF& c : corners)
      ga.DrawString(text, tools.font, RectF{c.x, c.y, fw, fh}, tools.format, faint);
  }
  g.SetSmoothingMode(gfx::kSmoothingAntiAlias);
  g.DrawImage(glow, rect.x - half, rect.y - 0.6f * d);
  g.DrawString(text, tools.font, RectF{rect.x, rect.y, fw, fh}, tools.format,
               gfx::SolidBrush(ToArgb(textColour)));
}

void DrawPictureLayer(gfx::Graphics& g, const Bytes& picture, int mode, int clientWidth,
                      int clientHeight) {
  if (mode < 0 || mode > 4) return;
  gfx::Image source = gfx::Image::FromBytes(picture);
  const int pw = source.Width(), ph = source.Height();
  if (pw <= 0 || ph <= 0) return;
  const RectF place = PicturePlacement(mode, clientWidth, clientHeight, pw, ph);
  if (mode == 4) {
    const gfx::Bitmap strip = LayoutStrip(source, clientWidth);
    if (strip) g.DrawImage(strip, place);
  } else {
    g.DrawImage(source, place);
  }
}

void DrawBackgroundLayers(gfx::Graphics& g, int clientWidth, int clientHeight, Colour fill,
                          const Bytes& picture, int mode, bool captionGloss, int captionHeight) {
  if (clientWidth <= 0 || clientHeight <= 0) return;
  const float cw = static_cast<float>(clientWidth), chh = static_cast<float>(clientHeight);
  // Left magenta outside the rounded outline, where the window region cuts.
  g.Clear(kMagenta);
  gfx::Path outline;
  AddRoundRect(outline, 0, 0, cw, chh, 4);
  g.SetClip(outline);
  g.FillPath(gfx::SolidBrush(ToArgb(fill)), outline);
  if (!picture.empty()) DrawPictureLayer(g, picture, mode, clientWidth, clientHeight);
  if (captionGloss && captionHeight > 0) {
    const float top = static_cast<float>(captionHeight);
    g.FillRectangle(
        gfx::LinearGradientBrush({0, 0}, {0, top}, ToArgb(0xFFFFFF, 150, true), kTransparentWhite),
        RectF{0, 0, cw, top});
  }
}

void SetRoundRegion(HWND hwnd) {
  SetWindowRgn(hwnd, nullptr, FALSE);
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client;
  if (!GetClientRect(hwnd, &client)) return;
  UniqueRegion region(CreateRoundRectRgn(0, 0, client.right + 1, client.bottom + 1, 5, 5));
  // On success the window owns the region.
  if (region && SetWindowRgn(hwnd, region.get(), TRUE)) region.release();
}

Text ClassNameOf(HWND hwnd) {
  char name[256];
  const int n = GetClassNameA(hwnd, name, sizeof name);
  return n > 0 ? Text(name, static_cast<size_t>(n)) : Text();
}

namespace {

struct ClipTarget {
  HWND parent;
  HDC dc;
};

BOOL CALLBACK ExcludeChild(HWND child, LPARAM param) {
  const auto* target = reinterpret_cast<const ClipTarget*>(param);
  if (!IsWindowVisible(child)) return TRUE;
  if (GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_TRANSPARENT) return TRUE;
  RECT r;
  if (!GetWindowRect(child, &r)) return TRUE;
  MapWindowPoints(HWND_DESKTOP, target->parent, reinterpret_cast<POINT*>(&r), 2);
  ExcludeClipRect(target->dc, r.left, r.top, r.right, r.bottom);
  return TRUE;
}

}  // namespace

ChildClippedDc::ChildClippedDc(HWND hwnd, HDC given) : hwnd_(hwnd) {
  if (given) {
    dc_ = given;
    savedState_ = SaveDC(given);
  } else if (hwnd) {
    dc_ = GetDC(hwnd);
    owned_ = dc_ != nullptr;
  }
  if (!dc_ || !hwnd) return;
  ClipTarget target{hwnd, dc_};
  EnumChildWindows(hwnd, ExcludeChild, reinterpret_cast<LPARAM>(&target));
}

ChildClippedDc::~ChildClippedDc() {
  if (owned_)
    ReleaseDC(hwnd_, dc_);
  else if (dc_ && savedState_ > 0)
    RestoreDC(dc_, savedState_);
}

ChildClippedDc::ChildClippedDc(ChildClippedDc&& other) noexcept
    : hwnd_(other.hwnd_),
      dc_(std::exchange(other.dc_, nullptr)),
      owned_(std::exchange(other.owned_, false)),
      savedState_(std::exchange(other.savedState_, 0)) {}

void InvalidateChildren(HWND hwnd) {
  if (!hwnd) return;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (IsWindowVisible(child)) InvalidateRect(child, nullptr, TRUE);
}

bool Canvas::Create(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  if (!dc_) {
    dc_.reset(CreateCompatibleDC(nullptr));
    if (!dc_) return false;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) return false;
  HGDIOBJ out = SelectObject(dc_.get(), bitmap.get());
  if (!out || out == HGDI_ERROR) return false;
  // The DC's own first bitmap goes back in before the DC is deleted; a
  // bitmap of ours that comes out is deleted by the reset below.
  if (!oldBitmap_) oldBitmap_ = out;
  bitmap_ = std::move(bitmap);
  bits_ = bits;
  width_ = width;
  height_ = height;
  return true;
}

void Canvas::Reset() {
  if (dc_ && oldBitmap_) SelectObject(dc_.get(), oldBitmap_);
  oldBitmap_ = nullptr;
  bitmap_.reset();
  dc_.reset();
  bits_ = nullptr;
  width_ = height_ = 0;
}

CanvasGraphics::CanvasGraphics(const Canvas& canvas)
    : pixels_(gfx::Bitmap::OverPixels(canvas.width(), canvas.height(), canvas.width() * 4,
                                      canvas.bits())),
      graphics_(gfx::Graphics::FromImage(pixels_)) {
  GdiFlush();
}

void CanvasGraphics::Flush() {
  if (graphics_) Gdiplus::DllExports::GdipFlush(graphics_.native(), Gdiplus::FlushIntentionSync);
}

namespace {

struct LayerKey {
  std::uint64_t pictureHash = 0;
  std::size_t pictureSize = 0;
  int width = 0, height = 0, mode = 0, captionHeight = 0;
  Colour fill = 0;
  bool gloss = false;
  bool operator==(const LayerKey& o) const {
    return pictureHash == o.pictureHash && pictureSize == o.pictureSize && width == o.width &&
           height == o.height && mode == o.mode && captionHeight == o.captionHeight &&
           fill == o.fill && gloss == o.gloss;
  }
};

struct Layer {
  LayerKey key;
  Canvas canvas;
};

std::uint64_t Fnv1a(const Bytes& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// A window or two of each size the client opens.
constexpr std::size_t kKeptLayers = 4;

}  // namespace

void DrawBackgroundCached(HDC dc, int clientWidth, int clientHeight, Colour fill,
                          const Bytes& picture, int mode, bool captionGloss, int captionHeight) {
  if (!dc || clientWidth <= 0 || clientHeight <= 0) return;
  static std::vector<std::unique_ptr<Layer>> layers;  // most recent first
  const LayerKey key{Fnv1a(picture), picture.size(), clientWidth,  clientHeight,
                     mode,           captionHeight,  fill,         captionGloss};
  auto found = std::find_if(layers.begin(), layers.end(),
                            [&](const std::unique_ptr<Layer>& l) { return l->key == key; });
  if (found == layers.end()) {
    auto layer = std::make_unique<Layer>();
    layer->key = key;
    if (!layer->canvas.Create(clientWidth, clientHeight)) return;
    {
      CanvasGraphics g(layer->canvas);
      DrawBackgroundLayers(g.get(), clientWidth, clientHeight, fill, picture, mode, captionGloss,
                           captionHeight);
      g.Flush();
    }
    if (layers.size() >= kKeptLayers) layers.pop_back();
    layers.insert(layers.begin(), std::move(layer));
    found = layers.begin();
  } else if (found != layers.begin()) {
    std::rotate(layers.begin(), found, found + 1);
    found = layers.begin();
  }
  BitBlt(dc, 0, 0, clientWidth, clientHeight, (*found)->canvas.dc(), 0, 0, SRCCOPY);
}

}  // namespace skin
