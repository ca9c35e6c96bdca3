// The skin's arithmetic, free of Windows: colours, the caption-button strip,
// hit tests, sizing zones, picture placement, the panel bar, fades. The
// window code calls these and only turns their results into GDI calls, so
// every rule here is tested natively.
#pragma once

#include <cstdint>
#include <vector>

namespace skin {

using Colour = std::uint32_t;  // 0x00BBGGRR
using Argb = std::uint32_t;    // 0xAARRGGBB

struct Rect {  // left/top inclusive, right/bottom exclusive
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

struct RectF {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const RectF& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

// ---- colours ----------------------------------------------------------
// Swaps bytes 0 and 2 and sets byte 3 to alpha (255 when not given). Its
// own inverse on the low three bytes.
Argb ToArgb(Colour colour, int alpha = 255, bool alphaGiven = false);
// Running sums of sampled pixels; Result() is the COLORREF of the mean with
// the top byte 0xFF. No samples: 0xFF000000 (never divides by zero).
struct ColourAverage {
  std::uint64_t red = 0, green = 0, blue = 0;
  std::uint32_t count = 0;
  void Add(Argb pixel);
  Colour Result() const;
};

// ---- caption buttons ----------------------------------------------------
enum ButtonKind { kClose = 0, kMaximize = 1, kMinimize = 2, kMainMenu = 3, kHelp = 4, kCustom = 5 };

inline constexpr int kBorderWidth = 3;
inline constexpr int kMinCaptionHeight = 25;
inline constexpr int kButtonStripHeight = 22;
inline constexpr int kButtonPitch = 27;

// The larger of the given height and 25.
int CaptionHeight(int requested);
// Sum of the widths, one pixel between neighbours, plus 3; 3 for no buttons.
int ButtonStripWidth(const std::vector<int>& widths);
// Where the strip starts when the window is skinned (before any layout):
// clientWidth - border - stripWidth - 2.
int InitialButtonStripX(int clientWidth, int stripWidth, int border = kBorderWidth);
// The layout's strip x: clientWidth - stripWidth + 1.
int LayoutButtonStripX(int clientWidth, int stripWidth);
// Rectangle of button i (1-based) of the strip: x = stripX + 2 + 27 (i-1),
// y = stripY + 1, width 40 for the close button and 26 otherwise, height 18.
RectF CaptionButtonRect(int stripX, int stripY, int position, bool isClose);
// Position of the first button whose rect strictly contains (x, y), 0 for
// none; 0 too unless x >= stripX and stripY <= y <= stripY + stripHeight.
int HitCaptionButton(const std::vector<RectF>& rects, int stripX, int stripY, int stripHeight,
                     int x, int y);
// The hover test of the strip: x >= stripX - 2, x <= stripX + stripWidth,
// 0 <= y <= stripHeight.
bool InHoverStrip(int stripX, int stripWidth, int stripHeight, int x, int y);
// The press test that keeps the strip from sizing or dragging:
// x >= stripX, x <= stripX + stripWidth, 2 < y <= stripHeight.
bool InPressStrip(int stripX, int stripWidth, int stripHeight, int x, int y);
// Top-left of a button's drawing box: (rect.x - 1, stripY + 1), truncated.
int ButtonDrawX(const RectF& rect);
// x of the separator line in front of a button: rect.x - 2, truncated.
int SeparatorX(const RectF& rect);

// ---- sizing zones -------------------------------------------------------
enum class Zone { None, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
// The first zone matching in the order left, right, top, bottom, top-left,
// top-right, bottom-left, bottom-right (w, h: client size; b: border).
Zone SizingZone(int x, int y, int w, int h, int b = kBorderWidth);
// WM_SYSCOMMAND value of a zone: SC_SIZE + 1 ... + 8 (0xF001 left,
// 0xF002 right, 0xF003 top, 0xF004 top-left, 0xF005 top-right,
// 0xF006 bottom, 0xF007 bottom-left, 0xF008 bottom-right); 0 for None.
unsigned SizeCommand(Zone zone);
// The system cursor of a zone, as the numeric IDC_ value: 32644 SIZEWE,
// 32645 SIZENS, 32642 SIZENWSE, 32643 SIZENESW; 0 for None.
int SizeCursorId(Zone zone);

// ---- fades --------------------------------------------------------------
inline constexpr int kFadeSteps = 8;
inline constexpr int kFadeAlphaStep = 30;
int FadeInAlpha(int step);   // 30 * step
int FadeOutAlpha(int step);  // 240 - 30 * step

// ---- rounded shapes -----------------------------------------------------
struct Arc {
  RectF box;
  float startAngle, sweepAngle;
};
int ClampRoundDiameter(int d);  // 1 ... 100
// The four arcs of a rounded rectangle, in drawing order (then close).
std::vector<Arc> RoundRectArcs(float x, float y, float w, float h, int d);

// ---- picture placement ----------------------------------------------------
// Where a picture of the given size goes in a client area, by layout mode
// (0 top-left, 1 right-aligned, 2 centred, 3 stretched, 4 top-left strip:
// the strip image, client width x picture height). Any other mode: an
// empty rect (nothing placed).
RectF PicturePlacement(int mode, int clientWidth, int clientHeight, int pictureWidth,
                       int pictureHeight);
// Mode 4: x of every copy along the top until one reaches the client
// width (a copy is drawn at every x < client width: 0, W, 2W, ...); odd
// copies are mirrored. Empty for a zero or negative width on either side.
// At most kMaxStripCopies copies (a 1-pixel picture across a 65536-pixel
// client); beyond that the strip is cut short instead of growing absurdly.
inline constexpr int kMaxStripCopies = 65536;
struct StripCopy {
  int x;
  bool mirrored;
};
std::vector<StripCopy> StripCopies(int clientWidth, int pictureWidth);
// Fade width of a prepared picture: truncate(width * 0.3).
int FadeWidth(int pictureWidth);

// ---- title and panel bar ------------------------------------------------
// x = b + 6, y = b + 5, width = clientWidth - stripWidth - 10 - 2b, height 32.
Rect TitleRect(int clientWidth, int stripWidth, int b = kBorderWidth);
// The bar: x = b, y = clientHeight - b - height - 1, width = clientWidth - 2b.
Rect StatusBarRect(int clientWidth, int clientHeight, int height, int b = kBorderWidth);
// Panels laid left to right from x = b across the bar, each as high as
// the bar; a width of -1 takes clientWidth - (x reached) - 2b.
std::vector<Rect> PanelRects(const std::vector<int>& widths, const Rect& bar, int clientWidth,
                             int b = kBorderWidth);

// ---- control geometry ---------------------------------------------------
// The client area assumed centred in the window rectangle moved to (0, 0),
// with 17 pixels per scroll bar style present.
Rect ControlClientRect(int windowWidth, int windowHeight, int clientWidth, int clientHeight,
                       bool hasVScroll, bool hasHScroll);

}  // namespace skin
