// The skin's arithmetic (geometry.h), free of Windows.
//
// Overflow policy: every sum or product of ints is computed in 64 bits and
// the result saturates to the int range (INT_MIN ... INT_MAX) instead of
// wrapping, so absurd inputs give clamped but well-defined answers. Floats
// turned into whole pixels truncate toward zero; NaN gives 0 and values
// outside the int range saturate. Real window sizes are far inside these
// limits, where every result is exactly the plain formula.
#include "geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace skin {

namespace {

using i64 = std::int64_t;

int Sat(i64 v) {
  if (v < INT_MIN) return INT_MIN;
  if (v > INT_MAX) return INT_MAX;
  return static_cast<int>(v);
}

// Truncation toward zero of a fractional pixel value; NaN -> 0, saturating.
int TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(v);  // truncates toward zero
}

float F(i64 v) { return static_cast<float>(v); }

Rect MakeRect(i64 left, i64 top, i64 width, i64 height) {
  Rect r;
  r.left = Sat(left);
  r.top = Sat(top);
  r.right = Sat(left + width);
  r.bottom = Sat(top + height);
  return r;
}

}  // namespace

// ---- colours ----------------------------------------------------------

Argb ToArgb(Colour colour, int alpha, bool alphaGiven) {
  // Only the low byte of the alpha is used (0 ... 255 is the meaningful range).
  const std::uint32_t a = alphaGiven ? (static_cast<std::uint32_t>(alpha) & 0xFFu) : 0xFFu;
  const std::uint32_t b0 = colour & 0xFFu;
  const std::uint32_t b1 = (colour >> 8) & 0xFFu;
  const std::uint32_t b2 = (colour >> 16) & 0xFFu;
  return (a << 24) | (b0 << 16) | (b1 << 8) | b2;
}

void ColourAverage::Add(Argb pixel) {
  // Saturates at 2^32 - 1 samples (further samples are ignored) so the
  // count never wraps; the 64-bit sums cannot overflow below that.
  if (count == UINT32_MAX) return;
  red += (pixel >> 16) & 0xFFu;
  green += (pixel >> 8) & 0xFFu;
  blue += pixel & 0xFFu;
  ++count;
}

Colour ColourAverage::Result() const {
  if (count == 0) return 0xFF000000u;
  // The fields are public: a mean above 255 (impossible through Add) is
  // clamped to 255 rather than spilling into the next byte.
  auto mean = [this](std::uint64_t sum) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(sum / count, 255));
  };
  return 0xFF000000u | mean(red) | (mean(green) << 8) | (mean(blue) << 16);
}

// ---- caption buttons ----------------------------------------------------

int CaptionHeight(int requested) { return std::max(requested, kMinCaptionHeight); }

int ButtonStripWidth(const std::vector<int>& widths) {
  // A 64-bit sum of ints cannot overflow for any vector that fits in memory.
  i64 sum = 3;
  for (int w : widths) sum += w;
  if (!widths.empty()) sum += static_cast<i64>(widths.size()) - 1;
  return Sat(sum);
}

int InitialButtonStripX(int clientWidth, int stripWidth, int border) {
  return Sat(static_cast<i64>(clientWidth) - border - stripWidth - 2);
}

int LayoutButtonStripX(int clientWidth, int stripWidth) {
  return Sat(static_cast<i64>(clientWidth) - stripWidth + 1);
}

RectF CaptionButtonRect(int stripX, int stripY, int position, bool isClose) {
  RectF r;
  r.x = F(static_cast<i64>(stripX) + 2 + static_cast<i64>(kButtonPitch) * (static_cast<i64>(position) - 1));
  r.y = F(static_cast<i64>(stripY) + 1);
  r.width = isClose ? 40.0f : 26.0f;
  r.height = 18.0f;
  return r;
}

