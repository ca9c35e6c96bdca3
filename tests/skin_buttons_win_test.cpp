// The button skins on real windows of the test's own process: push-button
// faces in each state, the check-box pictures and the radio dot, repaints
// that may not wait for WM_PAINT, double clicks, the captured font, and
// what a thousand hover changes leave behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <ostream>
#include <vector>

#include "background_win.h"
#include "button_win.h"
#include "control_support_win.h"
#include "drawing_win.h"
#include "graphics_win.h"
#include "skin_object_win.h"
#include "skin_test_support_win.h"
#include "window_table_win.h"

namespace {

using namespace skin_test;
constexpr char kClass[] = "SkinButtonsTestWindow";
constexpr COLORREF kHighlight = RGB(220, 30, 30);  // apart from the glow colour

// What the test window's own procedure saw of the watched button.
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

SKIN_TEST_ENGINE(kClass, ParentProc, 0, [] {
  // Stretched over the client area: green on the left, blue on the right.
  skin::skinObject()->SetSkinPicture(std::nullopt, TwoColourPicture(64, 64, 0xFF30A050, 0xFF3050A0),
                                     skin::Colour{0}, static_cast<int>(kHighlight), 3);
});

Window MakeWindow() { return skin_test::MakeWindow(kClass, "按钮", WS_POPUP, 320, 240); }

HWND AddButton(HWND parent, DWORD type, const char* text, int x, int y, int w, int h,
               HFONT font = nullptr) {
  HWND b = CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | type, x, y, w, h, parent,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
  if (font) SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return b;
}

// Skins the window with the children it has, shows it and lets it paint.
void SkinAndShow(HWND window) {
  skin::skinObject()->SkinWindow(window);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  PumpMessages();
}

skin::ButtonRecord* RecordOf(HWND button) {
  return skin::FindControl<skin::ButtonRecord>(button).record;
}

// The push-button painter's output for a state, off screen.
Pixels PaintedPushButton(HWND button, int state) {
  const RECT r = ClientOf(button);
  skin::Canvas canvas;
  if (!canvas.Create(r.right, r.bottom)) return {};
  skin::PaintPushButton(button, canvas.dc(), state, r);
  return Read(canvas.dc(), r.right, r.bottom);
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

// The focus glow (alpha 120) laid once or twice over the background.
::testing::AssertionResult IsGlowOver(COLORREF actual, COLORREF background) {
  const COLORREF once = Over(background, skin::kGlowColour, 120);
  if (Near(actual, once) || Near(actual, Over(once, skin::kGlowColour, 120)))
    return ::testing::AssertionSuccess();
  return Near(actual, once) << " (nor the glow laid twice)";
}

COLORREF FromArgb(skin::Argb c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
int Alpha(skin::Argb c) { return static_cast<int>(c >> 24); }

// The tick, column and row from the picture's top-left.
constexpr POINT kTick[] = {{9, 3}, {8, 4}, {9, 4}, {3, 5}, {7, 5}, {8, 5}, {9, 5},
                           {3, 6}, {4, 6}, {6, 6}, {7, 6}, {8, 6}, {3, 7}, {4, 7},
                           {5, 7}, {6, 7}, {7, 7}, {4, 8}, {5, 8}, {6, 8}, {5, 9}};
constexpr COLORREF kTickColour = RGB(36, 110, 117);

TEST(CheckBoxPictures, FrameRampAndTickPixelForPixel) {
  const skin::CheckBoxPixels box = skin::CheckBoxPicture(false);
  const skin::CheckBoxPixels ticked = skin::CheckBoxPicture(true);
  auto at = [](const skin::CheckBoxPixels& p, int x, int y) { return p[y * 13 + x]; };
  for (int i = 0; i < 13; ++i) {
    for (POINT edge : {POINT{i, 0}, POINT{i, 12}, POINT{0, i}, POINT{12, i}}) {
      EXPECT_EQ(at(box, edge.x, edge.y), 0xE6030303u) << edge.x << "," << edge.y;
      EXPECT_EQ(at(ticked, edge.x, edge.y), 0xFF185184u) << edge.x << "," << edge.y;
    }
  }
  // The ramp's two ends, and one step along it either way gives one colour.
  EXPECT_EQ(at(box, 1, 1), 0xFFDEDFD6u);
  EXPECT_EQ(at(box, 11, 11), 0xFFFDFCFCu);
  EXPECT_EQ(at(box, 2, 1), at(box, 1, 2));
  EXPECT_EQ(at(box, 11, 1), at(box, 1, 11));
  for (POINT t : kTick) EXPECT_EQ(at(ticked, t.x, t.y), 0xFF246E75u) << t.x << "," << t.y;
  // Nothing but the tick and the frame differs.
  int differing = 0;
  for (int y = 1; y < 12; ++y)
    for (int x = 1; x < 12; ++x) differing += at(box, x, y) != at(ticked, x, y);
  EXPECT_EQ(differing, 21);
}

class PushButtonFaces : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = MakeWindow();
    button_ = AddButton(window_.get(), BS_PUSHBUTTON, "", 30, 60, 80, 24);
    SkinAndShow(window_.get());
    ASSERT_NE(RecordOf(button_), nullptr);
    background_ = BackgroundOf(button_);
    normal_ = PaintedPushButton(button_, 0);
    ASSERT_EQ(background_.width, 80);
    ASSERT_EQ(normal_.width, 80);
  }
  Window window_;
  HWND button_ = nullptr;
  Pixels background_, normal_;
};

TEST_F(PushButtonFaces, IsOwnerDrawnOverItsSkinBackground) {
  EXPECT_EQ(GetWindowLongPtrA(button_, GWL_STYLE) & 0xF, BS_OWNERDRAW);
  // Outside the rounded outline the background shows through unchanged.
  for (POINT corner : {POINT{0, 0}, POINT{79, 0}, POINT{0, 23}, POINT{79, 23}})
    EXPECT_TRUE(Near(normal_.at(corner.x, corner.y), background_.at(corner.x, corner.y), 1));
  // The outline is darker than the face inside it; the face lighter than
  // the background (the white base).
  EXPECT_LT(GetGValue(normal_.at(40, 0)), GetGValue(normal_.at(40, 2)));
  EXPECT_GT(GetRValue(normal_.at(40, 6)), GetRValue(background_.at(40, 6)));
  // What the parent is asked to draw is what the painter draws.
  InvalidateRect(button_, nullptr, TRUE);
  UpdateWindow(button_);
  EXPECT_EQ(OnScreen(button_), normal_);
}

TEST_F(PushButtonFaces, HotHasAnOpaqueHighlightOutlineAndNoGlow) {
  const Pixels hot = PaintedPushButton(button_, skin::kStateHot);
  // The outline runs along the outermost pixels (width and height W-1, H-1).
  for (POINT edge : {POINT{40, 0}, POINT{40, 23}, POINT{0, 12}, POINT{79, 12}})
    EXPECT_EQ(hot.at(edge.x, edge.y), kHighlight) << edge.x << "," << edge.y;
  EXPECT_TRUE(Near(hot.at(0, 0), background_.at(0, 0), 1));
  // Hot wins over focused: no glow.
  EXPECT_EQ(PaintedPushButton(button_, skin::kStateHot | skin::kStateFocused), hot);
}

TEST_F(PushButtonFaces, FocusedGlowsAroundItsOutline) {
  const Pixels focused = PaintedPushButton(button_, skin::kStateFocused);
  // Just outside the rounded corner only the wider glow strokes reach
  // (how many of the two is the rasteriser's choice), not the black one.
  for (POINT corner : {POINT{0, 0}, POINT{0, 23}})
    EXPECT_TRUE(IsGlowOver(focused.at(corner.x, corner.y), background_.at(corner.x, corner.y)))
        << corner.x << "," << corner.y;
  // At the outline the glow colour (strong green and blue) shows through
  // the thinner black stroke.
  const COLORREF edge = focused.at(40, 0), plain = normal_.at(40, 0);
  EXPECT_GT(GetGValue(edge) - GetRValue(edge), GetGValue(plain) - GetRValue(plain) + 40);
  EXPECT_GT(GetBValue(edge), GetBValue(plain) + 40);
}

TEST_F(PushButtonFaces, PressedTintsOnlyInsideTheOutline) {
  const Pixels pressed = PaintedPushButton(button_, skin::kStatePressed);
  // The outline, and everything outside it, as in the normal face.
  for (POINT p : {POINT{0, 0}, POINT{40, 0}, POINT{0, 12}, POINT{1, 12}})
    EXPECT_EQ(pressed.at(p.x, p.y), normal_.at(p.x, p.y)) << p.x << "," << p.y;
  // Inside: highlight at the top of the tint, white further down.
  const COLORREF top = pressed.at(40, 3), was = normal_.at(40, 3);
  EXPECT_GE(GetRValue(top) - GetRValue(was), 10);
  EXPECT_GT(GetRValue(top) - GetRValue(was), GetGValue(top) - GetGValue(was) + 10);
  const COLORREF low = pressed.at(40, 20);
  EXPECT_GT(GetGValue(low), GetGValue(normal_.at(40, 20)) + 10);
}

TEST_F(PushButtonFaces, DisabledIsGreyWithAFaintBorder) {
  const Pixels disabled = PaintedPushButton(button_, skin::kStateDisabled);
  for (POINT corner : {POINT{0, 0}, POINT{79, 0}, POINT{0, 23}, POINT{79, 23}})
    EXPECT_EQ(disabled.at(corner.x, corner.y), RGB(192, 192, 192)) << corner.x << "," << corner.y;
  // Grey whatever the skin behind it; the border is grey under black at
  // alpha 80 (the face's white-to-black blend moves it a little).
  for (POINT p : {POINT{40, 12}, POINT{40, 0}, POINT{0, 12}}) {
    const COLORREF c = disabled.at(p.x, p.y);
    EXPECT_TRUE(Near(c, RGB(GetRValue(c), GetRValue(c), GetRValue(c)), 1)) << p.x << "," << p.y;
  }
  const int border = GetRValue(disabled.at(40, 0));
  EXPECT_GE(border, GetRValue(Over(RGB(192, 192, 192), 0, 80)) - 2);
  EXPECT_LE(border, GetRValue(Over(Over(RGB(192, 192, 192), RGB(255, 255, 255), 50), 0, 80)) + 2);
}

TEST(PushButtonHover, AFocusedButtonIsDrawnHotWithoutGlowThenGlowsAgain) {
  Window window = MakeWindow();
  HWND button = AddButton(window.get(), BS_PUSHBUTTON, "", 30, 60, 80, 24);
  SkinAndShow(window.get());
  const Pixels background = BackgroundOf(button);
  SetFocus(button);
  PumpMessages();
  ASSERT_EQ(RecordOf(button)->focused, 1);

  SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  Pixels shown = OnScreen(button);
  EXPECT_EQ(shown.at(40, 0), kHighlight);
  EXPECT_TRUE(Near(shown.at(0, 0), background.at(0, 0), 1));

  SendMessageA(button, WM_MOUSELEAVE, 0, 0);
  shown = OnScreen(button);
  EXPECT_TRUE(IsGlowOver(shown.at(0, 0), background.at(0, 0)));
  EXPECT_EQ(shown, PaintedPushButton(button, skin::kStateFocused));
}

TEST(PushButtonHover, ThousandHoverChangesLeakNoGdiObjectAndLookTheSame) {
  auto gdiRoom = [] {
    std::vector<HBRUSH> brushes;
    for (HBRUSH b; (b = CreateSolidBrush(0)) != nullptr;) brushes.push_back(b);
    for (HBRUSH b : brushes) DeleteObject(b);
    return brushes.size();
  };
  Window window = MakeWindow();
  HWND button = AddButton(window.get(), BS_PUSHBUTTON, "确定", 30, 60, 80, 24);
  SkinAndShow(window.get());
  auto cycle = [button] {
    SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    Pixels hot = OnScreen(button);
    SendMessageA(button, WM_MOUSELEAVE, 0, 0);
    return hot;
  };
  // Once first: what is made once and kept is no leak.
  const Pixels first = cycle();
  EXPECT_EQ(first.at(40, 0), kHighlight);
  // Half the cycles come first: the window system fills caches of its own
  // (DCs among them) as timing allows; a leak still loses room in the
  // second half.
  for (int i = 0; i < 500; ++i) {
    SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    SendMessageA(button, WM_MOUSELEAVE, 0, 0);
  }
  PumpMessages();
  const size_t room = gdiRoom();
  for (int i = 0; i < 500; ++i) {
    SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    SendMessageA(button, WM_MOUSELEAVE, 0, 0);
  }
  EXPECT_EQ(cycle(), first);
  PumpMessages();
  EXPECT_EQ(gdiRoom(), room);
  EXPECT_EQ(skin::BackgroundDcCount(), 0);
}

TEST(PushButtonClicks, ADoubleClickGivesOneClick) {
  // The fault: the second press of a double click is a press of its own
  // for a standard push button, and a second click.
  Window plain(CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr));
  Window skinned = MakeWindow();
  HWND unskinned = AddButton(plain.get(), BS_PUSHBUTTON, "x", 10, 10, 80, 24);
  HWND button = AddButton(skinned.get(), BS_PUSHBUTTON, "x", 10, 40, 80, 24);
  SkinAndShow(skinned.get());
  ShowWindow(plain.get(), SW_SHOW);
  PumpMessages();

