// The skinned frame of the skin gallery used with real mouse input
// (SendInput) from this separate process: the caption buttons' fades,
// presses and clicks, maximizing and minimizing, sizing and dragging by the
// border and the caption, double clicks. Every test starts the gallery
// afresh.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver.h"
#include "owners_win.h"

namespace {

const std::string kScreenshots = KELVANE_SCREENSHOT_DIR;

std::string Shot(const std::string& name) { return kScreenshots + "/" + name + ".png"; }

std::string WindowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path[0] == '\\' ? "Z:" + path : path;
}

constexpr char kCaption[] = "皮肤样例";
constexpr int kWidth = 640, kHeight = 480;

// The caption buttons, left to right.
enum Position { kCustom = 1, kHelp, kMenu, kMinimize, kMaximize, kClose };
constexpr int kStripWidth = 26 * 5 + 38 + 5 + 3;
// Colours as the driver reads them (0x00RRGGBB). The gallery sets the
// highlight colour 0 as the client does, so a hovered button darkens; the
// close button's highlight is red.
constexpr std::uint32_t kHighlight = 0x000000, kRed = 0xFF0000;

// Where button i is drawn in a client area `width` wide: from one pixel
// left of its hit rectangle (x = stripX + 2 + 27 (i - 1), y = 1), as wide
// as its picture (the close button 38, the others 26), 18 high.
RECT ButtonRect(int width, int i) {
  const int x = width - kStripWidth + 1 + 2 + 27 * (i - 1) - 1;
  return RECT{x, 1, x + (i == kClose ? 38 : 26), 19};
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The panel bar's first panel.
constexpr RECT kPanel1{3, kHeight - 3 - 24 - 1, 3 + 160, kHeight - 3 - 1};

int Distance(std::uint32_t a, std::uint32_t b) {
  return std::abs(int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF)) +
         std::abs(int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF)) + std::abs(int(a & 0xFF) - int(b & 0xFF));
}

int Brightness(std::uint32_t rgb) { return (rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF); }

int LightPixels(const driver::Image& image, const RECT& r) {
  int light = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) light += Brightness(image.At(x, y)) > 660;
  return light;
}

driver::Image Crop(const driver::Image& image, const RECT& r) {
  driver::Image part;
  part.width = r.right - r.left;
  part.height = r.bottom - r.top;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) part.pixels.push_back(image.At(x, y));
  return part;
}

// Which pixels of the rectangle are light: the shape of a glyph.
std::vector<bool> LightMask(const driver::Image& image, const RECT& r) {
  std::vector<bool> mask;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) mask.push_back(Brightness(image.At(x, y)) > 600);
  return mask;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") - (" +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

class GalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(("Z:" + kScreenshots).c_str(), nullptr);
    // The pointer starts away from where the window will be.
    ASSERT_TRUE(driver::MoveMouse(POINT{5, 5}));
    const std::string exe = WindowsPath(KELVANE_GALLERY_EXE);
    std::string command = "\"" + exe + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &info))
        << exe << ": error " << GetLastError();
    UniqueKernelHandle thread(info.hThread);
    process_.reset(info.hProcess);
    WaitForInputIdle(process_.get(), 10000);
    window = driver::WaitTopLevel(info.dwProcessId, "KelvaneSkinGallery", 10000);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(driver::GetText(window), kCaption);
    ASSERT_TRUE(SameRect(Client(), RECT{0, 0, kWidth, kHeight})) << Describe(Client());
    // Its first full picture is on the screen once the close glyph shows.
    ASSERT_TRUE(driver::WaitUntil(
        [&] { return LightPixels(Picture(), ButtonRect(kWidth, kClose)) > 8; }));
  }

  void TearDown() override {
    if (process_) TerminateProcess(process_.get(), 1);
    if (process_) WaitForSingleObject(process_.get(), 5000);
  }

  RECT Client() const {
    RECT r{};
    GetClientRect(window, &r);
    return r;
  }
  RECT Bounds() const { return driver::ScreenRect(window); }
  POINT Screen(POINT client) const {
    ClientToScreen(window, &client);
    return client;
  }
  // The window as it is on the screen now, after what was due to paint.
  driver::Image Picture() const { return driver::CaptureAsIs(window); }
  // One pixel of the window at once, for states that are passing.
  std::uint32_t PixelNow(POINT client) const {
    const POINT at = Screen(client);
    return driver::CaptureScreen(RECT{at.x, at.y, at.x + 1, at.y + 1}, 0).At(0, 0);
  }
  // Where a button's look is sampled: its upper part, left of the glyph.
  static POINT Sample(int width, int i) {
    const RECT r = ButtonRect(width, i);
    return POINT{r.left + 3, r.top + 3};
  }
  // The pixel once a fade has ended: five equal readings 20 ms apart (the
  // fade steps every 20 ms).
  std::uint32_t Settled(POINT client) const {
    std::uint32_t last = PixelNow(client);
    int same = 0;
    driver::WaitUntil([&] {
      const std::uint32_t now = PixelNow(client);
      same = now == last ? same + 1 : 0;
      last = now;
      return same >= 5;
    });
    return last;
  }
  bool MouseOnButton(int width, int i) { return driver::MoveMouse(Screen(Centre(ButtonRect(width, i)))); }

  UniqueKernelHandle process_;
  HWND window = nullptr;
};

