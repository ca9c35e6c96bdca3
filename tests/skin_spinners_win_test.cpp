// Up-down controls and headers of a skinned window, on real controls of the
// test's own process: which half or item lights up under the mouse, the
// pressed looks, the last column drawn across a list view, the header's
// hit test, the arrow pictures, and what a thousand hovers leave behind.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "background_win.h"
#include "controls/combo_win.h"
#include "controls/header_win.h"
#include "controls/updown_win.h"
#include "control_support_win.h"
#include "drawing_win.h"
#include "gdiplus_win.h"
#include "graphics_win.h"
#include "skin_object_win.h"
#include "skin_test_support_win.h"
#include "window_table_win.h"

namespace {

using namespace skin_test;
using skin::Windows;

constexpr char kClass[] = "SpinTestWindow";
constexpr POINT kWindowAt{100, 100};

skin::SkinObject& Skins() { return *skin::skinObject(); }

SKIN_TEST_ENGINE(kClass, DefWindowProcA, ICC_WIN95_CLASSES);

struct ImageListCloser {
  void operator()(HIMAGELIST list) const { ImageList_Destroy(list); }
};
using ImageList = std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListCloser>;

// 16 x 16 icons, solid red.
ImageList RedIcons() {
  ImageList list(ImageList_Create(16, 16, ILC_COLOR24, 1, 1));
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 16, 16};
  FillRect(dc, &all, red);
  SelectObject(dc, old);
  ImageList_Add(list.get(), bitmap, nullptr);
  DeleteObject(red);
  DeleteDC(dc);
  DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
  return list;
}

void AddColumns(HWND list) {
  const char* names[] = {"甲", "乙", "丙"};
  const int widths[] = {60, 70, 50};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>(names[i]);
    column.cx = widths[i];
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
}

