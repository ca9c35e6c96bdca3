// The skin engine on real windows of the test's own process: the window
// table and its properties, the frame's rendering rules, pixels of the
// rendered frame, and what a thousand windows leave behind.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "background_win.h"
#include "drawing_win.h"
#include "gdiplus_win.h"
#include "graphics_win.h"
#include "skin_object_win.h"
#include "skin_test_support_win.h"
#include "window_table_win.h"

namespace {

using namespace skin_test;
using skin::Windows;

constexpr char kClass[] = "SkinTestWindow";
constexpr DWORD kMainStyle = WS_POPUP | WS_MINIMIZEBOX;

skin::SkinObject& Skins() { return *skin::skinObject(); }

SKIN_TEST_ENGINE(kClass);

Window MakeWindow(int w = 419, int h = 278, DWORD style = kMainStyle, const char* title = "样例") {
  return skin_test::MakeWindow(kClass, title, style, w, h);
}

skin::WindowRecord& Record(HWND w) { return *Windows().At(skin::IndexFromWindow(w)); }

COLORREF FramePixel(HWND w, int x, int y) { return GetPixel(Record(w).frameDc.dc(), x, y); }

int Red(COLORREF c) { return GetRValue(c); }
int Blue(COLORREF c) { return GetBValue(c); }

BOOL CALLBACK CountOwnWindow(HWND w, LPARAM count) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == GetCurrentProcessId()) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// Tooltip controls included: they are top-level windows too.
int TopLevelWindowsOfProcess() {
  int count = 0;
  EnumWindows(CountOwnWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

// Every tool of a tooltip control: id -> (rectangle, text).
std::map<UINT_PTR, std::pair<RECT, Text>> Tools(HWND tip) {
  std::map<UINT_PTR, std::pair<RECT, Text>> tools;
  const int count = static_cast<int>(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[80] = {};
    TOOLINFOA info{};
    info.cbSize = TTTOOLINFOA_V1_SIZE;
    info.lpszText = text;
    if (SendMessageA(tip, TTM_ENUMTOOLSA, i, reinterpret_cast<LPARAM>(&info)))
      tools[info.uId] = {info.rect, text};
  }
  return tools;
}

TEST(SkinTable, NumbersWindowsInOrderAndRenumbersWhenOneGoes) {
  Window a = MakeWindow(), b = MakeWindow(), c = MakeWindow();
  for (HWND w : {a.get(), b.get(), c.get()}) Skins().SkinWindow(w);
  EXPECT_EQ(skin::NumberProp(a.get(), skin::kPropIndex), 1);
  EXPECT_EQ(skin::NumberProp(b.get(), skin::kPropIndex), 2);
  EXPECT_EQ(skin::NumberProp(c.get(), skin::kPropIndex), 3);

  // A control in every list of the last window, registered as the
  // control skins do.
  skin::WindowRecord& last = Record(c.get());
  std::vector<std::pair<HWND, const char*>> controls;
  auto add = [&](auto& list, const char* property) {
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 40, 5, 5, c.get(), nullptr,
                                 nullptr, nullptr);
    typename std::decay_t<decltype(*list.begin())> record;
    record.window = child;
    EXPECT_EQ(list.Add(std::move(record)), 1);
    skin::SetNumberProp(child, property, 3);
    controls.emplace_back(child, property);
  };
  add(last.buttons, skin::kPropOwnerIndex);
  add(last.edits, skin::kPropOwnerIndex);
  add(last.lists, skin::kPropOwnerIndex);
  add(last.trackbars, skin::kPropOwnerIndex);
  add(last.progressBars, skin::kPropOwnerIndex);
  add(last.combos, skin::kPropOwnerIndex);
  add(last.upDowns, skin::kPropOwnerIndex);
  add(last.headers, skin::kPropOwnerIndex);
  add(last.containers, skin::kPropOwnerIndex);
  add(last.flatControls, skin::kPropFlatOwnerIndex);
  EXPECT_EQ(skin::FindSkinnedAncestor(controls.front().first), 3);

  a.reset();
  EXPECT_EQ(Windows().Count(), 2);
  EXPECT_EQ(skin::NumberProp(b.get(), skin::kPropIndex), 1);
  EXPECT_EQ(skin::NumberProp(c.get(), skin::kPropIndex), 2);
  for (size_t i = 0; i < controls.size(); ++i)  // in the order added above
    EXPECT_EQ(skin::NumberProp(controls[i].first, controls[i].second), 2) << "list " << i;
  EXPECT_EQ(skin::FindWindowIndex(c.get()), 2);

  Window plain = MakeWindow();
  HWND inner = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, plain.get(), nullptr,
                               nullptr, nullptr);
  EXPECT_EQ(skin::FindSkinnedAncestor(inner), 0);
  EXPECT_EQ(skin::IndexFromWindow(plain.get()), 0);
  // A stale or forged index names no record.
  skin::SetNumberProp(plain.get(), skin::kPropIndex, 2);
  EXPECT_EQ(skin::IndexFromWindow(plain.get()), 0);
  skin::SetNumberProp(plain.get(), skin::kPropIndex, 99);
  EXPECT_EQ(skin::IndexFromWindow(plain.get()), 0);
}