int HitCaptionButton(const std::vector<RectF>& rects, int stripX, int stripY, int stripHeight,
                     int x, int y) {
  if (x < stripX || y < stripY || static_cast<i64>(y) > static_cast<i64>(stripY) + stripHeight)
    return 0;
  const double px = x, py = y;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const RectF& r = rects[i];
    const double left = r.x, top = r.y;
    const double right = left + static_cast<double>(r.width);
    const double bottom = top + static_cast<double>(r.height);
    if (px > left && px < right && py > top && py < bottom) {
      if (i + 1 > static_cast<std::size_t>(INT_MAX)) return 0;
      return static_cast<int>(i + 1);
    }
  }
  return 0;
}

bool InHoverStrip(int stripX, int stripWidth, int stripHeight, int x, int y) {
  return static_cast<i64>(x) >= static_cast<i64>(stripX) - 2 &&
         static_cast<i64>(x) <= static_cast<i64>(stripX) + stripWidth && y >= 0 && y <= stripHeight;
}

bool InPressStrip(int stripX, int stripWidth, int stripHeight, int x, int y) {
  return x >= stripX && static_cast<i64>(x) <= static_cast<i64>(stripX) + stripWidth && y > 2 &&
         y <= stripHeight;
}

int ButtonDrawX(const RectF& rect) { return TruncToInt(static_cast<double>(rect.x) - 1.0); }

int SeparatorX(const RectF& rect) { return TruncToInt(static_cast<double>(rect.x) - 2.0); }

// ---- sizing zones -------------------------------------------------------

Zone SizingZone(int xi, int yi, int wi, int hi, int bi) {
  const i64 x = xi, y = yi, w = wi, h = hi, b = bi;
  const bool midY = 11 <= y && y < h - 10;
  const bool midX = 11 <= x && x < w - 10;
  if (x <= b && midY) return Zone::Left;
  if (x >= w - b && midY) return Zone::Right;
  if (midX && y <= b) return Zone::Top;
  if (midX && y >= h - b) return Zone::Bottom;
  if (x <= 10 && y <= 10) return Zone::TopLeft;
  if (x >= w - 10 && y <= 10) return Zone::TopRight;
  if (x <= 10 && y >= h - 10) return Zone::BottomLeft;
  if (x >= w - 10 && y >= h - 10) return Zone::BottomRight;
  return Zone::None;
}

unsigned SizeCommand(Zone zone) {
  switch (zone) {
    case Zone::Left: return 0xF001;
    case Zone::Right: return 0xF002;
    case Zone::Top: return 0xF003;
    case Zone::TopLeft: return 0xF004;
    case Zone::TopRight: return 0xF005;
    case Zone::Bottom: return 0xF006;
    case Zone::BottomLeft: return 0xF007;
    case Zone::BottomRight: return 0xF008;
    case Zone::None: break;
  }
  return 0;
}

int SizeCursorId(Zone zone) {
  switch (zone) {
    case Zone::Left:
    case Zone::Right: return 32644;  // IDC_SIZEWE
    case Zone::Top:
    case Zone::Bottom: return 32645;  // IDC_SIZENS
    case Zone::TopLeft:
    case Zone::BottomRight: return 32642;  // IDC_SIZENWSE
    case Zone::TopRight:
    case Zone::BottomLeft: return 32643;  // IDC_SIZENESW
    case Zone::None: break;
  }
  return 0;
}

// ---- fades --------------------------------------------------------------

// Steps outside 0 ... 8 do not occur; they are clamped to that range.
int FadeInAlpha(int step) { return kFadeAlphaStep * std::clamp(step, 0, kFadeSteps); }
int FadeOutAlpha(int step) {
  return kFadeSteps * kFadeAlphaStep - kFadeAlphaStep * std::clamp(step, 0, kFadeSteps);
}

// ---- rounded shapes -----------------------------------------------------

int ClampRoundDiameter(int d) { return std::clamp(d, 1, 100); }

