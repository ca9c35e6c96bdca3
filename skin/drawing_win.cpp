#include "drawing_win.h"

#include "gdiplus_win.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdint>
#include <memory>
#include <random>
#include <system_error>
#include <thread>
#include <vector>
#include <utility>

namespace skin {

namespace {

constexpr Argb kMagenta = 0xFFFF00FF;
constexpr Argb kTransparentWhite = 0x00FFFFFF;

template <typename Pixels>
Colour AverageOf(const Pixels& bitmap, int samples) {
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

void DrawOutlinedText(gfx::Graphics& g, const std::wstring& text, RectF rect, Colour textColour,
                      Colour outlineColour, float offset, const gfx::Font& font,
                      const gfx::StringFormat& format) {
  if (!(rect.width > 0 && rect.height > 0)) return;
  const gfx::SolidBrush outline(ToArgb(outlineColour, 150, true));
  const RectF shifted[] = {
      {rect.x + offset, rect.y, rect.width, rect.height},
      {rect.x - offset, rect.y, rect.width, rect.height},
      {rect.x, rect.y + offset, rect.width, rect.height},
      {rect.x, rect.y - offset, rect.width, rect.height},
  };
  for (const RectF& r : shifted) g.DrawString(text, font, r, format, outline);
  g.DrawString(text, font, rect, format, gfx::SolidBrush(ToArgb(textColour)));
}

void DrawOutlinedText(gfx::Graphics& g, const Text& text, RectF rect, Colour textColour,
                      Colour outlineColour, float offset, const Text& face, int style,
                      float size, int alignment, int lineAlignment) {
  if (!(rect.width > 0 && rect.height > 0)) return;
  TextTools tools(face, style, size, alignment, lineAlignment);
  DrawOutlinedText(g, gfx::Wide(text), rect, textColour, outlineColour, offset, tools.font,
                   tools.format);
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

// Leaves the parent's children out of the DC's clip. A child's own children
// lie inside it, clipped to it: only those of a transparent one count.
void ExcludeChildren(const ClipTarget& target, HWND parent) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    if (GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_TRANSPARENT) {
      ExcludeChildren(target, child);
      continue;
    }
    RECT r;
    if (!GetWindowRect(child, &r)) continue;
    MapWindowPoints(HWND_DESKTOP, target.parent, reinterpret_cast<POINT*>(&r), 2);
    ExcludeClipRect(target.dc, r.left, r.top, r.right, r.bottom);
  }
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
  ExcludeChildren(ClipTarget{hwnd, dc_}, hwnd);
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

namespace {

Rect Within(const Canvas& canvas, Rect area) {
  area.left = std::max(area.left, 0);
  area.top = std::max(area.top, 0);
  area.right = std::min(area.right, canvas.width());
  area.bottom = std::min(area.bottom, canvas.height());
  return area;
}

void* AreaBits(const Canvas& canvas, const Rect& area) {
  if (area.width() <= 0 || area.height() <= 0 || !canvas.bits()) return nullptr;
  return static_cast<std::uint32_t*>(canvas.bits()) +
         static_cast<std::size_t>(area.top) * canvas.width() + area.left;
}

}  // namespace

CanvasGraphics::CanvasGraphics(const Canvas& canvas, Rect area)
    : pixels_(gfx::Bitmap::OverPixels(Within(canvas, area).width(),
                                      Within(canvas, area).height(), canvas.width() * 4,
                                      AreaBits(canvas, Within(canvas, area)))),
      graphics_(gfx::Graphics::FromImage(pixels_)) {
  const Rect a = Within(canvas, area);
  if (graphics_)
    Gdiplus::DllExports::GdipTranslateWorldTransform(graphics_.native(), static_cast<float>(-a.left),
                                                     static_cast<float>(-a.top),
                                                     Gdiplus::MatrixOrderPrepend);
  GdiFlush();
}

void CanvasGraphics::Flush() {
  if (graphics_) Gdiplus::DllExports::GdipFlush(graphics_.native(), Gdiplus::FlushIntentionSync);
}

namespace {

struct LayerKey {
  std::uint32_t generation = 0;  // 0: no picture
  int width = 0, height = 0, mode = 0, captionHeight = 0;
  Colour fill = 0;
  bool gloss = false;
  bool operator==(const LayerKey& o) const {
    return generation == o.generation && width == o.width && height == o.height &&
           mode == o.mode && captionHeight == o.captionHeight && fill == o.fill &&
           gloss == o.gloss;
  }
};

struct Layer {
  LayerKey key;
  Canvas canvas;
};

// A window or two of each size the client opens.
constexpr std::size_t kKeptLayers = 4;
std::vector<std::unique_ptr<Layer>>& Layers() {  // most recent first
  static std::vector<std::unique_ptr<Layer>> layers;
  return layers;
}

std::uint32_t* Row(const Canvas& c, int y) {
  return static_cast<std::uint32_t*>(c.bits()) + static_cast<std::size_t>(y) * c.width();
}

// Copies w x h pixels from (sx, sy) of the source to (dx, dy) of the
// target, premultiplied source over the target; the part outside either
// is left out.
void Compose(const Canvas& target, int dx, int dy, const Canvas& source, int sx, int sy, int w,
             int h, bool opaque) {
  if (dx < 0) w += dx, sx -= dx, dx = 0;
  if (dy < 0) h += dy, sy -= dy, dy = 0;
  if (sx < 0) w += sx, dx -= sx, sx = 0;
  if (sy < 0) h += sy, dy -= sy, sy = 0;
  w = std::min({w, target.width() - dx, source.width() - sx});
  h = std::min({h, target.height() - dy, source.height() - sy});
  if (w <= 0 || h <= 0) return;
  for (int y = 0; y < h; ++y) {
    std::uint32_t* to = Row(target, dy + y) + dx;
    const std::uint32_t* from = Row(source, sy + y) + sx;
    if (opaque) {
      std::memcpy(to, from, static_cast<std::size_t>(w) * 4);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      const std::uint32_t s = from[x], a = s >> 24;
      if (a == 255) {
        to[x] = s;
      } else if (a != 0 || (s & 0xFFFFFF)) {
        const std::uint32_t d = to[x], keep = 255 - a;
        std::uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          const std::uint32_t c = ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * keep + 127) / 255;
          out |= std::min<std::uint32_t>(c, 255) << shift;
        }
        to[x] = out;
      }
    }
  }
}

// The picture stretched over the whole target, premultiplied over what is
// there, bilinear as the graphics library's default: target pixel (x, y)
// samples the source at (x * pw / cw, y * ph / ch) between its four
// neighbours; a neighbour past the picture's edge is transparent.
void Stretch(const Canvas& target, const Canvas& source) {
  const int cw = target.width(), ch = target.height();
  const int pw = source.width(), ph = source.height();
  struct Tap {
    int low, high;  // high is -1 past the edge
    std::uint32_t weight;  // of high, 0 ... 255
    bool inside;
  };
  auto taps = [](int n, int size) {
    std::vector<Tap> t(static_cast<std::size_t>(n));
    const float step = static_cast<float>(size) / static_cast<float>(n);
    float at = 0;  // accumulated as the library does
    for (Tap& tap : t) {
      tap.inside = at >= 0 && at < static_cast<float>(size);
      tap.low = static_cast<int>(at);
      const int high = at - static_cast<float>(tap.low) > 0 ? tap.low + 1 : tap.low;
      tap.high = high < size ? high : -1;
      tap.weight = static_cast<std::uint32_t>((at - static_cast<float>(tap.low)) * 255.0f + 0.5f);
      at += step;
    }
    return t;
  };
  const std::vector<Tap> xs = taps(cw, pw), ys = taps(ch, ph);
  // (a * (255 - w) + b * w + 127) / 255 for each byte, two at a time:
  // (y + 1 + y / 256) / 256 is y / 255 for every y that occurs here.
  auto mix = [](std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t v = 255 - w;
    std::uint32_t rb = (a & 0xFF00FF) * v + (b & 0xFF00FF) * w + 0x7F007F;
    std::uint32_t ag = ((a >> 8) & 0xFF00FF) * v + ((b >> 8) & 0xFF00FF) * w + 0x7F007F;
    rb = ((rb + 0x10001 + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    ag = ((ag + 0x10001 + ((ag >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    return rb | ag << 8;
  };
  std::vector<std::uint32_t> top(static_cast<std::size_t>(cw)), bottom(top.size());
  auto resampleRow = [&](int y, std::vector<std::uint32_t>& out) {
    const std::uint32_t* row = y >= 0 ? Row(source, y) : nullptr;
    for (int x = 0; x < cw; ++x) {
      const Tap& t = xs[static_cast<std::size_t>(x)];
      if (!row) {
        out[static_cast<std::size_t>(x)] = 0;
        continue;
      }
      const std::uint32_t a = row[t.low], b = t.high >= 0 ? row[t.high] : 0;
      out[static_cast<std::size_t>(x)] = t.weight == 0 ? a : mix(a, b, t.weight);
    }
  };
  int topRow = -2, bottomRow = -2;
  for (int y = 0; y < ch; ++y) {
    const Tap& ty = ys[static_cast<std::size_t>(y)];
    if (!ty.inside) continue;
    if (ty.low != topRow) {
      if (ty.low == bottomRow) {
        top.swap(bottom);
        std::swap(topRow, bottomRow);
      } else {
        resampleRow(ty.low, top);
        topRow = ty.low;
      }
    }
    const bool blendRows = ty.weight != 0;
    if (blendRows && ty.high != bottomRow) {
      resampleRow(ty.high, bottom);
      bottomRow = ty.high;
    }
    std::uint32_t* to = Row(target, y);
    for (int x = 0; x < cw; ++x) {
      if (!xs[static_cast<std::size_t>(x)].inside) continue;
      const std::uint32_t s = blendRows ? mix(top[static_cast<std::size_t>(x)],
                                              bottom[static_cast<std::size_t>(x)], ty.weight)
                                        : top[static_cast<std::size_t>(x)];
      const std::uint32_t a = s >> 24;
      if (a == 255) {
        to[x] = s & 0xFFFFFF;
      } else {
        std::uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          const std::uint32_t c = ((s >> shift) & 0xFF) + (((to[x] >> shift) & 0xFF) * (255 - a) + 127) / 255;
          out |= std::min<std::uint32_t>(c, 255) << shift;
        }
        to[x] = out;
      }
    }
  }
}

// The picture over the whole target by nearest pixels: a tenth of the
// bilinear's time, for frames that show only while the size moves.
void StretchNearest(const Canvas& target, const Canvas& source) {
  const int cw = target.width(), ch = target.height();
  const int pw = source.width(), ph = source.height();
  if (cw <= 0 || ch <= 0 || pw <= 0 || ph <= 0) return;
  std::vector<int> xs(static_cast<std::size_t>(cw));
  for (int x = 0; x < cw; ++x)
    xs[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<std::int64_t>(x) * pw / cw);
  int previous = -1;
  for (int y = 0; y < ch; ++y) {
    const int sy = static_cast<int>(static_cast<std::int64_t>(y) * ph / ch);
    std::uint32_t* to = Row(target, y);
    if (sy == previous) {
      std::memcpy(to, Row(target, y - 1), static_cast<std::size_t>(cw) * 4);
      continue;
    }
    const std::uint32_t* from = Row(source, sy);
    for (int x = 0; x < cw; ++x) to[x] = from[xs[static_cast<std::size_t>(x)]] & 0xFFFFFF;
    previous = sy;
  }
}

// Mode 4's strip at least `width` wide: picture, mirror, picture, ...
const Canvas* StripOf(const DecodedPicture& picture, int width) {
  Canvas& strip = picture.strip;
  if (strip.width() >= width) return &strip;
  const int pw = picture.pixels.width(), ph = picture.pixels.height();
  const std::vector<StripCopy> copies =
      StripCopies(std::max(width, GetSystemMetrics(SM_CXSCREEN)), pw);
  if (copies.empty()) return nullptr;
  const int sw = copies.back().x + pw;
  if (!strip.Create(sw, ph)) return nullptr;
  for (int y = 0; y < ph; ++y) {
    const std::uint32_t* from = Row(picture.pixels, y);
    std::uint32_t* to = Row(strip, y);
    for (const StripCopy& copy : copies)
      for (int x = 0; x < pw; ++x) to[copy.x + x] = from[copy.mirrored ? pw - 1 - x : x];
  }
  return &strip;
}

// The rounded outline's corners depend on the nearest corner only: one
// small rendering of the clip shows which pixels of every corner it cuts.
constexpr int kMaskSize = 16;
const std::vector<bool>& CutByOutline() {
  static const std::vector<bool> cut = [] {
    std::vector<bool> mask(kMaskSize * kMaskSize, false);
    Canvas c;
    if (!c.Create(kMaskSize, kMaskSize)) return mask;
    std::memset(c.bits(), 0, kMaskSize * kMaskSize * 4);
    {
      CanvasGraphics g(c);
      gfx::Path outline;
      AddRoundRect(outline, 0, 0, kMaskSize, kMaskSize, 4);
      g.get().SetClip(outline);
      g.get().FillRectangle(gfx::SolidBrush(0xFFFFFFFF), RectF{0, 0, kMaskSize, kMaskSize});
      g.Flush();
    }
    for (int y = 0; y < kMaskSize; ++y)
      for (int x = 0; x < kMaskSize; ++x) mask[y * kMaskSize + x] = (Row(c, y)[x] & 0xFFFFFF) == 0;
    return mask;
  }();
  return cut;
}

}  // namespace

void CutCorners(const Canvas& c) {
  if (c.width() < kMaskSize || c.height() < kMaskSize || !c.bits()) return;
  const std::vector<bool>& cut = CutByOutline();
  const int w = c.width(), h = c.height(), half = kMaskSize / 2;
  for (int my = 0; my < kMaskSize; ++my) {
    const int y = my < half ? my : h - (kMaskSize - my);
    for (int mx = 0; mx < kMaskSize; ++mx) {
      if (!cut[my * kMaskSize + mx]) continue;
      const int x = mx < half ? mx : w - (kMaskSize - mx);
      Row(c, y)[x] = kMagenta & 0xFFFFFF;
    }
  }
}

bool BuildLayer(const Canvas& c, Colour fill, const DecodedPicture* picture, int mode,
                bool gloss, int captionHeight, bool quick) {
  const int cw = c.width(), ch = c.height();
  // Small areas take the drawing the outline was made for.
  if (cw < kMaskSize || ch < kMaskSize) {
    CanvasGraphics g(c);
    const Bytes none;
    DrawBackgroundLayers(g.get(), cw, ch, fill, none, mode, gloss, captionHeight);
    const Canvas* p = !picture ? nullptr : mode == 4 ? StripOf(*picture, cw) : &picture->pixels;
    if (p && mode >= 0 && mode <= 4) {
      const int pw = mode == 4 ? std::min(cw, p->width()) : p->width(), ph = p->height();
      const gfx::Bitmap source = gfx::Bitmap::OverPixels(pw, ph, p->width() * 4, p->bits(), true);
      g.get().DrawImage(source, PicturePlacement(mode, cw, ch, pw, ph));
    }
    g.Flush();
    return true;
  }
  const std::uint32_t fillPixel = ToArgb(fill) & 0xFFFFFF;  // the pixels' own order
  for (int y = 0; y < ch; ++y) std::fill_n(Row(c, y), cw, fillPixel);
  if (picture && mode >= 0 && mode <= 4) {
    const Canvas& p = picture->pixels;
    const int pw = p.width(), ph = p.height();
    const RectF place = PicturePlacement(mode, cw, ch, pw, ph);
    if (mode == 3) {
      if (quick && picture->opaque) {
        StretchNearest(c, p);
      } else {
        Stretch(c, p);
      }
    } else if (mode == 4) {
      if (const Canvas* strip = StripOf(*picture, cw))
        Compose(c, 0, 0, *strip, 0, 0, cw, ph, picture->opaque);
    } else {
      Compose(c, static_cast<int>(place.x), static_cast<int>(place.y), p, 0, 0, pw, ph,
              picture->opaque);
    }
  }
  if (gloss && captionHeight > 0) {
    CanvasGraphics g(c);
    const float top = static_cast<float>(captionHeight);
    g.get().FillRectangle(
        gfx::LinearGradientBrush({0, 0}, {0, top}, ToArgb(0xFFFFFF, 150, true), kTransparentWhite),
        RectF{0, 0, static_cast<float>(cw), top});
    g.Flush();
  }
  if (!quick) CutCorners(c);
  return true;
}

namespace {

// A decode started ahead on a thread of its own, for the bytes it holds.
struct DecodeAheadState {
  Bytes bytes;
  SharedPicture picture;
  std::thread worker;
  ~DecodeAheadState() {
    if (worker.joinable()) worker.join();
  }
};
DecodeAheadState& Ahead() {
  static DecodeAheadState state;
  return state;
}

SharedPicture DecodeNow(const Bytes& bytes) {
  static std::atomic<std::uint32_t> generations{0};
  gfx::Bitmap decoded = gfx::Bitmap::FromBytes(bytes);
  const int w = decoded.Width(), h = decoded.Height();
  if (w <= 0 || h <= 0) return nullptr;
  auto picture = std::make_shared<DecodedPicture>();
  if (!picture->pixels.Create(w, h)) return nullptr;
  Gdiplus::Rect all(0, 0, w, h);
  Gdiplus::BitmapData data{};
  auto* native = static_cast<Gdiplus::GpBitmap*>(decoded.native());
  if (Gdiplus::DllExports::GdipBitmapLockBits(native, &all, Gdiplus::ImageLockModeRead,
                                              PixelFormat32bppPARGB, &data) != Gdiplus::Ok)
    return nullptr;
  bool opaque = true;
  for (int y = 0; y < h; ++y) {
    const auto* from = static_cast<const std::uint32_t*>(data.Scan0) +
                       static_cast<std::ptrdiff_t>(y) * data.Stride / 4;
    std::uint32_t* to = Row(picture->pixels, y);
    std::memcpy(to, from, static_cast<std::size_t>(w) * 4);
    for (int x = 0; x < w && opaque; ++x) opaque = (to[x] >> 24) == 255;
  }
  Gdiplus::DllExports::GdipBitmapUnlockBits(native, &data);
  picture->opaque = opaque;
  std::uint32_t generation = ++generations;
  if (generation == 0) generation = ++generations;  // 0 stands for no picture
  picture->generation = generation;
  return picture;
}

}  // namespace

void DecodeAhead(const Bytes& bytes) {
  DecodeAheadState& ahead = Ahead();
  ForgetDecodeAhead();
  ahead.bytes = bytes;
  try {
    ahead.worker = std::thread([&ahead] { ahead.picture = DecodeNow(ahead.bytes); });
  } catch (const std::system_error&) {
    ahead.bytes.clear();  // decoded when asked for, then
  }
}

void ForgetDecodeAhead() {
  DecodeAheadState& ahead = Ahead();
  if (ahead.worker.joinable()) ahead.worker.join();
  ahead.bytes.clear();
  ahead.picture.reset();
}

SharedPicture DecodePicture(const Bytes& bytes) {
  DecodeAheadState& ahead = Ahead();
  if (ahead.worker.joinable() && !bytes.empty() && ahead.bytes == bytes) {
    ahead.worker.join();
    SharedPicture picture = std::move(ahead.picture);
    ForgetDecodeAhead();
    // A thread without what the decoder needs fails where this one may not.
    return picture ? picture : DecodeNow(bytes);
  }
  return DecodeNow(bytes);
}

namespace {

struct DecodedPixels {
  const Canvas& c;
  int Width() const { return c.width(); }
  int Height() const { return c.height(); }
  Argb GetPixel(int x, int y) const { return Row(c, y)[x]; }
};

}  // namespace

Colour AverageColour(const DecodedPicture& picture, int samples) {
  return AverageOf(DecodedPixels{picture.pixels}, samples);
}

void DrawBackgroundCached(HDC dc, int clientWidth, int clientHeight, Colour fill,
                          const DecodedPicture* picture, int mode, bool captionGloss,
                          int captionHeight) {
  if (!dc || clientWidth <= 0 || clientHeight <= 0) return;
  auto& layers = Layers();
  const LayerKey key{picture ? picture->generation : 0u, clientWidth, clientHeight, mode,
                     captionHeight, fill, captionGloss};
  auto found = std::find_if(layers.begin(), layers.end(),
                            [&](const std::unique_ptr<Layer>& l) { return l->key == key; });
  if (found == layers.end()) {
    // The oldest layer's bitmap is taken over when it has the size.
    std::unique_ptr<Layer> layer;
    if (layers.size() >= kKeptLayers) {
      layer = std::move(layers.back());
      layers.pop_back();
    } else {
      layer = std::make_unique<Layer>();
    }
    layer->key = key;
    if (!layer->canvas.Ensure(clientWidth, clientHeight) ||
        !BuildLayer(layer->canvas, fill, picture, mode, captionGloss, captionHeight, false))
      return;
    layers.insert(layers.begin(), std::move(layer));
    found = layers.begin();
  } else if (found != layers.begin()) {
    std::rotate(layers.begin(), found, found + 1);
    found = layers.begin();
  }
  BitBlt(dc, 0, 0, clientWidth, clientHeight, (*found)->canvas.dc(), 0, 0, SRCCOPY);
}

void ReleaseBackgroundLayers() { Layers().clear(); }

void LaidDrawing::FindRuns() {
  const int w = dark.width(), h = dark.height();
  if (!dark.bits() || !light.bits() || light.width() != w || light.height() != h) return;
  // differs[i]: column (row) i is not the one before it, in either picture.
  std::vector<bool> columnDiffers(static_cast<std::size_t>(w)), rowDiffers(static_cast<std::size_t>(h));
  for (const Canvas* c : {&dark, &light}) {
    for (int y = 0; y < h; ++y) {
      const std::uint32_t* row = Row(*c, y);
      const std::uint32_t* above = y > 0 ? Row(*c, y - 1) : row;
      for (int x = 1; x < w; ++x)
        if (row[x] != row[x - 1]) columnDiffers[static_cast<std::size_t>(x)] = true;
      if (y > 0 && std::memcmp(row, above, static_cast<std::size_t>(w) * 4) != 0)
        rowDiffers[static_cast<std::size_t>(y)] = true;
    }
  }
  auto longestRun = [](const std::vector<bool>& differs, int& from, int& to) {
    const int n = static_cast<int>(differs.size());
    from = to = n / 2;
    for (int start = 0; start < n;) {
      int end = start + 1;
      while (end < n && !differs[static_cast<std::size_t>(end)]) ++end;
      if (end - start > to - from) from = start, to = end;
      start = end;
    }
  };
  longestRun(columnDiffers, columnsFrom, columnsTo);
  longestRun(rowDiffers, rowsFrom, rowsTo);
}

void LayAnchored(const Canvas& target, const LaidDrawing& drawing) {
  const Canvas &dark = drawing.dark, &light = drawing.light;
  const int w = target.width(), h = target.height();
  const int w0 = dark.width(), h0 = dark.height();
  if (!target.bits() || !dark.bits() || !light.bits() || w0 <= 0 || h0 <= 0 ||
      light.width() != w0 || light.height() != h0)
    return;
  // Where a target pixel takes its source from, along one axis: the far
  // part wins where a smaller target has no room for both.
  auto source = [](int t, int size, int size0, int from, int to) {
    from = std::clamp(from, 0, size0 - 1);
    to = std::clamp(to, from, size0);
    if (t >= size - (size0 - to)) return t - (size - size0);
    return std::min(t, from);
  };
  std::vector<int> xs(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x)
    xs[static_cast<std::size_t>(x)] = source(x, w, w0, drawing.columnsFrom, drawing.columnsTo);
  for (int y = 0; y < h; ++y) {
    const int sy = source(y, h, h0, drawing.rowsFrom, drawing.rowsTo);
    const std::uint32_t* over = Row(dark, sy);
    const std::uint32_t* under = Row(light, sy);
    std::uint32_t* to = Row(target, y);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t d = over[xs[static_cast<std::size_t>(x)]] & 0xFFFFFF;
      const std::uint32_t l = under[xs[static_cast<std::size_t>(x)]] & 0xFFFFFF;
      if (d == 0 && l == 0xFFFFFF) continue;  // nothing drawn here
      std::uint32_t out = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t dc = (d >> shift) & 0xFF, lc = (l >> shift) & 0xFF;
        const std::uint32_t tc = (to[x] >> shift) & 0xFF;
        const std::uint32_t c = dc + (lc > dc ? (tc * (lc - dc) + 127) / 255 : 0);
        out |= std::min<std::uint32_t>(c, 255) << shift;
      }
      to[x] = out;
    }
  }
}

}  // namespace skin
