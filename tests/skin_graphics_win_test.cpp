// The graphics layer and the skin's drawing primitives, rendered off screen
// and judged by a few decisive pixels. Test pictures are drawn here and
// encoded as PNG, so the decoders see real files.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing_win.h"
#include "skin_test_support_win.h"
#include "gdiplus_win.h"
#include "graphics_win.h"
#include "owners_win.h"

namespace {

using skin::Argb;
using skin::Colour;
using skin::RectF;

class GdiplusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    session_ = std::make_unique<GdiplusSession>();
    ASSERT_TRUE(session_->ok());
  }
  void TearDown() override { session_.reset(); }

 private:
  std::unique_ptr<GdiplusSession> session_;
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

constexpr Argb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr Argb kWhite = 0xFFFFFFFF, kMagenta = 0xFFFF00FF, kGrey = 0xFF808080;
constexpr Colour kBlueRef = 0x00FF0000;  // kBlue as a COLORREF
constexpr Colour kRedRef = 0x000000FF;

struct Patch {
  RectF rect;
  Argb colour;
};

// A PNG of the given size painted with solid rectangles, later ones on top.
Bytes Picture(int w, int h, const std::vector<Patch>& patches) {
  gfx::Bitmap bitmap(w, h);
  {
    gfx::Graphics g = gfx::Graphics::FromImage(bitmap);
    for (const Patch& p : patches) g.FillRectangle(gfx::SolidBrush(p.colour), p.rect);
  }
  return bitmap.SavePng();
}

// 80 x 40: a red band on the left, green elsewhere, so a mirror shows.
Bytes Asymmetric() { return Picture(80, 40, {{{0, 0, 80, 40}, kGreen}, {{0, 0, 20, 40}, kRed}}); }

template <typename Draw>
gfx::Bitmap Render(int w, int h, Argb background, Draw draw) {
  gfx::Bitmap canvas(w, h);
  gfx::Graphics g = gfx::Graphics::FromImage(canvas);
  g.Clear(background);
  draw(g);
  return canvas;
}

std::string Hex(Argb c) {
  char s[16];
  std::snprintf(s, sizeof s, "%08lX", static_cast<unsigned long>(c));
  return s;
}

int Channel(Argb c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

bool Near(Argb a, Argb b, int tolerance) {
  for (int shift : {0, 8, 16, 24})
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
  return true;
}

::testing::AssertionResult PixelIs(const gfx::Bitmap& bitmap, int x, int y, Argb expected,
                                   int tolerance = 8) {
  const Argb actual = bitmap.GetPixel(x, y);
  if (Near(actual, expected, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << Hex(actual)
                                       << ", expected " << Hex(expected) << " +-" << tolerance;
}

// Beside the test program's build: <build>/screenshots.
void SaveShot(const gfx::Image& image, const char* name) {
  char exe[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string dir(exe, n);
  for (int up = 0; up < 2; ++up) dir = dir.substr(0, dir.find_last_of("\\/"));
  dir += "\\screenshots";
  CreateDirectoryA(dir.c_str(), nullptr);
  const Bytes png = image.SavePng();
  if (FILE* f = std::fopen((dir + "\\" + name + ".png").c_str(), "wb")) {
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
  }
}

std::string TempFile(const char* name, const Bytes& content) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string path = std::string(temp) + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
  return path;
}

// ---- the object layer -----------------------------------------------------

TEST(GraphicsLayerTest, PngRoundTripMirrorAndGdiBitmapKeepThePixels) {
  const Bytes png = Asymmetric();
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png[0], 0x89);
  EXPECT_EQ(png[1], 'P');

  gfx::Bitmap decoded = gfx::Bitmap::FromBytes(png);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded.Width(), 80);
  EXPECT_EQ(decoded.Height(), 40);
  EXPECT_TRUE(PixelIs(decoded, 5, 5, kRed, 0));
  EXPECT_TRUE(PixelIs(decoded, 75, 35, kGreen, 0));

  ASSERT_TRUE(decoded.RotateFlip(gfx::kRotateNoneFlipX));
  EXPECT_TRUE(PixelIs(decoded, 5, 5, kGreen, 0));
  EXPECT_TRUE(PixelIs(decoded, 75, 35, kRed, 0));

  // The GDI bitmap is the caller's; its pixels are the bitmap's.
  UniqueBitmap hbitmap = decoded.ToHbitmap();
  ASSERT_TRUE(hbitmap);
  UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  SelectedObject selected(dc.get(), hbitmap.get());
  EXPECT_EQ(GetPixel(dc.get(), 75, 35), 0x0000FFu);  // COLORREF red
  EXPECT_EQ(GetPixel(dc.get(), 5, 5), 0x00FF00u);

  // The image drawn at a point keeps its own size; into a rectangle it is
  // stretched over the whole of it.
  const gfx::Image image = gfx::Image::FromBytes(png);
  const gfx::Bitmap canvas = Render(200, 100, kWhite, [&](gfx::Graphics& g) {
    EXPECT_TRUE(g.DrawImage(image, 10, 10));
    EXPECT_TRUE(g.DrawImage(image, RectF{100, 0, 100, 100}));
  });
  EXPECT_TRUE(PixelIs(canvas, 89, 49, kGreen));
  EXPECT_TRUE(PixelIs(canvas, 91, 51, kWhite));
  EXPECT_TRUE(PixelIs(canvas, 110, 90, kRed));
  EXPECT_TRUE(PixelIs(canvas, 190, 90, kGreen));
}

TEST(GraphicsLayerTest, TextIsMeasuredFromGbkAndDcFonts) {
  gfx::Bitmap canvas(200, 40);
  gfx::Graphics g = gfx::Graphics::FromImage(canvas);
  const gfx::Font font("宋体", 16, gfx::kStyleRegular, gfx::kUnitPixel);
  ASSERT_NE(font.native(), nullptr) << "status " << gfx::LastStatus();
  const gfx::StringFormat format;
  const RectF wide{0, 0, 1000, 100};
  const RectF one = g.MeasureString("汉", font, wide, format);
  const RectF three = g.MeasureString("汉字字", font, wide, format);
  EXPECT_GT(one.width, 8);
  EXPECT_GT(three.width, one.width * 2);  // three characters, not six bytes or one

  // The font selected into a DC.
  UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  UniqueFont gdiFont(CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0,
                                 "宋体"));
  SelectedObject selected(dc.get(), gdiFont.get());
  const gfx::Font fromDc = gfx::Font::FromDc(dc.get());
  ASSERT_NE(fromDc.native(), nullptr) << "status " << gfx::LastStatus();
  EXPECT_GT(g.MeasureString("汉", fromDc, wide, format).width, 10);
}