void AddHeaderItem(HWND header, int index, const char* text, int width, int format) {
  HDITEMA item{};
  // The control takes an image index as the image flag.
  item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | ((format & HDF_IMAGE) ? HDI_IMAGE : 0);
  item.pszText = const_cast<char*>(text);
  item.cxy = width;
  item.fmt = format;
  item.iImage = 0;
  SendMessageA(header, HDM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
}

// A skinned window over a near-black skin with, created before it was
// skinned: a vertical and a horizontal up-down, a report list view with
// three columns (60, 70, 50) and a header of its own with icons.
struct Scene {
  Window main;
  ImageList icons;
  HWND vertical = nullptr, horizontal = nullptr, list = nullptr, listHeader = nullptr,
       header = nullptr;
  int index = 0;
};

constexpr RECT kVertical{40, 40, 60, 80};     // 20 x 40
constexpr RECT kHorizontal{80, 50, 120, 70};  // 40 x 20
constexpr RECT kList{20, 100, 320, 220};      // 300 x 120
constexpr RECT kHeader{20, 230, 320, 254};    // 300 x 24

HWND Child(HWND parent, const char* cls, DWORD style, const RECT& r) {
  return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                         r.right - r.left, r.bottom - r.top, parent, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

std::unique_ptr<Scene> MakeScene() {
  Skins().SetSkinPicture(std::nullopt, TwoColourPicture(64, 64, 0xFF101010, 0xFF103010),
                         skin::Colour{0}, std::nullopt, 3);
  auto s = std::make_unique<Scene>();
  s->main.reset(CreateWindowExA(0, kClass, "微调", WS_POPUP, kWindowAt.x, kWindowAt.y, 400, 300,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
  HWND m = s->main.get();
  s->vertical = Child(m, UPDOWN_CLASSA, 0, kVertical);
  s->horizontal = Child(m, UPDOWN_CLASSA, UDS_HORZ, kHorizontal);
  s->list = Child(m, WC_LISTVIEWA, LVS_REPORT | WS_CLIPCHILDREN, kList);
  AddColumns(s->list);
  s->listHeader = reinterpret_cast<HWND>(SendMessageA(s->list, LVM_GETHEADER, 0, 0));
  s->header = Child(m, WC_HEADERA, HDS_BUTTONS, kHeader);
  s->icons = RedIcons();
  SendMessageA(s->header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(s->icons.get()));
  AddHeaderItem(s->header, 0, "甲", 60, HDF_LEFT | HDF_IMAGE | HDF_STRING);
  AddHeaderItem(s->header, 1, "乙", 70, HDF_LEFT | HDF_STRING);
  AddHeaderItem(s->header, 2, "丙", 70, HDF_RIGHT | HDF_IMAGE | HDF_STRING);
  AddHeaderItem(s->header, 3, "丁丁丁", 20, HDF_RIGHT | HDF_IMAGE | HDF_STRING);
  s->index = Skins().SkinWindow(m);
  ShowWindow(m, SW_SHOW);
  UpdateWindow(m);
  Skins().RenderFrame(s->index, false);
  return s;
}

int Position(HWND control) { return static_cast<int>(skin::NumberProp(control, skin::kPropIndex)); }

skin::UpDownRecord& UpDown(const Scene& s, HWND control) {
  return *Windows().At(s.index)->upDowns.At(Position(control));
}
skin::HeaderRecord& Header(const Scene& s, HWND control) {
  return *Windows().At(s.index)->headers.At(Position(control));
}

// The real cursor goes there first, or the leave request ends the hover
// at once; then the control hears of the move.
void MoveMouse(HWND control, int x, int y) {
  POINT p{x, y};
  ClientToScreen(control, &p);
  SetCursorPos(p.x, p.y);
  SendMessageA(control, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}

SIZE ClientSize(HWND control) {
  RECT r{};
  GetClientRect(control, &r);
  return SIZE{r.right, r.bottom};
}

constexpr COLORREF kMarker = RGB(255, 0, 255);

// An off-screen render of a control, over a marker colour.
struct Render {
  skin::Canvas canvas;
  COLORREF at(int x, int y) const { return GetPixel(canvas.dc(), x, y); }
};

std::unique_ptr<Render> Blank(HWND control) {
  auto r = std::make_unique<Render>();
  const SIZE size = ClientSize(control);
  r->canvas.Create(size.cx, size.cy);
  UniqueBrush marker(CreateSolidBrush(kMarker));
  RECT all{0, 0, size.cx, size.cy};
  FillRect(r->canvas.dc(), &all, marker.get());
  return r;
}

// A picture of the bitmap a DC holds, for the screenshots.
class HbitmapPicture : public gfx::Bitmap {
 public:
  explicit HbitmapPicture(HBITMAP bitmap) {
    Gdiplus::GpBitmap* native = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &native) ==
        Gdiplus::Ok)
      image_ = native;
  }
};

std::string ScreenshotDir() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path);
  dir = dir.substr(0, dir.find_last_of("\\/"));
  dir = dir.substr(0, dir.find_last_of("\\/")) + "\\screenshots";
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

void Save(const Render& r, const char* name) {
  const Bytes png = HbitmapPicture(r.canvas.bitmap()).SavePng();
  const std::string file = ScreenshotDir() + "\\spin-" + name + ".png";
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
  }
}

std::unique_ptr<Render> RenderUpDown(const Scene& s, HWND control, const char* name) {
  auto r = Blank(control);
  skin::PaintUpDown(s.index, Position(control), r->canvas.dc());
  Save(*r, name);
  return r;
}

std::unique_ptr<Render> RenderHeader(const Scene& s, HWND control, const char* name) {
  auto r = Blank(control);
  skin::PaintHeader(s.index, Position(control), r->canvas.dc());
  Save(*r, name);
  return r;
}

int R(COLORREF c) { return GetRValue(c); }
int G(COLORREF c) { return GetGValue(c); }
int B(COLORREF c) { return GetBValue(c); }
int Brightness(COLORREF c) { return R(c) + G(c) + B(c); }
// The highlight (RGB 34, 202, 221) shows as blue well above red.
int Tint(COLORREF c) { return B(c) - R(c); }

// ---- arrow pictures -------------------------------------------------------

TEST(SpinArrows, FourTrianglesPixelForPixel) {
  struct Case {
    const char* name;
    std::function<gfx::Bitmap()> make;
    int width, height;
    std::function<bool(int, int)> opaque;
  };
  auto distance = [](int a, int b) { return a > b ? a - b : b - a; };
  const Case cases[] = {
      // Rows of 1, 3, 5, 7 pixels, centred.
      {"up", skin::UpArrowPicture, 7, 4, [&](int x, int y) { return distance(x, 3) <= y; }},
      {"down", skin::DownArrowPicture, 7, 4,
       [&](int x, int y) { return distance(x, 3) <= 3 - y; }},
      {"left", skin::LeftArrowPicture, 4, 7, [&](int x, int y) { return distance(y, 3) <= x; }},
      {"right", skin::RightArrowPicture, 4, 7,
       [&](int x, int y) { return distance(y, 3) <= 3 - x; }},
  };
  for (const Case& c : cases) {
    const gfx::Bitmap picture = c.make();
    ASSERT_EQ(picture.Width(), c.width) << c.name;
    ASSERT_EQ(picture.Height(), c.height) << c.name;
    int opaque = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const bool expected = c.opaque(x, y);
        opaque += expected;
        EXPECT_EQ(picture.GetPixel(x, y), expected ? 0xFF000000u : 0u)
            << c.name << " at " << x << "," << y;
      }
    EXPECT_EQ(opaque, 16) << c.name;
  }
}