  auto doubleClick = [](HWND b) {
    notifications = Notifications{b};
    const LPARAM at = MAKELPARAM(5, 5);
    SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(b, WM_LBUTTONUP, 0, at);
    const LRESULT answer = SendMessageA(b, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageA(b, WM_LBUTTONUP, 0, at);
    PumpMessages();
    return answer;
  };
  doubleClick(unskinned);
  EXPECT_EQ(notifications.clicked, 2);

  EXPECT_EQ(doubleClick(button), 0);
  EXPECT_EQ(notifications.clicked, 1);
  EXPECT_EQ(notifications.doubleClicked, 0);
}

HFONT MakeFont(int emHeight, const char* face) {
  return CreateFontA(-emHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, face);
}

// Dark (caption) pixels in the middle of a push button.
int CaptionPixels(const Pixels& p) {
  int dark = 0;
  for (int y = 4; y < 20; ++y)
    for (int x = 20; x < 60; ++x) dark += GetGValue(p.at(x, y)) < 60;
  return dark;
}

// The expected look of a push button with its caption in a font: the face
// painted without a caption, then the caption drawn over it, black and
// centred in (0, 2, W, H).
Pixels FaceWithCaptionIn(HWND button, const char* face, int size) {
  const Text caption = RecordOf(button)->caption;
  SetWindowTextA(button, "");
  const RECT r = ClientOf(button);
  skin::Canvas canvas;
  if (!canvas.Create(r.right, r.bottom)) return {};
  skin::PaintPushButton(button, canvas.dc(), 0, r);
  SetWindowTextA(button, caption.c_str());
  {
    gfx::Graphics g = gfx::Graphics::FromDc(canvas.dc());
    gfx::StringFormat format;
    format.SetAlignment(gfx::kAlignCenter);
    format.SetLineAlignment(gfx::kAlignCenter);
    g.DrawString(caption, gfx::Font(face, static_cast<float>(size), 0, gfx::kUnitPixel),
                 skin::RectF{0, 2, static_cast<float>(r.right), static_cast<float>(r.bottom)},
                 format, gfx::SolidBrush(0xFF000000));
  }
  return Read(canvas.dc(), r.right, r.bottom);
}

TEST(PushButtonCaption, AFontNamingNoFaceDrawsInTheFaceGdiChoseAtItsSize) {
  Window window = MakeWindow();
  HFONT nameless = MakeFont(12, "");
  HWND button = AddButton(window.get(), BS_PUSHBUTTON, "确定", 30, 60, 80, 24, nameless);
  SkinAndShow(window.get());
  const skin::ButtonRecord* record = RecordOf(button);
  ASSERT_NE(record, nullptr);
  ASSERT_FALSE(record->fontFace.empty());
  EXPECT_EQ(record->caption, "确定");

  const Text face = record->fontFace;
  const Pixels drawn = PaintedPushButton(button, 0);
  EXPECT_GT(CaptionPixels(drawn), 10);
  EXPECT_EQ(drawn, FaceWithCaptionIn(button, face.c_str(), record->fontSize));
  EXPECT_NE(drawn, FaceWithCaptionIn(button, face.c_str(), record->fontSize + 4));

  // A new caption is drawn on the next paint.
  SetWindowTextA(button, "取消");
  EXPECT_EQ(record->caption, "取消");
  EXPECT_NE(PaintedPushButton(button, 0), drawn);
  window.reset();
  DeleteObject(nameless);
}

TEST(PushButtonCaption, AButtonWithoutAFontDrawsInSongTi12) {
  // Its DC holds the system font, which the graphics library cannot use:
  // the captured family is empty and the size 0.
  Window window = MakeWindow();
  HWND button = AddButton(window.get(), BS_PUSHBUTTON, "确定", 30, 60, 80, 24);
  SkinAndShow(window.get());
  const skin::ButtonRecord* record = RecordOf(button);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->fontFace, "宋体");
  EXPECT_EQ(record->fontSize, 12);
  EXPECT_EQ(record->fontStyle, 0);
  const Pixels drawn = PaintedPushButton(button, 0);
  EXPECT_GT(CaptionPixels(drawn), 10);
  EXPECT_EQ(drawn, FaceWithCaptionIn(button, "宋体", 12));
}