TEST(GraphicsLayerTest, FailedCreatesSetTheStatusAndDrawNothing) {
  const Bytes garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  gfx::Bitmap canvas(20, 20);
  gfx::Graphics g = gfx::Graphics::FromImage(canvas);
  ASSERT_TRUE(g.Clear(kGrey));

  gfx::Path moved;
  gfx::Path taken = std::move(moved);
  gfx::Graphics none;
  const gfx::Image garbageImage = gfx::Image::FromBytes(garbage);
  gfx::Bitmap noPixels(0, 0);
  const gfx::Font noFace("no such face", 12, 0, 0);
  const gfx::SolidBrush black(0xFF000000);
  gfx::Path square;
  square.AddRectangle(RectF{0, 0, 20, 20});

  struct Case {
    const char* what;
    std::function<bool()> call;
  } cases[] = {
      {"image from no bytes", [&] { return bool(gfx::Image::FromBytes({})); }},
      {"image from garbage", [&] { return bool(gfx::Image::FromBytes(garbage)); }},
      {"bitmap from garbage", [&] { return bool(gfx::Bitmap::FromBytes(garbage)); }},
      {"image from a missing file", [&] { return bool(gfx::Image::FromFile("Z:\\no\\such.png")); }},
      {"draw a failed image", [&] { return g.DrawImage(garbageImage, 0, 0); }},
      {"stretch a failed image", [&] { return g.DrawImage(garbageImage, RectF{0, 0, 20, 20}); }},
      {"its width", [&] { return garbageImage.Width() != 0; }},
      {"its PNG", [&] { return !garbageImage.SavePng().empty(); }},
      {"flip it", [&] { return gfx::Image::FromBytes(garbage).RotateFlip(4); }},
      {"a bitmap without pixels", [&] { return bool(gfx::Bitmap(0, 0)); }},
      {"its pixel", [&] { return noPixels.GetPixel(0, 0) != 0; }},
      {"its GDI bitmap", [&] { return bool(noPixels.ToHbitmap()); }},
      {"graphics on it", [&] { return bool(gfx::Graphics::FromImage(noPixels)); }},
      {"graphics from no DC", [&] { return bool(gfx::Graphics::FromDc(nullptr)); }},
      {"an empty graphics clears", [&] { return none.Clear(kRed); }},
      {"a moved-from path", [&] { return moved.AddLine(0, 0, 5, 5); }},
      {"fill a moved-from path", [&] { return g.FillPath(black, moved); }},
      {"text in a missing face",
       [&] { return g.DrawString("x", noFace, RectF{0, 0, 20, 20}, gfx::StringFormat(), black); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(g.FillPath(gfx::SolidBrush(kGrey), square));  // status back to Ok
    ASSERT_EQ(gfx::LastStatus(), 0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_NE(gfx::LastStatus(), 0) << c.what;
  }
  EXPECT_TRUE(taken.AddLine(0, 0, 5, 5));  // the path itself went along
  for (int x : {0, 10, 19})
    for (int y : {0, 10, 19}) EXPECT_TRUE(PixelIs(canvas, x, y, kGrey, 0));
}

// ---- the skin picture ------------------------------------------------------

TEST(AverageColourTest, MeanOfTheSampledPixels) {
  const Bytes solid = Picture(40, 30, {{{0, 0, 40, 30}, 0xFF3366CC}});
  const Bytes halves = Picture(64, 16, {{{0, 0, 32, 16}, kRed}, {{32, 0, 32, 16}, kBlue}});
  // Alpha is dropped: half-transparent green counts as green.
  const Bytes faint = Picture(10, 10, {{{0, 0, 10, 10}, 0x4000FF00}});
  const std::string file = TempFile("skin-average.png", halves);
  struct Case {
    const char* what;
    Colour actual;
    Colour expected;
    int tolerance;
  } cases[] = {
      {"solid", skin::AverageColour(solid), 0xFFCC6633, 0},
      {"red and blue halves", skin::AverageColour(halves), 0xFF800080, 12},
      {"same from the file", skin::AverageColour(Text(file)), 0xFF800080, 12},
      {"alpha ignored", skin::AverageColour(faint), 0xFF00FF00, 0},
      {"one sample", skin::AverageColour(solid, 1), 0xFFCC6633, 0},
      {"no samples", skin::AverageColour(solid, 0), 0xFF000000, 0},
      {"negative samples", skin::AverageColour(solid, -5), 0xFF000000, 0},
      {"undecodable", skin::AverageColour(Bytes{1, 2, 3, 4}), 0xFF000000, 0},
      {"empty", skin::AverageColour(Bytes{}), 0xFF000000, 0},
      {"missing file", skin::AverageColour(Text("Z:\\no\\such.png")), 0xFF000000, 0},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Near(c.actual, c.expected, c.tolerance))
        << c.what << ": " << Hex(c.actual) << ", expected " << Hex(c.expected);
  DeleteFileA(file.c_str());
}

TEST(PreparePictureTest, EdgesFadeIntoTheColour) {
  const Bytes green = Picture(100, 60, {{{0, 0, 100, 60}, kGreen}});
  const Bytes right = skin::PreparePicture(green, kRedRef, 1);
  const Bytes left = skin::PreparePicture(green, kRedRef, 0);
  const gfx::Bitmap r = gfx::Bitmap::FromBytes(right);
  const gfx::Bitmap l = gfx::Bitmap::FromBytes(left);
  ASSERT_TRUE(r);
  ASSERT_TRUE(l);
  SaveShot(r, "prepared-right");
  SaveShot(l, "prepared-left");
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 60);

  // The fade is 30 pixels wide (0.3 of the width) and as high at the bottom.
  EXPECT_TRUE(PixelIs(r, 99, 10, kRed, 24));  // right column reaches the colour
  EXPECT_TRUE(PixelIs(r, 10, 59, kRed, 24));  // so does the bottom row
  EXPECT_TRUE(PixelIs(r, 2, 2, kGreen, 0));   // the top-left keeps the picture
  EXPECT_TRUE(PixelIs(r, 69, 10, kGreen, 0)); // up to the fade
  EXPECT_TRUE(PixelIs(r, 10, 29, kGreen, 0));
  const Argb mid = r.GetPixel(85, 10);  // half-way: both colours show
  EXPECT_GT(Channel(mid, 16), 40) << Hex(mid);
  EXPECT_GT(Channel(mid, 8), 40) << Hex(mid);
  EXPECT_TRUE(PixelIs(r, 0, 10, kGreen, 0));  // the other side is untouched

  EXPECT_TRUE(PixelIs(l, 0, 10, kRed, 24));  // mirrored: the left column
  EXPECT_TRUE(PixelIs(l, 10, 59, kRed, 24));
  EXPECT_TRUE(PixelIs(l, 97, 2, kGreen, 0));
  EXPECT_TRUE(PixelIs(l, 99, 10, kGreen, 0));

  const std::string file = TempFile("skin-prepare.png", green);
  EXPECT_EQ(skin::PreparePicture(Text(file), kRedRef, 1), right);
  DeleteFileA(file.c_str());
  EXPECT_TRUE(skin::PreparePicture(Bytes{1, 2, 3}, kRedRef, 1).empty());
  EXPECT_TRUE(skin::PreparePicture(Bytes{}, kRedRef, 0).empty());
}

// ---- backgrounds -------------------------------------------------------------

struct Probe {
  int x, y;
  Argb colour;
};

TEST(BackgroundTest, PictureModesPlaceThePictureOverTheFill) {
  // Client 200 x 120, picture 80 x 40 (red band on its left), fill blue.
  const Bytes picture = Asymmetric();
  struct Case {
    const char* what;
    int mode;
    std::vector<Probe> probes;
  } cases[] = {
      {"0 top-left", 0, {{5, 10, kRed}, {70, 10, kGreen}, {150, 10, kBlue}, {10, 80, kBlue}}},
      {"1 right-aligned", 1, {{130, 10, kRed}, {190, 30, kGreen}, {100, 10, kBlue}, {150, 60, kBlue}}},
      {"2 centred", 2, {{70, 50, kRed}, {130, 70, kGreen}, {50, 60, kBlue}, {100, 30, kBlue}, {100, 85, kBlue}}},
      {"3 stretched", 3, {{20, 60, kRed}, {150, 60, kGreen}, {100, 105, kGreen}}},
      // 2.5 picture widths: picture, mirror, picture cut at the right edge.
      {"4 strip", 4, {{10, 10, kRed}, {50, 10, kGreen}, {90, 10, kGreen}, {150, 10, kRed},
                      {170, 10, kRed}, {190, 10, kGreen}, {100, 60, kBlue}}},
  };
  for (const Case& c : cases) {
    const gfx::Bitmap frame = Render(200, 120, kWhite, [&](gfx::Graphics& g) {
      skin::DrawBackgroundLayers(g, 200, 120, kBlueRef, picture, c.mode, false, 0);
    });
    SaveShot(frame, (std::string("background-mode") + std::to_string(c.mode)).c_str());
    for (const Probe& p : c.probes) EXPECT_TRUE(PixelIs(frame, p.x, p.y, p.colour)) << c.what;
    // Outside the rounded outline the frame stays magenta.
    for (const Probe& p : {Probe{0, 0, kMagenta}, Probe{199, 0, kMagenta}, Probe{0, 119, kMagenta},
                           Probe{199, 119, kMagenta}})
      EXPECT_TRUE(PixelIs(frame, p.x, p.y, p.colour, 0)) << c.what;
    EXPECT_TRUE(PixelIs(frame, 1, 20, c.mode == 1 || c.mode == 2 ? kBlue : kRed)) << c.what;
  }
}

TEST(BackgroundTest, PictureLayerAloneDrawsOnlyThePicture) {
  const gfx::Bitmap frame = Render(200, 60, kWhite, [&](gfx::Graphics& g) {
    skin::DrawPictureLayer(g, Asymmetric(), 4, 200, 60);
  });
  EXPECT_TRUE(PixelIs(frame, 0, 0, kRed));  // no clip and no fill of its own
  EXPECT_TRUE(PixelIs(frame, 90, 10, kGreen));
  EXPECT_TRUE(PixelIs(frame, 150, 10, kRed));
  EXPECT_TRUE(PixelIs(frame, 100, 50, kWhite));
}

TEST(BackgroundTest, PreparedPictureMeetsTheFillWithoutASeam) {
  const Bytes prepared = skin::PreparePicture(Asymmetric(), kBlueRef, 1);
  const gfx::Bitmap frame = Render(200, 120, kWhite, [&](gfx::Graphics& g) {
    skin::DrawBackgroundLayers(g, 200, 120, kBlueRef, prepared, 0, false, 0);
  });
  SaveShot(frame, "background-prepared");
  EXPECT_TRUE(PixelIs(frame, 79, 10, kBlue, 24));
  EXPECT_TRUE(PixelIs(frame, 80, 10, kBlue, 0));
  EXPECT_TRUE(PixelIs(frame, 40, 39, kBlue, 24));
  EXPECT_TRUE(PixelIs(frame, 5, 10, kRed));
}

TEST(BackgroundTest, CaptionGlossWhitensTheCaptionOnly) {
  const gfx::Bitmap frame = Render(200, 120, kWhite, [&](gfx::Graphics& g) {
    skin::DrawBackgroundLayers(g, 200, 120, kBlueRef, {}, 0, true, 30);
  });
  const Argb top = frame.GetPixel(100, 1);
  EXPECT_GT(Channel(top, 16), 100) << Hex(top);  // about 150/255 white over blue
  EXPECT_LT(Channel(top, 16), 200) << Hex(top);
  EXPECT_TRUE(PixelIs(frame, 100, 40, kBlue, 0));
}

TEST(BackgroundTest, NothingToPlaceLeavesTheFillOrNothing) {
  struct Case {
    const char* what;
    int w, h;
    Bytes picture;
    int mode;
    Argb centre;
  } cases[] = {
      {"undecodable picture, strip", 100, 50, {1, 2, 3}, 4, kBlue},
      {"undecodable picture, top-left", 100, 50, {1, 2, 3}, 0, kBlue},
      {"no such mode", 100, 50, Asymmetric(), 7, kBlue},
      {"empty client area", 0, 0, Asymmetric(), 4, kWhite},
      {"no width", 0, 50, Asymmetric(), 0, kWhite},
  };
  for (const Case& c : cases) {
    const gfx::Bitmap frame = Render(100, 50, kWhite, [&](gfx::Graphics& g) {
      skin::DrawBackgroundLayers(g, c.w, c.h, kBlueRef, c.picture, c.mode, false, 0);
    });
    EXPECT_TRUE(PixelIs(frame, 50, 25, c.centre, 0)) << c.what;
    EXPECT_TRUE(PixelIs(frame, 0, 0, c.w ? kMagenta : kWhite, 0)) << c.what;
  }
}

// The layers built once from the decoded picture by copies (and for mode 3
// one resample) look as the layers drawn from the bytes do: every pixel
// within 2 levels, corners and caption gloss included.
TEST(BackgroundTest, CachedLayersFromTheDecodedPictureMatchTheDrawnOnes) {
  const Bytes translucent = Picture(
      60, 50, {{{0, 0, 60, 50}, 0x80FFFF00}, {{10, 10, 20, 20}, kRed}, {{40, 0, 20, 50}, 0x00000000}});
  // Blocks of many colours: every resampled pixel between them counts.
  auto checker = [](int w, int h, int block) {
    std::vector<Patch> patches;
    for (int y = 0; y < h; y += block)
      for (int x = 0; x < w; x += block)
        patches.push_back({{static_cast<float>(x), static_cast<float>(y), static_cast<float>(block),
                            static_cast<float>(block)},
                           0xFF000000u | ((x * 37u + y * 11u) % 256) << 16 |
                               ((x * 5u + y * 71u) % 256) << 8 | ((x * 113u + y * 3u) % 256)});
    return Picture(w, h, patches);
  };
  struct Case {
    const char* what;
    Bytes picture;
    int mode, w, h;
    bool gloss;
  } cases[] = {
      {"0 opaque", Asymmetric(), 0, 200, 120, false},
      {"0 prepared", skin::PreparePicture(Asymmetric(), kRedRef, 1), 0, 200, 120, false},
      {"1 narrower client", Asymmetric(), 1, 50, 30, false},
      {"2 translucent", translucent, 2, 200, 120, true},
      {"2 larger than the client", Asymmetric(), 2, 40, 20, false},
      {"3 stretched", Asymmetric(), 3, 419, 278, true},
      {"3 translucent", translucent, 3, 333, 201, false},
      {"3 enlarged", checker(50, 37, 3), 3, 217, 151, false},
      {"3 shrunk", checker(301, 203, 2), 3, 97, 64, false},
      {"4 strip", Asymmetric(), 4, 1500, 60, false},
      {"4 translucent strip", translucent, 4, 200, 120, true},
      {"no picture", {}, 0, 120, 80, true},
      {"smaller than the corner mask", Asymmetric(), 3, 12, 9, false},
  };
  for (const Case& c : cases) {
    skin::Canvas drawn, cached;
    ASSERT_TRUE(drawn.Create(c.w, c.h) && cached.Create(c.w, c.h)) << c.what;
    {
      skin::CanvasGraphics g(drawn);
      skin::DrawBackgroundLayers(g.get(), c.w, c.h, kBlueRef, c.picture, c.mode, c.gloss, 20);
      g.Flush();
    }
    const skin::SharedPicture decoded = skin::DecodePicture(c.picture);
    EXPECT_EQ(decoded == nullptr, c.picture.empty()) << c.what;
    skin::DrawBackgroundCached(cached.dc(), c.w, c.h, kBlueRef, decoded.get(), c.mode, c.gloss, 20);
    GdiFlush();
    int worst = 0, wx = 0, wy = 0;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const auto* a = static_cast<const std::uint8_t*>(drawn.bits()) + (y * c.w + x) * 4;
        const auto* b = static_cast<const std::uint8_t*>(cached.bits()) + (y * c.w + x) * 4;
        for (int k = 0; k < 3; ++k) {
          if (std::abs(a[k] - b[k]) > worst) worst = std::abs(a[k] - b[k]), wx = x, wy = y;
        }
      }
    }
    EXPECT_LE(worst, 2) << c.what << " at " << wx << "," << wy;
  }
  skin::ReleaseBackgroundLayers();
}