// ---- up-down controls -----------------------------------------------------

TEST(UpDownSkin, InstalledWithTheirOrientation) {
  auto s = MakeScene();
  ASSERT_GT(Position(s->vertical), 0);
  ASSERT_GT(Position(s->horizontal), 0);
  EXPECT_EQ(UpDown(*s, s->vertical).horizontal, 0);
  EXPECT_EQ(UpDown(*s, s->horizontal).horizontal, 1);
}

TEST(UpDownSkin, HalfAtFollowsTheLongAxis) {
  struct Case {
    int w, h;
    bool horizontal;
    int x, y, half;
  } cases[] = {
      {20, 40, false, 10, 0, 0},   {20, 40, false, 10, 20, 0},  // half the height is still upper
      {20, 40, false, 10, 21, 1},  {20, 40, false, 19, 39, 1},  {20, 41, false, 0, 20, 0},
      {20, 41, false, 0, 21, 1},   {40, 20, true, 20, 19, 0},   {40, 20, true, 21, 0, 1},
      {40, 20, true, -3, 10, 0},  // captured mouse left of the control
      {0, 0, false, 0, 0, 0},     // no area: no division, upper half
  };
  for (const Case& c : cases)
    EXPECT_EQ(skin::UpDownHalfAt(c.w, c.h, c.horizontal, MAKELPARAM(c.x, c.y)), c.half)
        << c.w << "x" << c.h << " at " << c.x << "," << c.y;
}

// A place on each half's outline (away from the corners) and one inside
// it where the mouse goes, from the control's real size (the control may
// keep its own width).
struct HalfProbe {
  POINT border, mouse;
};
std::vector<HalfProbe> Halves(HWND control, bool horizontal) {
  const SIZE z = ClientSize(control);
  if (horizontal)
    return {{{z.cx / 4, 0}, {z.cx / 4, z.cy / 2}}, {{3 * z.cx / 4, 0}, {3 * z.cx / 4, z.cy / 2}}};
  return {{{0, z.cy / 4}, {z.cx / 2, z.cy / 4}}, {{0, 3 * z.cy / 4}, {z.cx / 2, 3 * z.cy / 4}}};
}