std::vector<Arc> RoundRectArcs(float x, float y, float w, float h, int dIn) {
  const float d = static_cast<float>(ClampRoundDiameter(dIn));
  std::vector<Arc> arcs;
  arcs.reserve(4);
  arcs.push_back({RectF{x + w - d, y, d, d}, 270.0f, 90.0f});
  arcs.push_back({RectF{x + w - d - 1, y + h - d - 1, d + 1, d + 1}, 0.0f, 90.0f});
  arcs.push_back({RectF{x, y + h - d, d, d}, 90.0f, 90.0f});
  arcs.push_back({RectF{x, y, d, d}, 180.0f, 90.0f});
  return arcs;
}

// ---- picture placement ----------------------------------------------------

RectF PicturePlacement(int mode, int cw, int ch, int pw, int ph) {
  switch (mode) {
    case 0: return RectF{0, 0, F(pw), F(ph)};
    case 1: return RectF{F(static_cast<i64>(cw) - pw), 0, F(pw), F(ph)};
    case 2:  // integer division truncates toward zero
      return RectF{F((static_cast<i64>(cw) - pw) / 2), F((static_cast<i64>(ch) - ph) / 2), F(pw), F(ph)};
    case 3: return RectF{0, 0, F(cw), F(ch)};
    case 4: return RectF{0, 0, F(cw), F(ph)};  // the strip image: client width x picture height
    default: return RectF{};                   // no such mode: nothing is placed
  }
}

std::vector<StripCopy> StripCopies(int clientWidth, int pictureWidth) {
  std::vector<StripCopy> copies;
  if (clientWidth <= 0 || pictureWidth <= 0) return copies;
  // Copies until one reaches the client width: x < clientWidth before each.
  const i64 wanted = (static_cast<i64>(clientWidth) + pictureWidth - 1) / pictureWidth;
  const i64 n = std::min<i64>(wanted, kMaxStripCopies);
  copies.reserve(static_cast<std::size_t>(n));
  for (i64 i = 0; i < n; ++i)
    copies.push_back({static_cast<int>(i * pictureWidth), (i % 2) == 1});
  return copies;
}

// Exact integer form of truncate(width * 0.3): toward zero for negatives too.
int FadeWidth(int pictureWidth) { return static_cast<int>(static_cast<i64>(pictureWidth) * 3 / 10); }

// ---- title and panel bar ------------------------------------------------

Rect TitleRect(int clientWidth, int stripWidth, int b) {
  const i64 bb = b;
  return MakeRect(bb + 6, bb + 5, static_cast<i64>(clientWidth) - stripWidth - 10 - 2 * bb, 32);
}

Rect StatusBarRect(int clientWidth, int clientHeight, int height, int b) {
  const i64 bb = b;
  return MakeRect(bb, static_cast<i64>(clientHeight) - bb - height - 1,
                  static_cast<i64>(clientWidth) - 2 * bb, height);
}

std::vector<Rect> PanelRects(const std::vector<int>& widths, const Rect& bar, int clientWidth,
                             int b) {
  std::vector<Rect> rects;
  rects.reserve(widths.size());
  i64 x = b;
  for (int w : widths) {
    i64 width = w;
    if (w == -1) width = static_cast<i64>(clientWidth) - x - 2 * static_cast<i64>(b);
    Rect r;
    r.left = Sat(x);
    r.top = bar.top;
    r.right = Sat(x + width);
    r.bottom = bar.bottom;
    rects.push_back(r);
    // Keep x within the int range so the next "rest of the bar" stays sane.
    x = Sat(x + width);
  }
  return rects;
}

// ---- control geometry ---------------------------------------------------

Rect ControlClientRect(int windowWidth, int windowHeight, int clientWidth, int clientHeight,
                       bool hasVScroll, bool hasHScroll) {
  // Halves truncate toward zero (the same as rounding down for the usual
  // case of a window at least as large as its client area).
  const i64 left = (static_cast<i64>(windowWidth) - (static_cast<i64>(clientWidth) + (hasVScroll ? 17 : 0))) / 2;
  const i64 top = (static_cast<i64>(windowHeight) - (static_cast<i64>(clientHeight) + (hasHScroll ? 17 : 0))) / 2;
  return MakeRect(left, top, clientWidth, clientHeight);
}

}  // namespace skin
