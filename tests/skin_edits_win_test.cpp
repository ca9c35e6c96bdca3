// The edit and combo box skins on real windows of the test's own process:
// the edit's ring in each state, its scroll bars and the missing system
// border, transparent text without stale pixels, the combo box's face,
// drop-down button, arrow, text and holes, and the colour answers'
// brushes over many requests.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "background_win.h"
#include "combo_win.h"
#include "control_procs_win.h"
#include "control_support_win.h"
#include "drawing_win.h"
#include "edit_win.h"
#include "graphics_win.h"
#include "install_win.h"
#include "skin_object_win.h"
#include "skin_test_support_win.h"
#include "window_table_win.h"

namespace {

using namespace skin_test;
using skin::Windows;

constexpr char kClass[] = "SkinEditsTestWindow";
constexpr int kVeil = 50;
constexpr COLORREF kMagenta = RGB(255, 0, 255);

skin::SkinObject& Skins() { return *skin::skinObject(); }

SKIN_TEST_ENGINE(kClass, DefWindowProcA, 0, [] {
  // Red on the left half of every window, blue on the right.
  Skins().SetSkinPicture(std::nullopt, TwoColourPicture(64, 64, 0xFFFF0000, 0xFF0000FF),
                         skin::Colour{0}, std::nullopt, 3);
});

// A skinned window with its controls; controls are made first, so that
// skinning the window installs their skins.
class Scene {
 public:
  explicit Scene(int w = 600, int h = 300)
      : main_(CreateWindowExA(0, kClass, "样例", WS_POPUP | WS_CLIPCHILDREN, 40, 40, w, h,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)) {}
  HWND Add(const char* cls, DWORD style, DWORD exStyle, int x, int y, int w, int h,
           const char* text = "") {
    return CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                           main_.get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(++ids_)),
                           GetModuleHandleA(nullptr), nullptr);
  }
  void Show() {
    index_ = Skins().SkinWindow(main_.get());
    ShowWindow(main_.get(), SW_SHOW);
    UpdateWindow(main_.get());
    Settle();
  }
  // Every pending paint done, the children's included.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      RedrawWindow(main_.get(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
      PumpMessages();
    }
  }
  HWND get() const { return main_.get(); }
  int index() const { return index_; }
  skin::WindowRecord& record() const { return *Windows().At(index_); }
  // The skin background behind a pixel of a control.
  COLORREF Behind(HWND control, int x, int y) const {
    POINT p{x, y};
    RECT c{}, m{};
    GetWindowRect(control, &c);
    GetWindowRect(main_.get(), &m);
    return GetPixel(record().frameDc.dc(), c.left - m.left + p.x, c.top - m.top + p.y);
  }

 private:
  Window main_;
  int ids_ = 100;
  int index_ = 0;
};

// A pixel of the control's whole window as it now stands.
COLORREF Pixel(HWND control, int x, int y) {
  HDC dc = GetWindowDC(control);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(control, dc);
  return c;
}

struct Rgb {
  int r, g, b;
};
Rgb Of(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }
Rgb Over(Rgb below, Rgb colour, int alpha) {
  auto mix = [alpha](int b, int c) { return (b * (255 - alpha) + c * alpha + 127) / 255; };
  return {mix(below.r, colour.r), mix(below.g, colour.g), mix(below.b, colour.b)};
}
constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};
Rgb Highlight() {
  const skin::Colour h = skin::settings().HighlightColor;
  return Of(static_cast<COLORREF>(h));
}