TEST_F(GalleryTest, CaptionButtonsFadeInAndOutUnderTheMouse) {
  const driver::Image idle = Picture();
  EXPECT_TRUE(driver::SavePng(idle, Shot("gallery-idle")));
  const POINT minimize = Sample(kWidth, kMinimize), maximize = Sample(kWidth, kMaximize),
              close = Sample(kWidth, kClose);
  const std::uint32_t idleMin = idle.At(minimize.x, minimize.y);
  const std::uint32_t idleMax = idle.At(maximize.x, maximize.y);
  const std::uint32_t idleClose = idle.At(close.x, close.y);
  auto shaded = [](std::uint32_t now, std::uint32_t was, std::uint32_t toward, int by) {
    return Distance(now, toward) < Distance(was, toward) - by;
  };

  ASSERT_TRUE(MouseOnButton(kWidth, kMaximize));
  EXPECT_TRUE(driver::WaitUntil([&] { return shaded(PixelNow(maximize), idleMax, kHighlight, 20); }, 200));
  EXPECT_TRUE(shaded(Settled(maximize), idleMax, kHighlight, 60));

  // From the minimize button straight onto the maximize button: for a
  // while both differ from idle, then only the second.
  ASSERT_TRUE(MouseOnButton(kWidth, kMinimize));
  EXPECT_TRUE(shaded(Settled(minimize), idleMin, kHighlight, 60));
  ASSERT_TRUE(MouseOnButton(kWidth, kMaximize));
  bool both = false;
  EXPECT_TRUE(driver::WaitUntil(
      [&] {
        const std::uint32_t min = PixelNow(minimize), max = PixelNow(maximize);
        both = both || (min != idleMin && max != idleMax);
        return both && min == idleMin;
      },
      1000));
  EXPECT_TRUE(both);
  EXPECT_TRUE(shaded(Settled(maximize), idleMax, kHighlight, 60));
  EXPECT_EQ(Settled(minimize), idleMin);

  ASSERT_TRUE(MouseOnButton(kWidth, kClose));
  EXPECT_TRUE(shaded(Settled(close), idleClose, kRed, 100));
  EXPECT_TRUE(driver::SavePng(Picture(), Shot("gallery-close-hovered")));

  // Out of the strip, still in the window: the last button fades out and
  // the strip looks as it did before.
  ASSERT_TRUE(driver::MoveMouse(Screen(POINT{300, 200})));
  const RECT strip{kWidth - kStripWidth - 1, 0, kWidth, 22};
  EXPECT_TRUE(driver::WaitUntil([&] { return Crop(Picture(), strip) == Crop(idle, strip); }));
}

TEST_F(GalleryTest, MaximizeButtonShowsItsPressMaximizesAndRestores) {
  const RECT normal = Bounds();
  const driver::Image idle = Picture();
  const POINT sample = Sample(kWidth, kMaximize);
  const std::uint32_t idlePixel = idle.At(sample.x, sample.y);

  ASSERT_TRUE(MouseOnButton(kWidth, kMaximize));
  const std::uint32_t hovered = Settled(sample);
  driver::MouseDown();
  // Pressed: another look than hovered, darker than idle.
  EXPECT_TRUE(driver::WaitUntil([&] { return PixelNow(sample) != hovered; }));
  const driver::Image pressed = Picture();
  EXPECT_TRUE(driver::SavePng(pressed, Shot("gallery-max-pressed")));
  const std::uint32_t pressedPixel = pressed.At(sample.x, sample.y);
  EXPECT_LT(Brightness(pressedPixel), Brightness(idlePixel) - 20);
  EXPECT_TRUE(SameRect(Bounds(), normal)) << "a press alone must not maximize";

  driver::MouseUp();
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  ASSERT_TRUE(driver::WaitUntil([&] { return SameRect(Bounds(), screen); })) << Describe(Bounds());
  const int w = screen.right;
  driver::Image maximized;
  // Rendered at the new size: the close button at the new right edge, the
  // maximize button with the restore glyph.
  EXPECT_TRUE(driver::WaitUntil([&] {
    maximized = Picture();
    return LightPixels(maximized, ButtonRect(w, kClose)) > 8;
  })) << "not rendered at the new size";
  EXPECT_TRUE(driver::SavePng(maximized, Shot("gallery-maximized")));
  EXPECT_NE(LightMask(maximized, ButtonRect(w, kMaximize)), LightMask(idle, ButtonRect(kWidth, kMaximize)));

  driver::ClickScreen(Screen(Centre(ButtonRect(w, kMaximize))));
  ASSERT_TRUE(driver::WaitUntil([&] { return SameRect(Bounds(), normal); }))
      << "the button at the new right edge did not restore: " << Describe(Bounds());
  EXPECT_TRUE(driver::WaitUntil([&] {
    return LightMask(Picture(), ButtonRect(kWidth, kMaximize)) == LightMask(idle, ButtonRect(kWidth, kMaximize));
  })) << "not rendered again after restoring";
}

