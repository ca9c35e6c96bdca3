// Image and picture buttons on real windows of the test's own process:
// where the picture and the caption land for each layout, which state
// picture wins, the looks made from the normal picture alone, reuse of an
// installed button with its tooltip, clicks, and what a thousand hover
// changes leave behind.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <ostream>
#include <vector>

#include "background_win.h"
#include "button_win.h"
#include "control_support_win.h"
#include "drawing_win.h"
#include "graphics_win.h"
#include "image_button_win.h"
#include "skin_object_win.h"
#include "skin_test_support_win.h"
#include "window_table_win.h"

namespace {

using namespace skin_test;
constexpr char kClass[] = "SkinImageButtonsTestWindow";
constexpr COLORREF kHighlight = RGB(220, 30, 30);

struct Notifications {
  HWND watched = nullptr;
  int clicked = 0;
  int doubleClicked = 0;
} notifications;

LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND && reinterpret_cast<HWND>(lp) == notifications.watched) {
    if (HIWORD(wp) == BN_CLICKED) ++notifications.clicked;
    if (HIWORD(wp) == BN_DOUBLECLICKED) ++notifications.doubleClicked;
  }
  return DefWindowProcA(w, m, wp, lp);
}

// A picture of one colour.
Bytes Solid(int w, int h, skin::Argb colour) { return TwoColourPicture(w, h, colour, colour); }

SKIN_TEST_ENGINE(kClass, ParentProc, 0, [] {
  // Stretched over the client area: green on the left, blue on the right.
  skin::skinObject()->SetSkinPicture(std::nullopt, TwoColourPicture(64, 64, 0xFF30A050, 0xFF3050A0),
                                     skin::Colour{0}, static_cast<int>(kHighlight), 3);
});

Window MakeWindow() { return skin_test::MakeWindow(kClass, "图片按钮", WS_POPUP, 360, 260); }

HWND AddButton(HWND parent, const char* text, int x, int y, int w, int h, HFONT font = nullptr) {
  HWND b = CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, y, w, h,
                           parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (font) SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return b;
}

void SkinAndShow(HWND window) {
  skin::skinObject()->SkinWindow(window);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  PumpMessages();
}

skin::ButtonRecord* RecordOf(HWND button) {
  return skin::FindControl<skin::ButtonRecord>(button).record;
}

using Painter = void (*)(HWND, HDC, int, const RECT&);

// A painter's output for a state, off screen, on a canvas first filled
// with a colour no painter uses.
constexpr COLORREF kUntouched = RGB(1, 2, 3);
Pixels Painted(HWND button, Painter paint, int state, RECT r) {
  const int w = r.right > 0 ? r.right : 1, h = r.bottom > 0 ? r.bottom : 1;
  skin::Canvas canvas;
  if (!canvas.Create(w, h)) return {};
  UniqueBrush fill(CreateSolidBrush(kUntouched));
  RECT all{0, 0, w, h};
  FillRect(canvas.dc(), &all, fill.get());
  paint(button, canvas.dc(), state, r);
  return Read(canvas.dc(), w, h);
}
Pixels Painted(HWND button, Painter paint, int state) {
  return Painted(button, paint, state, ClientOf(button));
}

::testing::AssertionResult Near(COLORREF actual, COLORREF expected, int tolerance = 2) {
  const int d[] = {GetRValue(actual) - GetRValue(expected), GetGValue(actual) - GetGValue(expected),
                   GetBValue(actual) - GetBValue(expected)};
  for (int v : d)
    if (v > tolerance || v < -tolerance)
      return ::testing::AssertionFailure()
             << "RGB(" << int(GetRValue(actual)) << "," << int(GetGValue(actual)) << ","
             << int(GetBValue(actual)) << ") is not within " << tolerance << " of RGB("
             << int(GetRValue(expected)) << "," << int(GetGValue(expected)) << ","
             << int(GetBValue(expected)) << ")";
  return ::testing::AssertionSuccess();
}