::testing::AssertionResult Near(COLORREF actual, Rgb expected, int tolerance = 4) {
  const Rgb a = Of(actual);
  if (std::abs(a.r - expected.r) <= tolerance && std::abs(a.g - expected.g) <= tolerance &&
      std::abs(a.b - expected.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.r << "," << a.g << "," << a.b << ") instead of ("
                                       << expected.r << "," << expected.g << "," << expected.b
                                       << ")";
}

// Draws a marker into the control's window, to see whether it is painted over.
void Mark(HWND control, int x, int y) {
  HDC dc = GetWindowDC(control);
  SetPixel(dc, x, y, RGB(1, 2, 3));
  ReleaseDC(control, dc);
}

bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 200; }

// The window's screen area as the screen shows it.
class ScreenShot {
 public:
  explicit ScreenShot(HWND window) {
    GetWindowRect(window, &rect_);
    canvas_.Create(rect_.right - rect_.left, rect_.bottom - rect_.top);
    HDC screen = GetDC(nullptr);
    BitBlt(canvas_.dc(), 0, 0, canvas_.width(), canvas_.height(), screen, rect_.left, rect_.top,
           SRCCOPY);
    ReleaseDC(nullptr, screen);
  }
  // A pixel at a window's screen position.
  COLORREF At(HWND window, int x, int y) const {
    RECT w{};
    GetWindowRect(window, &w);
    return GetPixel(canvas_.dc(), w.left - rect_.left + x, w.top - rect_.top + y);
  }
  int CountColour(HWND window, COLORREF colour) const {
    RECT w{};
    GetWindowRect(window, &w);
    int count = 0;
    for (int y = w.top; y < w.bottom; ++y)
      for (int x = w.left; x < w.right; ++x)
        if (GetPixel(canvas_.dc(), x - rect_.left, y - rect_.top) == colour) ++count;
    return count;
  }
  void Save(const char* name) const {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    dir = dir.substr(0, dir.find_last_of("\\/"));
    dir = dir.substr(0, dir.find_last_of("\\/")) + "\\screenshots";
    CreateDirectoryA(dir.c_str(), nullptr);
    gfx::Bitmap pixels = gfx::Bitmap::OverPixels(canvas_.width(), canvas_.height(),
                                                 canvas_.width() * 4, canvas_.bits());
    const Bytes png = pixels.SavePng();
    if (FILE* f = std::fopen((dir + "\\" + name + ".png").c_str(), "wb")) {
      std::fwrite(png.data(), 1, png.size(), f);
      std::fclose(f);
    }
  }

 private:
  RECT rect_{};
  skin::Canvas canvas_;
};

// Waits for what was drawn to reach the screen.
ScreenShot Capture(const Scene& scene) {
  for (int i = 0; i < 5; ++i) {
    PumpMessages();
    Sleep(20);
  }
  return ScreenShot(scene.get());
}

class SkinEdits : public ::testing::Test {
 protected:
  void SetUp() override { Skins().SetControlOptions(1, kVeil); }
  void TearDown() override { Skins().SetControlOptions(1); }
};

// ---- the edit ------------------------------------------------------------

TEST_F(SkinEdits, FrameFollowsFocusAndHover) {
  Scene scene;
  HWND edit = scene.Add("Edit", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 20, 60, 160, 24);
  HWND other = scene.Add("Edit", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 20, 100, 160, 24);
  scene.Show();
  ASSERT_EQ(skin::FindControl<skin::EditRecord>(edit).position, 1);
  const int y = 12;
  const Rgb veiled = Over(Of(scene.Behind(edit, 0, y)), kWhite, kVeil);
  const Rgb normal = Over(veiled, kBlack, 80);
  const Rgb ring = Over(veiled, Highlight(), 180);
  auto redraw = [&] {
    RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
  };

  redraw();
  EXPECT_TRUE(Near(Pixel(edit, 0, y), normal)) << "normal, outer";
  EXPECT_TRUE(Near(Pixel(edit, 1, y), veiled)) << "normal, inner";
  EXPECT_TRUE(Near(Pixel(edit, 159, y), normal)) << "normal, right";
  EXPECT_TRUE(Near(Pixel(edit, 80, 23), normal)) << "normal, bottom";
  Capture(scene).Save("edit_normal");

  SetFocus(edit);
  redraw();
  EXPECT_EQ(skin::FindControl<skin::EditRecord>(edit).record->focused, 1);
  EXPECT_TRUE(Near(Pixel(edit, 0, y), ring)) << "focused, outer";
  EXPECT_TRUE(Near(Pixel(edit, 1, y), veiled)) << "focused, inner";
  Capture(scene).Save("edit_focused");

  // Hovering the focused edit: two pixels of highlight, drawn at once.
  SendMessageA(edit, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(scene.record().hotControl, 1);
  EXPECT_EQ(scene.record().hotControlKind, skin::kHoverEdit);
  EXPECT_EQ(scene.record().editHotParent, scene.get());
  EXPECT_TRUE(Near(Pixel(edit, 1, y), ring)) << "hot, inner";
  EXPECT_TRUE(Near(Pixel(edit, 80, 1), ring)) << "hot, top";
  EXPECT_TRUE(Near(Pixel(edit, 158, y), ring)) << "hot, right";
  EXPECT_TRUE(Near(Pixel(edit, 0, y), ring)) << "hot, outer";
  Capture(scene).Save("edit_hot");

  // Moving within it draws nothing more.
  Mark(edit, 1, y);
  SendMessageA(edit, WM_MOUSEMOVE, 0, MAKELPARAM(12, 10));
  EXPECT_EQ(Pixel(edit, 1, y), RGB(1, 2, 3));

  // Leaving: the one-pixel focus ring again.
  SendMessageA(edit, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(scene.record().hotControl, 0);
  EXPECT_TRUE(Near(Pixel(edit, 0, y), ring)) << "left, outer";
  EXPECT_TRUE(Near(Pixel(edit, 1, y), veiled)) << "left, inner";

  // Focus gone: the next paint is normal.
  SetFocus(other);
  scene.Settle();
  redraw();
  EXPECT_EQ(skin::FindControl<skin::EditRecord>(edit).record->focused, 0);
  EXPECT_TRUE(Near(Pixel(edit, 0, y), normal)) << "unfocused";
}

// The ring and the veiled background are kept between paints (a keystroke
// repaints the whole edit); a new frame behind the edit or another veil
// alpha must show at the next paint.
TEST_F(SkinEdits, KeptRingAndVeilFollowANewFrameAndTheVeilAlpha) {
  Scene scene;
  HWND edit = scene.Add("Edit", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 20, 60, 160, 24);
  scene.Show();
  const int y = 12;
  auto expectOver = [&](COLORREF behind, int alpha, const char* what) {
    RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
    const Rgb veiled = Over(Of(behind), kWhite, alpha);
    EXPECT_TRUE(Near(Pixel(edit, 0, y), Over(veiled, kBlack, 80))) << what << ", ring";
    EXPECT_TRUE(Near(Pixel(edit, 80, y), veiled)) << what << ", inside";
    // The erase's own picture, which the edit's text paint then covers.
    const RECT client = ClientOf(edit);
    skin::Canvas erased;
    ASSERT_TRUE(erased.Create(client.right, client.bottom));
    skin::PaintVeiledBackground(edit, erased.dc());
    EXPECT_TRUE(Near(GetPixel(erased.dc(), 40, 10), veiled)) << what << ", erased";
  };
  const COLORREF red = scene.Behind(edit, 0, y);
  expectOver(red, kVeil, "first");
  expectOver(red, kVeil, "again");

  Skins().SetWindowPicture(scene.get(), TwoColourPicture(64, 64, 0xFF00FF00, 0xFF00FF00), 3);
  Skins().RenderFrame(scene.index(), true);
  const COLORREF green = scene.Behind(edit, 0, y);
  ASSERT_NE(green, red);
  expectOver(green, kVeil, "new frame");

  skin::settings().ControlVeilAlpha = kVeil + 100;
  expectOver(green, kVeil + 100, "other alpha");
  skin::settings().ControlVeilAlpha = kVeil;
  expectOver(green, kVeil, "alpha back");

  // Focused, in one highlight colour and then in another.
  SetFocus(edit);
  const skin::Colour highlight = skin::settings().HighlightColor;
  for (skin::Colour h : {highlight, skin::Colour{RGB(20, 20, 220)}}) {
    skin::settings().HighlightColor = h;
    RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    EXPECT_TRUE(Near(Pixel(edit, 0, y), Over(Over(Of(green), kWhite, kVeil), Of(h), 180)));
  }
  skin::settings().HighlightColor = highlight;
}

TEST_F(SkinEdits, OpaqueRingWithoutTranslucency) {
  Skins().SetControlOptions(1);
  Scene scene;
  HWND edit = scene.Add("Edit", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 20, 60, 160, 24, "文字");
  scene.Show();
  RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  EXPECT_TRUE(Near(Pixel(edit, 0, 12), Over(kWhite, kBlack, 80)));
  EXPECT_TRUE(Near(Pixel(edit, 1, 12), kWhite));
}

TEST_F(SkinEdits, HoverOverEditsOfAnotherParentRedraws) {
  Scene scene;
  HWND edit = scene.Add("Edit", 0, WS_EX_CLIENTEDGE, 20, 60, 160, 24);
  scene.Show();
  SendMessageA(edit, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  ASSERT_EQ(scene.record().editHotParent, scene.get());
  // Same position and kind, but last drawn hot under another parent.
  scene.record().editHotParent = nullptr;
  Mark(edit, 1, 12);
  SendMessageA(edit, WM_MOUSEMOVE, 0, MAKELPARAM(12, 10));
  EXPECT_NE(Pixel(edit, 1, 12), RGB(1, 2, 3));
  EXPECT_EQ(scene.record().editHotParent, scene.get());
  // Another kind drawn hot last at the same position: redrawn as well.
  scene.record().hotControlKind = skin::kHoverButton;
  Mark(edit, 1, 12);
  SendMessageA(edit, WM_MOUSEMOVE, 0, MAKELPARAM(14, 10));
  EXPECT_NE(Pixel(edit, 1, 12), RGB(1, 2, 3));
}

TEST_F(SkinEdits, ScrollBarsInsideTheFrameAndNoSystemBorder) {
  Scene scene;
  HWND edit = scene.Add("Edit", ES_MULTILINE | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, 20, 60,
                        200, 120, "一\r\n二\r\n三");
  scene.Show();
  RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
  const ScreenShot shot = Capture(scene);
  shot.Save("edit_scroll_bars");

  RECT window{}, vbar{}, hbar{};
  GetWindowRect(edit, &window);
  SCROLLBARINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetScrollBarInfo(edit, OBJID_VSCROLL, &info));
  vbar = info.rcScrollBar;
  ASSERT_TRUE(GetScrollBarInfo(edit, OBJID_HSCROLL, &info));
  hbar = info.rcScrollBar;
  OffsetRect(&vbar, -window.left, -window.top);
  OffsetRect(&hbar, -window.left, -window.top);
  ASSERT_GT(vbar.right - vbar.left, 8);

  // The ring: skin colours all round, the bars' sides included; a system
  // 3-D border would be grey there.
  const Rgb veiledLeft = Over(Of(scene.Behind(edit, 0, 60)), kWhite, kVeil);
  const Rgb veiledRight = Over(Of(scene.Behind(edit, 199, 60)), kWhite, kVeil);
  EXPECT_TRUE(Near(Pixel(edit, 0, 60), Over(veiledLeft, kBlack, 80)));
  EXPECT_TRUE(Near(Pixel(edit, 1, 60), veiledLeft));
  EXPECT_TRUE(Near(Pixel(edit, 199, (vbar.top + vbar.bottom) / 2), Over(veiledRight, kBlack, 80)));
  EXPECT_TRUE(Near(Pixel(edit, 198, (vbar.top + vbar.bottom) / 2), veiledRight));
  EXPECT_TRUE(Near(Pixel(edit, (hbar.left + hbar.right) / 2, 118), veiledLeft));
  EXPECT_TRUE(Near(Pixel(edit, (hbar.left + hbar.right) / 2, 119), Over(veiledLeft, kBlack, 80)));
  EXPECT_TRUE(Near(Pixel(edit, 1, 1), veiledLeft));
  // The ring goes on under the corner square (under Wine the bars overlap
  // by a pixel; a region reaching too far lets the system's border in).
  EXPECT_TRUE(Near(Pixel(edit, (vbar.left + vbar.right) / 2, 118), veiledRight));
  EXPECT_TRUE(Near(Pixel(edit, 197, 118), veiledRight));
  // The bars and their corner square are the system's, also on screen.
  auto grey = [](COLORREF c) {
    return std::abs(GetRValue(c) - GetGValue(c)) < 20 && std::abs(GetGValue(c) - GetBValue(c)) < 20;
  };
  EXPECT_TRUE(grey(Pixel(edit, (vbar.left + vbar.right) / 2, (vbar.top + vbar.bottom) / 2)));
  EXPECT_TRUE(grey(Pixel(edit, (hbar.left + hbar.right) / 2, (hbar.top + hbar.bottom) / 2)));
  EXPECT_TRUE(grey(Pixel(edit, (vbar.left + vbar.right) / 2, (hbar.top + hbar.bottom) / 2)));
  EXPECT_TRUE(grey(shot.At(edit, (vbar.left + vbar.right) / 2, (hbar.top + hbar.bottom) / 2)));
  EXPECT_FALSE(grey(shot.At(edit, 1, 60)));
}

TEST_F(SkinEdits, ScrollBarRegionCoversTheBarsAndTheirCorner) {
  Scene scene;
  struct Case {
    DWORD style;
    bool region;
  };
  const Case cases[] = {
      {0, false},
      {WS_VSCROLL, true},
      {WS_HSCROLL, true},
      {WS_VSCROLL | WS_HSCROLL, true},
  };
  std::vector<HWND> edits;
  int y = 10;
  for (const Case& c : cases) {
    edits.push_back(scene.Add("Edit", ES_MULTILINE | c.style, WS_EX_CLIENTEDGE, 20, y, 150, 60));
    y += 70;
  }
  scene.Show();
  for (size_t i = 0; i < edits.size(); ++i) {
    SCOPED_TRACE(i);
    const UniqueRegion region = skin::ScrollBarRegion(edits[i]);
    ASSERT_EQ(static_cast<bool>(region), cases[i].region);
    if (!region) continue;
    SCROLLBARINFO v{}, h{};
    v.cbSize = h.cbSize = sizeof v;
    GetScrollBarInfo(edits[i], OBJID_VSCROLL, &v);
    GetScrollBarInfo(edits[i], OBJID_HSCROLL, &h);
    const bool hasV = cases[i].style & WS_VSCROLL, hasH = cases[i].style & WS_HSCROLL;
    RECT box{};
    GetRgnBox(region.get(), &box);
    RECT expected{};
    if (hasV) UnionRect(&expected, &expected, &v.rcScrollBar);
    if (hasH) UnionRect(&expected, &expected, &h.rcScrollBar);
    // The bars, their corner square included, and nothing beyond them.
    EXPECT_TRUE(EqualRect(&box, &expected));
    if (hasV && hasH) {
      // The corner square, right of the horizontal bar and below the vertical one.
      EXPECT_TRUE(PtInRegion(region.get(), v.rcScrollBar.left + 2, h.rcScrollBar.top + 2));
    }
    // Never the client area.
    RECT client{};
    GetClientRect(edits[i], &client);
    POINT middle{client.right / 2, client.bottom / 2};
    ClientToScreen(edits[i], &middle);
    EXPECT_FALSE(PtInRegion(region.get(), middle.x, middle.y));
  }
}

TEST_F(SkinEdits, ShorterTextLeavesNoStalePixels) {
  Scene scene;
  struct Case {
    const char* name;
    void (*shorten)(HWND);
  };
  const Case cases[] = {
      {"replace", [](HWND e) {
         SendMessageA(e, EM_SETSEL, 0, -1);
         SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("W"));
       }},
      {"backspace", [](HWND e) {
         SendMessageA(e, EM_SETSEL, 1, -1);
         SendMessageA(e, WM_CHAR, VK_BACK, 1);
       }},
      {"typed over", [](HWND e) {
         SendMessageA(e, EM_SETSEL, 0, -1);
         SendMessageA(e, WM_CHAR, 'i', 1);
       }},
  };
  std::vector<HWND> edits;
  for (int y = 20; edits.size() < std::size(cases); y += 40)
    edits.push_back(scene.Add("Edit", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 20, y, 240, 26,
                              "WWWWWWWWWWWWWWWWWWWW"));
  scene.Show();
  for (size_t i = 0; i < edits.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    HWND e = edits[i];
    auto inked = [&](int fromX) {
      int dark = 0;
      for (int y2 = 4; y2 < 22; ++y2)
        for (int x = fromX; x < 230; ++x) dark += Dark(Pixel(e, x, y2));
      return dark;
    };
    ASSERT_GT(inked(40), 100) << "the long text is drawn";
    cases[i].shorten(e);
    scene.Settle();
    EXPECT_EQ(inked(40), 0);
    // What shows there now is the veiled background, no white box.
    EXPECT_TRUE(Near(Pixel(e, 150, 13), Over(Of(scene.Behind(e, 150, 13)), kWhite, kVeil), 6));
  }
  Capture(scene).Save("edit_shortened");
}

TEST_F(SkinEdits, ChangesThatCouldLeaveStaleTextInvalidate) {
  Scene scene;
  HWND plain = scene.Add("Edit", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 20, 20, 200, 24, "文字");
  HWND scrolled =
      scene.Add("Edit", ES_MULTILINE | WS_VSCROLL, WS_EX_CLIENTEDGE, 20, 60, 200, 80, "文字");
  scene.Show();
  struct Case {
    const char* name;
    bool translucent;
    HWND edit;
    UINT message;
    WPARAM wParam;
    bool invalidated;
  };
  const Case cases[] = {
      {"key", true, plain, WM_KEYDOWN, VK_F5, true},
      {"key, scroll bars", true, scrolled, WM_KEYDOWN, VK_F5, false},  // EN_VSCROLL does it
      {"key, opaque", false, plain, WM_KEYDOWN, VK_F5, false},
      {"scroll", true, scrolled, WM_VSCROLL, SB_ENDSCROLL, true},
      {"scroll, opaque", false, scrolled, WM_VSCROLL, SB_ENDSCROLL, false},
      {"move", true, plain, WM_MOVE, 0, true},
      {"move, opaque", false, plain, WM_MOVE, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.translucent)
      Skins().SetControlOptions(1, kVeil);
    else
      Skins().SetControlOptions(1);
    scene.Settle();
    ValidateRect(c.edit, nullptr);
    SendMessageA(c.edit, c.message, c.wParam, 0);
    RECT update{};
    EXPECT_EQ(GetUpdateRect(c.edit, &update, FALSE) != 0, c.invalidated);
  }
}

TEST_F(SkinEdits, SelectionDragRepaintsTheText) {
  Scene scene;
  HWND edit = scene.Add("Edit", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 20, 20, 200, 24, "文字文字");
  scene.Show();
  SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(skin::FindControl<skin::EditRecord>(edit).record->mouseDown, 1);
  scene.Settle();
  ValidateRect(edit, nullptr);
  SendMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 5));
  RECT update{};
  EXPECT_NE(GetUpdateRect(edit, &update, FALSE), 0);
  SendMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(40, 5));
  EXPECT_EQ(skin::FindControl<skin::EditRecord>(edit).record->mouseDown, 0);
  scene.Settle();
  ValidateRect(edit, nullptr);
  SendMessageA(edit, WM_MOUSEMOVE, 0, MAKELPARAM(45, 5));
  EXPECT_EQ(GetUpdateRect(edit, &update, FALSE), 0);
}

