// The client's skinned windows from outside, as a person sees them: their
// numbers in the skin's window table, their pictures on the screen, and a
// title set from another process.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control_ids.h"
#include "deployment.h"
#include "devserver_win.h"
#include "driver.h"
#include "fetch_page.h"

namespace {

using namespace ids;

const std::string kScreenshots = KELVANE_SCREENSHOT_DIR;

std::string Shot(const std::string& name) { return kScreenshots + "/" + name + ".png"; }

INT_PTR WindowIndex(HWND w) { return reinterpret_cast<INT_PTR>(GetPropA(w, "Hw_lbID")); }
INT_PTR OwnerIndex(HWND w) { return reinterpret_cast<INT_PTR>(GetPropA(w, "Hw_FuID")); }

POINT Centre(HWND control) {
  const RECT r = driver::ScreenRect(control);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

int VersionRequests(DevServer& server) {
  int count = 0;
  for (const std::string& raw : server.Requests())
    count += raw.rfind("GET /version.html", 0) == 0;
  return count;
}

int Brightness(std::uint32_t rgb) { return (rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF); }

// How many pixels of the rectangle are nearly white.
int WhitePixels(const driver::Image& image, RECT r) {
  int white = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) white += Brightness(image.At(x, y)) > 660;
  return white;
}

// What every skinned window of the client shows: the corner cut away by
// the rounded region, the dark outer and light inner border line, the icon
// at (9, 5), the white title and the close button's cross at the right.
void ExpectSkinnedFrame(HWND window, const driver::Image& image, const char* what) {
  SCOPED_TRACE(what);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(window, region), ERROR);
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  EXPECT_TRUE(PtInRegion(region, 6, 6));
  DeleteObject(region);
  const int w = image.width, mid = image.height / 2;
  EXPECT_LT(Brightness(image.At(0, mid)), Brightness(image.At(1, mid)));
  EXPECT_LT(Brightness(image.At(w - 1, mid)), Brightness(image.At(w - 2, mid)));
  // The icon: a light sign face somewhere in its 17 x 17 square.
  EXPECT_GT(WhitePixels(image, RECT{9, 5, 26, 22}), 10);
  EXPECT_GT(WhitePixels(image, RECT{29, 8, 120, 24}), 30);
  EXPECT_GT(WhitePixels(image, RECT{w - 40, 2, w - 2, 19}), 8);
}

// The skin picture shows between the left border and the controls: many
// colours, where a window without it has one fill.
int PictureColours(const driver::Image& image) {
  std::vector<std::uint32_t> seen;
  for (int y = image.height / 4; y < image.height * 3 / 4; ++y)
    for (int x = 3; x < 7; ++x) seen.push_back(image.At(x, y));
  std::sort(seen.begin(), seen.end());
  return static_cast<int>(std::unique(seen.begin(), seen.end()) - seen.begin());
}

class SkinnedClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PageHost(kCatalogueServer) != "127.0.0.1")
      GTEST_SKIP() << "the client was built for another deployment";
    CreateDirectoryA(("Z:" + kScreenshots).c_str(), nullptr);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(client.Start());
    main = client.WaitWindow(kMainCaption);
    ASSERT_NE(main, nullptr);
  }

  HWND Item(int id) const { return driver::Control(main, id); }

  DevServer server{PagePort(kCatalogueServer)};
  driver::Client client;
  HWND main = nullptr;
};

TEST_F(SkinnedClientTest, WindowsAreNumberedInOpeningOrderAndRenumberedWhenOneCloses) {
  EXPECT_EQ(WindowIndex(main), 1);
  ASSERT_TRUE(driver::Click(Item(kInitButton)));
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::GetText(Item(kCountLabel)) == "高清12张图"; }));
  ASSERT_TRUE(driver::PickComboItem(Item(kTemplateCombo), 1));
  HWND preview = client.WaitWindow(std::string(kPreviewCaptionPrefix) + "[熊猫举牌]");
  ASSERT_NE(preview, nullptr);
  ASSERT_TRUE(driver::Click(Item(kGenerateButton)));
  HWND result = client.WaitWindow(kResultCaption);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(WindowIndex(preview), 2);
  EXPECT_EQ(WindowIndex(result), 3);

  for (auto [window, name] : {std::pair{main, "skin-main"}, std::pair{preview, "skin-preview"},
                              std::pair{result, "skin-result"}}) {
    const driver::Image image = driver::Capture(window);
    EXPECT_TRUE(driver::SavePng(image, Shot(name)));
    ExpectSkinnedFrame(window, image, name);
    // The result window's pane covers its picture.
    if (window != result) {
      EXPECT_GT(PictureColours(image), 20) << name << ": no skin picture";
    }
  }
  // The main window has a minimise button left of the close button.
  const driver::Image mainImage = driver::Capture(main);
  EXPECT_GT(WhitePixels(mainImage, RECT{419 - 68, 2, 419 - 42, 19}), 5);
  // The others have only the close button there.
  const driver::Image resultImage = driver::Capture(result);
  EXPECT_EQ(WhitePixels(resultImage, RECT{509 - 68, 2, 509 - 42, 19}), 0);

  ASSERT_TRUE(driver::Press(driver::Control(preview, kPreviewCloseLabel), driver::Button::Left));
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(preview); }));
  EXPECT_EQ(WindowIndex(main), 1);
  EXPECT_EQ(WindowIndex(result), 2);
}

