// Container, group-box and flat-colour skins on real windows of the test's
// own process: titles cut into the frame, frames and fills over a known
// skin background, the container procedure's rows, flat colours made
// transparent, and what a thousand repaints leave behind.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "background_win.h"
#include "container_win.h"
#include "control_procs_win.h"
#include "control_support_win.h"
#include "drawing_win.h"
#include "graphics_win.h"
#include "skin_object_win.h"
#include "skin_test_support_win.h"
#include "window_table_win.h"

namespace {

using namespace skin_test;
using skin::Windows;

constexpr char kClass[] = "SkinContainerTestWindow";
constexpr DWORD kMainStyle = WS_POPUP | WS_MINIMIZEBOX;
// The skin picture's two halves, stretched over the client area.
constexpr skin::Argb kLeftArgb = 0xFF8090A0, kRightArgb = 0xFF4060C0;
constexpr COLORREF kRed = RGB(255, 0, 0);

skin::SkinObject& Skins() { return *skin::skinObject(); }

// What the test window's own procedure last received as WM_COMMAND.
WPARAM lastCommand = 0;
LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) lastCommand = wp;
  return DefWindowProcA(w, m, wp, lp);
}

SKIN_TEST_ENGINE(kClass, HostProc, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES);

struct FontCloser {
  void operator()(HFONT f) const { DeleteObject(f); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontCloser>;

// The client's group-box font.
HFONT SongTi12() {
  static Font font(CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0,
                               "宋体"));
  return font.get();
}

bool Near(COLORREF a, COLORREF b, int tolerance = 2) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
         std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}
// The colour under a white veil of that opacity.
COLORREF Veiled(COLORREF c, int alpha) {
  auto mix = [alpha](int v) { return v + (255 - v) * alpha / 255; };
  return RGB(mix(GetRValue(c)), mix(GetGValue(c)), mix(GetBValue(c)));
}

// Renders land beside the test program, in ..\screenshots.
void SavePng(const skin::Canvas& canvas, const std::string& name) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path);
  dir = dir.substr(0, dir.find_last_of('\\')) + "\\..\\screenshots";
  CreateDirectoryA(dir.c_str(), nullptr);
  GdiFlush();
  const Bytes png = gfx::Bitmap::OverPixels(canvas.width(), canvas.height(), canvas.width() * 4,
                                            canvas.bits())
                        .SavePng();
  if (FILE* f = std::fopen((dir + "\\" + name + ".png").c_str(), "wb")) {
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
  }
}

// A skinned 640 x 480 window over the two-colour picture, rendered once.
struct Scene {
  Window window;
  int index = 0;

  explicit Scene(bool shown = false) {
    Skins().SetSkinPicture(std::nullopt, TwoColourPicture(64, 64, kLeftArgb, kRightArgb),
                           skin::Colour{0}, 0, 3);
    window.reset(CreateWindowExA(0, kClass, "样例", kMainStyle, 100, 100, 640, 480, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr));
    index = Skins().SkinWindow(window.get());
    if (shown) {
      ShowWindow(window.get(), SW_SHOW);
      UpdateWindow(window.get());
    }
    Skins().RenderFrame(index, false);
  }
  skin::WindowRecord& Record() const { return *Windows().At(index); }
  HWND Child(const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
             DWORD exStyle = 0, HWND parent = nullptr) const {
    HWND c = CreateWindowExA(exStyle, cls, text, WS_CHILD | style, x, y, w, h,
                             parent ? parent : window.get(), nullptr, nullptr, nullptr);
    SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(SongTi12()), FALSE);
    return c;
  }
  HWND GroupBox(const char* title, DWORD align, int x = 20, int y = 60, int w = 230,
                int h = 150) const {
    return Child("BUTTON", title, WS_VISIBLE | BS_GROUPBOX | align, x, y, w, h);
  }
  // The skin background at a point of a child, as the frame holds it.
  COLORREF Background(HWND child, int x, int y) const {
    RECT c, h;
    GetWindowRect(child, &c);
    GetWindowRect(window.get(), &h);
    return GetPixel(Record().frameDc.dc(), c.left - h.left + x, c.top - h.top + y);
  }
};

skin::ContainerRecord& ContainerOf(HWND c) {
  return *skin::FindControl<skin::ContainerRecord>(c).record;
}