// A font whose em size, as the installers capture it, is `size` pixels
// (the cell height asked for and the em size read back may differ).
UniqueFont FontCapturedAs(int size) {
  Window probe(CreateWindowExA(0, "BUTTON", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr));
  for (int height = size - 3; height <= size + 3; ++height) {
    UniqueFont font(CreateFontA(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0,
                                "宋体"));
    SendMessageA(probe.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    if (skin::CaptureFont(probe.get()).size == size) return font;
  }
  return UniqueFont();
}

// The box around the caption's (black) pixels; empty when there are none.
struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};
Box CaptionBox(const Pixels& p) {
  Box box;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (Brightness(p.at(x, y)) < 120) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

constexpr skin::Argb kRed = 0xFFF01010;
constexpr COLORREF kRedRgb = RGB(240, 16, 16);

struct LayoutCase {
  const char* what;
  int layout;
  int fontSize;  // 0: the button is made after skinning, without a font
  const char* caption;
  int w, h;
  int x, y, m;  // where the picture lands
};

class ImageButtonLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ImageButtonLayouts, PutThePictureInItsSquare) {
  const LayoutCase& c = GetParam();
  UniqueFont font;
  if (c.fontSize) {
    font = FontCapturedAs(c.fontSize);
    ASSERT_TRUE(font);
  }
  Window window = MakeWindow();
  HWND button = nullptr;
  if (font) button = AddButton(window.get(), c.caption, 20, 40, c.w, c.h, font.get());
  SkinAndShow(window.get());
  if (!font) button = AddButton(window.get(), c.caption, 20, 40, c.w, c.h);
  ASSERT_EQ(skin::MakeImageButton(button, Solid(10, 10, kRed), c.layout), 1);
  const skin::ButtonRecord* record = RecordOf(button);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, skin::kImageButton);
  EXPECT_EQ(record->fontSize, c.fontSize);

  const Pixels background = BackgroundOf(button);
  const Pixels drawn = Painted(button, skin::PaintImageButton, 0);
  ASSERT_EQ(drawn.width, c.w);
  // The rasteriser may leave the first column or row to the background
  // (Wine does, depending on the scale); the far edges are exact.
  const int l = c.x, t = c.y, r = c.x + c.m - 1, b = c.y + c.m - 1;
  for (POINT in : {POINT{l + 1, t + 1}, POINT{r, t + 1}, POINT{l + 1, b}, POINT{r, b}})
    EXPECT_TRUE(Near(drawn.at(in.x, in.y), kRedRgb, 8)) << "inside at " << in.x << "," << in.y;
  for (POINT out : {POINT{l - 1, t + 1}, POINT{l + 1, t - 1}, POINT{r + 1, b}, POINT{r, b + 1}})
    EXPECT_EQ(drawn.at(out.x, out.y), background.at(out.x, out.y))
        << "outside at " << out.x << "," << out.y;
}

INSTANTIATE_TEST_SUITE_P(
    AllLayouts, ImageButtonLayouts,
    ::testing::Values(
        // Never installed: 宋体 12. 0.8 x (60 - 12 - 2) = 36.8, at 0.05 x 60 = 3.
        LayoutCase{"AboveItsCaption", 0, 0, "确定", 80, 60, 22, 3, 36},
        LayoutCase{"AboveNoCaption", 0, 0, "", 80, 60, 22, 3, 36},
        // The captured size counts: 0.8 x (60 - 20 - 2) = 30.4; 0.8 x 42 = 33.6.
        LayoutCase{"AboveALargerFont", 0, 20, "确定", 80, 60, 25, 3, 30},
        LayoutCase{"AboveA16PixelFont", 0, 16, "确定", 80, 60, 23, 3, 33},
        // 0.8 x 40 = 32, at (3, (40 - 32) / 2).
        LayoutCase{"BesideItsCaption", 1, 16, "确定", 120, 40, 3, 4, 32},
        LayoutCase{"AnyOtherLayoutIsBeside", 2, 0, "确定", 120, 30, 3, 3, 24},
        LayoutCase{"CentredWithoutCaption", 1, 0, "", 80, 40, 24, 4, 32}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.what); });