// Each decode is a picture of its own, even of the same bytes, and the
// layers follow it: a kept layer never stands in for another picture.
TEST(BackgroundTest, EveryDecodeHasItsOwnGenerationAndLayers) {
  const skin::SharedPicture first = skin::DecodePicture(Asymmetric());
  const skin::SharedPicture second = skin::DecodePicture(Asymmetric());
  const skin::SharedPicture green = skin::DecodePicture(Picture(80, 40, {{{0, 0, 80, 40}, kGreen}}));
  ASSERT_TRUE(first && second && green);
  EXPECT_NE(first->generation, second->generation);
  EXPECT_NE(first->generation, 0u);
  EXPECT_TRUE(first->opaque);
  EXPECT_EQ(skin::DecodePicture(Bytes{1, 2, 3}), nullptr);
  skin::Canvas target;
  ASSERT_TRUE(target.Create(100, 50));
  auto pixel = [&](int x, int y) {
    GdiFlush();
    return static_cast<const std::uint32_t*>(target.bits())[y * 100 + x] & 0xFFFFFF;
  };
  skin::DrawBackgroundCached(target.dc(), 100, 50, kBlueRef, first.get(), 0, false, 0);
  EXPECT_EQ(pixel(5, 10), kRed & 0xFFFFFFu);
  skin::DrawBackgroundCached(target.dc(), 100, 50, kBlueRef, green.get(), 0, false, 0);
  EXPECT_EQ(pixel(5, 10), kGreen & 0xFFFFFFu);
  skin::DrawBackgroundCached(target.dc(), 100, 50, kBlueRef, nullptr, 0, false, 0);
  EXPECT_EQ(pixel(5, 10), kBlue & 0xFFFFFFu);
  skin::ReleaseBackgroundLayers();
}

