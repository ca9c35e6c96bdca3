// The main job end to end against the real deployment server: kelvane.exe
// driven with real input against kelvane-server (the native build's, which
// cmake/with-kelvane-server.sh runs on the client's port around this
// test). What the panes show is compared with the server's own pictures.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "control_ids.h"
#include "deployment.h"
#include "driver.h"
#include "fetch_page.h"
#include "http_request.h"
#include "picture_request.h"
#include "text.h"

namespace {

using namespace ids;

std::string Shot(const std::string& name) { return std::string(KELVANE_SCREENSHOT_DIR) + "/" + name + ".png"; }

std::string Get(const std::string& url) {
  const Bytes body = HttpRequest(url);
  return std::string(body.begin(), body.end());
}

bool ReadWholeFile(const std::string& path, std::string& content) {
  content.clear();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char block[65536];
  for (DWORD read = 0; ReadFile(file, block, sizeof block, &read, nullptr) && read > 0;) content.append(block, read);
  CloseHandle(file);
  return true;
}

// Where two pictures of one size differ: a few dozen points spread over
// all of them (on a placard, its lines).
std::vector<POINT> Differences(const driver::Image& a, const driver::Image& b) {
  std::vector<POINT> all;
  if (a.width != b.width || a.height != b.height) return all;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.At(x, y) != b.At(x, y)) all.push_back(POINT{x, y});
  std::vector<POINT> some;
  for (size_t i = 0; i < all.size(); i += all.size() / 48 + 1) some.push_back(all[i]);
  return some;
}

// Waits until the pane shows the picture's first frame (an animation comes
// back to it every round), also at the given points.
bool PaneShows(HWND pane, const std::string& picture, const std::vector<POINT>& decisive = {}) {
  const driver::Image expected = driver::DecodePicture(picture);
  return expected.width > 0 &&
         driver::WaitUntil([&] { return driver::ShowsCentred(driver::Capture(pane), expected, decisive); }, 10000);
}

TEST(DeploymentTest, TheMainJobAgainstKelvaneServer) {
  const std::string server = KELVANE_SERVER_EXE;
  if (GetFileAttributesA(driver::WindowsPath(server).c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "no kelvane-server at " << server << " (scripts/test.sh builds it in build/native first)";
  for (const char* address : {kCatalogueServer, kRenderService, kVersionPageUrl}) {
    if (PageHost(address) != "127.0.0.1" || PagePort(address) != PagePort(kCatalogueServer))
      GTEST_SKIP() << "the client was built for another deployment: " << address;
  }
  const std::string base = kCatalogueServer;
  ASSERT_NE(Get(base + "/version.html").find("kelvane"), std::string::npos)
      << "kelvane-server does not answer at " << base;
  CreateDirectoryA(driver::WindowsPath(KELVANE_SCREENSHOT_DIR).c_str(), nullptr);

  driver::Client client;
  ASSERT_TRUE(client.Start());
  HWND main = client.WaitWindow(kMainCaption);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(driver::ClickControl(driver::Control(main, kInitButton)));
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::GetText(driver::Control(main, kCountLabel)) == "高清12张图"; }, 20000))
      << driver::GetText(driver::Control(main, kCountLabel));

  const std::vector<std::string> items = driver::ComboItems(driver::Control(main, kTemplateCombo));
  ASSERT_EQ(items.size(), 13u);

  // Picked with the keyboard, the second template shows its own sample.
  ASSERT_TRUE(driver::PickComboItemByKeyboard(driver::Control(main, kTemplateCombo), 2));
  HWND second = client.WaitWindow(kPreviewCaptionPrefix + items[2]);
  ASSERT_NE(second, nullptr) << items[2];
  EXPECT_TRUE(PaneShows(driver::Control(second, kPreviewBrowser), Get(base + "/preview/2.gif")));
  ASSERT_TRUE(driver::Press(driver::Control(second, kPreviewCloseLabel), driver::Button::Left));
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(second); }));

  // The first, with the mouse: its preview is the server's sample placard.
  const std::string title = items[1];
  ASSERT_TRUE(driver::PickComboItem(driver::Control(main, kTemplateCombo), 1));
  HWND preview = client.WaitWindow(kPreviewCaptionPrefix + title);
  ASSERT_NE(preview, nullptr) << title;
  const std::string sample = Get(base + "/preview/1.gif");
  ASSERT_EQ(sample.rfind("GIF8", 0), 0u);
  EXPECT_TRUE(PaneShows(driver::Control(preview, kPreviewBrowser), sample));
  EXPECT_TRUE(driver::SaveScreenshot(preview, Shot("deployment_preview")));

  const std::vector<std::string> lines = {"甲乙", "a b", "x/y", "1.5-2"};
  const int edits[] = {kLineEdit1, kLineEdit2, kLineEdit3, kLineEdit4};
  for (int i = 0; i < 4; ++i)
    ASSERT_NE(driver::TypeText(driver::Control(main, edits[i]), lines[static_cast<size_t>(i)]), driver::Typed::Failed);
  ASSERT_TRUE(driver::ClickControl(driver::Control(main, kGenerateButton)));
  HWND result = client.WaitWindow(kResultCaption, 20000);
  ASSERT_NE(result, nullptr);

  // The server's picture for the same job (rendered once, then cached).
  Text asked[4];
  for (int i = 0; i < 4; ++i) asked[i] = lines[static_cast<size_t>(i)];
  const Bytes reply = HttpRequest(PictureRequestAddress(kRenderService, "1", asked), 1);
  const std::string path = PicturePathOf(TextOf(reply));
  ASSERT_EQ(path.rfind("/pic/", 0), 0u) << TextOf(reply);
  const std::string placard = Get(base + path);
  ASSERT_EQ(placard.rfind("GIF8", 0), 0u);
  // Decisive: where the placard differs from the template's sample.
  const std::vector<POINT> lettering = Differences(driver::DecodePicture(placard), driver::DecodePicture(sample));
  EXPECT_GT(lettering.size(), 20u);
  EXPECT_TRUE(PaneShows(driver::Control(result, kResultBrowser), placard, lettering));
  EXPECT_TRUE(driver::SaveScreenshot(result, Shot("deployment_result")));

  // Saved with a right click on the picture and the menu's one item.
  ASSERT_TRUE(driver::ClickControl(driver::Control(result, kResultPictureLabel), driver::Button::Right));
  HWND popup = client.WaitPopupMenu();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(driver::MenuShows(popup, {"保存图片"}));
  ASSERT_TRUE(driver::ChooseMenuItem(popup, 0));
  HWND box = client.WaitMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(driver::ReadMessageBox(box).style, 64);
  ASSERT_TRUE(driver::ClickControl(GetDlgItem(box, IDOK)));
  std::string saved;
  ASSERT_TRUE(ReadWholeFile(client.FileInDirectory(title + ".gif"), saved));
  EXPECT_TRUE(saved == placard) << saved.size() << " bytes saved, " << placard.size() << " served";
}

}  // namespace