struct CaptionCase {
  const char* what;
  int layout;
  bool picture;
  int w, h;
  int minLeft, maxLeft;  // where the caption's first column may be
  bool centred;          // its middle at the button's
  int minTop, maxBottom;
};

class ImageButtonCaptions : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(ImageButtonCaptions, SitWhereTheLayoutPutsThem) {
  const CaptionCase& c = GetParam();
  const UniqueFont font = FontCapturedAs(13);
  Window window = MakeWindow();
  HWND button = AddButton(window.get(), "确定", 20, 40, c.w, c.h, font.get());
  SkinAndShow(window.get());
  ASSERT_EQ(skin::MakeImageButton(button, c.picture ? Solid(10, 10, kRed) : Bytes{}, c.layout), 1);
  const Box box = CaptionBox(Painted(button, skin::PaintImageButton, 0));
  ASSERT_FALSE(box.empty());
  EXPECT_GE(box.left, c.minLeft);
  EXPECT_LE(box.left, c.maxLeft);
  if (c.centred) {
    EXPECT_NEAR(box.left + box.right, c.w - 1, 3);
  }
  EXPECT_GE(box.top, c.minTop);
  EXPECT_LE(box.bottom, c.maxBottom);
}

INSTANTIATE_TEST_SUITE_P(
    AllLayouts, ImageButtonCaptions,
    ::testing::Values(
        // A 13-pixel font: under the 36-pixel picture, from 36 + 3 + 2 down.
        CaptionCase{"BelowThePicture", 0, true, 80, 60, 0, 80, true, 41, 59},
        CaptionCase{"BelowWhereThePictureWouldBe", 0, false, 80, 60, 0, 80, true, 41, 59},
        // Left-aligned from 32 + 5, vertically centred.
        CaptionCase{"RightOfThePicture", 1, true, 140, 40, 37, 40, false, 8, 32},
        CaptionCase{"CentredWithoutPicture", 1, false, 140, 40, 0, 140, true, 8, 32}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.what); });

class ImageButtonLooks : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = MakeWindow();
    button_ = AddButton(window_.get(), "", 30, 60, 80, 30);
    SkinAndShow(window_.get());
    ASSERT_EQ(skin::MakeImageButton(button_, Bytes{}, 1), 1);
    background_ = BackgroundOf(button_);
    ASSERT_EQ(background_.width, 80);
  }
  Pixels Look(int state) { return Painted(button_, skin::PaintImageButton, state); }
  Window window_;
  HWND button_ = nullptr;
  Pixels background_;
};

TEST_F(ImageButtonLooks, NormalAndPressedLeaveTheBackgroundAsItIs) {
  EXPECT_EQ(Look(0), background_);
  EXPECT_EQ(Look(skin::kStatePressed), background_);
}

TEST_F(ImageButtonLooks, FocusedAndHotAreFramedAndOnlyHotShines) {
  const Pixels focused = Look(skin::kStateFocused), hot = Look(skin::kStateHot);
  for (const Pixels* look : {&focused, &hot}) {
    // The outer frame, black at alpha 60, on the top row and left column.
    EXPECT_TRUE(Near(look->at(40, 0), Over(background_.at(40, 0), 0, 60), 3));
    EXPECT_TRUE(Near(look->at(0, 15), Over(background_.at(0, 15), 0, 60), 3));
    // Nothing beyond it (width W - 2).
    EXPECT_EQ(look->at(79, 15), background_.at(79, 15));
    // Veiled white inside.
    EXPECT_GT(Brightness(look->at(40, 10)), Brightness(background_.at(40, 10)) + 60);
  }
  // The shine along H - 4, what hot adds to the focused look there, is
  // bright in the middle and fades towards its ends.
  auto shine = [&](int x) { return Brightness(hot.at(x, 26)) - Brightness(focused.at(x, 26)); };
  EXPECT_GT(shine(40), 150);
  EXPECT_GT(shine(40), shine(8) + 100);
  EXPECT_GT(shine(40), shine(72) + 60);
  // Hot takes in the focused look; pressed changes neither.
  EXPECT_EQ(Look(skin::kStateHot | skin::kStateFocused), hot);
  EXPECT_EQ(Look(skin::kStateHot | skin::kStatePressed), hot);
}

