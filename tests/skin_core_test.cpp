// The skin's platform-free arithmetic (skin/geometry.h, skin/control_list.h):
// one table of cases per rule. Runs natively and under Wine; every result is
// turned into a short text so a failing row names itself and its value.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "control_list.h"
#include "geometry.h"

namespace {

using namespace skin;

struct Row {
  const char* what;
  std::function<std::string()> actual;
  std::string expected;
};

void RunRows(const std::vector<Row>& rows) {
  for (const Row& r : rows) EXPECT_EQ(r.actual(), r.expected) << r.what;
}

std::string D(long long v) { return std::to_string(v); }

std::string Hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(v));
  return buf;
}

std::string G(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// Rect as {left,top,right,bottom}; RectF as (x,y,w,h).
std::string S(const Rect& r) {
  return "{" + D(r.left) + "," + D(r.top) + "," + D(r.right) + "," + D(r.bottom) + "}";
}
std::string S(const RectF& r) {
  return "(" + G(r.x) + "," + G(r.y) + "," + G(r.width) + "," + G(r.height) + ")";
}
std::string S(const std::vector<Rect>& v) {
  std::string out;
  for (const Rect& r : v) out += S(r);
  return out.empty() ? "none" : out;
}
std::string S(const std::vector<Arc>& v) {
  std::string out;
  for (const Arc& a : v) out += S(a.box) + "@" + G(a.startAngle) + "+" + G(a.sweepAngle) + " ";
  return out;
}
// Copies as "0 100m 200": m marks a mirrored copy.
std::string S(const std::vector<StripCopy>& v) {
  std::string out;
  for (const StripCopy& c : v) out += (out.empty() ? "" : " ") + D(c.x) + (c.mirrored ? "m" : "");
  return out.empty() ? "none" : out;
}

const char* ZoneName(Zone z) {
  switch (z) {
    case Zone::None: return "none";
    case Zone::Left: return "left";
    case Zone::Right: return "right";
    case Zone::Top: return "top";
    case Zone::Bottom: return "bottom";
    case Zone::TopLeft: return "top-left";
    case Zone::TopRight: return "top-right";
    case Zone::BottomLeft: return "bottom-left";
    case Zone::BottomRight: return "bottom-right";
  }
  return "?";
}

std::string Average(const std::vector<Argb>& pixels) {
  ColourAverage avg;
  for (Argb p : pixels) avg.Add(p);
  return Hex(avg.Result());
}

TEST(SkinColours, ToArgb) {
  RunRows({
      {"red, alpha not given: opaque", [] { return Hex(ToArgb(0x0000FF, 0, false)); }, "FFFF0000"},
      {"white, alpha 0 given: transparent", [] { return Hex(ToArgb(0xFFFFFF, 0, true)); }, "00FFFFFF"},
      {"default arguments", [] { return Hex(ToArgb(0x123456)); }, "FF563412"},
      {"alpha 0x80 given", [] { return Hex(ToArgb(0x123456, 0x80, true)); }, "80563412"},
      {"alpha given but not flagged", [] { return Hex(ToArgb(0x123456, 0x80, false)); }, "FF563412"},
      {"top byte of the colour dropped", [] { return Hex(ToArgb(0xAA123456, 0, false)); }, "FF563412"},
      {"alpha uses its low byte", [] { return Hex(ToArgb(0x000000, 0x1FF, true)); }, "FF000000"},
      {"twice: low three bytes back", [] { return Hex(ToArgb(ToArgb(0x00ABCDEF)) & 0xFFFFFF); }, "00ABCDEF"},
  });
}

TEST(SkinColours, ColourAverage) {
  RunRows({
      {"no samples", [] { return Average({}); }, "FF000000"},
      {"solid colour", [] { return Average(std::vector<Argb>(5, 0xFF112233)); }, "FF332211"},
      {"one sample", [] { return Average({0xFF0000FF}); }, "FFFF0000"},
      {"black and white: 127.5 truncated", [] { return Average({0xFF000000, 0xFFFFFFFF}); }, "FF7F7F7F"},
      {"two colours per channel", [] { return Average({0xFF0A1428, 0xFF141E32}); }, "FF2D190F"},
      {"alpha ignored", [] { return Average({0x00112233, 0xFF112233}); }, "FF332211"},
      {"three samples truncate", [] { return Average({0xFF000001, 0xFF000001, 0xFF000000}); }, "FF000000"},
  });
}

TEST(SkinCaption, HeightAndStripWidth) {
  RunRows({
      {"caption 0 -> 25", [] { return D(CaptionHeight(0)); }, "25"},
      {"caption 40 -> 40", [] { return D(CaptionHeight(40)); }, "40"},
      {"caption 25", [] { return D(CaptionHeight(25)); }, "25"},
      {"caption negative", [] { return D(CaptionHeight(-7)); }, "25"},
      {"strip: minimize + close", [] { return D(ButtonStripWidth({26, 38})); }, "68"},
      {"strip: close only", [] { return D(ButtonStripWidth({38})); }, "41"},
      {"strip: no buttons", [] { return D(ButtonStripWidth({})); }, "3"},
      {"strip: all five", [] { return D(ButtonStripWidth({26, 26, 26, 26, 38})); }, "149"},
      {"strip: custom added in front (+27)", [] { return D(ButtonStripWidth({26, 26, 38})); }, "95"},
      {"strip saturates", [] { return D(ButtonStripWidth({INT_MAX, INT_MAX})); }, D(INT_MAX)},
      {"initial x: 400 - 3 - 68 - 2", [] { return D(InitialButtonStripX(400, 68)); }, "327"},
      {"initial x with border 5", [] { return D(InitialButtonStripX(400, 68, 5)); }, "325"},
      {"initial x saturates", [] { return D(InitialButtonStripX(INT_MIN, INT_MAX)); }, D(INT_MIN)},
      {"layout x: 400 - 68 + 1", [] { return D(LayoutButtonStripX(400, 68)); }, "333"},
      {"layout x close only", [] { return D(LayoutButtonStripX(300, 41)); }, "260"},
      {"layout x saturates", [] { return D(LayoutButtonStripX(INT_MAX, -5)); }, D(INT_MAX)},
  });
}

TEST(SkinCaption, ButtonRectsAfterLayout) {
  // The client's main window, 400 wide: minimize, close; strip x 333.
  const int x = LayoutButtonStripX(400, ButtonStripWidth({26, 38}));
  RunRows({
      {"minimize at position 1", [x] { return S(CaptionButtonRect(x, 0, 1, false)); }, "(335,1,26,18)"},
      {"close at position 2", [x] { return S(CaptionButtonRect(x, 0, 2, true)); }, "(362,1,40,18)"},
      {"position 3 of a strip at y 4", [] { return S(CaptionButtonRect(100, 4, 3, false)); }, "(156,5,26,18)"},
      {"close alone", [] { return S(CaptionButtonRect(260, 0, 1, true)); }, "(262,1,40,18)"},
      {"draw x = rect.x - 1", [] { return D(ButtonDrawX(RectF{335, 1, 26, 18})); }, "334"},
      {"draw x truncates", [] { return D(ButtonDrawX(RectF{335.7f, 1, 26, 18})); }, "334"},
      {"draw x toward zero", [] { return D(ButtonDrawX(RectF{-0.5f, 1, 26, 18})); }, "-1"},
      {"draw x of NaN", [] { return D(ButtonDrawX(RectF{std::nanf(""), 1, 26, 18})); }, "0"},
      {"draw x of a huge float saturates", [] { return D(ButtonDrawX(RectF{1e20f, 0, 0, 0})); }, D(INT_MAX)},
      {"separator x = rect.x - 2", [] { return D(SeparatorX(RectF{362, 1, 40, 18})); }, "360"},
      {"separator x toward zero", [] { return D(SeparatorX(RectF{0.5f, 1, 26, 18})); }, "-1"},
  });
}

TEST(SkinCaption, HitCaptionButton) {
  const std::vector<RectF> rects = {CaptionButtonRect(333, 0, 1, false), CaptionButtonRect(333, 0, 2, true)};
  auto hit = [rects](int x, int y) { return D(HitCaptionButton(rects, 333, 0, 22, x, y)); };
  RunRows({
      {"inside button 1", [=] { return hit(336, 2); }, "1"},
      {"left edge of button 1", [=] { return hit(335, 5); }, "0"},
      {"right edge of button 1 (361)", [=] { return hit(361, 5); }, "0"},
      {"last pixel of button 1", [=] { return hit(360, 5); }, "1"},
      {"left edge of close", [=] { return hit(362, 5); }, "0"},
      {"inside close", [=] { return hit(363, 5); }, "2"},
      {"close right edge 402", [=] { return hit(402, 5); }, "0"},
      {"close last pixel 401", [=] { return hit(401, 5); }, "2"},
      {"top edge y 1", [=] { return hit(340, 1); }, "0"},
      {"y 2", [=] { return hit(340, 2); }, "1"},
      {"y 18", [=] { return hit(340, 18); }, "1"},
      {"bottom edge y 19", [=] { return hit(340, 19); }, "0"},
      {"left of the strip", [=] { return hit(300, 5); }, "0"},
      {"no buttons", [] { return D(HitCaptionButton({}, 0, 0, 22, 5, 5)); }, "0"},
      // The strip bounds apply even where a rect would contain the point.
      {"x < strip x", [] { return D(HitCaptionButton({RectF{300, 1, 26, 18}}, 333, 0, 22, 310, 5)); }, "0"},
      {"x = strip x", [] { return D(HitCaptionButton({RectF{300, 1, 40, 18}}, 333, 0, 22, 333, 5)); }, "1"},
      {"y = strip bottom", [] { return D(HitCaptionButton({RectF{335, 1, 26, 40}}, 333, 0, 22, 340, 22)); }, "1"},
      {"y > strip bottom", [] { return D(HitCaptionButton({RectF{335, 1, 26, 40}}, 333, 0, 22, 340, 23)); }, "0"},
      {"y = strip y", [] { return D(HitCaptionButton({RectF{335, -5, 26, 40}}, 333, 10, 22, 340, 10)); }, "1"},
      {"y < strip y", [] { return D(HitCaptionButton({RectF{335, -5, 26, 40}}, 333, 10, 22, 340, 9)); }, "0"},
      {"overlapping rects: the first",
       [] { return D(HitCaptionButton({RectF{0, 0, 10, 10}, RectF{0, 0, 20, 20}}, 0, 0, 22, 5, 5)); }, "1"},
      {"overlapping rects: only the second",
       [] { return D(HitCaptionButton({RectF{0, 0, 10, 10}, RectF{0, 0, 20, 20}}, 0, 0, 22, 15, 5)); }, "2"},
  });
}

TEST(SkinCaption, HoverAndPressStrips) {
  // Strip x 333, width 68, height 22.
  auto hover = [](int x, int y) { return D(InHoverStrip(333, 68, 22, x, y)); };
  auto press = [](int x, int y) { return D(InPressStrip(333, 68, 22, x, y)); };
  RunRows({
      {"hover x = strip x - 2", [=] { return hover(331, 5); }, "1"},
      {"hover x = strip x - 3", [=] { return hover(330, 5); }, "0"},
      {"hover x = right end", [=] { return hover(401, 5); }, "1"},
      {"hover x past the end", [=] { return hover(402, 5); }, "0"},
      {"hover y 0", [=] { return hover(340, 0); }, "1"},
      {"hover y -1", [=] { return hover(340, -1); }, "0"},
      {"hover y 22", [=] { return hover(340, 22); }, "1"},
      {"hover y 23", [=] { return hover(340, 23); }, "0"},
      {"press x = strip x", [=] { return press(333, 5); }, "1"},
      {"press x = strip x - 1", [=] { return press(332, 5); }, "0"},
      {"press x = right end", [=] { return press(401, 5); }, "1"},
      {"press x past the end", [=] { return press(402, 5); }, "0"},
      {"press y 2 (sizing border)", [=] { return press(340, 2); }, "0"},
      {"press y 3", [=] { return press(340, 3); }, "1"},
      {"press y 22", [=] { return press(340, 22); }, "1"},
      {"press y 23", [=] { return press(340, 23); }, "0"},
      {"hover at int extremes", [] { return D(InHoverStrip(INT_MIN, INT_MAX, 22, INT_MIN, 0)); }, "1"},
      {"press at int extremes", [] { return D(InPressStrip(INT_MAX, INT_MAX, 22, INT_MAX, 5)); }, "1"},
  });
}

TEST(SkinSizing, Zones) {
  auto z = [](int x, int y, int w = 400, int h = 300, int b = 3) { return std::string(ZoneName(SizingZone(x, y, w, h, b))); };
  RunRows({
      // A press at the left edge, at the top-left corner, and on the caption.
      {"press at (1,50): left edge", [=] { return z(1, 50); }, "left"},
      {"press at (1,5): top-left corner", [=] { return z(1, 5); }, "top-left"},
      {"press at (100,10) of a 400-wide window", [=] { return z(100, 10); }, "none"},
      // Each zone and its edges (400 x 300, border 3).
      {"left x = b", [=] { return z(3, 50); }, "left"},
      {"left x = b + 1", [=] { return z(4, 50); }, "none"},
      {"left y 11", [=] { return z(1, 11); }, "left"},
      {"left y 10 is the corner", [=] { return z(1, 10); }, "top-left"},
      {"left y h-11", [=] { return z(1, 289); }, "left"},
      {"left y h-10 is the corner", [=] { return z(1, 290); }, "bottom-left"},
      {"right x = w - b", [=] { return z(397, 50); }, "right"},
      {"right x = w - b - 1", [=] { return z(396, 50); }, "none"},
      {"top y = b", [=] { return z(50, 3); }, "top"},
      {"top y = b + 1", [=] { return z(50, 4); }, "none"},
      {"top x 11", [=] { return z(11, 0); }, "top"},
      {"top x 10 is the corner", [=] { return z(10, 0); }, "top-left"},
      {"top x w-11", [=] { return z(389, 0); }, "top"},
      {"top x w-10 is the corner", [=] { return z(390, 0); }, "top-right"},
      {"bottom y = h - b", [=] { return z(50, 297); }, "bottom"},
      {"bottom y = h - b - 1", [=] { return z(50, 296); }, "none"},
      {"top-left (10,10)", [=] { return z(10, 10); }, "top-left"},
      {"top-left (11,10) is inside", [=] { return z(11, 10); }, "none"},
      {"top-right", [=] { return z(395, 5); }, "top-right"},
      {"bottom-left", [=] { return z(5, 295); }, "bottom-left"},
      {"bottom-right", [=] { return z(395, 295); }, "bottom-right"},
      {"bottom-right at (w-10,h-10)", [=] { return z(390, 290); }, "bottom-right"},
      {"middle", [=] { return z(200, 150); }, "none"},
      // The order: left, right, top, bottom, then the corners.
      {"left before right (5 wide)", [=] { return z(2, 50, 5); }, "left"},
      {"top before bottom (5 high)", [=] { return z(50, 2, 400, 5); }, "top"},
      {"left before top (border 20)", [=] { return z(15, 15, 400, 300, 20); }, "left"},
      {"right before bottom (border 20)", [=] { return z(385, 285, 400, 300, 20); }, "right"},
      {"top-right before bottom-right (15 high)", [=] { return z(395, 6, 400, 15); }, "top-right"},
      {"top-left before bottom-left (15 high)", [=] { return z(5, 6, 400, 15); }, "top-left"},
      {"int extremes", [=] { return z(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MAX); }, "top-left"},
  });
}

TEST(SkinSizing, CommandsAndCursors) {
  auto both = [](Zone zone) { return D(SizeCommand(zone) - (SizeCommand(zone) ? 0xF000 : 0)) + "/" + D(SizeCursorId(zone)); };
  RunRows({
      {"none", [=] { return both(Zone::None); }, "0/0"},
      {"left", [=] { return both(Zone::Left); }, "1/32644"},
      {"right", [=] { return both(Zone::Right); }, "2/32644"},
      {"top", [=] { return both(Zone::Top); }, "3/32645"},
      {"top-left", [=] { return both(Zone::TopLeft); }, "4/32642"},
      {"top-right", [=] { return both(Zone::TopRight); }, "5/32643"},
      {"bottom", [=] { return both(Zone::Bottom); }, "6/32645"},
      {"bottom-left", [=] { return both(Zone::BottomLeft); }, "7/32643"},
      {"bottom-right", [=] { return both(Zone::BottomRight); }, "8/32642"},
  });
}

TEST(SkinFades, StepAlphas) {
  RunRows({
      {"fade in step 0", [] { return D(FadeInAlpha(0)); }, "0"},
      {"fade in step 1", [] { return D(FadeInAlpha(1)); }, "30"},
      {"fade in step 8", [] { return D(FadeInAlpha(8)); }, "240"},
      {"fade out step 0", [] { return D(FadeOutAlpha(0)); }, "240"},
      {"fade out step 1", [] { return D(FadeOutAlpha(1)); }, "210"},
      {"fade out step 8", [] { return D(FadeOutAlpha(8)); }, "0"},
      {"steps beyond 8 are clamped", [] { return D(FadeInAlpha(INT_MAX)) + "," + D(FadeOutAlpha(INT_MAX)); }, "240,0"},
      {"negative steps are clamped", [] { return D(FadeInAlpha(-3)) + "," + D(FadeOutAlpha(INT_MIN)); }, "0,240"},
  });
  for (int s = 0; s <= kFadeSteps; ++s) EXPECT_EQ(FadeInAlpha(s) + FadeOutAlpha(s), 240) << s;
}

TEST(SkinShapes, RoundRect) {
  RunRows({
      {"d 0 -> 1", [] { return D(ClampRoundDiameter(0)); }, "1"},
      {"d negative -> 1", [] { return D(ClampRoundDiameter(-5)); }, "1"},
      {"d 7", [] { return D(ClampRoundDiameter(7)); }, "7"},
      {"d 100", [] { return D(ClampRoundDiameter(100)); }, "100"},
      {"d 500 -> 100", [] { return D(ClampRoundDiameter(500)); }, "100"},
      {"arcs of (0,0,100,50) d 7", [] { return S(RoundRectArcs(0, 0, 100, 50, 7)); },
       "(93,0,7,7)@270+90 (92,42,8,8)@0+90 (0,43,7,7)@90+90 (0,0,7,7)@180+90 "},
      {"inner border line (1,1,w-3,h-3) d 6 of 400 x 300", [] { return S(RoundRectArcs(1, 1, 397, 297, 6)); },
       "(392,1,6,6)@270+90 (391,291,7,7)@0+90 (1,292,6,6)@90+90 (1,1,6,6)@180+90 "},
      {"d 0 is d 1", [] { return S(RoundRectArcs(2, 3, 40, 30, 0)); }, S(RoundRectArcs(2, 3, 40, 30, 1))},
      {"d 1", [] { return S(RoundRectArcs(2, 3, 40, 30, 1)); },
       "(41,3,1,1)@270+90 (40,31,2,2)@0+90 (2,32,1,1)@90+90 (2,3,1,1)@180+90 "},
      {"d 500 is d 100", [] { return S(RoundRectArcs(0, 0, 400, 300, 500)); }, S(RoundRectArcs(0, 0, 400, 300, 100))},
  });
}

TEST(SkinPicture, Placement) {
  // Client 400 x 300, picture 100 x 50.
  auto p = [](int mode, int cw = 400, int ch = 300, int pw = 100, int ph = 50) {
    return S(PicturePlacement(mode, cw, ch, pw, ph));
  };
  RunRows({
      {"mode 0 top-left, own size", [=] { return p(0); }, "(0,0,100,50)"},
      {"mode 1 right-aligned", [=] { return p(1); }, "(300,0,100,50)"},
      {"mode 2 centred", [=] { return p(2); }, "(150,125,100,50)"},
      {"mode 2 odd difference truncates", [=] { return p(2, 401, 301); }, "(150,125,100,50)"},
      {"mode 2 larger picture toward zero", [=] { return p(2, 100, 300, 105, 50); }, "(-2,125,105,50)"},
      {"mode 3 stretched", [=] { return p(3); }, "(0,0,400,300)"},
      {"mode 4 strip: client width x picture height", [=] { return p(4); }, "(0,0,400,50)"},
      {"mode 1 wider picture", [=] { return p(1, 80); }, "(-20,0,100,50)"},
      {"unknown mode places nothing", [=] { return p(5); }, "(0,0,0,0)"},
      {"no overflow at the extremes", [=] { return p(1, INT_MIN, 0, INT_MAX, 0); }, "(-4.29497e+09,0,2.14748e+09,0)"},
  });
}

TEST(SkinPicture, StripCopies) {
  RunRows({
      {"2.5 pictures wide: picture, mirror, picture", [] { return S(StripCopies(250, 100)); }, "0 100m 200"},
      {"exactly 2 pictures", [] { return S(StripCopies(200, 100)); }, "0 100m"},
      {"exactly 3 pictures", [] { return S(StripCopies(300, 100)); }, "0 100m 200"},
      {"exactly 1 picture", [] { return S(StripCopies(100, 100)); }, "0"},
      {"one pixel past 1 picture", [] { return S(StripCopies(101, 100)); }, "0 100m"},
      {"narrower than the picture", [] { return S(StripCopies(50, 100)); }, "0"},
      {"four copies alternate", [] { return S(StripCopies(310, 80)); }, "0 80m 160 240m"},
      {"zero client width", [] { return S(StripCopies(0, 100)); }, "none"},
      {"zero picture width", [] { return S(StripCopies(100, 0)); }, "none"},
      {"negative client width", [] { return S(StripCopies(-5, 10)); }, "none"},
      {"negative picture width", [] { return S(StripCopies(10, -5)); }, "none"},
      {"both huge", [] { return S(StripCopies(INT_MAX, INT_MAX)); }, "0"},
      {"last copy just below INT_MAX", [] { return S(StripCopies(INT_MAX, INT_MAX / 2)); }, "0 1073741823m 2147483646"},
      {"capped count", [] { return D(StripCopies(INT_MAX, 1).size()); }, D(kMaxStripCopies)},
      {"1-pixel picture at the cap exactly", [] { return D(StripCopies(kMaxStripCopies, 1).size()); }, D(kMaxStripCopies)},
  });
}

TEST(SkinPicture, FadeWidth) {
  RunRows({
      {"100 -> 30", [] { return D(FadeWidth(100)); }, "30"},
      {"10 -> 3", [] { return D(FadeWidth(10)); }, "3"},
      {"7 -> 2 (2.1)", [] { return D(FadeWidth(7)); }, "2"},
      {"333 -> 99 (99.9)", [] { return D(FadeWidth(333)); }, "99"},
      {"3 -> 0 (0.9)", [] { return D(FadeWidth(3)); }, "0"},
      {"0", [] { return D(FadeWidth(0)); }, "0"},
      {"-7 -> -2 toward zero", [] { return D(FadeWidth(-7)); }, "-2"},
      {"INT_MAX", [] { return D(FadeWidth(INT_MAX)); }, "644245094"},
  });
}

TEST(SkinTitleAndPanels, Rects) {
  const Rect bar = StatusBarRect(400, 300, 20);
  RunRows({
      {"title of 400 wide, strip 68", [] { return S(TitleRect(400, 68)); }, "{9,8,325,40}"},
      {"title with border 5", [] { return S(TitleRect(400, 68, 5)); }, "{11,10,323,42}"},
      {"title saturates", [] { return S(TitleRect(INT_MAX, INT_MIN)); }, "{9,8," + D(INT_MAX) + ",40}"},
      {"bar of 400 x 300, height 20", [] { return S(StatusBarRect(400, 300, 20)); }, "{3,276,397,296}"},
      {"bar with border 0", [] { return S(StatusBarRect(400, 300, 20, 0)); }, "{0,279,400,299}"},
      {"panels 100 and the rest", [=] { return S(PanelRects({100, -1}, bar, 400)); }, "{3,276,103,296}{103,276,394,296}"},
      {"one panel, the rest", [=] { return S(PanelRects({-1}, bar, 400)); }, "{3,276,394,296}"},
      {"rest in the middle", [=] { return S(PanelRects({50, -1, 60}, bar, 400)); },
       "{3,276,53,296}{53,276,394,296}{394,276,454,296}"},
      {"no panels", [=] { return S(PanelRects({}, bar, 400)); }, "none"},
      {"other negative widths as given", [=] { return S(PanelRects({-5}, bar, 400)); }, "{3,276,-2,296}"},
      {"count of saturating panels", [=] { return D(PanelRects({INT_MAX, INT_MAX, -1}, bar, INT_MIN).size()); }, "3"},
  });
}

TEST(SkinControls, ControlClientRect) {
  RunRows({
      {"no scroll bars", [] { return S(ControlClientRect(120, 80, 100, 60, false, false)); }, "{10,10,110,70}"},
      {"vertical scroll bar takes width", [] { return S(ControlClientRect(120, 80, 100, 60, true, false)); }, "{1,10,101,70}"},
      {"horizontal scroll bar takes height", [] { return S(ControlClientRect(120, 80, 100, 60, false, true)); }, "{10,1,110,61}"},
      {"both", [] { return S(ControlClientRect(120, 80, 100, 60, true, true)); }, "{1,1,101,61}"},
      {"odd margin truncates", [] { return S(ControlClientRect(121, 81, 100, 60, false, false)); }, "{10,10,110,70}"},
      {"window = client, no styles", [] { return S(ControlClientRect(100, 60, 100, 60, false, false)); }, "{0,0,100,60}"},
      {"negative margin toward zero", [] { return S(ControlClientRect(100, 60, 100, 60, true, true)); }, "{-8,-8,92,52}"},
  });
}

struct Item {
  int window = 0;
  int value = 0;
};

struct HandleItem {
  void* window = nullptr;
};

TEST(SkinControlList, PlaceholderDiscipline) {
  ControlList<Item> list;
  EXPECT_EQ(list.Count(), 1) << "a new list holds its placeholder";
  ASSERT_NE(list.At(1), nullptr);
  EXPECT_EQ(list.At(1)->window, 0) << "the placeholder's window is 0";
  EXPECT_EQ(list.Find(0), 0) << "a null window is never found";
  EXPECT_EQ(list.Add({10, 1}), 1) << "the first control takes the placeholder's position";
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Add({20, 2}), 2) << "the second is appended";
  EXPECT_EQ(list.Add({10, 3}), 3) << "a handle listed twice";
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Find(10), 1) << "first match";
  EXPECT_EQ(list.Find(20), 2);
  EXPECT_EQ(list.Find(30), 0) << "absent";
  EXPECT_EQ(list.Find(0), 0);
  EXPECT_EQ(list.At(0), nullptr);
  EXPECT_EQ(list.At(-1), nullptr);
  EXPECT_EQ(list.At(4), nullptr);
  EXPECT_EQ(list.At(INT_MIN), nullptr);
  ASSERT_NE(list.At(3), nullptr);
  EXPECT_EQ(list.At(3)->value, 3);
  list.At(2)->value = 7;
  const ControlList<Item>& constant = list;
  EXPECT_EQ(constant.At(2)->value, 7);
  EXPECT_EQ(constant.At(5), nullptr);
  int windows = 0;
  for (const Item& item : constant) windows += item.window;
  EXPECT_EQ(windows, 40);
}

TEST(SkinControlList, HandleLikeWindows) {
  int a = 0, b = 0;
  ControlList<HandleItem> list;
  EXPECT_EQ(list.Find(static_cast<void*>(&a)), 0);
  EXPECT_EQ(list.Add({&a}), 1);
  EXPECT_EQ(list.Add({&b}), 2);
  EXPECT_EQ(list.Find(static_cast<void*>(&b)), 2);
  EXPECT_EQ(list.Find(static_cast<void*>(nullptr)), 0);
}

}  // namespace