// Translucent, antialiased shapes drawn once over black and once over white
// at one size, then laid on a many-coloured background of another size:
// the same pixels as the shapes drawn there, anchored to the nearer corner,
// the rows and columns between them stretched.
TEST(BackgroundTest, DecorationsLaidAnchoredMatchThemDrawnInPlace) {
  constexpr int w0 = 60, h0 = 40;
  // A top-left and a bottom-right mark, and a line along the top edge.
  auto decorate = [](gfx::Graphics& g, int w, int h) {
    gfx::Path topLeft, bottomRight;
    skin::AddRoundRect(topLeft, 2.5f, 3.5f, 15, 11, 6);
    skin::AddRoundRect(bottomRight, w - 19.5f, h - 14.5f, 16, 12, 5);
    g.FillPath(gfx::SolidBrush(0x90FF8000), topLeft);
    g.FillPath(gfx::SolidBrush(0xC00040FF), bottomRight);
    g.DrawLine(gfx::Pen(0xB0FFFFFF, 1), 0, 0.5f, static_cast<float>(w), 0.5f);
  };
  auto fill = [](const skin::Canvas& c, int seed) {
    auto* bits = static_cast<std::uint32_t*>(c.bits());
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x)
        bits[y * c.width() + x] = (x * 37u + y * 11u + seed) % 256 << 16 |
                                  (x * 5u + y * 71u) % 256 << 8 | (x * 113u + y * 3u) % 256;
  };
  skin::LaidDrawing laid;
  ASSERT_TRUE(laid.dark.Create(w0, h0) && laid.light.Create(w0, h0));
  for (const skin::Canvas* c : {&laid.dark, &laid.light}) {
    std::fill_n(static_cast<std::uint32_t*>(c->bits()), w0 * h0, c == &laid.dark ? 0u : 0xFFFFFFu);
    skin::CanvasGraphics g(*c);
    decorate(g.get(), w0, h0);
    g.Flush();
  }
  laid.FindRuns();
  const struct {
    int w, h;
  } sizes[] = {{w0, h0}, {97, 71}, {45, 33}};
  for (const auto& size : sizes) {
    skin::Canvas target, drawn;
    ASSERT_TRUE(target.Create(size.w, size.h) && drawn.Create(size.w, size.h));
    fill(target, 7);
    fill(drawn, 7);
    skin::LayAnchored(target, laid);
    {
      skin::CanvasGraphics g(drawn);
      decorate(g.get(), size.w, size.h);
      g.Flush();
    }
    int worst = 0, wx = 0, wy = 0;
    for (int y = 0; y < size.h; ++y) {
      for (int x = 0; x < size.w; ++x) {
        const auto* a = static_cast<const std::uint8_t*>(target.bits()) + (y * size.w + x) * 4;
        const auto* b = static_cast<const std::uint8_t*>(drawn.bits()) + (y * size.w + x) * 4;
        for (int k = 0; k < 3; ++k)
          if (std::abs(a[k] - b[k]) > worst) worst = std::abs(a[k] - b[k]), wx = x, wy = y;
      }
    }
    EXPECT_LE(worst, 2) << size.w << " x " << size.h << " at " << wx << "," << wy;
  }
}