// The container's surface rendered off screen.
struct Render {
  skin::Canvas canvas;
  explicit Render(HWND container, const std::string& name = {}) {
    RECT r;
    GetClientRect(container, &r);
    canvas.Create(r.right, r.bottom);
    EXPECT_TRUE(skin::PaintContainer(
        static_cast<int>(skin::NumberProp(container, skin::kPropOwnerIndex)),
        static_cast<int>(skin::NumberProp(container, skin::kPropIndex)), canvas.dc()));
    GdiFlush();
    if (!name.empty()) SavePng(canvas, name);
  }
  COLORREF At(int x, int y) const { return GetPixel(canvas.dc(), x, y); }
};

// A window's pixels as they are on screen, copied once.
struct ScreenShot {
  skin::Canvas canvas;
  ScreenShot(HWND w, const std::string& name) {
    RECT r;
    GetClientRect(w, &r);
    canvas.Create(r.right, r.bottom);
    WindowDc dc(w);
    BitBlt(canvas.dc(), 0, 0, r.right, r.bottom, dc.get(), 0, 0, SRCCOPY);
    GdiFlush();
    SavePng(canvas, name);
  }
  COLORREF At(int x, int y) const { return GetPixel(canvas.dc(), x, y); }
};

void Repaint(HWND w) {
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

bool HasUpdate(HWND w) {
  RECT r{};
  return GetUpdateRect(w, &r, FALSE) && !IsRectEmpty(&r);
}

TEST(SkinGroupBox, TitleSitsByAlignmentAndCutsTheFrame) {
  struct Case {
    const char* name;
    DWORD align;
    int (*x)(int width, int textWidth);
  };
  const Case cases[] = {
      {"center", BS_CENTER, [](int w, int tw) { return (w - tw) / 2; }},
      {"left", BS_LEFT, [](int, int) { return 10; }},
      // The client's group boxes: the title ends 10 px from the right edge.
      {"none", 0, [](int w, int tw) { return w - tw - 10; }},
      {"right", BS_RIGHT, [](int w, int tw) { return w - tw - 10; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    HWND box = scene.GroupBox("基本操作", c.align);
    ASSERT_GT(Skins().SkinContainer(box), 0);
    const skin::ContainerRecord& r = ContainerOf(box);
    ASSERT_EQ(r.isGroupBox, 1);
    ASSERT_GE(r.fontSize, 12);  // 宋体 12 (the stand-in font reports 13)
    const int tw = skin::TextWidth("基本操作", r.fontFace, r.fontSize, r.fontStyle);
    ASSERT_GT(tw, 40);
    ASSERT_LT(tw, 80);
    const int x = c.x(230, tw);
    Render render(box, std::string("groupbox_") + c.name);

    // The outer frame's top line (y = 5) and the inner one (y = 6) stop
    // exactly at the title rectangle.
    for (int y : {5, 6}) {
      EXPECT_EQ(render.At(x, y), scene.Background(box, x, y)) << y;
      EXPECT_EQ(render.At(x + tw - 1, y), scene.Background(box, x + tw - 1, y)) << y;
    }
    const int bg = Brightness(scene.Background(box, x - 2, 5));
    EXPECT_LT(Brightness(render.At(x - 1, 5)), bg - 30);
    EXPECT_LT(Brightness(render.At(x - 2, 5)), bg - 30);
    EXPECT_LT(Brightness(render.At(x + tw, 5)), bg - 30);
    EXPECT_LT(Brightness(render.At(x + tw + 2, 5)), bg - 30);
    EXPECT_GT(Brightness(render.At(x - 2, 6)), bg + 30);
    EXPECT_GT(Brightness(render.At(x + tw + 2, 6)), bg + 30);
    // The title itself is there, dark (Kj_Ztys 0 is black).
    int dark = 0;
    for (int y = 1; y < 16; ++y)
      for (int px = x; px < x + tw; ++px) dark += Brightness(render.At(px, y)) < 200;
    EXPECT_GT(dark, 30);
    // The group box has no plain frame at y = 0, and an empty inside.
    EXPECT_EQ(render.At(115, 0), scene.Background(box, 115, 0));
    EXPECT_EQ(render.At(115, 75), scene.Background(box, 115, 75));
    // The frame's sides and bottom: darkened at the outer line.
    EXPECT_LT(Brightness(render.At(0, 75)), bg - 30);
    EXPECT_LT(Brightness(render.At(229, 75)), bg - 30);
    EXPECT_LT(Brightness(render.At(115, 149)), bg - 30);
  }
}

TEST(SkinGroupBox, TitleTakesTheTextColourAndAnUntitledFrameIsWhole) {
  Scene scene;
  HWND titled = scene.GroupBox("生成操作", BS_LEFT);
  HWND untitled = scene.GroupBox("", BS_LEFT, 300, 60, 180, 150);
  Skins().SkinContainer(titled);
  Skins().SkinContainer(untitled);
  Skins().SetControlTextColour(titled, kRed);
  Render red(titled, "groupbox_red_title");
  int reddish = 0;
  for (int y = 1; y < 16; ++y)
    for (int x = 10; x < 60; ++x) {
      const COLORREF p = red.At(x, y);
      reddish += GetRValue(p) > 200 && GetGValue(p) < 120 && GetBValue(p) < 120;
    }
  EXPECT_GT(reddish, 20);

  Render whole(untitled, "groupbox_untitled");
  const int bg = Brightness(scene.Background(untitled, 10, 5));
  // Every column, the one where a title would start (10) among them.
  for (int x = 8; x < 172; ++x) EXPECT_LT(Brightness(whole.At(x, 5)), bg - 30) << x;
}

TEST(SkinContainer, PlainDoubleFrameOnlyWhenAsked) {
  for (int drawFrame : {0, 1}) {
    SCOPED_TRACE(drawFrame);
    Scene scene;
    HWND panel = scene.Child("STATIC", "", WS_VISIBLE, 30, 60, 200, 100);
    ASSERT_GT(Skins().SkinContainer(panel, 1, 0, std::nullopt, drawFrame), 0);
    EXPECT_EQ(ContainerOf(panel).isGroupBox, 0);
    Render render(panel, "plain_frame_" + std::to_string(drawFrame));
    const COLORREF top = scene.Background(panel, 100, 0);
    if (drawFrame) {
      EXPECT_LT(Brightness(render.At(100, 0)), Brightness(top) - 30);   // black 40
      EXPECT_GT(Brightness(render.At(100, 1)), Brightness(top) + 60);   // white 100
      EXPECT_LT(Brightness(render.At(0, 50)), Brightness(top) - 30);
      EXPECT_LT(Brightness(render.At(199, 50)), Brightness(top) - 30);
      EXPECT_LT(Brightness(render.At(100, 99)), Brightness(top) - 30);
      EXPECT_GT(Brightness(render.At(100, 98)), Brightness(top) + 60);
    } else {
      EXPECT_EQ(render.At(100, 0), top);
      EXPECT_EQ(render.At(100, 1), scene.Background(panel, 100, 1));
    }
    EXPECT_EQ(render.At(100, 50), scene.Background(panel, 100, 50));
  }
}

TEST(SkinContainer, FillShowsByItsAlphaAndTranslucentFillsRepaintOnMove) {
  struct Case {
    const char* name;
    bool groupBox;
    int painting;
    int alpha;
    bool filled;         // the fill colour shows in the middle
    bool invalidOnMove;  // a move asks for a repaint
  };
  const Case cases[] = {
      {"group_opaque", true, 1, 255, true, false},
      {"group_clear", true, 1, 0, false, true},
      {"plain_opaque", false, 1, 255, true, false},
      {"plain_half", false, 1, 128, false, true},
      {"plain_clear_unpainted", false, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(true);  // hidden windows take no invalidation
    HWND box = c.groupBox ? scene.GroupBox("基本操作", 0)
                          : scene.Child("STATIC", "", WS_VISIBLE, 30, 60, 200, 100);
    ASSERT_GT(Skins().SkinContainer(box, c.painting, kRed, c.alpha), 0);
    RECT client;
    GetClientRect(box, &client);
    const int w = client.right, h = client.bottom;
    if (c.painting) {
      Render render(box, std::string("fill_") + c.name);
      const COLORREF middle = render.At(w / 2, h / 2);
      const COLORREF bg = scene.Background(box, w / 2, h / 2);
      if (c.filled) {
        EXPECT_EQ(middle, kRed);
      } else if (c.alpha == 0) {
        EXPECT_EQ(middle, bg);
      } else {
        EXPECT_TRUE(Near(middle, RGB((GetRValue(bg) * 127 + 255 * 128) / 255,
                                     GetGValue(bg) * 127 / 255, GetBValue(bg) * 127 / 255),
                         3));
      }
      if (c.groupBox) {
        // Above the frame lies outside the fill (0, 5, W, H - 6); so does
        // the corner, cut round.
        EXPECT_EQ(render.At(w / 2, 2), scene.Background(box, w / 2, 2));
        if (c.filled) {
          EXPECT_EQ(render.At(w / 2, h - 3), kRed);
        }
      } else if (c.filled) {
        EXPECT_EQ(render.At(0, 0), kRed);  // the whole client area
      }
    }
    ValidateRect(box, nullptr);
    SendMessageA(box, WM_MOVE, 0, MAKELPARAM(31, 61));
    EXPECT_EQ(HasUpdate(box), c.invalidOnMove);
  }
}

TEST(SkinContainer, SetContainerAlphaChangesTheFillOfFilledContainersOnly) {
  Scene scene(true);
  HWND filled = scene.GroupBox("基本操作", 0);
  HWND unfilled = scene.GroupBox("生成操作", 0, 300, 60, 180, 150);
  HWND stranger = scene.Child("STATIC", "", WS_VISIBLE, 30, 260, 50, 50);
  Skins().SkinContainer(filled, 1, kRed, 0);
  Skins().SkinContainer(unfilled);
  const COLORREF bg = scene.Background(filled, 115, 75);
  EXPECT_EQ(Render(filled, "alpha_0").At(115, 75), bg);

  ValidateRect(filled, nullptr);
  skin::SetContainerAlpha(filled, 255);
  EXPECT_EQ(ContainerOf(filled).fillAlpha, 255);
  EXPECT_TRUE(HasUpdate(filled));
  EXPECT_EQ(Render(filled, "alpha_255").At(115, 75), kRed);

  skin::SetContainerAlpha(filled, 128);
  const COLORREF half = Render(filled, "alpha_128").At(115, 75);
  EXPECT_GT(GetRValue(half), GetRValue(bg));
  EXPECT_LT(GetBValue(half), GetBValue(bg));
  // A byte: out-of-range values are held to its ends.
  skin::SetContainerAlpha(filled, 300);
  EXPECT_EQ(ContainerOf(filled).fillAlpha, 255);
  skin::SetContainerAlpha(filled, -5);
  EXPECT_EQ(ContainerOf(filled).fillAlpha, 0);

  // Without a fill colour, or for a window that is no container: nothing.
  ValidateRect(unfilled, nullptr);
  skin::SetContainerAlpha(unfilled, 0);
  EXPECT_EQ(ContainerOf(unfilled).fillAlpha, 255);
  EXPECT_FALSE(HasUpdate(unfilled));
  ValidateRect(stranger, nullptr);
  skin::SetContainerAlpha(stranger, 0);
  skin::SetContainerAlpha(nullptr, 0);
  EXPECT_FALSE(HasUpdate(stranger));
}

TEST(SkinContainer, ProcedurePaintsOnShowSizeAndPaintAndLeavesPaintingToOthersWhenOff) {
  Scene scene(true);
  HWND box = scene.Child("BUTTON", "基本操作", BS_GROUPBOX, 20, 60, 230, 150);
  HWND label = scene.Child("STATIC", "", WS_VISIBLE, 20, 40, 40, 16, WS_EX_TRANSPARENT, box);
  HWND opaque = scene.Child("STATIC", "", WS_VISIBLE, 80, 40, 40, 16, 0, box);
  ASSERT_GT(Skins().SkinContainer(box), 0);
  skin::ContainerRecord& r = ContainerOf(box);
  EXPECT_EQ(r.needsRender, 1);
  ShowWindow(box, SW_SHOW);  // WM_SHOWWINDOW renders it
  EXPECT_EQ(r.needsRender, 0);
  UpdateWindow(scene.window.get());
  PumpMessages();
  const int bg = Brightness(scene.Background(box, 5, 5));
  {
    ScreenShot shown(box, "proc_shown");
    EXPECT_LT(Brightness(shown.At(5, 5)), bg - 30);
    EXPECT_EQ(shown.At(115, 100), scene.Background(box, 115, 100));
  }

  // Painted over, then repainted through WM_PAINT: first after a size
  // change (onto the paint DC), then again (child-clipped).
  for (bool sized : {true, false}) {
    SCOPED_TRACE(sized);
    {
      WindowDc dc(box);
      RECT all{0, 0, 230, 150};
      FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    if (sized) SendMessageA(box, WM_SIZE, SIZE_RESTORED, MAKELPARAM(230, 150));
    EXPECT_EQ(r.needsRender, sized ? 1 : 0);
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
    EXPECT_EQ(r.needsRender, 0);
    ScreenShot painted(box, sized ? "proc_paint_sized" : "proc_paint_clipped");
    EXPECT_LT(Brightness(painted.At(5, 5)), bg - 30);
    EXPECT_EQ(painted.At(115, 100), scene.Background(box, 115, 100));
  }
  // A repaint asks the see-through children to draw again, not the others.
  ValidateRect(label, nullptr);
  ValidateRect(opaque, nullptr);
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
  ASSERT_FALSE(HasUpdate(label));
  SendMessageA(box, WM_PAINT, 0, 0);
  EXPECT_TRUE(HasUpdate(label));
  EXPECT_FALSE(HasUpdate(opaque));

  // Erasing: transparent with painting on, the button's own without.
  HWND own = scene.Child("BUTTON", "版本更新", WS_VISIBLE | BS_GROUPBOX, 300, 60, 200, 100);
  ASSERT_GT(Skins().SkinContainer(own, 0), 0);
  skin::Canvas canvas;
  canvas.Create(8, 8);
  SetBkMode(canvas.dc(), OPAQUE);
  EXPECT_EQ(SendMessageA(box, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()), 0), 1);
  EXPECT_EQ(GetBkMode(canvas.dc()), TRANSPARENT);
  SetBkMode(canvas.dc(), OPAQUE);
  SendMessageA(own, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()), 0);
  EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE);
  // Nothing of ours paints it: it is never rendered.
  Repaint(own);
  PumpMessages();
  EXPECT_EQ(ContainerOf(own).needsRender, 1);
  EXPECT_EQ(skin::BackgroundDcCount(), 0);
}

// The client's group boxes send their children's notifications on to the
// window; a skinned one must still do so.
LRESULT CALLBACK ForwardingGroupBox(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  auto previous = reinterpret_cast<WNDPROC>(GetPropA(w, "test_prev"));
  if (m == WM_COMMAND || m == WM_CTLCOLORSTATIC) return SendMessageA(GetParent(w), m, wp, lp);
  return CallWindowProcA(previous, w, m, wp, lp);
}

TEST(SkinContainer, ChildrenAreServedAndTheirNotificationsPassOn) {
  for (int painting : {1, 0}) {
    SCOPED_TRACE(painting);
    Scene scene;
    HWND box = scene.GroupBox("基本操作", 0);
    SetPropA(box, "test_prev", reinterpret_cast<HANDLE>(GetWindowLongPtrA(box, GWLP_WNDPROC)));
    SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ForwardingGroupBox));
    HWND label = scene.Child("STATIC", "共获取数据：", WS_VISIBLE, 20, 40, 80, 16, 0, box);
    HWND button = scene.Child("BUTTON", "初始化", WS_VISIBLE, 70, 60, 80, 32, 0, box);
    ASSERT_GT(Skins().SkinContainer(box, painting), 0);
    // The children are skinned with the window's index.
    const int position = scene.Record().buttons.Find(button);
    EXPECT_GT(position, 0);
    EXPECT_EQ(skin::NumberProp(button, skin::kPropOwnerIndex), scene.index);

    lastCommand = 0;
    SendMessageA(box, WM_COMMAND, MAKEWPARAM(77, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    EXPECT_EQ(lastCommand, MAKEWPARAM(77, BN_CLICKED));

    // Colour requests get the veiled brush with translucent controls on.
    skin::Canvas canvas;
    canvas.Create(8, 8);
    Skins().SetControlOptions(1, 50);
    const LRESULT brush = SendMessageA(box, WM_CTLCOLORSTATIC,
                                       reinterpret_cast<WPARAM>(canvas.dc()),
                                       reinterpret_cast<LPARAM>(label));
    EXPECT_NE(brush, 0);
    EXPECT_EQ(reinterpret_cast<HANDLE>(brush), GetPropA(label, skin::kPropBrush));
    Skins().SetControlOptions(1);
    const LRESULT system = SendMessageA(box, WM_CTLCOLORSTATIC,
                                        reinterpret_cast<WPARAM>(canvas.dc()),
                                        reinterpret_cast<LPARAM>(label));
    EXPECT_NE(reinterpret_cast<HANDLE>(system), GetPropA(label, skin::kPropBrush));
    skin::DeleteControlBrush(label);
  }
}

TEST(SkinContainer, OutsideASkinnedWindowOrTwiceNothingHappens) {
  Scene scene;
  Window plain(CreateWindowExA(0, kClass, "", kMainStyle, 0, 0, 300, 200, nullptr, nullptr,
                               nullptr, nullptr));
  HWND outside = CreateWindowExA(0, "BUTTON", "x", WS_CHILD | BS_GROUPBOX, 0, 0, 100, 100,
                                 plain.get(), nullptr, nullptr, nullptr);
  const LONG_PTR proc = GetWindowLongPtrA(outside, GWLP_WNDPROC);
  EXPECT_EQ(Skins().SkinContainer(outside), 0);
  EXPECT_EQ(skin::SkinFlatControl(outside), 0);
  EXPECT_EQ(GetWindowLongPtrA(outside, GWLP_WNDPROC), proc);
  EXPECT_EQ(skin::PaintContainer(scene.index, 5), false);

  HWND box = scene.GroupBox("基本操作", 0);
  ASSERT_EQ(Skins().SkinContainer(box), 1);
  const LONG_PTR skinned = GetWindowLongPtrA(box, GWLP_WNDPROC);
  EXPECT_EQ(Skins().SkinContainer(box), 0);
  EXPECT_EQ(GetWindowLongPtrA(box, GWLP_WNDPROC), skinned);
  EXPECT_EQ(scene.Record().containers.Count(), 1);
}

// A window made elsewhere lends its background ("Wxk_Zpf", "Wxk_Cj") to
// the controls of a skinned window inside it, through the container that
// names it ("Mb_zpf"); once it no longer offers it, the frame serves.
TEST(SkinContainer, AFrameWindowAboveLendsItsBackgroundThroughTheContainer) {
  Skins().SetSkinPicture(std::nullopt, TwoColourPicture(64, 64, kLeftArgb, kRightArgb),
                         skin::Colour{0}, 0, 3);
  Window frame(CreateWindowExA(0, kClass, "", kMainStyle, 0, 0, 500, 400, nullptr, nullptr,
                               nullptr, nullptr));
  WindowDc screen(nullptr);
  UniqueMemoryDc lent(CreateCompatibleDC(screen.get()));
  UniqueBitmap pixels(CreateCompatibleBitmap(screen.get(), 500, 400));
  SelectedObject selected(lent.get(), pixels.get());
  const RECT all{0, 0, 500, 400};
  UniqueBrush green(CreateSolidBrush(RGB(0, 200, 0)));
  FillRect(lent.get(), &all, green.get());
  SetPropA(frame.get(), "Wxk_Zpf", reinterpret_cast<HANDLE>(1));
  SetPropA(frame.get(), "Wxk_Cj", lent.get());
  HWND inner = CreateWindowExA(0, kClass, "", WS_CHILD | WS_VISIBLE, 20, 20, 400, 300,
                               frame.get(), nullptr, nullptr, nullptr);
  const int index = Skins().SkinWindow(inner);
  ASSERT_GT(index, 0);
  Skins().RenderFrame(index, false);
  HWND box = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 40, 200,
                             120, inner, nullptr, nullptr, nullptr);
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 20, 30, 100, 20, box,
                              nullptr, nullptr, nullptr);
  ASSERT_EQ(Skins().SkinContainer(box), 1);
  EXPECT_EQ(GetPropA(box, skin::kPropFrameHost), frame.get());
  auto borrowed = [&] {
    HDC copy = skin::CopyParentBackground(edit, skin::Rect{0, 0, 4, 4});
    const COLORREF c = copy ? GetPixel(copy, 1, 1) : CLR_INVALID;
    skin::ReleaseBackgroundDc(copy);
    return c;
  };
  EXPECT_EQ(borrowed(), RGB(0, 200, 0));
  RemovePropA(frame.get(), "Wxk_Zpf");
  const COLORREF own = borrowed();
  EXPECT_NE(own, RGB(0, 200, 0));
  EXPECT_NE(own, CLR_INVALID);
  RemovePropA(frame.get(), "Wxk_Cj");
}