TEST_F(SkinEdits, DestroyedEditTakesItsBrushAlong) {
  Scene scene;
  scene.Show();
  auto cycle = [&] {
    HWND edit = scene.Add("Edit", 0, WS_EX_CLIENTEDGE, 20, 20, 200, 24, "文字");
    skin::InstallControlSkins(scene.index(), scene.get());
    HDC dc = GetDC(edit);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
        scene.get(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
    ReleaseDC(edit, dc);
    EXPECT_NE(brush, nullptr);
    EXPECT_EQ(GetPropA(edit, skin::kPropBrush), brush);
    DestroyWindow(edit);
  };
  cycle();
  const int room = GdiRoom();
  for (int i = 0; i < 20; ++i) cycle();
  EXPECT_EQ(GdiRoom(), room);
}

// ---- the combo box -------------------------------------------------------

void FillCombo(HWND combo, int selection = 0) {
  for (const char* item : {"第一项", "第二项", "第三项"})
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  SendMessageA(combo, CB_SETCURSEL, selection, 0);
}

TEST_F(SkinEdits, DropDownListButtonArrowAndText) {
  Scene scene;
  HWND combo = scene.Add("ComboBox", CBS_DROPDOWNLIST, 0, 20, 150, 233, 200);
  FillCombo(combo);
  // The skin draws the text in its own font, whatever the control's is.
  HFONT big = CreateFontA(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
  SendMessageA(combo, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
  // The big font made the selection field high; bring the box back to 22.
  RECT r{};
  GetWindowRect(combo, &r);
  LRESULT field = SendMessageA(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  for (int i = 0; i < 4 && GetWindowRect(combo, &r) && r.bottom - r.top != 22; ++i) {
    field -= r.bottom - r.top - 22;
    SendMessageA(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
  scene.Show();
  GetWindowRect(combo, &r);
  ASSERT_EQ(r.right - r.left, 233);
  const int hc = r.bottom - r.top;
  ASSERT_EQ(hc, 22) << "the control keeps another height; the coordinates below assume 22";
  ASSERT_TRUE(skin::FindControl<skin::ComboRecord>(combo));
  InvalidateRect(combo, nullptr, TRUE);
  scene.Settle();
  const ScreenShot shot = Capture(scene);
  shot.Save("combo_dropdown_list");

  // The arrow: 7, 5, 3, 1 black pixels from (219, 9) down, centred.
  for (int row = 0; row < 4; ++row)
    for (int x = 217; x <= 227; ++x) {
      const bool black = x >= 219 + row && x <= 225 - row;
      EXPECT_EQ(Pixel(combo, x, 9 + row) == RGB(0, 0, 0), black) << x << "," << 9 + row;
      EXPECT_EQ(shot.At(combo, x, 9 + row) == RGB(0, 0, 0), black) << "screen " << x;
    }
  // The button: its outline at x = 214, its face tinted by the highlight.
  const Rgb veiled = Over(Of(scene.Behind(combo, 100, 11)), kWhite, kVeil);
  EXPECT_TRUE(Near(Pixel(combo, 100, 2), veiled)) << "face";
  EXPECT_TRUE(Near(Pixel(combo, 0, 11), Over(veiled, kBlack, 80))) << "border";
  EXPECT_TRUE(Near(Pixel(combo, 232, 11), Over(veiled, kBlack, 80))) << "border";
  EXPECT_LT(Of(Pixel(combo, 214, 11)).r, veiled.r - 40) << "button outline";
  const Rgb face = Of(Pixel(combo, 216, 16));
  EXPECT_GT(face.g, veiled.g + 10) << "gradient";
  EXPECT_LT(face.r, veiled.r);

  // The text: 宋体 12 px from x = 2, black.
  int inkLeft = 1000, inkRight = -1, inkTop = 1000, inkBottom = -1;
  for (int y = 1; y < hc - 1; ++y)
    for (int x = 1; x < 212; ++x)
      if (Dark(Pixel(combo, x, y))) {
        inkLeft = std::min(inkLeft, x);
        inkRight = std::max(inkRight, x);
        inkTop = std::min(inkTop, y);
        inkBottom = std::max(inkBottom, y);
      }
  EXPECT_GE(inkLeft, 2);
  EXPECT_LE(inkLeft, 5);
  // Glyphs of a 12-pixel em below y = 5 (the face's ascent comes first).
  EXPECT_GE(inkTop, 5);
  EXPECT_LE(inkBottom - inkTop, 12);
  EXPECT_LE(inkBottom, 19);
  // Three characters of 12 pixels; the control's 24-pixel font would be twice as wide.
  EXPECT_GE(inkRight - inkLeft, 28);
  EXPECT_LE(inkRight - inkLeft, 38);
  EXPECT_EQ(shot.CountColour(combo, kMagenta), 0);

  // The text takes the colour the parent gives the combo box.
  auto greenInk = [&] {
    int green = 0;
    for (int y = 1; y < hc - 1; ++y)
      for (int x = 1; x < 212; ++x) {
        const COLORREF p = Pixel(combo, x, y);
        green += GetGValue(p) > GetRValue(p) + 50;
      }
    return green;
  };
  EXPECT_EQ(greenInk(), 0);
  skin::SetNumberProp(combo, skin::kPropTextColour, RGB(0, 160, 0));
  InvalidateRect(combo, nullptr, TRUE);
  scene.Settle();
  EXPECT_GT(greenInk(), 20);
  DeleteObject(big);
}

TEST_F(SkinEdits, ComboStatesHotFocusedAndLeft) {
  Scene scene;
  HWND combo = scene.Add("ComboBox", CBS_DROPDOWNLIST, 0, 20, 150, 233, 200);
  FillCombo(combo);
  scene.Show();
  const int hc = [&] {
    RECT r{};
    GetWindowRect(combo, &r);
    return static_cast<int>(r.bottom - r.top);
  }();
  const Rgb veiled = Over(Of(scene.Behind(combo, 0, hc / 2)), kWhite, kVeil);
  const Rgb normal = Over(veiled, kBlack, 80), lit = Over(veiled, Highlight(), 200);
  const COLORREF normalFace = Pixel(combo, 216, hc - 6);

  SendMessageA(combo, WM_MOUSEMOVE, 0, MAKELPARAM(30, 5));
  EXPECT_EQ(scene.record().hotControlKind, skin::kHoverCombo);
  EXPECT_EQ(scene.record().hotControl, 1);
  EXPECT_TRUE(Near(Pixel(combo, 0, hc / 2), lit)) << "hot border";
  EXPECT_GT(Of(Pixel(combo, 216, hc - 6)).g, Of(normalFace).g + 20) << "hot button face";
  EXPECT_TRUE(Near(Pixel(combo, 214, hc / 2), Over(veiled, Highlight(), 200), 40)) << "hot outline";
  Capture(scene).Save("combo_hot");

  SendMessageA(combo, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(scene.record().hotControl, 0);
  EXPECT_TRUE(Near(Pixel(combo, 0, hc / 2), normal)) << "left";
  EXPECT_EQ(Pixel(combo, 216, hc - 6), normalFace);

  SetFocus(combo);
  EXPECT_EQ(skin::FindControl<skin::ComboRecord>(combo).record->focused, 1);
  EXPECT_TRUE(Near(Pixel(combo, 0, hc / 2), lit)) << "focused at once";
  EXPECT_EQ(Pixel(combo, 216, hc - 6), normalFace) << "focus does not light the button";
  Capture(scene).Save("combo_focused");
  // Leaving draws it normal even while it has the focus.
  SendMessageA(combo, WM_MOUSEMOVE, 0, MAKELPARAM(30, 5));
  SendMessageA(combo, WM_MOUSELEAVE, 0, 0);
  EXPECT_TRUE(Near(Pixel(combo, 0, hc / 2), normal)) << "left while focused";
  RedrawWindow(combo, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(Near(Pixel(combo, 0, hc / 2), lit)) << "focus back with the paint";
}

// The face is kept between paints: a new frame, another veil alpha or
// highlight colour, and another selection must show at the next paint.
TEST_F(SkinEdits, KeptComboFaceFollowsEveryChangeOfLook) {
  Scene scene;
  HWND combo = scene.Add("ComboBox", CBS_DROPDOWNLIST, 0, 20, 150, 233, 200);
  FillCombo(combo);
  scene.Show();
  RECT r{};
  GetWindowRect(combo, &r);
  const int hc = r.bottom - r.top;
  const int position = skin::FindControl<skin::ComboRecord>(combo).position;
  auto paint = [&](int hot) { skin::PaintCombo(scene.index(), position, hot, 0); };
  auto expectFace = [&](int alpha, const char* what) {
    const Rgb veiled = Over(Of(scene.Behind(combo, 1, 1)), kWhite, alpha);
    EXPECT_TRUE(Near(Pixel(combo, 1, 1), veiled)) << what;
  };
  paint(0);
  expectFace(kVeil, "first");
  const COLORREF red = scene.Behind(combo, 1, 1);

  Skins().SetWindowPicture(scene.get(), TwoColourPicture(64, 64, 0xFF00FF00, 0xFF00FF00), 3);
  Skins().RenderFrame(scene.index(), true);
  ASSERT_NE(scene.Behind(combo, 1, 1), red);
  paint(0);
  expectFace(kVeil, "new frame");

  skin::settings().ControlVeilAlpha = kVeil + 100;
  paint(0);
  expectFace(kVeil + 100, "other alpha");
  skin::settings().ControlVeilAlpha = kVeil;

  const skin::Colour highlight = skin::settings().HighlightColor;
  for (skin::Colour h : {highlight, skin::Colour{RGB(20, 20, 220)}}) {
    skin::settings().HighlightColor = h;
    paint(1);
    const Rgb veiled = Over(Of(scene.Behind(combo, 0, hc / 2)), kWhite, kVeil);
    EXPECT_TRUE(Near(Pixel(combo, 0, hc / 2), Over(veiled, Of(h), 200))) << "hot border";
  }
  skin::settings().HighlightColor = highlight;

  // Another selection: other characters where the text is drawn.
  auto text = [&] {
    std::vector<COLORREF> pixels;
    for (int y = 2; y < hc - 2; ++y)
      for (int x = 2; x < 60; ++x) pixels.push_back(Pixel(combo, x, y));
    return pixels;
  };
  paint(0);
  const std::vector<COLORREF> first = text();
  SendMessageA(combo, WM_SETREDRAW, FALSE, 0);
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  SendMessageA(combo, WM_SETREDRAW, TRUE, 0);
  paint(0);
  EXPECT_NE(text(), first);
}

TEST_F(SkinEdits, SimpleComboHasNoButtonAndItsListKeepsItsPixels) {
  Scene scene;
  HWND combo = scene.Add("ComboBox", CBS_SIMPLE, 0, 20, 40, 150, 120);
  FillCombo(combo, 1);
  scene.Show();
  HWND list = FindWindowExA(combo, nullptr, "ComboLBox", nullptr);
  HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(edit, nullptr);
  InvalidateRect(combo, nullptr, TRUE);
  scene.Settle();
  // A hover repaint comes without the children painting after it.
  SendMessageA(combo, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  const ScreenShot shot = Capture(scene);
  shot.Save("combo_simple");
  EXPECT_EQ(shot.CountColour(combo, kMagenta), 0);

  RECT c{}, l{};
  GetWindowRect(combo, &c);
  GetWindowRect(list, &l);
  OffsetRect(&l, -c.left, -c.top);
  // The selected row (the second) in the list's own highlight colour.
  RECT row{};
  ASSERT_NE(SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)), LB_ERR);
  MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&row), 2);
  const int rowY = (row.top + row.bottom) / 2 - c.top;
  EXPECT_TRUE(Near(Pixel(combo, l.right - 6, rowY), Of(GetSysColor(COLOR_HIGHLIGHT))))
      << "the list's selected row";
  EXPECT_TRUE(Near(shot.At(combo, l.right - 6, rowY), Of(GetSysColor(COLOR_HIGHLIGHT))));
  // Its two outer pixels are the skin's.
  const Rgb veiled = Over(Of(scene.Behind(combo, l.left, rowY)), kWhite, kVeil);
  EXPECT_TRUE(Near(Pixel(combo, l.left + 1, rowY), veiled)) << "inset band";
  // No drop-down button: below the list's hole, where its outline and face
  // would run down the right side, only the veiled face.
  ASSERT_GE(118 - l.bottom, 2);
  for (int y = l.bottom - 1; y <= 117; ++y)
    for (int x : {150 - 18 - 2, 150 - 18 - 2 + 8}) {
      const Rgb plain = Over(Of(scene.Behind(combo, x, y)), kWhite, kVeil);
      EXPECT_TRUE(Near(Pixel(combo, x, y), plain)) << x << "," << y;
    }
}

TEST_F(SkinEdits, DropDownKeepsItsEditVisibleAndAnswersItsColours) {
  Scene scene;
  HWND combo = scene.Add("ComboBox", CBS_DROPDOWN, 0, 20, 40, 233, 200, "");
  FillCombo(combo);
  scene.Show();
  HWND inner = FindWindowExA(combo, nullptr, "Edit", nullptr);
  ASSERT_NE(inner, nullptr);
  ASSERT_TRUE(skin::FindControl<skin::EditRecord>(inner)) << "the inner edit is skinned";
  SetWindowTextA(inner, "WWWWWWWW");
  scene.Settle();
  SendMessageA(combo, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  const ScreenShot shot = Capture(scene);
  shot.Save("combo_dropdown");
  EXPECT_EQ(shot.CountColour(combo, kMagenta), 0);
  // The edit's text shows through its hole.
  RECT c{}, e{};
  GetWindowRect(combo, &c);
  GetWindowRect(inner, &e);
  int dark = 0;
  for (int y = e.top; y < e.bottom; ++y)
    for (int x = e.left; x < e.right; ++x) dark += Dark(shot.At(combo, x - c.left, y - c.top));
  EXPECT_GT(dark, 50);
  // The button is there (18 wide in a drop-down).
  const int hc = c.bottom - c.top;
  EXPECT_EQ(Pixel(combo, 233 - 18 - 2 + (18 - 7) / 2 + 3, 2 + (hc - 8) / 2 + 3), RGB(0, 0, 0));

  // The inner edit's colour request is answered by the combo box.
  HDC dc = GetDC(inner);
  const auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
      combo, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(inner)));
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  ReleaseDC(inner, dc);
  EXPECT_EQ(GetPropA(inner, skin::kPropBrush), brush);
  EXPECT_NE(GetPropA(inner, skin::kPropBrushBitmap), nullptr);
}

TEST_F(SkinEdits, ComboRepaintsItsEditWhenItsTextChanges) {
  Scene scene;
  HWND combo = scene.Add("ComboBox", CBS_DROPDOWN, 0, 20, 40, 233, 200, "");
  scene.Show();
  HWND inner = FindWindowExA(combo, nullptr, "Edit", nullptr);
  ASSERT_NE(inner, nullptr);
  struct Case {
    const char* name;
    bool translucent;
    WORD code;
    bool invalidated;
  };
  const Case cases[] = {
      {"change", true, EN_CHANGE, true},      {"update", true, EN_UPDATE, true},
      {"scroll", true, EN_VSCROLL, true},     {"across", true, EN_HSCROLL, true},
      {"focus", true, EN_SETFOCUS, false},    {"change, opaque", false, EN_CHANGE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.translucent)
      Skins().SetControlOptions(1, kVeil);
    else
      Skins().SetControlOptions(1);
    scene.Settle();
    ValidateRect(inner, nullptr);
    SendMessageA(combo, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(inner), c.code),
                 reinterpret_cast<LPARAM>(inner));
    EXPECT_EQ(GetUpdateRect(inner, nullptr, FALSE) != 0, c.invalidated);
  }
  // New text in the edit: the whole box is drawn again.
  scene.Settle();
  ValidateRect(combo, nullptr);
  SetWindowTextA(combo, "新");
  EXPECT_NE(GetUpdateRect(combo, nullptr, FALSE), 0);
}

TEST_F(SkinEdits, ColourAnswersReplaceTheirBrushWithoutLeaking) {
  Scene scene;
  HWND combo = scene.Add("ComboBox", CBS_DROPDOWN, 0, 20, 40, 233, 200, "");
  scene.Show();
  HWND inner = FindWindowExA(combo, nullptr, "Edit", nullptr);
  ASSERT_NE(inner, nullptr);
  HDC dc = GetDC(inner);
  auto ask = [&] {
    return reinterpret_cast<HBRUSH>(SendMessageA(
        combo, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(inner)));
  };
  // The colour the brush lays at the control's first pixel.
  auto shown = [](HBRUSH brush) {
    UniqueMemoryDc paper(CreateCompatibleDC(nullptr));
    UniqueBitmap bits(CreateBitmap(1, 1, 1, 32, nullptr));
    SelectedObject selected(paper.get(), bits.get());
    RECT one{0, 0, 1, 1};
    FillRect(paper.get(), &one, brush);
    return GetPixel(paper.get(), 0, 0);
  };
  HBRUSH first = ask();
  EXPECT_NE(first, nullptr);
  const int alpha = skin::settings().ControlVeilAlpha;
  // While nothing behind it changes, the same brush.
  EXPECT_EQ(ask(), first);
  const COLORREF red = scene.Behind(inner, 0, 0);
  EXPECT_TRUE(Near(shown(first), Over(Of(red), kWhite, alpha)));
  // A frame rendered from another picture: the veil over the new one.
  Skins().SetWindowPicture(scene.get(), TwoColourPicture(64, 64, 0xFF00FF00, 0xFF00FF00), 3);
  Skins().RenderFrame(scene.index(), true);
  const COLORREF green = scene.Behind(inner, 0, 0);
  EXPECT_NE(green, red);
  EXPECT_TRUE(Near(shown(ask()), Over(Of(green), kWhite, alpha)));
  // Each answer composed anew (the veil's alpha changes every time), and
  // each replacing the last: half the cycles come first, as the window
  // system fills caches of its own (DCs among them) as timing allows; a
  // leak still loses room in the second half.
  auto askAnew = [&](int i) {
    skin::settings().ControlVeilAlpha = alpha + (i & 1);
    ask();
  };
  for (int i = 0; i < 5000; ++i) askAnew(i);
  const int room = GdiRoom();
  for (int i = 0; i < 5000; ++i) askAnew(i);
  skin::settings().ControlVeilAlpha = alpha;
  EXPECT_EQ(GdiRoom(), room);
  EXPECT_EQ(skin::BackgroundDcCount(), 0);
  // With no area there is no background to borrow: still the skin's
  // answer, white, as the veil over nothing.
  SetWindowPos(inner, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(ask(), GetStockObject(WHITE_BRUSH));
  // Opaque controls: the standard answer, and no brush of the skin's.
  Skins().SetControlOptions(1);
  HBRUSH standard = ask();
  EXPECT_NE(standard, reinterpret_cast<HBRUSH>(GetPropA(inner, skin::kPropBrush)));
  ReleaseDC(inner, dc);
}

TEST_F(SkinEdits, PaintingLeavesNothingBehind) {
  Scene scene;
  HWND edit = scene.Add("Edit", ES_MULTILINE | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, 20, 20,
                        200, 100, "文字");
  HWND combo = scene.Add("ComboBox", CBS_DROPDOWNLIST, 0, 20, 150, 233, 200);
  FillCombo(combo);
  scene.Show();
  const int position = skin::FindControl<skin::ComboRecord>(combo).position;
  auto cycle = [&](int i) {
    skin::PaintEditFrame(edit, i & 1, (i >> 1) & 1);
    SendMessageA(edit, WM_NCPAINT, 1, 0);
    HDC dc = GetDC(edit);
    skin::PaintVeiledBackground(edit, dc);
    ReleaseDC(edit, dc);
    skin::PaintVeiledBackground(edit, nullptr, true);
    skin::PaintCombo(scene.index(), position, i & 1, (i >> 1) & 1);
  };
  // Half the cycles come first: the window system fills caches of its own
  // (DCs among them) as timing allows; a leak still loses room in the
  // second half.
  for (int i = 0; i < 100; ++i) cycle(i);
  const int room = GdiRoom();
  for (int i = 0; i < 100; ++i) cycle(i);
  EXPECT_EQ(GdiRoom(), room);
  EXPECT_EQ(skin::BackgroundDcCount(), 0);
}

TEST(SkinArrow, DownArrowIsSevenByFourPixelForPixel) {
  const gfx::Bitmap arrow = skin::DownArrowPicture();
  ASSERT_EQ(arrow.Width(), 7);
  ASSERT_EQ(arrow.Height(), 4);
  // Row y covers columns y ... 6 - y.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) {
      const bool opaque = x >= y && x <= 6 - y;
      EXPECT_EQ(arrow.GetPixel(x, y), opaque ? 0xFF000000u : 0u) << x << "," << y;
    }
  // A mask shorter than the picture makes no picture.
  EXPECT_FALSE(skin::MaskPicture(7, 4, "###", 0xFF000000));
}

}  // namespace