TEST_F(ImageButtonLooks, DisabledIsAFaintGreyShadeAndNothingElse) {
  const Pixels disabled = Look(skin::kStateDisabled);
  // No frame: the top row and the left column are the background.
  EXPECT_EQ(disabled.at(40, 0), background_.at(40, 0));
  EXPECT_EQ(disabled.at(0, 15), background_.at(0, 15));
  // Grey at alpha 50 near the top of the shade, fading out downwards.
  EXPECT_TRUE(Near(disabled.at(40, 3), Over(background_.at(40, 3), RGB(128, 128, 128), 45), 6));
  EXPECT_NE(disabled.at(40, 3), background_.at(40, 3));
  // Disabled wins over every other bit.
  EXPECT_EQ(Look(skin::kStateDisabled | skin::kStateHot | skin::kStateFocused), disabled);
}

TEST(ImageButtonDrawing, WhatThePainterDrawsIsWhatTheButtonShows) {
  const UniqueFont font = FontCapturedAs(13);
  Window window = MakeWindow();
  HWND button = AddButton(window.get(), "确定", 30, 60, 80, 60, font.get());
  SkinAndShow(window.get());
  ASSERT_EQ(skin::MakeImageButton(button, TwoColourPicture(16, 16, kRed, 0xFF10F010), 0), 1);
  EXPECT_EQ(GetWindowLongPtrA(button, GWL_STYLE) & 0xF, BS_OWNERDRAW);
  // The parent's owner-draw request ...
  InvalidateRect(button, nullptr, TRUE);
  UpdateWindow(button);
  const Pixels normal = Painted(button, skin::PaintImageButton, 0);
  EXPECT_TRUE(Near(normal.at(30, 10), kRedRgb, 8));
  EXPECT_EQ(OnScreen(button), normal);
  // ... and the hover redraw that does not wait for one.
  SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(OnScreen(button), Painted(button, skin::PaintImageButton, skin::kStateHot));
  SendMessageA(button, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(OnScreen(button), normal);
}

// Normal red, hot green, pressed blue, disabled yellow.
constexpr skin::Argb kStateColours[] = {0xFFF01010, 0xFF10F010, 0xFF1010F0, 0xFFF0F010};
constexpr COLORREF kStateRgb[] = {RGB(240, 16, 16), RGB(16, 240, 16), RGB(16, 16, 240),
                                  RGB(240, 240, 16)};

struct StateCase {
  int state;
  int shows;  // index into kStateColours
};

class PictureButtonStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(PictureButtonStates, TheFirstMatchingStatePictureShows) {
  const StateCase& c = GetParam();
  Window window = MakeWindow();
  SkinAndShow(window.get());
  HWND button = AddButton(window.get(), "", 30, 60, 30, 30);
  ASSERT_EQ(skin::MakePictureButton(button, Solid(20, 20, kStateColours[0]),
                                    Solid(20, 20, kStateColours[1]),
                                    Solid(20, 20, kStateColours[2]),
                                    Solid(20, 20, kStateColours[3])),
            1);
  const Pixels background = BackgroundOf(button);
  const Pixels drawn = Painted(button, skin::PaintPictureButton, c.state);
  // At (2, 2) in its own size, over an untouched background.
  for (POINT in : {POINT{2, 2}, POINT{21, 21}, POINT{12, 12}})
    EXPECT_EQ(drawn.at(in.x, in.y), kStateRgb[c.shows]) << in.x << "," << in.y;
  for (POINT out : {POINT{1, 1}, POINT{22, 22}, POINT{0, 0}, POINT{29, 29}})
    EXPECT_EQ(drawn.at(out.x, out.y), background.at(out.x, out.y)) << out.x << "," << out.y;
}

INSTANTIATE_TEST_SUITE_P(
    Priority, PictureButtonStates,
    ::testing::Values(StateCase{0, 0}, StateCase{skin::kStateFocused, 0},
                      StateCase{skin::kStatePressed, 2},
                      StateCase{skin::kStatePressed | skin::kStateFocused, 2},
                      StateCase{skin::kStateHot, 1},
                      // A pressed button under the mouse shows the hot picture.
                      StateCase{skin::kStateHot | skin::kStatePressed, 1},
                      StateCase{skin::kStateDisabled, 3},
                      StateCase{skin::kStateDisabled | skin::kStateHot, 3},
                      StateCase{skin::kStateDisabled | skin::kStatePressed, 3},
                      StateCase{skin::kStateDisabled | skin::kStateHot | skin::kStatePressed |
                                    skin::kStateFocused,
                                3}));

TEST(PictureButtonWithOnlyANormalPicture, FramesItForEveryOtherState) {
  Window window = MakeWindow();
  SkinAndShow(window.get());
  HWND button = AddButton(window.get(), "", 30, 60, 30, 30);
  ASSERT_EQ(skin::MakePictureButton(button, Solid(20, 20, kStateColours[0])), 1);
  const Pixels background = BackgroundOf(button);
  auto look = [&](int state) { return Painted(button, skin::PaintPictureButton, state); };
  const Pixels normal = look(0), hot = look(skin::kStateHot), pressed = look(skin::kStatePressed),
               disabled = look(skin::kStateDisabled);
  EXPECT_EQ(normal.at(1, 1), background.at(1, 1));
  for (const Pixels* p : {&normal, &hot, &pressed, &disabled}) {
    // The normal picture at (2, 2), w x h, in every state.
    EXPECT_EQ(p->at(2, 2), kRedRgb);
    EXPECT_EQ(p->at(21, 21), kRedRgb);
    EXPECT_EQ(p->at(27, 27), background.at(27, 27));
  }
  // Hot and pressed: a highlight frame of w + 3 (its right column only
  // stroked); the veil is white at the top when hot, dark when pressed.
  for (const Pixels* p : {&hot, &pressed})
    EXPECT_TRUE(Near(p->at(23, 12), Over(background.at(23, 12), kHighlight, 250), 3));
  EXPECT_EQ(hot.at(24, 12), background.at(24, 12));
  EXPECT_GT(Brightness(hot.at(12, 1)), Brightness(background.at(12, 1)) + 100);
  EXPECT_LT(Brightness(pressed.at(12, 1)), Brightness(background.at(12, 1)) - 40);
  // Disabled: a black frame at alpha 80 of w + 2.
  EXPECT_TRUE(Near(disabled.at(22, 12), Over(background.at(22, 12), 0, 80), 3));
  EXPECT_EQ(disabled.at(23, 12), background.at(23, 12));
}

TEST(PictureButtonHover, TheMouseShowsTheHotPictureAtOnce) {
  Window window = MakeWindow();
  SkinAndShow(window.get());
  HWND button = AddButton(window.get(), "", 30, 60, 30, 30);
  ASSERT_EQ(skin::MakePictureButton(button, Solid(20, 20, kStateColours[0]),
                                    Solid(20, 20, kStateColours[1])),
            1);
  UpdateWindow(button);
  EXPECT_EQ(OnScreen(button).at(12, 12), kStateRgb[0]);
  SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(OnScreen(button).at(12, 12), kStateRgb[1]);
  SendMessageA(button, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(OnScreen(button).at(12, 12), kStateRgb[0]);
}

TEST(BrokenPictures, DrawNothingButTheRestOfTheLook) {
  Window window = MakeWindow();
  SkinAndShow(window.get());
  HWND image = AddButton(window.get(), "", 30, 60, 80, 30);
  HWND picture = AddButton(window.get(), "", 30, 120, 30, 30);
  const Bytes garbage{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
  ASSERT_EQ(skin::MakeImageButton(image, garbage, 1), 1);
  ASSERT_EQ(skin::MakePictureButton(picture, garbage, garbage, garbage, garbage), 1);
  const Pixels imageBackground = BackgroundOf(image), pictureBackground = BackgroundOf(picture);
  EXPECT_EQ(Painted(image, skin::PaintImageButton, 0), imageBackground);
  const Pixels hot = Painted(image, skin::PaintImageButton, skin::kStateHot);
  EXPECT_TRUE(Near(hot.at(40, 0), Over(imageBackground.at(40, 0), 0, 60), 3));
  for (int state : {0, skin::kStateHot, skin::kStatePressed, skin::kStateDisabled})
    EXPECT_EQ(Painted(picture, skin::PaintPictureButton, state), pictureBackground) << state;
  EXPECT_EQ(skin::BackgroundDcCount(), 0);
}

TEST(BrokenPictures, AButtonWithoutAreaDrawsNothing) {
  Window window = MakeWindow();
  SkinAndShow(window.get());
  HWND image = AddButton(window.get(), "确定", 30, 60, 0, 0);
  HWND picture = AddButton(window.get(), "", 30, 120, 0, 0);
  ASSERT_EQ(skin::MakeImageButton(image, Solid(10, 10, kRed), 0), 1);
  ASSERT_EQ(skin::MakePictureButton(picture, Solid(10, 10, kRed)), 1);
  for (int state : {0, skin::kStateHot, skin::kStateDisabled}) {
    EXPECT_EQ(Painted(image, skin::PaintImageButton, state).at(0, 0), kUntouched);
    EXPECT_EQ(Painted(picture, skin::PaintPictureButton, state).at(0, 0), kUntouched);
  }
  skin::RedrawButtonNow(image, 0, 1);
  skin::RedrawButtonNow(picture, 0, 1);
  // A rectangle narrower than the frames: drawn without turning inside out.
  const RECT tiny{0, 0, 3, 3};
  EXPECT_EQ(Painted(image, skin::PaintImageButton, skin::kStateHot, tiny).width, 3);
  EXPECT_EQ(skin::BackgroundDcCount(), 0);
}

TEST(MakeImageButton, OutsideASkinnedWindowChangesNothing) {
  Window plain(CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr));
  HWND button = AddButton(plain.get(), "x", 10, 10, 80, 24);
  const LONG_PTR style = GetWindowLongPtrA(button, GWL_STYLE);
  const LONG_PTR proc = GetWindowLongPtrA(button, GWLP_WNDPROC);
  EXPECT_EQ(skin::MakeImageButton(button, Solid(10, 10, kRed), 0, "提示"), 0);
  EXPECT_EQ(skin::MakePictureButton(button, Solid(10, 10, kRed), {}, {}, {}, "提示"), 0);
  EXPECT_EQ(skin::MakeImageButton(nullptr, Solid(10, 10, kRed)), 0);
  EXPECT_EQ(GetWindowLongPtrA(button, GWL_STYLE), style);
  EXPECT_EQ(GetWindowLongPtrA(button, GWLP_WNDPROC), proc);
  EXPECT_EQ(GetPropA(button, skin::kPropIndex), nullptr);
  EXPECT_EQ(GetPropA(button, skin::kPropOldProc), nullptr);
}

TEST(MakeImageButton, ADifferentlySkinnedControlIsLeftAlone) {
  // Taking it over would make its own skin procedure its previous one.
  Window window = MakeWindow();
  SkinAndShow(window.get());
  HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, window.get(),
                              nullptr, GetModuleHandleA(nullptr), nullptr);
  SetPropA(edit, skin::kPropOldProc, reinterpret_cast<HANDLE>(DefWindowProcA));
  const LONG_PTR proc = GetWindowLongPtrA(edit, GWLP_WNDPROC);
  EXPECT_EQ(skin::MakeImageButton(edit, Solid(10, 10, kRed)), 0);
  EXPECT_EQ(GetWindowLongPtrA(edit, GWLP_WNDPROC), proc);
  RemovePropA(edit, skin::kPropOldProc);
}

int ToolCount(HWND tooltip) { return static_cast<int>(SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0)); }