TEST(SkinTable, FindsTheFirstOfAWindowListedTwice) {
  Window w = MakeWindow();
  auto first = std::make_shared<skin::WindowRecord>();
  first->hwnd = w.get();
  auto second = std::make_shared<skin::WindowRecord>();
  second->hwnd = w.get();
  skin::AppendWindowRecord(first);
  skin::AppendWindowRecord(second);
  EXPECT_EQ(skin::FindWindowIndex(w.get()), 1);
  Windows().Clear();
}

TEST(SkinWindow, SecondCallChangesNothingAndCaptionHeightHasAFloor) {
  Window a = MakeWindow(), b = MakeWindow();
  skin::SkinWindowArgs args;
  args.captionHeight = 0;
  EXPECT_EQ(Skins().SkinWindow(a.get(), args), 1);
  args.captionHeight = 40;
  EXPECT_EQ(Skins().SkinWindow(b.get(), args), 2);
  EXPECT_EQ(Record(a.get()).captionHeight, 25);
  EXPECT_EQ(Record(b.get()).captionHeight, 40);

  const LONG_PTR proc = GetWindowLongPtrA(a.get(), GWLP_WNDPROC);
  EXPECT_EQ(Skins().SkinWindow(a.get(), args), 0);
  EXPECT_EQ(Windows().Count(), 2);
  EXPECT_EQ(GetWindowLongPtrA(a.get(), GWLP_WNDPROC), proc);
  EXPECT_EQ(Record(a.get()).captionHeight, 25);
  EXPECT_NE(GetWindowLongPtrA(a.get(), GWL_STYLE) & WS_SYSMENU, 0);

  // A handle that is no window gets no record and no tooltip.
  const int windows = TopLevelWindowsOfProcess();
  HWND gone = MakeWindow().get();
  EXPECT_EQ(Skins().SkinWindow(gone), 0);
  EXPECT_EQ(Skins().SkinWindow(nullptr), 0);
  EXPECT_EQ(Windows().Count(), 2);
  EXPECT_EQ(TopLevelWindowsOfProcess(), windows);
}