// The tab control's own look before and after the flat skin, on screen.
TEST(SkinFlatControl, TabControlShowsTheVeiledSkinWhereItPaintedItsFace) {
  Scene scene(true);
  Skins().SetControlOptions(1, 50);
  HWND tab = scene.Child(WC_TABCONTROLA, "", WS_VISIBLE | WS_CLIPSIBLINGS, 30, 60, 240, 160);
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  char first[] = "常规", second[] = "高级";
  item.pszText = first;
  SendMessageA(tab, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  item.pszText = second;
  SendMessageA(tab, TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item));
  Repaint(tab);
  PumpMessages();
  // The body's flat colour depends on the theme: it is the key.
  const int mx = 120, my = 100;      // inside the display area
  const POINT otherTab{104, 12};     // inside the second, unselected tab
  ScreenShot before(tab, "tab_before");
  const COLORREF body = before.At(mx, my);
  ASSERT_EQ(before.At(200, 140), body);
  ASSERT_NE(before.At(otherTab.x, otherTab.y), body);
  EXPECT_EQ(skin::SkinFlatControl(tab, body), 0);  // no children: no container
  EXPECT_EQ(skin::NumberProp(tab, skin::kPropFlatOwnerIndex), scene.index);
  EXPECT_EQ(scene.Record().flatControls.Find(tab), skin::NumberProp(tab, skin::kPropFlatIndex));
  EXPECT_EQ(scene.Record().flatControls.At(1)->keyColour, body);
  Repaint(tab);
  PumpMessages();
  ScreenShot after(tab, "tab_after");
  for (POINT p : {POINT{mx, my}, POINT{200, 140}, POINT{5, 150}})
    EXPECT_TRUE(Near(after.At(p.x, p.y), Veiled(scene.Background(tab, p.x, p.y), 50)))
        << p.x << "," << p.y;
  // What it paints in other colours stays: the other tab, the frame lines.
  EXPECT_EQ(after.At(otherTab.x, otherTab.y), before.At(otherTab.x, otherTab.y));
  int kept = 0;
  for (int y = 150; y < 160; ++y) kept += after.At(mx, y) == before.At(mx, y) && before.At(mx, y) != body;
  EXPECT_GT(kept, 0);
  EXPECT_EQ(skin::BackgroundDcCount(), 0);
  Skins().SetControlOptions(1);
}

