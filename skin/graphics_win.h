// A thin object layer over the GDI+ flat API: one move-only class per kind
// of native object, only the operations the skin engine uses. Every flat
// call leaves its status in one process-wide value (LastStatus); creating,
// setting and drawing return true exactly when that status is Ok. A failed
// create leaves the object empty, and every later call on it fails in turn
// without drawing anything. GDI+ must be started before any of these is
// made and shut down only after the last is gone.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "geometry.h"
#include "owners_win.h"
#include "text.h"

struct IStream;
namespace Gdiplus {
class GpGraphics;
class GpPath;
class GpBrush;
class GpPen;
class GpFont;
class GpStringFormat;
class GpImage;
}  // namespace Gdiplus

namespace gfx {

using skin::Argb;
using skin::RectF;

struct PointF {
  float x = 0, y = 0;
};

// The status of the last flat call (0 is Ok).
int LastStatus();

// Constants of the flat API that the skin engine passes.
enum : int {
  kSmoothingAntiAlias = 4,
  kInterpolationHighQualityBicubic = 7,
  kCompositingHighQuality = 2,
  kCompositingGammaCorrected = 3,
  kPixelOffsetHalf = 3,
  kUnitWorld = 0,
  kUnitPixel = 2,
  kStyleRegular = 0,
  kStyleBold = 1,
  kAlignNear = 0,
  kAlignCenter = 1,
  kAlignFar = 2,
  kRotateNoneFlipX = 4,
};

class Path {
 public:
  Path();
  ~Path();
  Path(Path&& other) noexcept;
  Path& operator=(Path&& other) noexcept;
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;

  bool AddLine(float x1, float y1, float x2, float y2);
  bool AddArc(RectF box, float startAngle, float sweepAngle);
  bool AddRectangle(RectF rect);
  bool CloseFigure();
  bool Reset();  // empties the path
  Gdiplus::GpPath* native() const { return path_; }

 private:
  Gdiplus::GpPath* path_ = nullptr;
};

class Brush {
 public:
  ~Brush();
  Brush(Brush&& other) noexcept;
  Brush& operator=(Brush&& other) noexcept;
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;
  Gdiplus::GpBrush* native() const { return brush_; }

 protected:
  Brush() = default;
  Gdiplus::GpBrush* brush_ = nullptr;
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(Argb colour);
};

// Tiled along the line from a to b.
class LinearGradientBrush : public Brush {
 public:
  LinearGradientBrush(PointF a, PointF b, Argb colourA, Argb colourB);
};

class Pen {
 public:
  Pen(Argb colour, float width);
  Pen(const Brush& brush, float width);
  ~Pen();
  Pen(Pen&& other) noexcept;
  Pen& operator=(Pen&& other) noexcept;
  Pen(const Pen&) = delete;
  Pen& operator=(const Pen&) = delete;
  Gdiplus::GpPen* native() const { return pen_; }

 private:
  Gdiplus::GpPen* pen_ = nullptr;
};

class Font {
 public:
  // face is GBK; style 0 regular, 1 bold; unit 0 world, 2 pixel.
  Font(const Text& face, float size, int style, int unit);
  static Font FromDc(HDC dc);  // the font selected into the DC
  ~Font();
  Font(Font&& other) noexcept;
  Font& operator=(Font&& other) noexcept;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  Gdiplus::GpFont* native() const { return font_; }

 private:
  Font() = default;
  Gdiplus::GpFont* font_ = nullptr;
};

class StringFormat {
 public:
  StringFormat();
  ~StringFormat();
  StringFormat(StringFormat&& other) noexcept;
  StringFormat& operator=(StringFormat&& other) noexcept;
  StringFormat(const StringFormat&) = delete;
  StringFormat& operator=(const StringFormat&) = delete;

  bool SetAlignment(int alignment);
  bool SetLineAlignment(int alignment);
  bool SetFlags(int flags);
  bool SetTrimming(int trimming);
  bool SetHotkeyPrefix(int prefix);
  Gdiplus::GpStringFormat* native() const { return format_; }