TEST(SkinWindow, CaptionButtonsFollowTheStyleWithOneTipEach) {
  Window main = MakeWindow(419, 278, kMainStyle), other = MakeWindow(457, 622, WS_POPUP);
  Skins().SkinWindow(main.get());
  Skins().SkinWindow(other.get());
  const skin::WindowRecord& m = Record(main.get());
  ASSERT_EQ(m.captionButtons.size(), 2u);
  EXPECT_EQ(m.captionButtons[0].kind, skin::kMinimize);
  EXPECT_EQ(m.captionButtons[1].kind, skin::kClose);
  EXPECT_EQ(m.buttonStripWidth, 68);
  EXPECT_EQ(m.buttonStripX, 419 - 68 + 1);
  ASSERT_EQ(Record(other.get()).captionButtons.size(), 1u);
  EXPECT_EQ(Record(other.get()).captionButtons[0].kind, skin::kClose);

  const auto tools = Tools(m.tooltip.Handle());
  ASSERT_EQ(tools.size(), 2u);
  for (const auto& [id, tool] : tools) {
    const skin::RectF& r = m.captionButtons[id - 1].rect;
    EXPECT_EQ(tool.first.left, static_cast<LONG>(r.x));
    EXPECT_EQ(tool.first.right, static_cast<LONG>(r.x + r.width));
  }

  // Every kind of button, left to right, with the tip a person reads.
  Window full = MakeWindow(640, 480, WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  skin::SkinWindowArgs args;
  args.showHelpButton = 1;
  args.showMenuButton = 1;
  Skins().SkinWindow(full.get(), args);
  const skin::WindowRecord& f = Record(full.get());
  const std::map<UINT_PTR, std::pair<int, Text>> expected{{1, {skin::kHelp, "帮助"}},
                                                          {2, {skin::kMainMenu, "主菜单"}},
                                                          {3, {skin::kMinimize, "最小化"}},
                                                          {4, {skin::kMaximize, "最大化"}},
                                                          {5, {skin::kClose, "关闭"}}};
  ASSERT_EQ(f.captionButtons.size(), expected.size());
  const auto fullTools = Tools(f.tooltip.Handle());
  ASSERT_EQ(fullTools.size(), expected.size());
  for (const auto& [id, button] : expected) {
    EXPECT_EQ(f.captionButtons[id - 1].kind, button.first) << id;
    EXPECT_EQ(fullTools.at(id).second, button.second) << id;
  }
  const std::map<UINT_PTR, Text> mainTips{{1, "最小化"}, {2, "关闭"}};
  for (const auto& [id, tool] : tools) EXPECT_EQ(tool.second, mainTips.at(id)) << id;
}

TEST(SkinWindow, FirstSizeOfTheProcessDoesNotAskForARender) {
  // As the engine starts, whatever the tests before this one sized.
  skin::settings().firstSizePending = 1;
  Window w = MakeWindow();
  Skins().SkinWindow(w.get());
  skin::WindowRecord& r = Record(w.get());
  ASSERT_EQ(r.needsRender, 1);
  SendMessageA(w.get(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(419, 278));
  EXPECT_EQ(r.needsRender, 0);
  EXPECT_EQ(skin::settings().firstSizePending, 0);
  SendMessageA(w.get(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(419, 278));
  EXPECT_EQ(r.needsRender, 1);
}

TEST(SkinFrame, EveryResizeIsRenderedAtTheNewSizeTheFirstOfTheProcessToo) {
  Window w = MakeWindow(640, 480, WS_POPUP | WS_MAXIMIZEBOX);
  Skins().SkinWindow(w.get());
  ShowWindow(w.get(), SW_SHOW);
  UpdateWindow(w.get());
  PumpMessages();
  const skin::WindowRecord& r = Record(w.get());
  // Growing (the first size change this process sees) and shrinking.
  for (SIZE size : {SIZE{700, 500}, SIZE{300, 200}}) {
    SetWindowPos(w.get(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    UpdateWindow(w.get());
    PumpMessages();
    EXPECT_EQ(r.frameDc.width(), size.cx);
    EXPECT_EQ(r.frameDc.height(), size.cy);
    // The close button follows the right edge.
    EXPECT_GT(r.captionButtons.back().rect.x, size.cx - 45);
  }
}

TEST(SkinFrame, PaintingWhileMinimizedLeavesTheFrameAlone) {
  Window w = MakeWindow();
  Skins().SkinWindow(w.get());
  ShowWindow(w.get(), SW_SHOW);
  UpdateWindow(w.get());
  skin::WindowRecord& r = Record(w.get());
  ASSERT_EQ(r.needsRender, 0);
  constexpr COLORREF kMark = RGB(1, 2, 3);
  SetPixel(r.frameDc.dc(), 200, 100, kMark);

  SendMessageA(w.get(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(r.minimized, 1);
  RedrawWindow(w.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(FramePixel(w.get(), 200, 100), kMark);

  SendMessageA(w.get(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(r.minimized, 0);
  RedrawWindow(w.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_NE(FramePixel(w.get(), 200, 100), kMark);
}

TEST(SkinFrame, SetSkinPictureRendersEveryVisibleWindowAgain) {
  Window shown = MakeWindow(), hidden = MakeWindow();
  Skins().SkinWindow(shown.get());
  Skins().SkinWindow(hidden.get());
  ShowWindow(shown.get(), SW_SHOW);
  UpdateWindow(shown.get());
  Skins().RenderFrame(2, false);
  constexpr COLORREF kMark = RGB(1, 2, 3);
  SetPixel(Record(shown.get()).frameDc.dc(), 200, 100, kMark);
  SetPixel(Record(hidden.get()).frameDc.dc(), 200, 100, kMark);

  Skins().SetSkinPicture(std::nullopt, {}, skin::Colour{0x0000FF});
  EXPECT_EQ(FramePixel(shown.get(), 200, 100), RGB(255, 0, 0));
  EXPECT_EQ(FramePixel(hidden.get(), 200, 100), kMark);
  EXPECT_TRUE(skin::settings().globalPicture.empty());
  EXPECT_EQ(skin::settings().HighlightColor, 0xDDCA22u);

  // No argument at all only puts the highlight back.
  skin::settings().HighlightColor = 0x123456;
  Skins().SetSkinPicture();
  EXPECT_EQ(skin::settings().HighlightColor, 0xDDCA22u);
  EXPECT_EQ(skin::settings().backColour, 0x0000FFu);

  // Mode 0 fades the picture's right edge into the back colour, mode 1 its
  // left edge; the other side keeps the picture (red left, blue right).
  const Bytes picture = TwoColourPicture(64, 64, 0xFFFF0000, 0xFF0000FF);
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    Skins().SetSkinPicture(std::nullopt, picture, skin::Colour{0x00FF00}, std::nullopt, mode);
    EXPECT_EQ(skin::settings().globalPictureMode, mode);
    const gfx::Bitmap prepared = gfx::Bitmap::FromBytes(skin::settings().globalPicture);
    ASSERT_TRUE(prepared);
    const skin::Argb left = prepared.GetPixel(0, 10), right = prepared.GetPixel(63, 10);
    const skin::Argb faded = mode == 0 ? right : left, kept = mode == 0 ? left : right;
    EXPECT_GT(faded >> 8 & 0xFF, 200u) << std::hex << faded;  // green
    EXPECT_LT((faded >> 16 & 0xFF) + (faded & 0xFF), 60u) << std::hex << faded;
    EXPECT_EQ(kept, mode == 0 ? 0xFFFF0000u : 0xFF0000FFu) << std::hex << kept;
  }
  Skins().SetSkinPicture(std::nullopt, {}, skin::Colour{0x0000FF});
}

TEST(SkinFrame, SetTextRedrawsTheTitleAtOnce) {
  Window w = MakeWindow(419, 278, kMainStyle, "");
  Skins().SetSkinPicture(std::nullopt, {}, skin::Colour{0x000000});
  Skins().SkinWindow(w.get());
  ShowWindow(w.get(), SW_SHOW);
  UpdateWindow(w.get());
  PumpMessages();
  // What the window shows, not the frame behind it: no message is
  // processed in between, so only the title's own copy can put it there.
  // The title's text starts 20 pixels right of the icon at (9, 8).
  auto whiteInTitle = [&] {
    WindowDc dc(w.get());
    const Pixels shown = Read(dc.get(), 120, 24);
    int white = 0;
    for (int y = 8; y < 24; ++y)
      for (int x = 29; x < 120; ++x) white += Brightness(shown.at(x, y)) > 600;
    return white;
  };
  EXPECT_EQ(whiteInTitle(), 0);
  SetWindowTextA(w.get(), "举牌照生成器");
  EXPECT_GT(whiteInTitle(), 40);
}

TEST(SkinFrame, RenderedFrameHasRoundCornersBorderLinesAndPicture) {
  Window w = MakeWindow(419, 278);
  // Left half red, right half blue, stretched over the client area.
  Skins().SetSkinPicture(std::nullopt, TwoColourPicture(64, 64, 0xFFFF0000, 0xFF0000FF),
                         skin::Colour{0}, 0, 3);
  Skins().SkinWindow(w.get());
  Skins().RenderFrame(1, false);
  HWND h = w.get();
  // The corner lies outside the window region and stays magenta.
  EXPECT_EQ(FramePixel(h, 0, 0), RGB(255, 0, 255));
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(h, region), ERROR);
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  EXPECT_TRUE(PtInRegion(region, 5, 5));
  EXPECT_TRUE(PtInRegion(region, 418, 200));
  // No key-coloured pixel inside the region, where it would be seen.
  for (int y : {0, 1, 2, 3, 274, 275, 276, 277})
    for (int x : {0, 1, 2, 3, 415, 416, 417, 418})
      if (PtInRegion(region, x, y)) {
        EXPECT_NE(FramePixel(h, x, y), RGB(255, 0, 255)) << x << "," << y;
      }
  DeleteObject(region);
  // Picture stretched: red at the left, blue at the right, below the caption.
  EXPECT_GT(Red(FramePixel(h, 100, 150)), 200);
  EXPECT_GT(Blue(FramePixel(h, 320, 150)), 200);
  // Outer line dark, inner line light, over the blue.
  EXPECT_LT(Brightness(FramePixel(h, 418, 150)), Brightness(FramePixel(h, 320, 150)) / 2);
  EXPECT_GT(Red(FramePixel(h, 417, 150)), 150);
  EXPECT_LT(Brightness(FramePixel(h, 0, 150)), 100);
  EXPECT_GT(Blue(FramePixel(h, 1, 150)), 150);
  // The close glyph's cross is light in the middle of the close button.
  const skin::RectF& close = Record(h).captionButtons.back().rect;
  const int cx = static_cast<int>(close.x) - 1 + 19, cy = 1 + 9;
  EXPECT_GT(Brightness(FramePixel(h, cx, cy)), Brightness(FramePixel(h, 320, 150)) + 150);
}

int graphicsShutdowns = 0;
void(WINAPI* realGdiplusShutdown)(ULONG_PTR) = nullptr;
void WINAPI CountGdiplusShutdown(ULONG_PTR token) {
  ++graphicsShutdowns;
  realGdiplusShutdown(token);
}

TEST(SkinFrame, GraphicsShutDownOnceAndNothingDrawsAfterwards) {
  Window w = MakeWindow();
  Skins().SkinWindow(w.get());
  Skins().RenderFrame(1, false);
  constexpr COLORREF kMark = RGB(1, 2, 3);
  SetPixel(Record(w.get()).frameDc.dc(), 200, 100, kMark);
  {
    ImportPatch patch("gdiplus.dll", "GdiplusShutdown",
                      reinterpret_cast<const void*>(CountGdiplusShutdown));
    ASSERT_TRUE(patch);
    realGdiplusShutdown = patch.Original<decltype(realGdiplusShutdown)>();
    graphicsShutdowns = 0;
    MSG quit{w.get(), WM_QUIT, 0, 0, 0, {}};
    DispatchMessageA(&quit);
    EXPECT_EQ(graphicsShutdowns, 1);
    Skins().RenderFrame(1, false);
    Skins().DrawTitle(1);
    Skins().DrawCaptionButton(1, 1);
    EXPECT_EQ(FramePixel(w.get(), 200, 100), kMark);
    Skins().Destroy();  // at exit: the library is down already
    EXPECT_EQ(graphicsShutdowns, 1);
  }
  // For the tests that run after this one in the same process.
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&skin::settings().gdiplusToken, &input, nullptr);
}

void Nothing() {}

TEST(SkinOperations, AddedCaptionButtonsGoFirstAndTipsFollowPositions) {
  Window w = MakeWindow(640, 480, WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  Skins().SkinWindow(w.get());
  skin::WindowRecord& r = Record(w.get());
  const int strip = r.buttonStripWidth;
  EXPECT_EQ(Skins().AddCaptionButton(w.get(), {}, "一", Nothing), 1);
  EXPECT_EQ(Skins().AddCaptionButton(w.get(), {}, "二", Nothing), 1);
  EXPECT_EQ(r.buttonStripWidth, strip + 2 * 27);
  ASSERT_EQ(r.captionButtons.size(), 5u);
  EXPECT_EQ(r.captionButtons[0].tooltipText, "二");
  EXPECT_EQ(r.captionButtons[1].tooltipText, "一");
  EXPECT_LT(r.captionButtons[0].rect.x, r.captionButtons[1].rect.x);
  EXPECT_EQ(Skins().GetButtonStripRect(w.get()).left, 640 - r.buttonStripWidth + 1);

  const auto tools = Tools(r.tooltip.Handle());
  ASSERT_EQ(tools.size(), 5u);
  for (const auto& [id, tool] : tools) {
    const skin::CaptionButton& b = r.captionButtons[id - 1];
    EXPECT_EQ(tool.first.left, static_cast<LONG>(b.rect.x)) << id;
    EXPECT_EQ(tool.first.right, static_cast<LONG>(b.rect.x + b.rect.width)) << id;
    EXPECT_EQ(tool.second, b.tooltipText) << id;
  }
  Window plain = MakeWindow();
  EXPECT_EQ(Skins().AddCaptionButton(plain.get(), {}, "x", Nothing), 0);
  EXPECT_EQ(Skins().SetTitleStyle(plain.get()), 0);
  EXPECT_EQ(Skins().SetStatusPanel(w.get(), 1, "x"), 0);  // no panel bar
  EXPECT_EQ(Skins().SetCaptionGlyphs(plain.get()), 0);
}

TEST(SkinOperations, CaptionGlyphsAreCountedFromTheEnd) {
  Window w = MakeWindow(640, 480, WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  skin::SkinWindowArgs args;
  args.showHelpButton = 1;
  Skins().SkinWindow(w.get(), args);
  const Bytes a{1}, b{2}, c{3}, d{4};
  EXPECT_EQ(Skins().SetCaptionGlyphs(w.get(), a, b, c, d), 1);
  const auto& buttons = Record(w.get()).captionButtons;
  ASSERT_EQ(buttons.size(), 4u);
  EXPECT_EQ(buttons[3].glyph, d);
  EXPECT_EQ(buttons[2].glyph, b);
  EXPECT_EQ(buttons[2].glyphAlt, c);
  EXPECT_EQ(buttons[1].glyph, a);
  EXPECT_NE(buttons[0].glyph, a);  // the help button keeps its own
  // Only given glyphs replace.
  EXPECT_EQ(Skins().SetCaptionGlyphs(w.get(), std::nullopt, std::nullopt, std::nullopt, a), 1);
  EXPECT_EQ(buttons[2].glyph, b);
  EXPECT_EQ(buttons[3].glyph, a);
}

TEST(SkinOperations, ControlOptionsAndClone) {
  Skins().SetControlOptions(1, 50);
  EXPECT_EQ(skin::settings().ControlVeilAlpha, 50);
  EXPECT_EQ(skin::settings().TranslucentControls, 1);
  Skins().SetControlOptions(1);
  EXPECT_EQ(skin::settings().ControlVeilAlpha, 160);
  EXPECT_EQ(skin::settings().TranslucentControls, 0);
  EXPECT_EQ(skin::settings().trackbarFrame, 1);

  // A clone owns nothing: destroying it leaves the graphics library up.
  const auto token = skin::settings().gdiplusToken;
  ASSERT_NE(token, 0u);
  Skins().Clone()->Destroy();
  EXPECT_EQ(skin::settings().gdiplusToken, token);
}

TEST(SkinLive, DoubleClickOnTheCaptionMaximizesOnlyWithAMaximizeBox) {
  Window without = MakeWindow(), with = MakeWindow(640, 480, WS_POPUP | WS_MAXIMIZEBOX);
  Skins().SkinWindow(without.get());
  Skins().SkinWindow(with.get());
  for (HWND h : {without.get(), with.get()}) ShowWindow(h, SW_SHOW);
  const LPARAM onCaption = MAKELPARAM(100, 10);
  SendMessageA(without.get(), WM_LBUTTONDBLCLK, 0, onCaption);
  EXPECT_EQ(Record(without.get()).maximized, 0);
  RECT r;
  GetWindowRect(without.get(), &r);
  EXPECT_EQ(r.right - r.left, 419);

  SendMessageA(with.get(), WM_LBUTTONDBLCLK, 0, onCaption);
  EXPECT_EQ(Record(with.get()).maximized, 1);
  GetWindowRect(with.get(), &r);
  // No task bar here: the whole screen, corrected once at most, no loop.
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  SendMessageA(with.get(), WM_LBUTTONDBLCLK, 0, onCaption);
  EXPECT_EQ(Record(with.get()).maximized, 0);
  GetWindowRect(with.get(), &r);
  EXPECT_EQ(r.right - r.left, 640);
  // Below the caption a double click is no caption click.
  SendMessageA(with.get(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 200));
  EXPECT_EQ(Record(with.get()).maximized, 0);
}

// The engine's properties a window still carries when its WM_NCDESTROY has
// been handled, seen by a procedure laid over the skin's.
std::map<HWND, std::vector<std::string>> leftAtTheEnd;
std::map<HWND, WNDPROC> underWatch;

BOOL CALLBACK NoteEngineProperty(HWND w, LPSTR name, HANDLE, ULONG_PTR) {
  if (IS_INTRESOURCE(name)) return TRUE;
  const std::string n = name;
  for (const char* prefix : {"Hw_", "Kj_", "Mb_", "Ck_"})
    if (n.rfind(prefix, 0) == 0) leftAtTheEnd[w].push_back(n);
  return TRUE;
}

LRESULT CALLBACK WatchProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  const LRESULT result = CallWindowProcA(underWatch[w], w, m, wp, lp);
  if (m == WM_NCDESTROY) EnumPropsExA(w, NoteEngineProperty, 0);
  return result;
}

void Watch(HWND w) {
  underWatch[w] = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchProc)));
}

TEST(SkinLive, ClosingThroughTheCloseButtonLeavesNoRecordOrPropertyBehind) {
  Skins().SetControlOptions(1, 50);  // colour answers with brushes
  Window w = MakeWindow();
  auto child = [](const char* cls, DWORD style, int y, HWND parent) {
    return CreateWindowExA(0, cls, "x", WS_CHILD | WS_VISIBLE | style, 10, y, 80, 20, parent,
                           nullptr, nullptr, nullptr);
  };
  HWND button = child("BUTTON", BS_PUSHBUTTON, 40, w.get());
  HWND edit = child("EDIT", 0, 70, w.get());
  HWND label = child("STATIC", 0, 100, w.get());
  HWND flat = child("STATIC", 0, 130, w.get());
  HWND group = CreateWindowExA(0, "BUTTON", "组", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 200, 40,
                               150, 100, w.get(), nullptr, nullptr, nullptr);
  HWND inner = child("STATIC", 0, 30, group);
  Skins().SkinWindow(w.get());
  Skins().SkinContainer(group);
  Skins().SkinFlatControl(flat);
  Skins().SetControlTextColour(label, RGB(1, 2, 3));
  ShowWindow(w.get(), SW_SHOW);
  UpdateWindow(w.get());
  HDC dc = GetDC(w.get());
  SendMessageA(w.get(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
  SendMessageA(w.get(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit));
  SendMessageA(group, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(inner));
  ReleaseDC(w.get(), dc);
  for (HWND h : {label, edit, inner}) ASSERT_NE(GetPropA(h, skin::kPropBrush), nullptr);
  ASSERT_NE(GetPropA(group, skin::kPropOldProc), nullptr);
  ASSERT_NE(GetPropA(flat, skin::kPropFlatOldProc), nullptr);
  leftAtTheEnd.clear();
  for (HWND h : {w.get(), button, edit, label, flat, group, inner}) Watch(h);

  const skin::RectF close = Record(w.get()).captionButtons.back().rect;
  const LPARAM at = MAKELPARAM(static_cast<int>(close.x) + 10, 9);
  SendMessageA(w.get(), WM_MOUSEMOVE, 0, at);
  SendMessageA(w.get(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(w.get(), WM_LBUTTONUP, 0, at);
  EXPECT_FALSE(IsWindow(w.get()));
  EXPECT_EQ(Windows().Count(), 0);
  PumpMessages();
  for (const auto& [window, names] : leftAtTheEnd)
    for (const std::string& name : names) ADD_FAILURE() << name << " left on " << window;
  Skins().SetControlOptions(1);
}

TEST(SkinLive, FadesStepThirtyAlphaOnTheWindowAndTheTimerStopsWhenNothingChanges) {
  Window w = MakeWindow(640, 480, WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  Skins().SkinWindow(w.get());
  ShowWindow(w.get(), SW_SHOW);
  UpdateWindow(w.get());
  skin::WindowRecord& r = Record(w.get());
  auto pump = [](DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    while (GetTickCount() < end) {
      PumpMessages();
      Sleep(5);
    }
  };
  const skin::RectF minimize = r.captionButtons[0].rect;
  POINT point{static_cast<int>(minimize.x) + 10, 9};
  const LPARAM onMinimize = MAKELPARAM(point.x, point.y);
  // The cursor must really be there, or the leave request ends at once.
  ClientToScreen(w.get(), &point);
  SetCursorPos(point.x, point.y);
  PumpMessages();
  // The caption strip as the window shows it.
  auto strip = [&] {
    WindowDc dc(w.get());
    return Read(dc.get(), 640, 20);
  };
  // Eight timer steps, each showing the button at the next alpha on the
  // window: what the step drew is what the button drawn at that alpha is.
  // Nothing is pumped, so only these steps run.
  auto expectSteps = [&](const skin::FadeState& fade, int (*alpha)(int)) {
    Pixels previous = strip();
    for (int k = 1; k <= 8; ++k) {
      SendMessageA(w.get(), WM_TIMER, reinterpret_cast<WPARAM>(w.get()), 0);
      // (The last fade-out step also ends the fade: its state is cleared.)
      if (k < 8 || fade.button) {
        ASSERT_EQ(fade.step, k);
      }
      const Pixels stepped = strip();
      EXPECT_NE(stepped, previous) << "step " << k;
      Skins().DrawCaptionButton(1, 1, nullptr, false, alpha(k));
      EXPECT_EQ(strip(), stepped) << "step " << k << ": alpha " << alpha(k);
      previous = stepped;
    }
  };
  SendMessageA(w.get(), WM_MOUSEMOVE, 0, onMinimize);
  SendMessageA(w.get(), WM_MOUSEHOVER, 0, onMinimize);
  EXPECT_EQ(r.hotCaptionButton, 1);
  EXPECT_EQ(r.fadeTimerArmed, 1);
  expectSteps(r.fadeIn, [](int k) { return 30 * k; });
  pump(400);  // the timer's own steps: nothing is left to do
  EXPECT_EQ(r.fadeIn.step, 8);
  EXPECT_EQ(r.fadeTimerArmed, 0) << "the timer runs on while nothing changes";
  EXPECT_EQ(r.fadeTimerRunning, 1);
  EXPECT_EQ(r.hotCaptionButton, 1);

  SendMessageA(w.get(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(r.fadeOut.button, 1);
  EXPECT_EQ(r.fadeTimerArmed, 1);
  expectSteps(r.fadeOut, [](int k) { return 240 - 30 * k; });
  pump(400);
  EXPECT_EQ(r.fadeTimerArmed, 0);
  EXPECT_EQ(r.fadeTimerRunning, 0);
  EXPECT_EQ(r.fadeOut.button, 0);
  EXPECT_EQ(r.hotCaptionButton, 0);
}

// Processes of this prefix's Wine as Toolhelp lists them.
int ProcessCount() {
  int count = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    ++count;
  CloseHandle(snapshot);
  return count;
}

int trims = 0;
BOOL(WINAPI* realSetWorkingSet)(HANDLE, SIZE_T, SIZE_T) = nullptr;
BOOL WINAPI NoteSetWorkingSet(HANDLE process, SIZE_T least, SIZE_T most) {
  // Both sizes -1: empty the working set of this process.
  if (GetProcessId(process) == GetCurrentProcessId() && least == static_cast<SIZE_T>(-1) &&
      most == static_cast<SIZE_T>(-1))
    ++trims;
  return realSetWorkingSet(process, least, most);
}

TEST(SkinLive, DeactivationTrimsTheWorkingSetWithoutAProgramOrAFile) {
  Window w = MakeWindow();
  Skins().SkinWindow(w.get());
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string trimmer = std::string(windows) + "\\empty.exe";
  DeleteFileA(trimmer.c_str());
  const int processes = ProcessCount();
  // Wine shows no working set to watch (see the Wine notes): the request does.
  ImportPatch patch("kernel32.dll", "SetProcessWorkingSetSize",
                    reinterpret_cast<const void*>(NoteSetWorkingSet));
  ASSERT_TRUE(patch);
  realSetWorkingSet = patch.Original<decltype(realSetWorkingSet)>();
  trims = 0;
  for (int i = 0; i < 100; ++i) SendMessageA(w.get(), WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(trims, 100);
  SendMessageA(w.get(), WM_ACTIVATEAPP, TRUE, 0);  // gaining activation trims nothing
  EXPECT_EQ(trims, 100);
  Sleep(200);
  EXPECT_EQ(ProcessCount(), processes);
  EXPECT_EQ(GetFileAttributesA(trimmer.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Memory in use on every heap of the process: GDI+ keeps its objects there
// (the process memory counters do not follow allocations under Wine).
std::size_t HeapBytesInUse() {
  std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
  heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
  std::size_t total = 0;
  for (HANDLE heap : heaps) {
    if (!HeapLock(heap)) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    HeapUnlock(heap);
  }
  return total;
}

// Private memory committed: DIB sections and large blocks live there.
std::size_t CommittedBytes() {
  std::size_t total = 0;
  MEMORY_BASIC_INFORMATION info{};
  for (const char* at = nullptr; VirtualQuery(at, &info, sizeof info) == sizeof info;
       at = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
    if (info.RegionSize == 0) break;
  }
  return total;
}

TEST(SkinLeaks, ThousandWindowsAndTenThousandRendersLeaveNothingBehind) {
  const Bytes picture = TwoColourPicture(64, 64, 0xFF203040, 0xFF405060);
  Skins().SetSkinPicture(std::nullopt, picture, skin::Colour{0}, 0, 3);
  Window main = MakeWindow();
  Skins().SkinWindow(main.get());
  ShowWindow(main.get(), SW_SHOW);
  UpdateWindow(main.get());
  PumpMessages();
  const COLORREF before = FramePixel(main.get(), 100, 150);
  RECT start{};
  GetWindowRect(main.get(), &start);
  auto openAndClose = [] {
    Window w = MakeWindow(457, 622, WS_POPUP);
    Skins().SkinWindow(w.get());
    ShowWindow(w.get(), SW_SHOW);
    UpdateWindow(w.get());
    w.reset();
    PumpMessages();
  };
  // Every render at a size of its own, so no kept layer or frame serves
  // it; now and then the window's own picture anew, decoded again. Hidden
  // meanwhile: each size change of a shown window waits on the display.
  auto renderAtManySizes = [&] {
    ShowWindow(main.get(), SW_HIDE);
    for (int i = 0; i < 5000; ++i) {
      SetWindowPos(main.get(), nullptr, 0, 0, 300 + i % 97, 200 + i % 89,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      if (i % 100 == 50) Skins().SetWindowPicture(main.get(), picture, i % 500 == 50 ? 4 : 3);
      Skins().RenderFrame(1, i % 100 == 0);
    }
    ShowWindow(main.get(), SW_SHOWNA);
    PumpMessages();
  };
  // Half the cycles come first: the window system fills caches of its own
  // (DCs among them) as timing allows; a leak still loses room, or leaves
  // windows or memory, in the second half.
  for (int i = 0; i < 500; ++i) openAndClose();
  renderAtManySizes();
  const int windows = TopLevelWindowsOfProcess();
  const int room = GdiRoom();
  const std::size_t heap = HeapBytesInUse(), committed = CommittedBytes();

  for (int i = 0; i < 500; ++i) openAndClose();
  renderAtManySizes();

  EXPECT_EQ(TopLevelWindowsOfProcess(), windows);
  EXPECT_EQ(GdiRoom(), room);
  // The heaps move by about 16 KB over the cycles; one GDI+ brush left
  // behind per render adds 66 KB.
  EXPECT_LT(HeapBytesInUse(), heap + 48 * 1024);
  EXPECT_LT(CommittedBytes(), committed + 1024 * 1024);
  EXPECT_EQ(Windows().Count(), 1);
  EXPECT_EQ(skin::BackgroundDcCount(), 0);
  SetWindowPos(main.get(), nullptr, 0, 0, start.right - start.left, start.bottom - start.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Skins().SetWindowPicture(main.get(), picture, 3);
  Skins().RenderFrame(1, true);
  EXPECT_EQ(FramePixel(main.get(), 100, 150), before);
}

}  // namespace