// A decode started ahead serves the next decode of the same bytes, once;
// other bytes are decoded as ever, and a decode nobody takes is dropped.
TEST(BackgroundTest, ADecodeAheadServesTheSameBytesOnce) {
  const Bytes red = Picture(30, 20, {{{0, 0, 30, 20}, kRed}});
  const Bytes green = Picture(30, 20, {{{0, 0, 30, 20}, kGreen}});
  auto colour = [](const skin::SharedPicture& p) {
    return p ? static_cast<const std::uint32_t*>(p->pixels.bits())[0] & 0xFFFFFF : 0u;
  };
  skin::DecodeAhead(red);
  const skin::SharedPicture other = skin::DecodePicture(green);
  const skin::SharedPicture ahead = skin::DecodePicture(red);
  const skin::SharedPicture again = skin::DecodePicture(red);
  ASSERT_TRUE(other && ahead && again);
  EXPECT_EQ(colour(other), kGreen & 0xFFFFFFu);
  EXPECT_EQ(colour(ahead), kRed & 0xFFFFFFu);
  EXPECT_EQ(colour(again), kRed & 0xFFFFFFu);
  EXPECT_NE(ahead->generation, again->generation);
  EXPECT_NE(ahead->generation, other->generation);
  skin::DecodeAhead(Bytes{1, 2, 3});
  EXPECT_EQ(skin::DecodePicture(Bytes{1, 2, 3}), nullptr);
  skin::DecodeAhead(green);
  skin::ForgetDecodeAhead();
}

