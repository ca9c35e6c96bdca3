// Progress bars and trackbars inside a skinned window of the test's own
// process: pixels of their off-screen renders, the trackbar's hover, the
// degenerate ranges and sizes, and what a thousand hovers leave behind.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "background_win.h"
#include "controls/control_records.h"
#include "controls/progress_win.h"
#include "controls/trackbar_win.h"
#include "drawing_win.h"
#include "graphics_win.h"
#include "skin_object_win.h"
#include "skin_test_support_win.h"
#include "window_table_win.h"

namespace {

using namespace skin_test;
using skin::Windows;

constexpr char kClass[] = "SkinBarsTestWindow";

skin::SkinObject& Skins() { return *skin::skinObject(); }

SKIN_TEST_ENGINE(kClass, DefWindowProcA, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS);

// The default highlight is cyan; the trough over the black half is grey.
bool Filled(COLORREF c) { return GetGValue(c) - GetRValue(c) > 60; }
bool Bright(COLORREF c) { return Brightness(c) > 400; }

// A 419 x 278 window skinned over a picture that is black on the left half
// (x < 209), where the controls sit, and blue on the right; the highlight
// is the default cyan. Controls are made as
// children first, so that skinning the window takes them.
class SkinnedWindow {
 public:
  SkinnedWindow() {
    window_.reset(CreateWindowExA(0, kClass, "条", WS_POPUP, 100, 100, 419, 278, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr));
  }
  HWND Add(const char* cls, DWORD style, int x, int y, int w, int h) {
    return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, window_.get(),
                           nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  // Skins and shows the window; its frame is rendered from then on.
  void Skin() {
    Skins().SetSkinPicture(std::nullopt, TwoColourPicture(64, 64, 0xFF000000, 0xFF0000FF),
                           skin::Colour{0}, std::nullopt, 3);
    index_ = Skins().SkinWindow(window_.get());
    ShowWindow(window_.get(), SW_SHOW);
    UpdateWindow(window_.get());
    PumpMessages();
  }
  HWND get() const { return window_.get(); }
  int index() const { return index_; }
  skin::WindowRecord& record() const { return *Windows().At(index_); }

 private:
  Window window_;
  int index_ = 0;
};

int PositionOf(HWND control) { return static_cast<int>(skin::NumberProp(control, skin::kPropIndex)); }
int OwnerOf(HWND control) { return static_cast<int>(skin::NumberProp(control, skin::kPropOwnerIndex)); }

// An off-screen render of one control, the size of its window.
class Render {
 public:
  explicit Render(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    canvas_->Create(r.right - r.left, r.bottom - r.top);
    PatBlt(canvas_->dc(), 0, 0, canvas_->width(), canvas_->height(), BLACKNESS);
  }
  HDC dc() const { return canvas_->dc(); }
  COLORREF At(int x, int y) const { return GetPixel(canvas_->dc(), x, y); }
  int width() const { return canvas_->width(); }
  int height() const { return canvas_->height(); }
  // Kept for looking at, beside the test program's build directory.
  void Save(const std::string& name) const {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    dir = dir.substr(0, dir.find_last_of('\\'));
    dir = dir.substr(0, dir.find_last_of('\\')) + "\\screenshots";
    CreateDirectoryA(dir.c_str(), nullptr);
    GdiFlush();
    gfx::Bitmap bitmap =
        gfx::Bitmap::OverPixels(width(), height(), width() * 4, canvas_->bits());
    const Bytes png = bitmap.SavePng();
    if (FILE* f = std::fopen((dir + "\\bars-" + name + ".png").c_str(), "wb")) {
      std::fwrite(png.data(), 1, png.size(), f);
      std::fclose(f);
    }
  }

