// main_job: the client's main job done as a person does it, with real
// mouse clicks and key presses, against whatever deployment the client was
// built for. Never shipped.
//
//   main_job --shots DIR --placard FILE [--template N] [--lines L1 L2 L3 L4]
//
// Starts kelvane.exe of this build from a fresh program directory, presses
// 初始化, waits for the catalogue, picks template N (1 = the first), waits
// for the preview's picture, types the four lines, presses 生成, waits for
// the placard, right-clicks it, chooses 保存图片 and answers the message.
// Each step prints one line and leaves a screenshot in DIR; the saved
// placard is copied to FILE. A failed step is named, and the exit is 1.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "control_ids.h"
#include "driver.h"
#include "text.h"

namespace {

using namespace ids;

struct Options {
  std::string shots, placard;
  int templateItem = 1;
  std::vector<std::string> lines = {"Morvane网络", "举牌照演示", "四行文字", "一次做成"};
};

// One line of output; the text is GBK, the terminal reads UTF-8.
void Say(const std::string& gbk) {
  std::fputs(GbkToUtf8(gbk + "\n").c_str(), stdout);
  std::fflush(stdout);
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--shots" && i + 1 < argc) {
      o.shots = argv[++i];
    } else if (flag == "--placard" && i + 1 < argc) {
      o.placard = argv[++i];
    } else if (flag == "--template" && i + 1 < argc) {
      o.templateItem = std::atoi(argv[++i]);
    } else if (flag == "--lines" && i + 4 < argc) {
      for (int k = 0; k < 4; ++k) o.lines[static_cast<size_t>(k)] = argv[++i];
    } else {
      return false;
    }
  }
  return !o.shots.empty() && !o.placard.empty() && o.templateItem >= 1;
}

// Waits until the pane shows a picture: ink taller than the one line of a
// notice, and still for a moment (an animation's frames differ, but its
// extent does not).
bool WaitForPicture(HWND pane, DWORD timeoutMs, std::string& why) {
  RECT last{};
  int same = 0;
  const bool shown = driver::WaitUntil(
      [&] {
        const RECT ink = driver::InkBounds(driver::CaptureAsIs(pane));
        same = EqualRect(&ink, &last) ? same + 1 : 0;
        last = ink;
        return ink.bottom - ink.top > 40 && ink.right - ink.left > 40 && same >= 2;
      },
      timeoutMs);
  if (!shown) {
    why = last.bottom > last.top ? "the pane shows a notice, not a picture" : "the pane stays empty";
  }
  return shown;
}

class Walk {
 public:
  explicit Walk(const Options& o) : o_(o) {}