TEST(SkinFlatControl, StaticShowsTheSkinWhereItPaintedTheKeyColourWhileSkinningIsOn) {
  Scene scene(true);
  Skins().SetControlOptions(1);  // colour requests answered by the system
  HWND label = scene.Child("STATIC", "举牌", WS_VISIBLE, 30, 60, 120, 40);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  Repaint(label);
  PumpMessages();
  ASSERT_EQ(ScreenShot(label, "static_before").At(100, 30), face);
  skin::SkinFlatControl(label);  // the key: the button face
  EXPECT_EQ(scene.Record().flatControls.At(1)->keyColour, face);
  struct Case {
    int skinning;
    bool skinShows;
  };
  for (const Case& c : {Case{1, true}, Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(c.skinning);
    Skins().SetControlOptions(c.skinning);
    Repaint(label);
    PumpMessages();
    ScreenShot after(label, "static_skinning_" + std::to_string(c.skinning));
    for (POINT p : {POINT{100, 30}, POINT{2, 38}, POINT{118, 2}})
      EXPECT_EQ(after.At(p.x, p.y), c.skinShows ? scene.Background(label, p.x, p.y) : face)
          << p.x << "," << p.y;
    // The text stays dark.
    int dark = 0;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 30; ++x) dark += Brightness(after.At(x, y)) < 150;
    EXPECT_GT(dark, 10);
  }
  Skins().SetControlOptions(1);
}