 private:
  std::unique_ptr<skin::Canvas> canvas_ = std::make_unique<skin::Canvas>();
};

Render RenderProgress(HWND bar) {
  Render render(bar);
  skin::PaintProgress(OwnerOf(bar), PositionOf(bar), render.dc());
  return render;
}

Render RenderTrackbar(HWND bar) {
  Render render(bar);
  skin::PaintTrackbar(OwnerOf(bar), PositionOf(bar), render.dc());
  return render;
}

void SetRange(HWND bar, int low, int high, int pos) {
  SendMessageA(bar, PBM_SETRANGE32, low, high);
  SendMessageA(bar, PBM_SETPOS, pos, 0);
}

TEST(ProgressFill, IsTheShareOfTheRangeWithoutDividingByZero) {
  struct Case {
    int pos, low, high, length, filled;
  } cases[] = {
      {15, 10, 20, 200, 100},
      {10, 10, 20, 200, 0},
      {20, 10, 20, 200, 200},
      {16, 10, 20, 100, 60},
      {10, 10, 10, 200, 0},  // empty range: no division by zero
      {0, 0, 0, 0, 0},
      {15, 10, 20, 0, 0},     // no area
      {25, 10, 20, 200, 200},  // past the end stays inside the bar
      {5, 10, 20, 200, 0},
      {2000000000, 0, 2147483647, 300, 279},  // would overflow in 32 bits
      {-5, -10, 0, 100, 50},
  };
  for (const Case& c : cases)
    EXPECT_EQ(skin::ProgressFill(c.pos, c.low, c.high, c.length), c.filled)
        << c.pos << " in " << c.low << "-" << c.high << " over " << c.length;
}

TEST(ProgressSkin, FillsTheShareOfTheRangeFromTheLeftOrTheBottom) {
  SkinnedWindow w;
  HWND half = w.Add(PROGRESS_CLASSA, 0, 5, 60, 200, 20);
  HWND empty = w.Add(PROGRESS_CLASSA, 0, 5, 100, 200, 20);
  HWND vertical = w.Add(PROGRESS_CLASSA, PBS_VERTICAL, 180, 140, 20, 100);
  SetRange(half, 10, 20, 15);
  SetRange(empty, 10, 10, 10);
  SetRange(vertical, 0, 100, 50);
  w.Skin();
  ASSERT_EQ(w.record().progressBars.Count(), 3);
  EXPECT_EQ(w.record().progressBars.At(PositionOf(vertical))->vertical, 1);
  EXPECT_EQ(w.record().progressBars.At(PositionOf(half))->vertical, 0);

  const Render h = RenderProgress(half);
  h.Save("progress-half");
  // The skin background shows outside the rounded corner.
  EXPECT_LT(Brightness(h.At(0, 0)), 30);
  // Filled up to x = 97 of 200, at three quarters of the height.
  EXPECT_TRUE(Filled(h.At(30, 15)));
  EXPECT_TRUE(Filled(h.At(94, 15)));
  EXPECT_FALSE(Filled(h.At(104, 15)));
  EXPECT_FALSE(Filled(h.At(170, 15)));
  // The trough is there.
  EXPECT_GT(Brightness(h.At(170, 3)), 150);

  const Render e = RenderProgress(empty);
  e.Save("progress-empty");
  for (int x : {3, 30, 100, 196}) EXPECT_FALSE(Filled(e.At(x, 15))) << x;
  EXPECT_GT(Brightness(e.At(100, 3)), 150);

  // Grows from the bottom: y 51 ... 98 of 100.
  const Render v = RenderProgress(vertical);
  v.Save("progress-vertical");
  EXPECT_TRUE(Filled(v.At(15, 90)));
  EXPECT_TRUE(Filled(v.At(15, 54)));
  EXPECT_FALSE(Filled(v.At(15, 45)));
  EXPECT_FALSE(Filled(v.At(15, 10)));
}

TEST(ProgressSkin, PaintsItsWindowWhenAskedToPaint) {
  SkinnedWindow w;
  HWND bar = w.Add(PROGRESS_CLASSA, 0, 5, 60, 200, 20);
  SetRange(bar, 0, 100, 0);
  w.Skin();
  SendMessageA(bar, PBM_SETPOS, 50, 0);
  // The shown window's own exposure may still be on its way.
  HDC screen = GetDC(nullptr);
  POINT p{5 + 30, 60 + 15};
  ClientToScreen(w.get(), &p);
  for (int i = 0; i < 20 && !Filled(GetPixel(screen, p.x, p.y)); ++i) {
    Sleep(25);
    PumpMessages();
  }
  EXPECT_TRUE(Filled(GetPixel(screen, p.x, p.y)));
  EXPECT_FALSE(Filled(GetPixel(screen, p.x + 140, p.y)));
  // Its edge too, which the system would draw grey: the painter covers the
  // whole window.
  EXPECT_LT(Brightness(GetPixel(screen, p.x - 30, p.y - 5)), 60);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(skin::BackgroundDcCount(), 0);
}

TEST(BarSkins, ControlsWithoutAreaDrawNothing) {
  SkinnedWindow w;
  HWND bar = w.Add(PROGRESS_CLASSA, 0, 20, 60, 0, 0);
  HWND track = w.Add(TRACKBAR_CLASSA, 0, 20, 90, 0, 20);
  SetRange(bar, 0, 100, 50);
  w.Skin();
  skin::Canvas target;
  ASSERT_TRUE(target.Create(8, 8));
  constexpr COLORREF kMark = RGB(1, 2, 3);
  SetPixel(target.dc(), 0, 0, kMark);
  skin::PaintProgress(OwnerOf(bar), PositionOf(bar), target.dc());
  skin::PaintTrackbar(OwnerOf(track), PositionOf(track), target.dc());
  EXPECT_EQ(GetPixel(target.dc(), 0, 0), kMark);
  EXPECT_EQ(skin::BackgroundDcCount(), 0);
}

// Trackbars are drawn on the black half without their backing, so that the
// thumb is the only bright shape.
class TrackbarSkin : public ::testing::Test {
 protected:
  void SetUp() override { skin::settings().trackbarFrame = 0; }
  void TearDown() override {
    skin::settings().trackbarFrame = 1;
    SetCursorPos(0, 0);
    PumpMessages();
  }