TEST(ButtonCaption, AFaceThatIsNotInstalledDrawsInTheFaceGdiChose) {
  Window window = MakeWindow();
  HFONT missing = MakeFont(12, "NoSuchFaceAnywhere");
  const struct {
    DWORD type;
    const char* what;
  } kinds[] = {{BS_PUSHBUTTON, "push button"}, {BS_AUTOCHECKBOX, "check box"},
               {BS_AUTORADIOBUTTON, "radio button"}};
  std::vector<HWND> buttons;
  for (int i = 0; i < 3; ++i)
    buttons.push_back(AddButton(window.get(), kinds[i].type, "确定取消", 20, 20 + 40 * i, 100, 24,
                                missing));
  SkinAndShow(window.get());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(kinds[i].what);
    const skin::ButtonRecord* record = RecordOf(buttons[i]);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->fontFace, "NoSuchFaceAnywhere");
    // The caption shows: dark pixels right of any box or ring.
    const Pixels shown = OnScreen(buttons[i]);
    int dark = 0;
    for (int y = 4; y < 20; ++y)
      for (int x = 24; x < 90; ++x) dark += Brightness(shown.at(x, y)) < 150;
    EXPECT_GT(dark, 20);
  }
  window.reset();
  DeleteObject(missing);
}

// A button keeps its last picture and copies it while nothing it is drawn
// from changed: each change below must draw it anew.
TEST(ButtonPictures, AKeptPictureGivesWayToEveryChangeOfLook) {
  Window window = MakeWindow();
  HWND push = AddButton(window.get(), BS_PUSHBUTTON, "确定", 30, 60, 80, 24);
  SkinAndShow(window.get());
  const Pixels first = PaintedPushButton(push, 0);
  ASSERT_EQ(PaintedPushButton(push, 0), first);
  const Pixels hot = PaintedPushButton(push, skin::kStateHot);
  EXPECT_EQ(hot.at(40, 0), kHighlight);

  // Moved to the right half, over the blue: its corner shows the blue.
  SetWindowPos(push, nullptr, 200, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Pixels now = PaintedPushButton(push, 0);
  EXPECT_TRUE(Near(now.at(0, 0), BackgroundOf(push).at(0, 0), 1));
  EXPECT_FALSE(Near(now.at(0, 0), first.at(0, 0), 10));
  SetWindowPos(push, nullptr, 30, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(PaintedPushButton(push, 0), first);

  // A frame rendered from another picture: the new background behind it.
  skin::skinObject()->SetWindowPicture(window.get(),
                                       TwoColourPicture(64, 64, 0xFFC02020, 0xFFC02020), 3);
  skin::skinObject()->RenderFrame(skin::FindWindowIndex(window.get()), true);
  now = PaintedPushButton(push, 0);
  EXPECT_TRUE(Near(now.at(0, 0), BackgroundOf(push).at(0, 0), 1));
  EXPECT_FALSE(Near(now.at(0, 0), first.at(0, 0), 10));
  const Pixels onRed = now;

  // Another text colour: the caption in it.
  skin::SetNumberProp(push, skin::kPropTextColour, RGB(255, 255, 255));
  now = PaintedPushButton(push, 0);
  EXPECT_LT(CaptionPixels(now), CaptionPixels(onRed));
  skin::SetNumberProp(push, skin::kPropTextColour, 0);

  // Another highlight colour: the hot outline in it.
  const skin::Colour highlight = skin::settings().HighlightColor;
  EXPECT_EQ(PaintedPushButton(push, skin::kStateHot).at(40, 0), kHighlight);
  skin::settings().HighlightColor = RGB(20, 20, 220);
  EXPECT_EQ(PaintedPushButton(push, skin::kStateHot).at(40, 0), RGB(20, 20, 220));
  skin::settings().HighlightColor = highlight;
}

TEST(CheckBoxSkin, SetCheckRepaintsAtOnceWithTheTick) {
  Window window = MakeWindow();
  HWND box = AddButton(window.get(), BS_AUTOCHECKBOX, "", 30, 60, 100, 20);
  SkinAndShow(window.get());
  const skin::ButtonRecord* record = RecordOf(box);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, skin::kCheckBox);
  const int b = (20 - 13) / 2;
  const skin::CheckBoxPixels empty = skin::CheckBoxPicture(false);

  Pixels shown = OnScreen(box);
  for (POINT t : kTick)
    EXPECT_EQ(shown.at(t.x, b + t.y), FromArgb(empty[t.y * 13 + t.x])) << t.x << "," << t.y;
  // The box frame is not quite opaque: the background shows a little.
  EXPECT_TRUE(Near(shown.at(0, b + 6), Over(BackgroundOf(box).at(0, b + 6), RGB(3, 3, 3), 230)));

  // No message is processed in between: the repaint is the control's own.
  SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
  shown = OnScreen(box);
  for (POINT t : kTick) EXPECT_EQ(shown.at(t.x, b + t.y), kTickColour) << t.x << "," << t.y;
  EXPECT_EQ(shown.at(0, b + 6), RGB(24, 81, 132));

  SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_EQ(OnScreen(box).at(9, b + 3), FromArgb(empty[3 * 13 + 9]));
  EXPECT_EQ(Alpha(empty[3 * 13 + 9]), 255);

  // A click ticks it (the control's own state change repaints).
  SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(box, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  PumpMessages();
  EXPECT_EQ(OnScreen(box).at(5, b + 9), kTickColour);
}

TEST(RadioButtonSkin, TheCheckedOneHasATealDotAndHotTintsUnderIt) {
  Window window = MakeWindow();
  HWND on = AddButton(window.get(), BS_AUTORADIOBUTTON | WS_GROUP, "", 30, 60, 100, 20);
  HWND off = AddButton(window.get(), BS_AUTORADIOBUTTON, "", 30, 90, 100, 20);
  SendMessageA(on, BM_SETCHECK, BST_CHECKED, 0);
  SkinAndShow(window.get());
  ASSERT_NE(RecordOf(on), nullptr);
  EXPECT_EQ(RecordOf(on)->kind, skin::kRadioButton);
  EXPECT_EQ(RecordOf(on)->checkedAtInstall, 1);
  EXPECT_EQ(RecordOf(off)->checkedAtInstall, 0);

  // c = (20 - 12) / 2 = 4: the dot spans (5, 7) ... (11, 13).
  const Pixels checked = OnScreen(on), unchecked = OnScreen(off);
  const COLORREF rim = checked.at(6, 10), plain = unchecked.at(6, 10);
  EXPECT_GT(GetGValue(rim), GetRValue(rim) + 40);
  EXPECT_GT(GetBValue(rim), GetRValue(rim) + 40);
  EXPECT_TRUE(Near(plain, RGB(GetRValue(plain), GetRValue(plain), GetRValue(plain)), 2));
  // Outside the rings both show the same background.
  EXPECT_EQ(checked.at(30, 10), BackgroundOf(on).at(30, 10));

  // Hot: the highlight tints the disc, under the dot's clear centre too.
  skin::RedrawButtonNow(on, 0, 1);
  const Pixels hot = OnScreen(on);
  EXPECT_GT(GetRValue(hot.at(8, 10)), GetRValue(checked.at(8, 10)));
  skin::RedrawButtonNow(off, 0, 1);
  EXPECT_GT(GetRValue(OnScreen(off).at(6, 7)), GetGValue(OnScreen(off).at(6, 7)));
}

}  // namespace