TEST_F(SkinnedClientTest, ATitleSetFromOutsideIsDrawnAtOnce) {
  const RECT title{29, 8, 200, 24};
  const driver::Image before = driver::Capture(main);
  const int whiteBefore = WhitePixels(before, title);
  // Longer: the new title reaches further right than the old one did.
  // (SetWindowText sends nothing to another process's window.)
  ASSERT_TRUE(driver::SetText(main, " 在线举牌照 —— 新的标题文字"));
  // Nothing asks for a repaint; the client's drawing reaches the screen
  // once its window-system output is flushed.
  driver::Image after;
  EXPECT_TRUE(driver::WaitUntil(
      [&] {
        after = driver::CaptureAsIs(main);
        return WhitePixels(after, title) > whiteBefore + 20;
      },
      2000));
  EXPECT_TRUE(driver::SavePng(after, Shot("skin-main-retitled")));
}

TEST_F(SkinnedClientTest, MainWindowControlsAreSkinnedInCreationOrder) {
  const struct {
    int id;
    INT_PTR position;
  } buttons[] = {{kInitButton, 1}, {kGenerateButton, 2}, {kOpenResultButton, 3},
                 {kUpdateButton, 4}, {kFeedbackButton, 5}},
    edits[] = {{kCatalogueEdit, 1}, {kLineEdit1, 2}, {kLineEdit2, 3}, {kLineEdit3, 4},
               {kLineEdit4, 5}},
    containers[] = {{kGroupBasic, 1}, {kGroupGenerate, 2}, {kGroupUpdate, 3}},
    combos[] = {{kTemplateCombo, 1}};
  auto expect = [&](const auto& rows, const char* what) {
    for (const auto& row : rows) {
      HWND control = Item(row.id);
      ASSERT_NE(control, nullptr) << what << " " << row.id;
      EXPECT_EQ(WindowIndex(control), row.position) << what << " " << row.id;
      EXPECT_EQ(OwnerIndex(control), 1) << what << " " << row.id;
      EXPECT_NE(GetPropA(control, "Hw_hProc"), nullptr) << what << " " << row.id;
    }
  };
  expect(buttons, "button");
  expect(edits, "edit");
  expect(containers, "group box");
  expect(combos, "combo box");
  // Push buttons ask their parent to draw them.
  for (const auto& row : buttons)
    EXPECT_EQ(GetWindowLongPtrA(Item(row.id), GWL_STYLE) & 0xF, BS_OWNERDRAW) << row.id;

  // "自动更新" fits its 56-pixel button: four glyphs of 12 or 13 pixels,
  // centred, reach to within 6 pixels of either edge (three would leave 10).
  const driver::Image update = driver::Capture(Item(kUpdateButton));
  ASSERT_EQ(update.width, 56);
  int first = update.width, last = -1;
  for (int y = 8; y < update.height - 8; ++y)
    for (int x = 3; x < update.width - 3; ++x)
      if (Brightness(update.At(x, y)) < 300) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  EXPECT_LE(first, 6);
  EXPECT_GE(last, update.width - 7) << "the last glyph of the caption is missing";
}

TEST_F(SkinnedClientTest, RealMouseHoverDoubleClickFocusAndDropDown) {
  HWND init = Item(kInitButton);
  const driver::Image idle = driver::Capture(init);
  ASSERT_TRUE(driver::MoveMouse(Centre(init)));
  driver::Image hot;
  EXPECT_TRUE(driver::WaitUntil([&] { return !((hot = driver::CaptureAsIs(init)) == idle); }, 1000))
      << "hovering draws the hot face at once";
  EXPECT_TRUE(driver::SavePng(driver::Capture(main), Shot("skin-main-init-hovered")));
  ASSERT_TRUE(driver::MoveMouse(POINT{Centre(main).x, driver::ScreenRect(main).bottom - 5}));
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::CaptureAsIs(init) == idle; }, 1000))
      << "leaving draws the normal face";

  // A double click is one click: one version request, not two.
  const POINT at = Centre(init);
  driver::ClickScreen(at);
  driver::ClickScreen(at);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::GetText(Item(kCountLabel)) == "高清12张图"; }));
  Sleep(300);  // a second request would have come by now
  EXPECT_EQ(VersionRequests(server), 1);

  // An edit focused by a click shows its focus frame, then the drop-down
  // list opened.
  HWND edit = Item(kLineEdit2);
  ASSERT_TRUE(driver::MoveMouse(POINT{Centre(main).x, driver::ScreenRect(main).bottom - 5}));
  const driver::Image unfocused = driver::Capture(edit);
  driver::ClickScreen(Centre(edit));
  EXPECT_TRUE(driver::WaitUntil([&] { return !(driver::CaptureAsIs(edit) == unfocused); }, 1000));
  EXPECT_TRUE(driver::SavePng(driver::Capture(main), Shot("skin-main-edit-focused")));
  driver::ClickScreen(Centre(Item(kTemplateCombo)));
  HWND list = nullptr;
  EXPECT_TRUE(driver::WaitUntil([&] {
    list = FindWindowA("ComboLBox", nullptr);
    return list && IsWindowVisible(list);
  }));
  const RECT m = driver::ScreenRect(main), l = list ? driver::ScreenRect(list) : m;
  EXPECT_TRUE(driver::SavePng(
      driver::CaptureScreen(RECT{m.left, m.top, std::max(m.right, l.right), std::max(m.bottom, l.bottom)}),
      Shot("skin-main-dropdown-open")));
  driver::PressKey(VK_ESCAPE);
}

}  // namespace