TEST(SkinFlatControl, ControlWithChildrenBecomesAnUnpaintedContainerOnce) {
  Scene scene;
  HWND tab = scene.Child(WC_TABCONTROLA, "", WS_VISIBLE, 30, 60, 240, 160);
  HWND button = scene.Child("BUTTON", "确定", WS_VISIBLE, 20, 40, 80, 30, 0, tab);
  const int position = skin::SkinFlatControl(tab, RGB(1, 2, 3), kRed, 0);
  ASSERT_GT(position, 0);
  EXPECT_EQ(scene.Record().containers.Find(tab), position);
  const skin::ContainerRecord& r = ContainerOf(tab);
  EXPECT_EQ(r.painting, 0);
  EXPECT_EQ(r.fillColour, kRed);
  EXPECT_EQ(r.fillAlpha, 0);
  EXPECT_EQ(r.drawFrame, 0);
  EXPECT_GT(scene.Record().buttons.Find(button), 0);
  // The flat procedure sits on the container's, which sits on the tab's.
  EXPECT_EQ(GetWindowLongPtrA(tab, GWLP_WNDPROC),
            reinterpret_cast<LONG_PTR>(skin::FlatControlProc));
  EXPECT_EQ(GetPropA(tab, skin::kPropFlatOldProc), reinterpret_cast<HANDLE>(skin::ContainerProc));
  EXPECT_EQ(scene.Record().flatControls.At(1)->keyColour, RGB(1, 2, 3));

  // A second call would make the flat procedure its own predecessor.
  EXPECT_EQ(skin::SkinFlatControl(tab), 0);
  EXPECT_EQ(scene.Record().flatControls.Count(), 1);
  EXPECT_NE(GetPropA(tab, skin::kPropFlatOldProc), reinterpret_cast<HANDLE>(skin::FlatControlProc));
  SendMessageA(tab, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x"));  // no endless recursion
}

TEST(SkinFlatControl, TranslucentControlsDecideMovesAndErasing) {
  Scene scene(true);
  HWND label = scene.Child("STATIC", "x", WS_VISIBLE, 30, 60, 120, 40);
  skin::SkinFlatControl(label);
  skin::Canvas canvas;
  canvas.Create(8, 8);
  for (int translucent : {1, 0}) {
    SCOPED_TRACE(translucent);
    Skins().SetControlOptions(1, translucent ? std::optional<int>(50) : std::nullopt);
    ASSERT_EQ(skin::settings().TranslucentControls, translucent);
    ValidateRect(label, nullptr);
    SendMessageA(label, WM_MOVE, 0, 0);
    EXPECT_EQ(HasUpdate(label), translucent == 1);
    SetBkMode(canvas.dc(), OPAQUE);
    SendMessageA(label, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()), 0);
    EXPECT_EQ(GetBkMode(canvas.dc()), translucent ? TRANSPARENT : OPAQUE);
  }
  Skins().SetControlOptions(1);
}