 private:
  Gdiplus::GpStringFormat* format_ = nullptr;
};

struct GlobalMemoryTraits {
  static HGLOBAL Invalid() { return nullptr; }
  static bool Valid(HGLOBAL h) { return h != nullptr; }
  static void Close(HGLOBAL h) { GlobalFree(h); }
};
using UniqueGlobal = UniqueHandle<HGLOBAL, GlobalMemoryTraits>;

// An image decoded from bytes or a file. One loaded from bytes keeps its
// memory stream (and the block under it) for its whole life: GDI+ reads
// from the stream lazily.
class Image {
 public:
  Image() = default;
  static Image FromBytes(const Bytes& bytes);
  static Image FromFile(const Text& fileName);  // GBK path
  ~Image();
  Image(Image&& other) noexcept;
  Image& operator=(Image&& other) noexcept;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  explicit operator bool() const { return image_ != nullptr; }
  int Width() const;   // 0 when failed
  int Height() const;  // 0 when failed
  bool RotateFlip(int type);
  Bytes SavePng() const;  // empty when failed
  // The frames of an animation (a GIF's): their number (1 for a still
  // image), how long each shows in milliseconds (empty for a still image;
  // like the browsers, a delay under 20 ms plays at 100 ms), and the one
  // drawn from now on.
  int FrameCount() const;
  std::vector<int> FrameDelays() const;
  bool SelectFrame(int index);
  Gdiplus::GpImage* native() const { return image_; }

 protected:
  void Dispose();
  Gdiplus::GpImage* image_ = nullptr;
  // Declared in this order so that the stream goes before its block.
  UniqueGlobal block_;
  ComPtr<IStream> stream_;
};

// A bitmap: an image whose pixels can be read and that converts to GDI.
class Bitmap : public Image {
 public:
  Bitmap() = default;
  Bitmap(int width, int height);  // 32-bit ARGB, transparent black
  // Draws straight into 32-bit pixel memory that stays the caller's (a DIB
  // section's bits): GDI and GDI+ then share one surface without copies.
  // premultiplied: the pixels carry alpha, multiplied in (GDI's AlphaBlend
  // form); otherwise the top byte is ignored.
  static Bitmap OverPixels(int width, int height, int stride, void* bits,
                           bool premultiplied = false);
  static Bitmap FromBytes(const Bytes& bytes);
  static Bitmap FromFile(const Text& fileName);

  UniqueBitmap ToHbitmap() const;  // the caller owns it; null when failed
  Argb GetPixel(int x, int y) const;  // 0 when failed
};

// A GBK text in UTF-16, as GDI+ takes it.
std::wstring Wide(const Text& gbk);

class Graphics {
 public:
  Graphics() = default;  // empty: every call fails until one is moved in
  static Graphics FromDc(HDC dc);
  static Graphics FromImage(Image& image);
  ~Graphics();
  Graphics(Graphics&& other) noexcept;
  Graphics& operator=(Graphics&& other) noexcept;
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  explicit operator bool() const { return graphics_ != nullptr; }
  bool Clear(Argb colour);
  bool SetSmoothingMode(int mode);
  bool SetInterpolationMode(int mode);
  bool SetCompositingQuality(int quality);
  bool SetPixelOffsetMode(int mode);
  bool SetClip(const Path& path);  // replaces the clip
  bool FillPath(const Brush& brush, const Path& path);
  bool FillRectangle(const Brush& brush, RectF rect);
  bool DrawPath(const Pen& pen, const Path& path);
  bool DrawLine(const Pen& pen, float x1, float y1, float x2, float y2);
  bool DrawRectangle(const Pen& pen, RectF rect);
  // text is GBK.
  bool DrawString(const Text& text, const Font& font, RectF layout, const StringFormat& format,
                  const Brush& brush);
  // The same for text already in UTF-16.
  bool DrawString(const std::wstring& text, const Font& font, RectF layout,
                  const StringFormat& format, const Brush& brush);
  // The bounding box of the laid-out text; all zero when failed.
  RectF MeasureString(const Text& text, const Font& font, RectF layout,
                      const StringFormat& format);
  bool DrawImage(const Image& image, float x, float y);  // at its own pixel size
  bool DrawImage(const Image& image, RectF dest);        // the whole image, stretched
  Gdiplus::GpGraphics* native() const { return graphics_; }

 private:
  Gdiplus::GpGraphics* graphics_ = nullptr;
};

}  // namespace gfx