TEST_F(GalleryTest, MinimizeButtonMinimizesAndRestoringRepaintsTheFrame) {
  const driver::Image before = Picture();
  const struct {
    const char* how;
    void (*restore)(HWND);
  } restores[] = {
      {"ShowWindow SW_RESTORE", [](HWND w) { ShowWindow(w, SW_RESTORE); }},
      {"WM_SYSCOMMAND SC_RESTORE",
       [](HWND w) {
         DWORD_PTR result = 0;
         SendMessageTimeoutA(w, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_ABORTIFHUNG, 5000, &result);
       }},
  };
  // Each round clicks another point of the button: two quick clicks at one
  // place make a double click, which maximizes.
  int offset = -5;
  for (const auto& c : restores) {
    SCOPED_TRACE(c.how);
    const POINT centre = Centre(ButtonRect(kWidth, kMinimize));
    driver::ClickScreen(Screen(POINT{centre.x + offset, centre.y}));
    offset += 10;
    ASSERT_TRUE(driver::WaitUntil([&] { return IsIconic(window) != FALSE; }));
    // The pointer away, so that nothing is hovered when the window is back.
    ASSERT_TRUE(driver::MoveMouse(POINT{5, 5}));
    c.restore(window);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsIconic(window) && SameRect(Client(), RECT{0, 0, kWidth, kHeight}); }));
    driver::Image after;
    const bool same = driver::WaitUntil([&] { return (after = Picture()) == before; });
    EXPECT_TRUE(same);
    if (!same) {
      driver::SavePng(before, Shot("gallery-before-minimize"));
      driver::SavePng(after, Shot(std::string("gallery-after-") + (offset > 0 ? "syscommand" : "restore")));
    }
  }
}

TEST_F(GalleryTest, BorderAndCaptionDragsSizeAndMoveTheWindow) {
  // Press points in client coordinates of the window as it is then
  // (negative: from its right or bottom); the expected change of its left,
  // top, right and bottom, or the size it must stop at.
  const struct {
    const char* what;
    POINT from;
    POINT by;
    RECT change;
    SIZE stops;
  } drags[] = {
      {"left edge", {1, 50}, {-60, 0}, {-60, 0, 0, 0}, {}},
      {"top-left corner", {1, 5}, {-40, -30}, {-40, -30, 0, 0}, {}},
      {"caption", {100, 10}, {50, 40}, {50, 40, 50, 40}, {}},
      {"bottom-right corner, far inward", {-6, -6}, {-600, -400}, {}, {200, 150}},
  };
  for (const auto& d : drags) {
    SCOPED_TRACE(d.what);
    const RECT was = Bounds(), client = Client();
    const POINT from = Screen(POINT{d.from.x < 0 ? client.right + d.from.x : d.from.x,
                                    d.from.y < 0 ? client.bottom + d.from.y : d.from.y});
    ASSERT_TRUE(driver::Drag(from, POINT{from.x + d.by.x, from.y + d.by.y}, 5));
    RECT expected{was.left + d.change.left, was.top + d.change.top, was.right + d.change.right,
                  was.bottom + d.change.bottom};
    if (d.stops.cx) expected = RECT{was.left, was.top, was.left + d.stops.cx, was.top + d.stops.cy};
    ASSERT_TRUE(driver::WaitUntil([&] { return SameRect(Bounds(), expected); }))
        << "expected " << Describe(expected) << ", got " << Describe(Bounds());
    // Rendered at the new size: the close button at the new right edge.
    const int w = expected.right - expected.left;
    driver::Image image;
    EXPECT_TRUE(driver::WaitUntil([&] {
      image = Picture();
      return LightPixels(image, ButtonRect(w, kClose)) > 8;
    })) << "not rendered at the new size";
    if (d.change.left == -60) {
      EXPECT_TRUE(driver::SavePng(image, Shot("gallery-resized")));
    }
  }
}

// Mean difference per channel over a rectangle of two pictures.
double MeanDifference(const driver::Image& a, const driver::Image& b, const RECT& r) {
  double sum = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) sum += Distance(a.At(x, y), b.At(x, y));
  return sum / (3.0 * (r.right - r.left) * (r.bottom - r.top));
}

