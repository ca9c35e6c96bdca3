// The skin picture and the drawing primitives that need no window record:
// measuring and preparing a picture, laying it out behind a client area,
// rounded shapes, text effects, and the small window helpers the frame and
// control painters share.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "geometry.h"
#include "graphics_win.h"
#include "text.h"

namespace skin {

inline constexpr int kAverageSamples = 2000;

// The mean colour of `samples` pixels picked uniformly at random (a fixed
// seed, so the same picture always gives the same answer), top byte 0xFF.
// A picture that does not decode, has no pixels, or zero samples gives
// 0xFF000000.
Colour AverageColour(const Bytes& picture, int samples = kAverageSamples);
Colour AverageColour(const Text& fileName, int samples = kAverageSamples);

// The picture as PNG with its bottom edge and one side faded into the
// colour: side 1 the right edge (mode 0), any other side the left edge
// (mode 1). Empty when the picture does not decode.
Bytes PreparePicture(const Bytes& picture, Colour colour, int side);
Bytes PreparePicture(const Text& fileName, Colour colour, int side);

// A closed rectangle with four rounded corners; d is clamped to 1 ... 100.
bool AddRoundRect(gfx::Path& path, float x, float y, float w, float h, int d);
// Open shapes without a bottom edge: both top corners rounded, or only the
// top-right one.
bool AddTopRoundedShape(gfx::Path& path, float x, float y, float w, float h, float d);
bool AddTopRightRoundedShape(gfx::Path& path, float x, float y, float w, float h, float d);

// DrawOutlinedText with a font and format made beforehand and the text in
// UTF-16: what a title kept between its drawings takes.
void DrawOutlinedText(gfx::Graphics& g, const std::wstring& text, RectF rect, Colour textColour,
                      Colour outlineColour, float offset, const gfx::Font& font,
                      const gfx::StringFormat& format);

// The text four times in the outline colour at alpha 150, shifted by the
// offset left, right, up and down, then once in the text colour. A rectangle
// without area draws nothing (GDI+ would take it as unbounded).
void DrawOutlinedText(gfx::Graphics& g, const Text& text, RectF rect, Colour textColour,
                      Colour outlineColour, float offset = 1, const Text& face = "宋体",
                      int style = gfx::kStyleRegular, float size = 13,
                      int alignment = gfx::kAlignNear, int lineAlignment = gfx::kAlignNear);

// The text over a glow made by shrinking its rendering by `factor` and
// blowing it up again. Nothing is drawn when the rectangle's whole-pixel
// width or height divided by the factor is 0.
void DrawGlowText(gfx::Graphics& g, const Text& text, RectF rect, Colour textColour,
                  Colour glowColour, int factor, const Text& face = "宋体",
                  int style = gfx::kStyleRegular, float size = 12,
                  int alignment = gfx::kAlignNear, int lineAlignment = gfx::kAlignNear);

// The picture placed in a client area by layout mode 0-4 (mode 4: a strip
// of client width made of the picture, its mirror, the picture, ... along
// the top). Nothing is drawn for an undecodable picture or another mode.
void DrawPictureLayer(gfx::Graphics& g, const Bytes& picture, int mode, int clientWidth,
                      int clientHeight);

// A window background: magenta everywhere, then inside the rounded outline
// the fill colour, the picture (when not empty) and the caption gloss.
// The clip is left at the rounded outline. An empty client area draws
// nothing.
void DrawBackgroundLayers(gfx::Graphics& g, int clientWidth, int clientHeight, Colour fill,
                          const Bytes& picture, int mode, bool captionGloss, int captionHeight);

// Clips the window to a rounded rectangle of its client size.
void SetRoundRegion(HWND hwnd);

// The window's class name (at most 255 characters); empty when it fails.
Text ClassNameOf(HWND hwnd);

// A DC of the window whose clipping leaves out every visible descendant
// that is not WS_EX_TRANSPARENT. Without a given DC it takes the window's
// own (GetDC) and releases it; a given DC keeps its owner, and its clipping
// is restored when this goes.
class ChildClippedDc {
 public:
  explicit ChildClippedDc(HWND hwnd, HDC given = nullptr);
  ~ChildClippedDc();
  ChildClippedDc(ChildClippedDc&& other) noexcept;
  ChildClippedDc& operator=(ChildClippedDc&&) = delete;
  ChildClippedDc(const ChildClippedDc&) = delete;
  ChildClippedDc& operator=(const ChildClippedDc&) = delete;

  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND hwnd_ = nullptr;
  HDC dc_ = nullptr;
  bool owned_ = false;
  int savedState_ = 0;
};

// A memory DC holding a bitmap of its own. It gives the DC's first bitmap
// back before either goes.
class Canvas {
 public:
  Canvas() = default;
  ~Canvas() { Reset(); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  // A w x h 32-bit canvas compatible with the screen; false on failure.
  bool Create(int width, int height);
  // The same, keeping the present bitmap (and its pixels) when it has
  // that size already.
  bool Ensure(int width, int height) {
    return (width == width_ && height == height_ && bitmap_) || Create(width, height);
  }
  void Reset();
  HDC dc() const { return dc_.get(); }
  HBITMAP bitmap() const { return bitmap_.get(); }
  // The bitmap the DC was made with; it goes back in before the DC goes.
  HGDIOBJ firstBitmap() const { return oldBitmap_; }
  void* bits() const { return bits_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  UniqueMemoryDc dc_;
  UniqueBitmap bitmap_;
  HGDIOBJ oldBitmap_ = nullptr;
  void* bits_ = nullptr;
  int width_ = 0, height_ = 0;
};

// GDI+ drawing straight into a canvas's pixels. Much faster than a
// graphics context on its DC, which composes every shape in a bitmap of
// its own first. GDI calls on the canvas must be flushed (GdiFlush) before
// this draws, and this must be flushed (Flush) before GDI reads.
class CanvasGraphics {
 public:
  explicit CanvasGraphics(const Canvas& canvas);
  // Over the pixels of one area only, in the canvas's coordinates: what
  // falls outside is cut, and the cost follows the area, not the canvas.
  CanvasGraphics(const Canvas& canvas, Rect area);
  gfx::Graphics& get() { return graphics_; }
  void Flush();

 private:
  gfx::Bitmap pixels_;
  gfx::Graphics graphics_;  // after pixels_: it goes first
};

// A skin picture decoded once, into premultiplied 32-bit pixels. Each
// decode gets a generation of its own, which keys what is built from it.
struct DecodedPicture {
  Canvas pixels;
  bool opaque = true;
  std::uint32_t generation = 0;
  // Mode 4's picture, mirror, picture, ... strip, made once at the screen's
  // width (or a wider client's).
  mutable Canvas strip;
};
using SharedPicture = std::shared_ptr<const DecodedPicture>;
// Null when the bytes do not decode.
SharedPicture DecodePicture(const Bytes& picture);
// Starts decoding the bytes on a thread of its own: the DecodePicture of
// the same bytes that follows takes the result. For a picture known at
// start-up, decoded while the windows are made. The graphics library must
// be started first.
void DecodeAhead(const Bytes& picture);
// Waits for a decode started ahead and drops it.
void ForgetDecodeAhead();
// AverageColour of the bytes it was decoded from, when it is opaque.
Colour AverageColour(const DecodedPicture& picture, int samples = kAverageSamples);

// The background layers of a client area (as DrawBackgroundLayers draws
// them) copied into dc at (0, 0), built from the decoded picture (null: the
// fill alone). The last few results are kept.
void DrawBackgroundCached(HDC dc, int clientWidth, int clientHeight, Colour fill,
                          const DecodedPicture* picture, int mode, bool captionGloss,
                          int captionHeight);
// The same background drawn straight into a canvas of the client's size,
// past the cache: for the frames of a live resize, each at a size of its
// own, which would only push the kept layers out. A quick one stretches
// mode 3's opaque picture by nearest pixels and leaves the corners uncut.
bool BuildLayer(const Canvas& target, Colour fill, const DecodedPicture* picture, int mode,
                bool gloss, int captionHeight, bool quick);
// What was drawn once over black (dark) and once over white (light), to
// be laid on other pictures as if drawn on them.
struct LaidDrawing {
  Canvas dark, light;
  // The longest runs of equal columns and of equal rows: where it stretches.
  int columnsFrom = 0, columnsTo = 0, rowsFrom = 0, rowsTo = 0;
  // Finds the runs, once both are drawn.
  void FindRuns();
  void Reset() {
    dark.Reset();
    light.Reset();
  }
};
// Lays the drawing on the target as if drawn on it: per channel, dark +
// target * (light - dark) / 255, exact for anything composed over what lies
// under it. The target may have another size: what lies before the runs
// keeps to its left and top, what lies after them to its right and bottom,
// and the runs fill the rest.
void LayAnchored(const Canvas& target, const LaidDrawing& drawing);
// Gives the pixels that the rounded outline of DrawBackgroundLayers cuts
// (the clip it leaves) the key colour again: what is drawn without that
// clip then looks as if drawn with it. Canvases under 16 x 16 are left.
void CutCorners(const Canvas& canvas);
// Frees the kept layers.
void ReleaseBackgroundLayers();

// Invalidates, with erasing, every visible direct child.
void InvalidateChildren(HWND hwnd);

}  // namespace skin