  // The mouse over the trackbar, as the real cursor is too: the leave
  // request would end at once otherwise.
  static void Hover(HWND bar) {
    RECT r{};
    GetWindowRect(bar, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2));
  }
  static void Leave(HWND bar) { SendMessageA(bar, WM_MOUSELEAVE, 0, 0); }

  static RECT Channel(HWND bar) {
    RECT c{};
    SendMessageA(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&c));
    return c;
  }
  static int Lead(HWND bar) {
    RECT t{};
    SendMessageA(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&t));
    return t.left;
  }
  // Bright pixels in a row or a column of a render.
  static int BrightInRow(const Render& r, int y) {
    int n = 0;
    for (int x = 0; x < r.width(); ++x) n += Bright(r.At(x, y));
    return n;
  }
  static int BrightInColumn(const Render& r, int x) {
    int n = 0;
    for (int y = 0; y < r.height(); ++y) n += Bright(r.At(x, y));
    return n;
  }
  static int FirstBrightInColumn(const Render& r, int x) {
    for (int y = 0; y < r.height(); ++y)
      if (Bright(r.At(x, y))) return y;
    return -1;
  }
};

TEST_F(TrackbarSkin, ThumbIsElevenPixelsAcrossWhileHotAndFourOtherwise) {
  SkinnedWindow w;
  HWND bar = w.Add(TRACKBAR_CLASSA, TBS_NOTICKS, 5, 60, 200, 30);
  SendMessageA(bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  SendMessageA(bar, TBM_SETPOS, TRUE, 50);
  w.Skin();
  skin::TrackbarRecord& record = *w.record().trackbars.At(PositionOf(bar));
  const RECT c = Channel(bar);
  const int lead = Lead(bar);

  const Render cold = RenderTrackbar(bar);
  cold.Save("trackbar-cold");
  Hover(bar);
  EXPECT_EQ(record.hot, 1);
  EXPECT_EQ(w.record().hotControl, PositionOf(bar));
  EXPECT_EQ(w.record().hotControlKind, skin::kHoverTrackbar);
  const Render hot = RenderTrackbar(bar);
  hot.Save("trackbar-hot");
  Leave(bar);
  EXPECT_EQ(record.hot, 0);
  EXPECT_EQ(w.record().hotControl, 0);
  const Render left = RenderTrackbar(bar);

  // Circles start at the thumb's leading edge; the large one 4 pixels
  // above the channel's top, the small one half a pixel.
  const int hotRow = c.top + 1, hotColumn = lead + 5;
  EXPECT_NEAR(BrightInRow(hot, hotRow), 11, 1);
  EXPECT_NEAR(BrightInColumn(hot, hotColumn), 11, 1);
  EXPECT_NEAR(BrightInRow(cold, c.top + 1), 4, 1);
  EXPECT_NEAR(BrightInColumn(cold, lead + 2), 4, 1);
  EXPECT_TRUE(Bright(hot.At(lead + 9, c.top + 1)));
  EXPECT_FALSE(Bright(cold.At(lead + 9, c.top + 1)));
  // Leaving draws it small again.
  for (int x : {lead + 2, lead + 5, lead + 9})
    for (int y : {c.top - 2, c.top + 1, c.top + 4}) EXPECT_EQ(left.At(x, y), cold.At(x, y));
}

TEST_F(TrackbarSkin, HotThumbMovesAcrossWithTheTicks) {
  SkinnedWindow w;
  struct Case {
    DWORD style;
    int placement, shift;  // pixels further across than without ticks
    HWND bar = nullptr;
  } cases[] = {
      {TBS_BOTTOM, 1, 0},
      {TBS_NOTICKS, 3, 0},
      {TBS_BOTH, 2, 1},
      {TBS_TOP, 0, 2},
  };
  int y = 40;
  for (Case& c : cases) {
    c.bar = w.Add(TRACKBAR_CLASSA, c.style, 20, y, 180, 40);
    SendMessageA(c.bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
    SendMessageA(c.bar, TBM_SETPOS, TRUE, 5);
    y += 50;
  }
  w.Skin();
  int coldTop = -100, hotTop = -100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    EXPECT_EQ(w.record().trackbars.At(PositionOf(c.bar))->tickPlacement, c.placement);
    const RECT channel = Channel(c.bar);
    const int lead = Lead(c.bar);
    // Measured from the channel, which the control itself places by its
    // ticks.
    const Render cold = RenderTrackbar(c.bar);
    const int coldOffset = FirstBrightInColumn(cold, lead + 2) - channel.top;
    Hover(c.bar);
    const Render hot = RenderTrackbar(c.bar);
    hot.Save("trackbar-ticks-" + std::to_string(c.placement));
    Leave(c.bar);
    const int hotOffset = FirstBrightInColumn(hot, lead + 5) - channel.top;
    if (c.placement == 1) {
      coldTop = coldOffset;
      hotTop = hotOffset;
      EXPECT_LT(hotTop, coldTop - 2);
    }
    EXPECT_EQ(hotOffset, hotTop + c.shift);
    // The small circle ignores the ticks.
    EXPECT_EQ(coldOffset, coldTop);
  }
}

TEST_F(TrackbarSkin, AtTheMaximumTheLineRunsUnderTheThumbAndTheSmallCircleMovesOn) {
  SkinnedWindow w;
  HWND before = w.Add(TRACKBAR_CLASSA, TBS_NOTICKS, 20, 60, 180, 30);
  HWND atMax = w.Add(TRACKBAR_CLASSA, TBS_NOTICKS, 20, 100, 180, 30);
  for (HWND bar : {before, atMax}) SendMessageA(bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  SendMessageA(before, TBM_SETPOS, TRUE, 9);
  SendMessageA(atMax, TBM_SETPOS, TRUE, 10);
  w.Skin();
  const Render b = RenderTrackbar(before), m = RenderTrackbar(atMax);
  m.Save("trackbar-max");
  const int lb = Lead(before), lm = Lead(atMax);
  const RECT cb = Channel(before), cm = Channel(atMax);
  // The line: up to the thumb, or 10 pixels into it at the maximum.
  EXPECT_TRUE(Filled(b.At(lb - 3, cb.top + 1)));
  EXPECT_FALSE(Filled(b.At(lb + 6, cb.top + 1)));
  EXPECT_TRUE(Filled(m.At(lm + 6, cm.top + 1)));
  EXPECT_FALSE(Filled(m.At(lm + 12, cm.top + 1)));
  // The small circle: at the leading edge, or 8 pixels further.
  EXPECT_TRUE(Bright(b.At(lb + 2, cb.top + 2)));
  EXPECT_FALSE(Bright(m.At(lm + 2, cm.top + 2)));
  EXPECT_TRUE(Bright(m.At(lm + 10, cm.top + 2)));
}

TEST_F(TrackbarSkin, BackingOnlyWhenTheSettingAsksForIt) {
  SkinnedWindow w;
  HWND bar = w.Add(TRACKBAR_CLASSA, TBS_NOTICKS, 20, 60, 180, 30);
  w.Skin();
  const Render without = RenderTrackbar(bar);
  skin::settings().trackbarFrame = 1;
  const Render with = RenderTrackbar(bar);
  with.Save("trackbar-backing");
  // Light at its top, over the black skin; the corner stays the skin's.
  EXPECT_LT(Brightness(without.At(100, 2)), 30);
  EXPECT_GT(Brightness(with.At(100, 2)), 300);
  EXPECT_LT(Brightness(with.At(0, 0)), 30);
  EXPECT_LT(Brightness(with.At(100, 27)), Brightness(with.At(100, 2)) / 2);
}

TEST_F(TrackbarSkin, RangeOfZeroDrawsTheThumbAndNoSelectionMark) {
  SkinnedWindow w;
  HWND bar = w.Add(TRACKBAR_CLASSA, TBS_NOTICKS | TBS_ENABLESELRANGE, 20, 60, 180, 30);
  SendMessageA(bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 0));
  SendMessageA(bar, TBM_SETSEL, FALSE, MAKELPARAM(0, 0));
  w.Skin();
  ASSERT_EQ(w.record().trackbars.At(PositionOf(bar))->selectionRange, 1);
  const Render r = RenderTrackbar(bar);
  r.Save("trackbar-zero-range");
  const RECT c = Channel(bar);
  const int lead = Lead(bar);
  const int middle = c.top + (c.bottom - c.top - 4) / 2;
  // At the maximum: the small circle sits 8 further along.
  EXPECT_TRUE(Bright(r.At(lead + 10, middle + 1)));
  // Nothing bright along the selection row away from the thumb.
  for (int x = 0; x < r.width(); ++x)
    if (x < lead + 6 || x > lead + 14) {
      EXPECT_FALSE(Bright(r.At(x, middle + 1))) << x;
    }
}

TEST_F(TrackbarSkin, VerticalDrawsAlongItsHeight) {
  SkinnedWindow w;
  HWND bar = w.Add(TRACKBAR_CLASSA, TBS_VERT | TBS_NOTICKS | TBS_ENABLESELRANGE, 20, 40, 30, 180);
  SendMessageA(bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  SendMessageA(bar, TBM_SETPOS, TRUE, 5);
  w.Skin();
  ASSERT_EQ(w.record().trackbars.At(PositionOf(bar))->vertical, 1);
  RECT c = Channel(bar), t{};
  SendMessageA(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&t));
  // Its across extent is the channel's narrow side, however it is reported.
  const int acrossTop = c.right - c.left < c.bottom - c.top ? c.left : c.top;
  const int acrossThickness = std::min(c.right - c.left, c.bottom - c.top);
  // The line's first pixel column (it may start half-way into one).
  const int line = static_cast<int>(acrossTop + (acrossThickness - 4) / 2.0 + 1.5);
  Hover(bar);
  const Render hot = RenderTrackbar(bar);
  hot.Save("trackbar-vertical");
  Leave(bar);
  // The position line runs down to the thumb; the large circle lies on it.
  EXPECT_TRUE(Filled(hot.At(line, t.top - 3)));
  EXPECT_TRUE(Filled(hot.At(line, (t.top + acrossTop) / 2)));
  EXPECT_FALSE(Filled(hot.At(line, t.top + 20)));
  EXPECT_NEAR(BrightInRow(hot, t.top + 5), 11, 1);
  EXPECT_NEAR(BrightInColumn(hot, line), 11, 1);
}

TEST_F(TrackbarSkin, ThousandHoversLeaveNoGdiObjectsAndTheSamePixels) {
  SkinnedWindow w;
  HWND bar = w.Add(TRACKBAR_CLASSA, TBS_BOTH, 20, 60, 180, 40);
  HWND progress = w.Add(PROGRESS_CLASSA, 0, 20, 120, 180, 20);
  SendMessageA(bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  SendMessageA(bar, TBM_SETPOS, TRUE, 4);
  SetRange(progress, 0, 10, 4);
  w.Skin();
  skin::settings().trackbarFrame = 1;
  const int lead = Lead(bar);
  const RECT c = Channel(bar);
  auto cycle = [&](int i) {
    Hover(bar);
    Leave(bar);
    SendMessageA(progress, PBM_SETPOS, i % 11, 0);
    UpdateWindow(progress);
  };
  const std::vector<POINT> points{{lead + 2, c.top + 1}, {lead + 5, c.top - 2},
                                  {lead + 9, c.top + 1}, {100, 2}, {lead - 5, c.top + 1}};
  std::vector<COLORREF> first;
  for (const POINT& p : points) first.push_back(RenderTrackbar(bar).At(p.x, p.y));
  const COLORREF progressFirst = RenderProgress(progress).At(30, 15);

  // Half the cycles come first: the window system fills caches of its own
  // (DCs among them) as timing allows; a leak still loses room in the
  // second half.
  for (int i = 0; i < 500; ++i) cycle(i);
  const int room = GdiRoom();
  for (int i = 0; i < 500; ++i) cycle(i);
  EXPECT_EQ(GdiRoom(), room);
  EXPECT_EQ(skin::BackgroundDcCount(), 0);

  SendMessageA(progress, PBM_SETPOS, 4, 0);
  for (size_t i = 0; i < points.size(); ++i)
    EXPECT_EQ(RenderTrackbar(bar).At(points[i].x, points[i].y), first[i]) << i;
  EXPECT_EQ(RenderProgress(progress).At(30, 15), progressFirst);
  EXPECT_TRUE(Filled(progressFirst));
}

}  // namespace