Text ToolText(HWND tooltip, HWND owner) {
  char text[256] = {};
  TOOLINFOA info{};
  info.cbSize = TTTOOLINFOA_V1_SIZE;
  info.hwnd = owner;
  info.uId = 1;
  info.lpszText = text;
  SendMessageA(tooltip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&info));
  return text;
}

TEST(MakeImageButton, ASecondCallReusesTheRecordAndReplacesTheTip) {
  const UniqueFont font = FontCapturedAs(13);
  Window window = MakeWindow();
  HWND button = AddButton(window.get(), "确定", 30, 60, 80, 40, font.get());
  SkinAndShow(window.get());
  // Installed as a push button: the operation takes over that record.
  const INT_PTR position = skin::NumberProp(button, skin::kPropIndex);
  ASSERT_GT(position, 0);
  const HANDLE previous = GetPropA(button, skin::kPropOldProc);
  ASSERT_NE(previous, nullptr);
  skin::WindowRecord* owner = skin::Windows().At(skin::FindSkinnedAncestor(button));
  ASSERT_NE(owner, nullptr);
  const int count = owner->buttons.Count();

  ASSERT_EQ(skin::MakeImageButton(button, Solid(10, 10, kRed), 0, "第一"), 1);
  ASSERT_EQ(skin::MakeImageButton(button, Solid(12, 12, kRed), 1, "第二"), 1);
  EXPECT_EQ(skin::NumberProp(button, skin::kPropIndex), position);
  EXPECT_EQ(owner->buttons.Count(), count);
  // Not subclassed a second time.
  EXPECT_EQ(GetPropA(button, skin::kPropOldProc), previous);
  const skin::ButtonRecord* record = RecordOf(button);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(reinterpret_cast<HANDLE>(record->oldProc), previous);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, skin::kImageButton);
  EXPECT_EQ(record->layout, 1);
  EXPECT_EQ(record->normalPicture, Solid(12, 12, kRed));
  EXPECT_EQ(record->caption, "确定");
  EXPECT_EQ(record->fontSize, 13);  // the font captured at installation stays
  HWND tooltip = record->tooltip.Handle();
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(ToolCount(tooltip), 1);
  EXPECT_EQ(ToolText(tooltip, button), "第二");

  // A picture button made of the same button: same record, same tooltip;
  // no text leaves the tip as it was.
  ASSERT_EQ(skin::MakePictureButton(button, Solid(10, 10, kRed)), 1);
  record = RecordOf(button);
  EXPECT_EQ(record->kind, skin::kPictureButton);
  EXPECT_TRUE(record->hotPicture.empty());
  EXPECT_EQ(record->tooltip.Handle(), tooltip);
  EXPECT_EQ(ToolText(tooltip, button), "第二");
  EXPECT_EQ(owner->buttons.Count(), count);
}