TEST(UpDownSkin, OnlyTheHalfUnderTheMouseLights) {
  auto s = MakeScene();
  struct Case {
    const char* name;
    HWND control;
    bool horizontal;
  } cases[] = {{"vertical", s->vertical, false}, {"horizontal", s->horizontal, true}};
  for (const Case& c : cases) {
    const std::vector<HalfProbe> halves = Halves(c.control, c.horizontal);
    // The lower (right) half first, then the upper (left) one: moving
    // across repaints.
    for (int lit : {1, 0}) {
      const POINT m = halves[lit].mouse;
      MoveMouse(c.control, m.x, m.y);
      const skin::UpDownRecord& record = UpDown(*s, c.control);
      EXPECT_EQ(record.hot, 1) << c.name;
      EXPECT_EQ(record.hotHalf, lit) << c.name;
      EXPECT_EQ(Windows().At(s->index)->hotControlKind, skin::kHoverUpDown);
      const std::string name = std::string(c.name) + (lit ? "-hot-second" : "-hot-first");
      auto r = RenderUpDown(*s, c.control, name.c_str());
      const POINT on = halves[lit].border, off = halves[1 - lit].border;
      EXPECT_GT(Tint(r->at(on.x, on.y)), 80) << name;
      EXPECT_LT(Tint(r->at(off.x, off.y)), 60) << name;
      EXPECT_LT(Brightness(r->at(off.x, off.y)), 400) << name;
      // What the control showed itself: its own paint lit the same half.
      WindowDc own(c.control);
      EXPECT_GT(Tint(GetPixel(own.get(), on.x, on.y)), 80) << name;
      EXPECT_LT(Tint(GetPixel(own.get(), off.x, off.y)), 60) << name;
    }
    SendMessageA(c.control, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(UpDown(*s, c.control).hot, 0);
    EXPECT_EQ(Windows().At(s->index)->hotControl, 0);
    auto r = RenderUpDown(*s, c.control, (std::string(c.name) + "-normal").c_str());
    for (const HalfProbe& h : halves) EXPECT_LT(Tint(r->at(h.border.x, h.border.y)), 60);
  }
}

TEST(UpDownSkin, ArrowsSitInTheMiddleOfTheirHalves) {
  auto s = MakeScene();
  struct Case {
    HWND control;
    bool horizontal;
  } cases[] = {{s->vertical, false}, {s->horizontal, true}};
  for (const Case& c : cases) {
    const SIZE z = ClientSize(c.control);
    auto r = RenderUpDown(*s, c.control, c.horizontal ? "horizontal-arrows" : "vertical-arrows");
    auto dark = [&](int x, int y) { return Brightness(r->at(x, y)) < 30; };
    if (!c.horizontal) {
      // 7 x 4 in each half, at whole pixels: up arrow's point on top,
      // down arrow's point at the bottom.
      const int x = (z.cx - 7) / 2, up = (z.cy / 2 - 4) / 2, down = z.cy / 2 + (z.cy - z.cy / 2 - 4) / 2;
      EXPECT_TRUE(dark(x + 3, up));
      EXPECT_FALSE(dark(x + 2, up));
      EXPECT_TRUE(dark(x, up + 3));
      EXPECT_TRUE(dark(x + 6, up + 3));
      EXPECT_FALSE(dark(x - 1, up + 3));
      EXPECT_FALSE(dark(x + 3, up - 1));
      EXPECT_TRUE(dark(x, down));
      EXPECT_TRUE(dark(x + 3, down + 3));
      EXPECT_FALSE(dark(x + 2, down + 3));
      EXPECT_FALSE(dark(x + 3, down + 4));
    } else {
      // 4 x 7: left arrow's point on the left, right arrow's on the right.
      const int y = (z.cy - 7) / 2, left = (z.cx / 2 - 4) / 2,
                right = z.cx / 2 + (z.cx - z.cx / 2 - 4) / 2;
      EXPECT_TRUE(dark(left, y + 3));
      EXPECT_FALSE(dark(left, y + 2));
      EXPECT_TRUE(dark(left + 3, y));
      EXPECT_TRUE(dark(left + 3, y + 6));
      EXPECT_FALSE(dark(left - 1, y + 3));
      EXPECT_TRUE(dark(right, y));
      EXPECT_TRUE(dark(right + 3, y + 3));
      EXPECT_FALSE(dark(right + 3, y + 2));
      EXPECT_FALSE(dark(right + 4, y + 3));
    }
  }
}

TEST(UpDownSkin, PressedHalfRunsFromHighlightToWhite) {
  auto s = MakeScene();
  HWND v = s->vertical;
  const SIZE z = ClientSize(v);
  ASSERT_EQ(z.cy, 40);
  MoveMouse(v, z.cx / 2, 5);
  auto hot = RenderUpDown(*s, v, "vertical-hot-upper");
  SendMessageA(v, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(z.cx / 2, 5));
  EXPECT_EQ(UpDown(*s, v).pressed, 1);
  EXPECT_EQ(UpDown(*s, v).lastMouse, MAKELPARAM(z.cx / 2, 5));
  auto pressed = RenderUpDown(*s, v, "vertical-pressed-upper");
  // Inside the upper half (rows 0 ... 19), clear of the arrow: hot runs
  // from white at the top to the highlight, pressed the other way round.
  const COLORREF hotTop = hot->at(3, 3), hotBottom = hot->at(3, 16);
  const COLORREF pressedTop = pressed->at(3, 3), pressedBottom = pressed->at(3, 16);
  EXPECT_GT(Tint(hotBottom), Tint(hotTop) + 15);
  EXPECT_GT(Tint(pressedTop), Tint(pressedBottom) + 15);
  EXPECT_GT(Tint(pressed->at(0, 10)), 80);       // lit border, under the fill
  EXPECT_LT(Tint(pressed->at(0, 30)), 60);       // the lower half stays plain
  SendMessageA(v, WM_LBUTTONUP, 0, MAKELPARAM(z.cx / 2, 5));
  EXPECT_EQ(UpDown(*s, v).pressed, 0);
  auto released = RenderUpDown(*s, v, "vertical-released-upper");
  EXPECT_EQ(released->at(3, 3), hotTop);
  EXPECT_EQ(released->at(3, 16), hotBottom);
}

TEST(SpinSkins, ZeroSizedAreasDrawNothing) {
  auto s = MakeScene();
  auto r = Blank(s->vertical);
  SetWindowPos(s->vertical, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
  skin::PaintUpDown(s->index, Position(s->vertical), r->canvas.dc());
  SendMessageA(s->vertical, WM_MOUSEMOVE, 0, 0);  // half of no height: no division
  auto expectUntouched = [&](const char* what) {
    for (int y = 0; y < r->canvas.height(); ++y)
      for (int x = 0; x < r->canvas.width(); ++x)
        ASSERT_EQ(r->at(x, y), kMarker) << what << " " << x << "," << y;
  };
  expectUntouched("no area");
  // A hidden column: its neighbours are drawn, it is not.
  SendMessageA(s->list, LVM_SETCOLUMNWIDTH, 1, 0);
  auto header = RenderHeader(*s, s->listHeader, "list-header-hidden-column");
  EXPECT_NE(header->at(30, 5), kMarker);
  EXPECT_NE(header->at(80, 5), kMarker);  // the third column moved up to 60
  EXPECT_EQ(skin::BackgroundDcCount(), 0);
  // Positions naming nothing draw nothing (the horizontal up-down and the
  // headers are there to be drawn by mistake).
  skin::PaintUpDown(s->index, 99, r->canvas.dc());
  skin::PaintUpDown(99, 1, r->canvas.dc());
  skin::PaintHeader(s->index, 99, r->canvas.dc());
  skin::PaintHeader(99, 1, r->canvas.dc());
  expectUntouched("positions naming nothing");
  EXPECT_EQ(skin::HeaderHitTest(99, 1, 0), 0);
  EXPECT_EQ(skin::BackgroundDcCount(), 0);
}

// ---- headers --------------------------------------------------------------

TEST(HeaderSkin, InstalledFromTheListViewAndAlone) {
  auto s = MakeScene();
  ASSERT_TRUE(s->listHeader);
  ASSERT_GT(Position(s->listHeader), 0);
  ASSERT_GT(Position(s->header), 0);
  EXPECT_EQ(Header(*s, s->listHeader).buttonsStyle, 1);
  EXPECT_EQ(Header(*s, s->header).buttonsStyle, 1);
  EXPECT_EQ(Header(*s, s->header).imageList, s->icons.get());
}

TEST(HeaderSkin, HitTestKeepsFiveFromEachSide) {
  auto s = MakeScene();
  // Items at 0-60, 60-130, 130-180; the list goes on to about 296.
  struct Case {
    int x, item;
  } cases[] = {
      {30, 1},  {95, 2},   {155, 3},                       // centres
      {5, 1},   {55, 1},   {65, 2},  {125, 2}, {135, 3}, {175, 3},  // 5 inside each side
      {4, 0},   {56, 0},   {60, 0},  {64, 0},  {126, 0}, {130, 0}, {134, 0},  // dividers
      {176, 0}, {180, 0},  {250, 0},                       // the stretched part is no item
      {-1, 0},  {-30, 0},  {0, 0},                         // left of the header
  };
  for (const Case& c : cases)
    EXPECT_EQ(skin::HeaderHitTest(s->index, Position(s->listHeader), MAKELPARAM(c.x, 8)), c.item)
        << "x " << c.x;
  EXPECT_EQ(skin::HeaderHitTest(s->index, 99, MAKELPARAM(30, 8)), 0);
}

TEST(HeaderSkin, LastColumnReachesAcrossTheListView) {
  auto s = MakeScene();
  const int listWidth = ClientSize(s->list).cx;
  ASSERT_GT(listWidth, 250);
  auto r = RenderHeader(*s, s->listHeader, "list-header");
  const int y = ClientSize(s->listHeader).cy / 2;
  ASSERT_GT(y, 4);
  // Beyond the last item (130-180): item face, as in the empty right end
  // of the first item, never the marker or the dark skin.
  const COLORREF face = r->at(176, y);
  for (int x : {185, 240, listWidth - 3}) {
    EXPECT_NE(r->at(x, y), kMarker) << x;
    EXPECT_GT(Brightness(r->at(x, y)), 500) << x;
    EXPECT_NEAR(Brightness(r->at(x, y)), Brightness(face), 6) << x;
  }
  // Its divider moved to the list's right edge.
  EXPECT_LT(Brightness(r->at(listWidth - 1, 2)), Brightness(r->at(listWidth - 3, 2)) - 60);
  EXPECT_NEAR(Brightness(r->at(179, 2)), Brightness(r->at(176, 2)), 6);
  EXPECT_LT(Brightness(r->at(59, 2)), Brightness(r->at(56, 2)) - 60);

  // A header on its own keeps its last item as wide as it is.
  auto alone = RenderHeader(*s, s->header, "header-alone");
  EXPECT_EQ(alone->at(260, 12), kMarker);
  EXPECT_NE(alone->at(215, 12), kMarker);
}

// The items' texts, formats and text widths are kept between paints:
// each way the items change reaches the next paint, which then matches
// one made with nothing kept.
TEST(HeaderSkin, ItemChangesReachTheNextPaint) {
  auto s = MakeScene();
  const auto same = [](const Render& a, const Render& b) {
    GdiFlush();
    const SIZE size{a.canvas.width(), a.canvas.height()};
    return size.cx == b.canvas.width() && size.cy == b.canvas.height() &&
           std::memcmp(a.canvas.bits(), b.canvas.bits(), size.cx * size.cy * 4) == 0;
  };
  const auto setItem = [](HWND header, int index, const char* text, int format) {
    HDITEMA item{};
    item.mask = (text ? HDI_TEXT : 0) | (format ? HDI_FORMAT : 0);
    item.pszText = const_cast<char*>(text);
    item.fmt = format;
    SendMessageA(header, HDM_SETITEMA, index, reinterpret_cast<LPARAM>(&item));
  };
  const auto setColumn = [&](int index, const char* text) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<char*>(text);
    SendMessageA(s->list, LVM_SETCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
  };
  const struct {
    const char* change;
    HWND control;
    std::function<void()> act;
  } cases[] = {
      // A right-aligned item's icon sits left of its text: a longer text moves it.
      {"HDM_SETITEM text", s->header, [&] { setItem(s->header, 2, "丙丙丙丙", 0); }},
      {"HDM_SETITEM format", s->header,
       [&] { setItem(s->header, 0, nullptr, HDF_RIGHT | HDF_IMAGE | HDF_STRING); }},
      {"HDM_INSERTITEM", s->header,
       [&] { AddHeaderItem(s->header, 0, "戊", 40, HDF_LEFT | HDF_IMAGE | HDF_STRING); }},
      {"HDM_DELETEITEM", s->header, [&] { SendMessageA(s->header, HDM_DELETEITEM, 0, 0); }},
      {"LVM_SETCOLUMN", s->listHeader, [&] { setColumn(0, "甲乙丙丁戊己"); }},
      {"LVM_DELETECOLUMN", s->listHeader, [&] { SendMessageA(s->list, LVM_DELETECOLUMN, 1, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    const auto before = RenderHeader(*s, c.control, "changes-before");
    c.act();
    const auto after = RenderHeader(*s, c.control, "changes-after");
    EXPECT_FALSE(same(*before, *after)) << "the change does not show";
    Header(*s, c.control).items.reset();
    EXPECT_TRUE(same(*after, *RenderHeader(*s, c.control, "changes-fresh")));
  }
}

TEST(HeaderSkin, IconsFromTheImageListFollowTheAlignment) {
  auto s = MakeScene();
  auto r = RenderHeader(*s, s->header, "header-icons");
  const skin::HeaderRecord& record = Header(*s, s->header);
  const int m = static_cast<int>(SendMessageA(s->header, HDM_GETBITMAPMARGIN, 0, 0));
  const int h = ClientSize(s->header).cy;
  auto red = [&](int x) {
    const COLORREF c = r->at(x, (h - 16) / 2 + 8);
    return R(c) > 200 && G(c) < 40 && B(c) < 40;
  };
  // Left-aligned item 1 (0-60): the icon from the margin on.
  EXPECT_TRUE(red(m)) << m;
  EXPECT_TRUE(red(m + 15));
  EXPECT_FALSE(red(m + 16));
  EXPECT_FALSE(red(m - 1));
  // Item 2 has no image flag: no icon, only its text from the margin on
  // (the header had no font of its own).
  for (int x = 60; x < 130; ++x) EXPECT_FALSE(red(x)) << x;
  int dark = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 60; x < 130; ++x) dark += Brightness(r->at(x, y)) < 200;
  EXPECT_GT(dark, 10);
  for (int y = 0; y < h; ++y)
    for (int x = 60; x < 60 + m; ++x) EXPECT_GT(Brightness(r->at(x, y)), 200) << x << "," << y;
  // Right-aligned item 3 (130-200) that fits: icon and text end at its right edge.
  // In the face the header was drawn with: its own, or 宋体 12 when the
  // graphics library cannot make that.
  const bool ownFace =
      gfx::Font(record.fontFace, static_cast<float>(record.fontSize), record.fontStyle,
                gfx::kUnitPixel)
          .native() != nullptr;
  EXPECT_FALSE(ownFace) << record.fontFace;  // a header without a font of its own
  const int tw = skin::TextWidth("丙", "宋体", 12, record.fontStyle);
  const int iconX = 130 + 70 - 16 - tw;
  EXPECT_TRUE(red(iconX));
  EXPECT_TRUE(red(iconX + 15));
  EXPECT_FALSE(red(iconX - 1));
  EXPECT_FALSE(red(iconX + 16));
  // Right-aligned item 4 (200-220) that does not fit: laid out from the margin.
  EXPECT_TRUE(red(200 + m));
  EXPECT_FALSE(red(200 + m - 1));
}

TEST(HeaderSkin, OnlyTheItemUnderTheMouseIsHotAndADividerHitsNone) {
  auto s = MakeScene();
  HWND h = s->listHeader;
  const int y = ClientSize(h).cy - 3;  // below the text
  auto plain = RenderHeader(*s, h, "list-header-plain");
  // Clear of text and dividers in items 1, 2, 3.
  const int probes[] = {50, 120, 170};

  MoveMouse(h, 95, y);
  EXPECT_EQ(Header(*s, h).hoverItem, 2);
  EXPECT_EQ(Header(*s, h).drawnHotItem, 2);
  EXPECT_EQ(Header(*s, h).hot, 1);
  auto hot = RenderHeader(*s, h, "list-header-hot-2");
  EXPECT_EQ(hot->at(probes[0], y), plain->at(probes[0], y));
  EXPECT_LT(Brightness(hot->at(probes[1], y)), Brightness(plain->at(probes[1], y)) - 30);
  EXPECT_EQ(hot->at(probes[2], y), plain->at(probes[2], y));

  for (int divider : {60, 62, 128, 130, 133}) {
    MoveMouse(h, divider, y);
    const skin::HeaderRecord& record = Header(*s, h);
    EXPECT_EQ(record.hoverItem, 0) << divider;
    EXPECT_EQ(record.drawnHotItem, 0) << divider;
    EXPECT_EQ(record.hot, 0) << divider;
    auto r = RenderHeader(*s, h, "list-header-divider");
    for (int x : probes) EXPECT_EQ(r->at(x, y), plain->at(x, y)) << divider << " " << x;
    // The header itself shows no item hot either.
    WindowDc own(h);
    EXPECT_NEAR(Brightness(GetPixel(own.get(), probes[1], y)), Brightness(plain->at(probes[1], y)),
                6)
        << divider;
  }
  SendMessageA(h, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(Windows().At(s->index)->hotControl, 0);
}

TEST(HeaderSkin, PressedItemLastsFromPressToRelease) {
  auto s = MakeScene();
  HWND h = s->listHeader;
  const int y = ClientSize(h).cy - 3;
  MoveMouse(h, 30, y);
  auto hot = RenderHeader(*s, h, "list-header-hot-1");
  SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, y));
  EXPECT_EQ(Header(*s, h).mouseDown, 1);
  EXPECT_EQ(Header(*s, h).pressedItem, 1);
  // No new hot item while the button is down.
  MoveMouse(h, 95, y);
  EXPECT_EQ(Header(*s, h).drawnHotItem, 1);
  auto pressed = RenderHeader(*s, h, "list-header-pressed-1");
  // The pressed gradient ends white at the bottom, the hot one dark.
  EXPECT_GT(Brightness(pressed->at(50, y)), Brightness(hot->at(50, y)) + 30);
  EXPECT_GT(Brightness(pressed->at(50, y)), Brightness(pressed->at(50, 2)));
  SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(95, y));
  EXPECT_EQ(Header(*s, h).mouseDown, 0);
  EXPECT_EQ(Header(*s, h).pressedItem, 0);
  auto released = RenderHeader(*s, h, "list-header-released");
  EXPECT_NE(released->at(50, y), pressed->at(50, y));
  PumpMessages();
}

// ---- leaks ----------------------------------------------------------------

TEST(SpinLeaks, ThousandHoversLeaveNothingBehind) {
  auto s = MakeScene();
  HWND v = s->vertical, h = s->listHeader, alone = s->header;
  // The real cursor rests on each control once per cycle (moving it costs
  // a round trip to the display); the moves inside one control need not
  // follow it.
  auto move = [](HWND control, int x, int y) {
    SendMessageA(control, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  };
  auto cycle = [&] {
    MoveMouse(v, 8, 5);
    move(v, 8, 35);
    SendMessageA(v, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 35));
    SendMessageA(v, WM_LBUTTONUP, 0, MAKELPARAM(8, 35));
    SendMessageA(v, WM_MOUSELEAVE, 0, 0);
    MoveMouse(h, 30, 5);
    move(h, 95, 5);
    move(h, 60, 5);
    SendMessageA(h, WM_MOUSELEAVE, 0, 0);
    MoveMouse(alone, 30, 5);  // with its icons
    SendMessageA(alone, WM_MOUSELEAVE, 0, 0);
  };
  struct Sample {
    std::unique_ptr<Render> updown, header, alone;
  };
  auto sample = [&] {
    return Sample{RenderUpDown(*s, v, "leak-updown"), RenderHeader(*s, h, "leak-header"),
                  RenderHeader(*s, alone, "leak-alone")};
  };
  // Half the cycles come first: the window system fills caches of its own
  // (DCs among them) as timing allows; a leak still loses room in the
  // second half.
  for (int i = 0; i < 500; ++i) cycle();
  const Sample before = sample();
  const int room = GdiRoom();
  for (int i = 0; i < 500; ++i) cycle();
  EXPECT_EQ(GdiRoom(), room);
  EXPECT_EQ(skin::BackgroundDcCount(), 0);
  const Sample after = sample();
  for (int y = 0; y < ClientSize(v).cy; y += 3)
    for (int x = 0; x < ClientSize(v).cx; x += 3)
      ASSERT_EQ(after.updown->at(x, y), before.updown->at(x, y)) << x << "," << y;
  for (int y = 0; y < ClientSize(h).cy; y += 4)
    for (int x = 0; x < 300; x += 7) {
      ASSERT_EQ(after.header->at(x, y), before.header->at(x, y)) << x << "," << y;
      ASSERT_EQ(after.alone->at(x, y), before.alone->at(x, y)) << x << "," << y;
    }
  PumpMessages();
}

}  // namespace