  int Run() {
    HWND main = nullptr, preview = nullptr, result = nullptr, box = nullptr;
    std::string title;
    const bool done =
        Step("start the client", "1-main", [&](std::string& why) {
          if (!client_.Start()) return why = "kelvane.exe did not start", false;
          main = client_.WaitWindow(kMainCaption);
          shot_ = main;
          return main != nullptr || (why = "no main window", false);
        }) &&
        Step("press 初始化, wait for the catalogue", "2-catalogue", [&](std::string& why) {
          if (!driver::ClickControl(driver::Control(main, kInitButton)))
            return why = "the button cannot be clicked", false;
          std::string count;
          const bool loaded = driver::WaitUntil([&] {
            count = driver::GetText(driver::Control(main, kCountLabel));
            return count.rfind("高清", 0) == 0 && count != "高清0张图";
          }, 20000);
          if (!loaded) return why = "the count label says \"" + count + "\"", false;
          Say("main-job:   " + count);
          return true;
        }) &&
        Step("pick a template, wait for its preview", "3-preview", [&](std::string& why) {
          HWND combo = driver::Control(main, kTemplateCombo);
          const std::vector<std::string> items = driver::ComboItems(combo);
          if (o_.templateItem >= static_cast<int>(items.size()))
            return why = "the list has no item " + std::to_string(o_.templateItem), false;
          title = items[static_cast<size_t>(o_.templateItem)];
          if (!driver::PickComboItem(combo, o_.templateItem)) return why = "the pick was not taken", false;
          preview = client_.WaitWindow(kPreviewCaptionPrefix + title);
          if (!preview) return why = "no preview window for " + title, false;
          Say("main-job:   " + title);
          shot_ = preview;
          return WaitForPicture(driver::Control(preview, kPreviewBrowser), 15000, why);
        }) &&
        Step("type the four lines", "4-lines", [&](std::string& why) {
          shot_ = main;
          const int edits[] = {kLineEdit1, kLineEdit2, kLineEdit3, kLineEdit4};
          for (int k = 0; k < 4; ++k) {
            const std::string& line = o_.lines[static_cast<size_t>(k)];
            const driver::Typed typed = driver::TypeText(driver::Control(main, edits[k]), line);
            if (typed == driver::Typed::Failed)
              return why = "line " + std::to_string(k + 1) + " would not take \"" + line + "\"", false;
            Say("main-job:   " + line + (typed == driver::Typed::ByKeys ? "  (typed)"
                                                                         : "  (set: typed Chinese does not reach an A edit control under Wine)"));
          }
          return true;
        }) &&
        Step("press 生成, wait for the placard", "5-result", [&](std::string& why) {
          if (!driver::ClickControl(driver::Control(main, kGenerateButton)))
            return why = "the button cannot be clicked", false;
          result = client_.WaitWindow(kResultCaption, 20000);
          if (!result) return why = "no result window", false;
          shot_ = result;
          return WaitForPicture(driver::Control(result, kResultBrowser), 20000, why);
        }) &&
        Step("right-click the placard, choose 保存图片", "6-saved", [&](std::string& why) {
          if (!driver::ClickControl(driver::Control(result, kResultPictureLabel), driver::Button::Right))
            return why = "the picture cannot be clicked", false;
          HWND popup = client_.WaitPopupMenu();
          if (!popup) return why = "no menu", false;
          if (!driver::MenuShows(popup, {"保存图片"})) return why = "the menu is not the one item 保存图片", false;
          const RECT r = driver::ScreenRect(popup);
          driver::ClickScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
          box = client_.WaitMessageBox();
          if (!box) return why = "no message", false;
          shot_ = box;
          const driver::MessageBoxInfo info = driver::ReadMessageBox(box);
          if (info.style != 64) return why = "the message says \"" + info.text + "\"", false;
          Say("main-job:   " + info.title + " " + info.text);
          return true;
        }) &&
        Step("answer the message, keep the placard", nullptr, [&](std::string& why) {
          if (!driver::ClickControl(GetDlgItem(box, IDOK))) return why = "OK cannot be clicked", false;
          if (!driver::WaitUntil([&] { return !IsWindow(box); })) return why = "the message stays", false;
          const std::string saved = client_.FileInDirectory(title + ".gif");
          if (!CopyFileA(saved.c_str(), driver::WindowsPath(o_.placard).c_str(), FALSE))
            return why = "no " + title + ".gif beside kelvane.exe", false;
          Say("main-job:   " + title + ".gif -> " + o_.placard);
          return true;
        });
    return done ? 0 : 1;
  }

 private:
  // Runs one step; its screenshot (of the window it names in shot_) after.
  bool Step(const char* name, const char* shotName, const std::function<bool(std::string&)>& body) {
    ++number_;
    const ULONGLONG start = GetTickCount64();
    std::string why;
    const bool ok = body(why);
    if (ok && shotName && shot_) {
      const std::string path = o_.shots + "/" + shotName + ".png";
      if (!driver::SaveScreenshot(shot_, path)) Say("main-job:   (no screenshot " + path + ")");
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", (GetTickCount64() - start) / 1000.0);
    if (ok) {
      Say("main-job: " + std::to_string(number_) + ". " + name + ": ok (" + seconds + ")");
    } else {
      Say("main-job: step " + std::to_string(number_) + " (" + name + ") failed: " + why);
    }
    return ok;
  }

  const Options& o_;
  driver::Client client_;
  HWND shot_ = nullptr;
  int number_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: main_job --shots DIR --placard FILE [--template N] [--lines L1 L2 L3 L4]\n");
    return 2;
  }
  return Walk(options).Run();
}