TEST(MakeImageButton, ANewButtonIsRegisteredAndSubclassed) {
  Window window = MakeWindow();
  SkinAndShow(window.get());
  skin::WindowRecord* owner = skin::Windows().At(skin::FindWindowIndex(window.get()));
  ASSERT_NE(owner, nullptr);
  // A window without buttons has only the placeholder: the first takes it.
  ASSERT_EQ(owner->buttons.Count(), 1);
  HWND first = AddButton(window.get(), "一", 10, 10, 80, 30);
  HWND second = AddButton(window.get(), "二", 10, 50, 80, 30);
  const auto standard = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(first, GWLP_WNDPROC));
  ASSERT_EQ(skin::MakeImageButton(first, Solid(10, 10, kRed), 0, "提示"), 1);
  ASSERT_EQ(skin::MakePictureButton(second, Solid(10, 10, kRed)), 1);
  EXPECT_EQ(skin::NumberProp(first, skin::kPropIndex), 1);
  EXPECT_EQ(skin::NumberProp(second, skin::kPropIndex), 2);
  EXPECT_EQ(skin::NumberProp(first, skin::kPropOwnerIndex), skin::FindWindowIndex(window.get()));
  EXPECT_EQ(owner->buttons.Count(), 2);
  const skin::ButtonRecord* record = RecordOf(first);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->oldProc, standard);
  EXPECT_EQ(GetPropA(first, skin::kPropOldProc), reinterpret_cast<HANDLE>(standard));
  EXPECT_EQ(record->caption, "一");
  EXPECT_EQ(ToolText(record->tooltip.Handle(), first), "提示");
  EXPECT_EQ(RecordOf(second)->tooltip.Handle(), nullptr);  // no text, no tooltip
  for (HWND b : {first, second}) EXPECT_EQ(GetWindowLongPtrA(b, GWL_STYLE) & 0xF, BS_OWNERDRAW);
}