// ---- shapes --------------------------------------------------------------------

Bytes RoundRectRender(int d) {
  const gfx::Bitmap b = Render(220, 180, kWhite, [&](gfx::Graphics& g) {
    gfx::Path path;
    EXPECT_TRUE(skin::AddRoundRect(path, 10, 10, 200, 160, d));
    g.FillPath(gfx::SolidBrush(0xFF000000), path);
  });
  return b.SavePng();
}

TEST(ShapeTest, RoundRectCornerSizeIsClamped) {
  const Bytes d0 = RoundRectRender(0), d1 = RoundRectRender(1);
  const Bytes d100 = RoundRectRender(100), d500 = RoundRectRender(500);
  EXPECT_EQ(d0, d1);
  EXPECT_EQ(d500, d100);
  EXPECT_NE(d1, d100);
  const gfx::Bitmap big = gfx::Bitmap::FromBytes(d500);
  SaveShot(big, "roundrect-500");
  EXPECT_TRUE(PixelIs(big, 15, 15, kWhite, 0));  // a 100-pixel corner, not more
  EXPECT_TRUE(PixelIs(big, 30, 30, 0xFF000000, 0));
  EXPECT_TRUE(PixelIs(big, 110, 12, 0xFF000000, 0));
}

TEST(ShapeTest, TopShapesRoundOnlyTheirTopCorners) {
  struct Case {
    const char* what;
    bool (*add)(gfx::Path&, float, float, float, float, float);
    Argb topLeft;
  } cases[] = {
      {"both top corners", skin::AddTopRoundedShape, kWhite},
      {"top-right only", skin::AddTopRightRoundedShape, 0xFF000000},
  };
  for (const Case& c : cases) {
    const gfx::Bitmap b = Render(120, 70, kWhite, [&](gfx::Graphics& g) {
      gfx::Path path;
      EXPECT_TRUE(c.add(path, 10, 10, 100, 50, 20));
      g.FillPath(gfx::SolidBrush(0xFF000000), path);
    });
    EXPECT_TRUE(PixelIs(b, 11, 11, c.topLeft, 0)) << c.what;
    EXPECT_TRUE(PixelIs(b, 108, 11, kWhite, 0)) << c.what;
    EXPECT_TRUE(PixelIs(b, 11, 58, 0xFF000000, 0)) << c.what;  // square bottom
    EXPECT_TRUE(PixelIs(b, 108, 58, 0xFF000000, 0)) << c.what;
    EXPECT_TRUE(PixelIs(b, 60, 65, kWhite, 0)) << c.what;
  }
}