int DistinctColours(const driver::Image& image, const RECT& r) {
  std::vector<std::uint32_t> seen;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) seen.push_back(image.At(x, y));
  std::sort(seen.begin(), seen.end());
  return static_cast<int>(std::unique(seen.begin(), seen.end()) - seen.begin());
}

TEST_F(GalleryTest, EveryFrameOfASizingDragIsWhole) {
  // The bottom-right corner dragged outward in steps, the button held: each
  // step's frame on the screen has the caption's buttons at its new right
  // edge and the picture over what the step uncovered, never a blank.
  constexpr int kSteps = 3;
  constexpr POINT kBy{90, 60};
  const POINT from = Screen(POINT{kWidth - 6, kHeight - 6});
  std::vector<driver::Image> frames;
  const bool dragged = driver::Drag(from, POINT{from.x + kBy.x, from.y + kBy.y}, kSteps, [&](int i) {
    const int w = kWidth + kBy.x * i / kSteps, h = kHeight + kBy.y * i / kSteps;
    driver::Image frame;
    const bool shown = driver::WaitUntil([&] {
      const RECT b = Bounds();
      if (b.right - b.left != w || b.bottom - b.top != h) return false;
      frame = driver::CaptureScreen(b, 0);
      return frame.width == w && LightPixels(frame, ButtonRect(w, kClose)) > 8;
    });
    EXPECT_TRUE(shown) << "step " << i << ": no frame at " << w << " x " << h;
    if (!shown) return;
    EXPECT_TRUE(driver::SavePng(frame, Shot("gallery-drag-" + std::to_string(i))));
    // What the step uncovered: right of the old width and below the old
    // height, clear of the border and the panel bar.
    const int oldW = kWidth + kBy.x * (i - 1) / kSteps, oldH = kHeight + kBy.y * (i - 1) / kSteps;
    for (const RECT& strip : {RECT{oldW, 40, w - 8, h - 40}, RECT{8, oldH - 40, w - 8, h - 34}})
      EXPECT_GT(DistinctColours(frame, strip), 40) << "step " << i << ": a blank area";
    frames.push_back(std::move(frame));
  });
  ASSERT_TRUE(dragged);
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(kSteps));
  const int w = kWidth + kBy.x, h = kHeight + kBy.y;
  // At rest: the full frame, its corners cut again by the window's region.
  driver::Image rest;
  ASSERT_TRUE(driver::WaitUntil([&] {
    rest = Picture();
    return rest.width == w && rest.height == h && LightPixels(rest, ButtonRect(w, kClose)) > 8;
  }));
  EXPECT_TRUE(driver::SavePng(rest, Shot("gallery-drag-rest")));
  UniqueRegion region(CreateRectRgn(0, 0, 0, 0));
  RECT box{};
  ASSERT_EQ(GetWindowRgn(window, region.get()), COMPLEXREGION);
  GetRgnBox(region.get(), &box);
  EXPECT_TRUE(SameRect(box, RECT{0, 0, w, h})) << Describe(box);
  // The drag's last frame is the rest frame but for a coarser picture.
  EXPECT_LT(MeanDifference(frames.back(), rest, RECT{8, 40, w - 8, h - 40}), 12.0);
}

TEST_F(GalleryTest, DoubleClickOnTheCaptionMaximizesAndRestores) {
  const RECT normal = Bounds();
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  for (const RECT& expected : {screen, normal}) {
    const POINT caption = Screen(POINT{100, 10});
    driver::ClickScreen(caption);
    driver::ClickScreen(caption);
    EXPECT_TRUE(driver::WaitUntil([&] { return SameRect(Bounds(), expected); }))
        << "expected " << Describe(expected) << ", got " << Describe(Bounds());
  }
}

TEST_F(GalleryTest, HelpMenuAndCustomButtonsRunTheirHandlers) {
  // Each handler writes its own word into the first panel.
  std::vector<driver::Image> seen{Crop(Picture(), kPanel1)};
  for (int button : {kCustom, kHelp, kMenu}) {
    SCOPED_TRACE(button);
    driver::ClickScreen(Screen(Centre(ButtonRect(kWidth, button))));
    driver::Image now;
    EXPECT_TRUE(driver::WaitUntil([&] {
      now = Crop(Picture(), kPanel1);
      return !(now == seen.back());
    }));
    for (const driver::Image& earlier : seen) EXPECT_FALSE(now == earlier);
    seen.push_back(now);
  }
  // The help button again: its own word again.
  driver::ClickScreen(Screen(Centre(ButtonRect(kWidth, kHelp))));
  EXPECT_TRUE(driver::WaitUntil([&] { return Crop(Picture(), kPanel1) == seen[2]; }));
}

}  // namespace