TEST(ImageButtonClicks, ADoubleClickGivesOneClick) {
  Window window = MakeWindow();
  SkinAndShow(window.get());
  HWND image = AddButton(window.get(), "x", 10, 40, 80, 24);
  HWND picture = AddButton(window.get(), "", 10, 80, 30, 30);
  ASSERT_EQ(skin::MakeImageButton(image, Solid(10, 10, kRed), 1), 1);
  ASSERT_EQ(skin::MakePictureButton(picture, Solid(20, 20, kRed)), 1);
  for (HWND b : {image, picture}) {
    notifications = Notifications{b};
    const LPARAM at = MAKELPARAM(5, 5);
    SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(b, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(SendMessageA(b, WM_LBUTTONDBLCLK, MK_LBUTTON, at), 0);
    SendMessageA(b, WM_LBUTTONUP, 0, at);
    PumpMessages();
    EXPECT_EQ(notifications.clicked, 1);
    EXPECT_EQ(notifications.doubleClicked, 0);
  }
}

TEST(ImageButtonHover, ThousandHoverCyclesLeakNoGdiObject) {
  auto gdiRoom = [] {
    std::vector<HBRUSH> brushes;
    for (HBRUSH b; (b = CreateSolidBrush(0)) != nullptr;) brushes.push_back(b);
    for (HBRUSH b : brushes) DeleteObject(b);
    return brushes.size();
  };
  Window window = MakeWindow();
  SkinAndShow(window.get());
  HWND image = AddButton(window.get(), "确定", 10, 40, 80, 60);
  HWND picture = AddButton(window.get(), "", 10, 120, 30, 30);
  ASSERT_EQ(skin::MakeImageButton(image, Solid(10, 10, kRed), 0, "提示"), 1);
  ASSERT_EQ(skin::MakePictureButton(picture, Solid(20, 20, kRed)), 1);
  auto cycle = [&] {
    for (HWND b : {image, picture}) {
      SendMessageA(b, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
      SendMessageA(b, WM_MOUSELEAVE, 0, 0);
    }
  };
  cycle();
  PumpMessages();
  // Half the cycles come first: the window system fills caches of its own
  // (DCs among them) as timing allows; a leak still loses room in the
  // second half.
  for (int i = 0; i < 500; ++i) cycle();
  PumpMessages();
  const Pixels before = OnScreen(image);
  const size_t room = gdiRoom();
  for (int i = 0; i < 500; ++i) cycle();
  PumpMessages();
  EXPECT_EQ(gdiRoom(), room);
  EXPECT_EQ(skin::BackgroundDcCount(), 0);
  EXPECT_EQ(OnScreen(image), before);
}

}  // namespace