// ---- text ------------------------------------------------------------------------

struct Census {
  int text = 0, halo = 0, haloBesideText = 0;
};

// Counts text-coloured pixels and halo-coloured ones (halo: the channel
// `haloShift` strong, the others weak), and halo pixels next to text.
Census Count(const gfx::Bitmap& b, int w, int h, Argb textColour, int haloShift) {
  std::vector<Argb> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = b.GetPixel(x, y);
  auto isText = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && Near(px[static_cast<size_t>(y) * w + x], textColour, 60);
  };
  Census c;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Argb p = px[static_cast<size_t>(y) * w + x];
      if (isText(x, y)) ++c.text;
      bool halo = Channel(p, haloShift) > 150;
      for (int other : {0, 8, 16})
        if (other != haloShift && Channel(p, other) > 120) halo = false;
      if (!halo) continue;
      ++c.halo;
      if (isText(x - 1, y) || isText(x + 1, y) || isText(x, y - 1) || isText(x, y + 1))
        ++c.haloBesideText;
    }
  return c;
}

TEST(TextEffectTest, OutlinedTextHasAHaloAroundTheText) {
  const gfx::Bitmap b = Render(200, 50, 0xFF000000, [&](gfx::Graphics& g) {
    skin::DrawOutlinedText(g, "皮肤 Skin", RectF{10, 10, 180, 30}, 0xFFFFFF, kRedRef, 1, "宋体",
                           gfx::kStyleBold, 20);
  });
  SaveShot(b, "outlined-text");
  const Census c = Count(b, 200, 50, kWhite, 16);
  EXPECT_GT(c.text, 40);
  EXPECT_GT(c.halo, 40);
  EXPECT_GT(c.haloBesideText, 20);

  // A rectangle without area is not taken as unbounded.
  const gfx::Bitmap none = Render(60, 30, 0xFF000000, [&](gfx::Graphics& g) {
    skin::DrawOutlinedText(g, "皮肤", RectF{5, 5, 0, 0}, 0xFFFFFF, kRedRef);
  });
  const Census n = Count(none, 60, 30, kWhite, 16);
  EXPECT_EQ(n.text + n.halo, 0);
}

TEST(TextEffectTest, GlowTextSitsOverAGlow) {
  const Colour greenRef = 0x0000FF00;
  const gfx::Bitmap b = Render(200, 50, 0xFF000000, [&](gfx::Graphics& g) {
    skin::DrawGlowText(g, "皮肤 Skin", RectF{10, 10, 180, 30}, 0xFFFFFF, greenRef, 4, "宋体", 0, 20);
  });
  SaveShot(b, "glow-text");
  const Census c = Count(b, 200, 50, kWhite, 8);
  EXPECT_GT(c.text, 40);
  EXPECT_GT(c.halo, 40);
  EXPECT_GT(c.haloBesideText, 10);

  // Rectangles too small for the factor, or no factor, draw nothing at all.
  struct Case {
    const char* what;
    RectF rect;
    int factor;
  } cases[] = {
      {"narrower than the factor", {5, 5, 3, 30}, 4},
      {"lower than the factor", {5, 5, 50, 3.9f}, 4},
      {"no area", {5, 5, 0, 0}, 4},
      {"factor 0", {5, 5, 50, 20}, 0},
      {"negative factor", {5, 5, 50, 20}, -4},
  };
  for (const Case& k : cases) {
    const gfx::Bitmap none = Render(60, 30, 0xFF000000, [&](gfx::Graphics& g) {
      skin::DrawGlowText(g, "皮肤", k.rect, 0xFFFFFF, greenRef, k.factor);
    });
    const Census n = Count(none, 60, 30, kWhite, 8);
    EXPECT_EQ(n.text + n.halo, 0) << k.what;
  }
}

// ---- window helpers ----------------------------------------------------------------

class WindowHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "SkinHelperHost";
    RegisterClassA(&wc);
    host_ = CreateWindowExA(0, "SkinHelperHost", "host", WS_POPUP | WS_VISIBLE, 100, 100, 200,
                            120, nullptr, nullptr, instance, nullptr);
    ASSERT_NE(host_, nullptr);
    auto child = [&](DWORD exStyle, DWORD visible, int x) {
      return CreateWindowExA(exStyle, "STATIC", "", WS_CHILD | visible, x, 10, 30, 30, host_,
                             nullptr, instance, nullptr);
    };
    plain_ = child(0, WS_VISIBLE, 10);
    transparent_ = child(WS_EX_TRANSPARENT, WS_VISIBLE, 60);
    hidden_ = child(0, 0, 110);
    // An opaque window inside the transparent one, at (85, 15) of the host.
    CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 25, 5, 4, 4, transparent_, nullptr,
                    instance, nullptr);
  }
  void TearDown() override {
    if (host_) DestroyWindow(host_);
  }
  HWND host_ = nullptr, plain_ = nullptr, transparent_ = nullptr, hidden_ = nullptr;
};

TEST_F(WindowHelpersTest, ChildClippedDcLeavesOutVisibleOpaqueChildren) {
  auto check = [&](HDC dc, const char* what) {
    EXPECT_FALSE(PtVisible(dc, 20, 20)) << what << ": visible child";
    EXPECT_TRUE(PtVisible(dc, 70, 20)) << what << ": transparent child";
    EXPECT_FALSE(PtVisible(dc, 86, 16)) << what << ": opaque window in the transparent child";
    EXPECT_TRUE(PtVisible(dc, 120, 20)) << what << ": hidden child";
    EXPECT_TRUE(PtVisible(dc, 170, 80)) << what << ": no child";
  };
  {
    skin::ChildClippedDc own(host_);
    ASSERT_TRUE(own);
    check(own.get(), "own DC");
  }
  // A given DC is clipped the same way and given back as it was.
  WindowDc given(host_);
  ASSERT_TRUE(given);
  {
    skin::ChildClippedDc clipped(host_, given.get());
    EXPECT_EQ(clipped.get(), given.get());
    check(clipped.get(), "given DC");
  }
  EXPECT_TRUE(PtVisible(given.get(), 20, 20));
  EXPECT_FALSE(skin::ChildClippedDc(nullptr));
}

// The windows InvalidateRect was asked for, with their erase flag (Wine
// keeps no update region for a hidden window: only the call shows).
std::vector<std::pair<HWND, BOOL>> invalidated;
BOOL(WINAPI* realInvalidateRect)(HWND, const RECT*, BOOL) = nullptr;
BOOL WINAPI NoteInvalidateRect(HWND w, const RECT* r, BOOL erase) {
  invalidated.emplace_back(w, erase);
  return realInvalidateRect(w, r, erase);
}

TEST_F(WindowHelpersTest, InvalidateChildrenRegionAndClassName) {
  UpdateWindow(host_);
  for (HWND c : {plain_, transparent_}) ValidateRect(c, nullptr);
  {
    skin_test::ImportPatch patch("user32.dll", "InvalidateRect",
                                 reinterpret_cast<const void*>(NoteInvalidateRect));
    ASSERT_TRUE(patch);
    realInvalidateRect = patch.Original<decltype(realInvalidateRect)>();
    invalidated.clear();
    skin::InvalidateChildren(host_);
  }
  EXPECT_TRUE(GetUpdateRect(plain_, nullptr, FALSE));
  EXPECT_TRUE(GetUpdateRect(transparent_, nullptr, FALSE));
  std::vector<std::pair<HWND, BOOL>> expected{{plain_, TRUE}, {transparent_, TRUE}};
  std::sort(expected.begin(), expected.end());
  std::sort(invalidated.begin(), invalidated.end());
  EXPECT_EQ(invalidated, expected) << "visible children erased, the hidden one left alone";
  skin::InvalidateChildren(nullptr);  // nothing to do, no crash

  skin::SetRoundRegion(host_);
  UniqueRegion region(CreateRectRgn(0, 0, 0, 0));
  ASSERT_NE(GetWindowRgn(host_, region.get()), ERROR);
  EXPECT_FALSE(PtInRegion(region.get(), 0, 0));      // corners cut
  EXPECT_FALSE(PtInRegion(region.get(), 199, 119));
  EXPECT_TRUE(PtInRegion(region.get(), 3, 60));
  EXPECT_TRUE(PtInRegion(region.get(), 100, 0));
  EXPECT_TRUE(PtInRegion(region.get(), 199, 60));  // the region reaches the last column
  // Again, grown: the new region replaces the old one, nothing of which
  // is left to cut the larger window.
  SetWindowPos(host_, nullptr, 0, 0, 300, 160, SWP_NOMOVE | SWP_NOZORDER);
  skin::SetRoundRegion(host_);
  ASSERT_NE(GetWindowRgn(host_, region.get()), ERROR);
  EXPECT_TRUE(PtInRegion(region.get(), 250, 140));
  EXPECT_TRUE(PtInRegion(region.get(), 299, 80));
  EXPECT_TRUE(PtInRegion(region.get(), 150, 159));
  EXPECT_FALSE(PtInRegion(region.get(), 299, 159));

  EXPECT_EQ(skin::ClassNameOf(host_), "SkinHelperHost");
  EXPECT_EQ(skin::ClassNameOf(plain_), "Static");
  EXPECT_EQ(skin::ClassNameOf(nullptr), "");
}

}  // namespace