TEST(SkinContainerLeaks, ThousandRepaintsLeaveNothingBehind) {
  Scene scene(true);
  Skins().SetControlOptions(1, 50);
  HWND box = scene.GroupBox("基本操作", 0);
  HWND panel = scene.Child("STATIC", "", WS_VISIBLE, 300, 60, 200, 100);
  HWND tab = scene.Child(WC_TABCONTROLA, "", WS_VISIBLE, 300, 200, 200, 100);
  HWND label = scene.Child("STATIC", "举牌", WS_VISIBLE, 30, 260, 120, 40);
  Skins().SkinContainer(box, 1, kRed, 128);
  Skins().SkinContainer(panel, 1, 0, std::nullopt, 1);
  skin::SkinFlatControl(tab);
  skin::SkinFlatControl(label);
  const int index = scene.index;
  ASSERT_EQ(skin::NumberProp(box, skin::kPropIndex), 1);
  ASSERT_EQ(skin::NumberProp(panel, skin::kPropIndex), 2);
  skin::Canvas target;
  target.Create(230, 150);
  auto cycle = [&](int i) {
    skin::PaintContainer(index, 1, target.dc());
    skin::PaintContainer(index, 2);
    skin::SetContainerAlpha(box, i % 256);
    if (i % 2) SendMessageA(box, WM_SIZE, SIZE_RESTORED, MAKELPARAM(230, 150));
    for (HWND w : {box, panel, tab, label}) RedrawWindow(w, nullptr, nullptr,
                                                          RDW_INVALIDATE | RDW_UPDATENOW);
  };
  // Half the cycles come first: the window system fills caches of its own
  // (DCs among them) as timing allows; a leak still loses room in the
  // second half.
  for (int i = 0; i < 500; ++i) cycle(i);
  PumpMessages();
  const int room = GdiRoom();
  for (int i = 500; i < 1000; ++i) cycle(i);
  PumpMessages();
  EXPECT_EQ(GdiRoom(), room);
  EXPECT_EQ(skin::BackgroundDcCount(), 0);
  Skins().SetControlOptions(1);
}

}  // namespace
