// The skinned controls of the skin gallery, used from this separate
// process: the properties the installers leave, the translucent lists and
// the tree's key colour, and real mouse input (SendInput) on headers,
// trackbars, lists and buttons. Every test starts the gallery afresh.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "driver.h"
#include "owners_win.h"
#include "skin_gallery.h"

namespace {

using namespace gallery;

const std::string kScreenshots = KELVANE_SCREENSHOT_DIR;

std::string Shot(const std::string& name) { return kScreenshots + "/" + name + ".png"; }

std::string WindowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path[0] == '\\' ? "Z:" + path : path;
}

int Brightness(std::uint32_t rgb) { return (rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF); }

bool Magenta(std::uint32_t rgb) {
  return (rgb >> 16 & 0xFF) >= 200 && (rgb >> 8 & 0xFF) <= 80 && (rgb & 0xFF) >= 200;
}

int Count(const driver::Image& image, bool (*what)(std::uint32_t)) {
  return static_cast<int>(std::count_if(image.pixels.begin(), image.pixels.end(), what));
}

int Distance(std::uint32_t a, std::uint32_t b) {
  return std::abs(int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF)) +
         std::abs(int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF)) + std::abs(int(a & 0xFF) - int(b & 0xFF));
}

// The pixels where two pictures of one size differ, as positions.
std::vector<POINT> Differences(const driver::Image& a, const driver::Image& b) {
  std::vector<POINT> at;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.At(x, y) != b.At(x, y)) at.push_back(POINT{x, y});
  return at;
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(hwnd, msg, wp, lp, SMTO_ABORTIFHUNG, 5000, &result);
  return static_cast<LRESULT>(result);
}

INT_PTR Prop(HWND hwnd, const char* name) { return reinterpret_cast<INT_PTR>(GetPropA(hwnd, name)); }

class GalleryControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(("Z:" + kScreenshots).c_str(), nullptr);
    // The pointer starts away from where the window will be.
    ASSERT_TRUE(driver::MoveMouse(POINT{5, 5}));
    const std::string exe = WindowsPath(KELVANE_GALLERY_EXE);
    std::string command = "\"" + exe + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info))
        << exe << ": error " << GetLastError();
    UniqueKernelHandle thread(info.hThread);
    process_.reset(info.hProcess);
    WaitForInputIdle(process_.get(), 10000);
    window = driver::WaitTopLevel(info.dwProcessId, kClass, 10000);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(driver::GetText(window), kCaption);
    // Complete once the last control is there and the window has painted.
    ASSERT_TRUE(driver::WaitUntil([&] { return Control(kContainerCheck) != nullptr; }));
    driver::CaptureAsIs(window);
  }

  void TearDown() override {
    if (process_) TerminateProcess(process_.get(), 1);
    if (process_) WaitForSingleObject(process_.get(), 5000);
  }

  HWND Control(int id) const { return driver::Control(window, id); }
  POINT Screen(POINT client) const {
    ClientToScreen(window, &client);
    return client;
  }
  // A control as it is on the screen, once its painting has settled.
  driver::Image Look(HWND control) const {
    Send(control, WM_NULL, 0, 0);
    return driver::CaptureScreen(driver::ScreenRect(control));
  }
  // The same after the control was made to repaint all of itself.
  driver::Image Repainted(HWND control) const {
    RedrawWindow(control, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return Look(control);
  }
  // A point of the gallery's own background, between the first two boxes.
  bool MouseAway() const { return driver::MoveMouse(Screen(POINT{219, 120})); }
  bool MouseOn(HWND control, POINT client) const {
    ClientToScreen(control, &client);
    return driver::MoveMouse(client);
  }
  // A rectangle a control fills in through memory lent in the gallery:
  // the message's wParam, and the rectangle's first bytes as given.
  RECT RemoteRect(HWND control, UINT msg, WPARAM wp, const RECT& initial) const {
    RemoteMemory memory(process_.get(), sizeof(RECT));
    RECT r = initial;
    SIZE_T done = 0;
    if (!memory || !WriteProcessMemory(process_.get(), memory.get(), &r, sizeof r, &done)) return RECT{};
    Send(control, msg, wp, reinterpret_cast<LPARAM>(memory.get()));
    ReadProcessMemory(process_.get(), memory.get(), &r, sizeof r, &done);
    return r;
  }

  UniqueKernelHandle process_;
  HWND window = nullptr;
};

// Which list of the window record a skinned control is registered in;
// empty for a control no installer takes.
std::string ListOf(HWND hwnd, int id) {
  const std::string cls = driver::ClassName(hwnd);
  static const std::map<std::string, std::string> byClass = {
      {"Edit", "edits"},         {"ComboBox", "combos"},        {"ListBox", "scroll lists"},
      {"ComboLBox", "scroll lists"}, {"SysListView32", "scroll lists"}, {"SysTreeView32", "scroll lists"},
      {"msctls_trackbar32", "trackbars"}, {"msctls_progress32", "progress bars"},
      {"msctls_updown32", "up-downs"}, {"SysHeader32", "headers"}, {"Static", "containers"}};
  if (cls == "Button") {
    switch (id) {
      case kRadioType4: case kThreeState5: case kThreeState6: case kGroupType7: case kOwnerDraw:
        return "";
      case kButtonsBox: case kEditsBox: case kListsBox: case kBarsBox:
        return "containers";
      default:
        return "buttons";
    }
  }
  const auto found = byClass.find(cls);
  return found == byClass.end() ? "" : found->second;
}

struct Child {
  HWND hwnd;
  int id;
};

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM lp) {
  reinterpret_cast<std::vector<Child>*>(lp)->push_back(
      Child{hwnd, static_cast<int>(GetWindowLongPtrA(hwnd, GWLP_ID))});
  return TRUE;
}

TEST_F(GalleryControlsTest, EverySkinnedControlCarriesItsRegistration) {
  EXPECT_TRUE(driver::SavePng(driver::Capture(window), Shot("gallery-controls-idle")));
  std::vector<Child> children;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
  // One per class the gallery shows (the drop-down lists of combo boxes
  // are not children of the window).
  std::set<std::string> classes;
  std::set<std::pair<std::string, INT_PTR>> positions;
  std::set<INT_PTR> owners;
  for (const Child& c : children) {
    const std::string cls = driver::ClassName(c.hwnd);
    classes.insert(cls);
    SCOPED_TRACE(cls + " " + std::to_string(c.id));
    std::string list = ListOf(c.hwnd, c.id);
    if (cls == "SysTabControl32") {
      // A flat-colour control keeps its registration apart from the one
      // it gets as a container when it has children (the tab scroller).
      EXPECT_GT(Prop(c.hwnd, "Kj_FuID"), 0);
      EXPECT_GT(Prop(c.hwnd, "Kj_lbID"), 0);
      EXPECT_NE(Prop(c.hwnd, "Kj_hProc"), 0);
      if (GetWindow(c.hwnd, GW_CHILD)) list = "containers";
    }
    if (list.empty()) {
      for (const char* name : {"Hw_FuID", "Hw_lbID", "Hw_hProc"}) EXPECT_EQ(Prop(c.hwnd, name), 0) << name;
      continue;
    }
    EXPECT_GT(Prop(c.hwnd, "Hw_FuID"), 0);
    EXPECT_GT(Prop(c.hwnd, "Hw_lbID"), 0);
    EXPECT_NE(Prop(c.hwnd, "Hw_hProc"), 0);
    owners.insert(Prop(c.hwnd, "Hw_FuID"));
    // Two controls of one list never share a position.
    EXPECT_TRUE(positions.insert({list, Prop(c.hwnd, "Hw_lbID")}).second) << list;
  }
  // Controls inside containers belong to the one skinned window too.
  EXPECT_EQ(owners.size(), 1u);
  for (const char* cls : {"Button", "Edit", "ComboBox", "ComboLBox", "ListBox", "SysListView32", "SysHeader32",
                          "SysTreeView32", "msctls_trackbar32", "msctls_progress32", "msctls_updown32", "Static",
                          "SysTabControl32"})
    EXPECT_EQ(classes.count(cls), 1u) << cls << " missing from the gallery";
}

TEST_F(GalleryControlsTest, TranslucentListsShowNoKeyColourWhenExpandedAndScrolled) {
  HWND list = Control(kListView), tree = Control(kTree);
  EXPECT_EQ(static_cast<COLORREF>(Send(list, LVM_GETTEXTBKCOLOR, 0, 0)), CLR_NONE);
  EXPECT_EQ(static_cast<COLORREF>(Send(tree, TVM_GETBKCOLOR, 0, 0)), RGB(255, 0, 255));

  const auto root = [&](int n) {
    auto item = reinterpret_cast<HTREEITEM>(Send(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    while (n-- > 0) item = reinterpret_cast<HTREEITEM>(Send(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
    return item;
  };
  const auto expanded = [&](HTREEITEM item) {
    return (Send(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  };
  const auto firstVisible = [&] { return Send(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0); };
  const struct {
    const char* step;
    std::function<void()> act;
    std::function<bool()> done;
  } steps[] = {
      {"as opened", [] {}, [] { return true; }},
      {"TVM_EXPAND", [&] { Send(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root(0))); },
       [&] { return expanded(root(0)); }},
      {"double click on a collapsed item",
       [&] {
         // The item's text rectangle: wParam TRUE, the item in the first bytes.
         RECT initial{};
         const HTREEITEM item = root(1);
         std::memcpy(&initial, &item, sizeof item);
         const RECT text = RemoteRect(tree, TVM_GETITEMRECT, TRUE, initial);
         POINT at = Centre(text);
         ClientToScreen(tree, &at);
         driver::ClickScreen(at);
         driver::ClickScreen(at);
       },
       [&] { return expanded(root(1)); }},
      {"wheel", [&] {
         const RECT r = driver::ScreenRect(tree);
         driver::MoveMouse(Centre(r));
         driver::TurnWheel(-2);
       },
       [&] { return firstVisible() != reinterpret_cast<LRESULT>(root(0)); }},
  };
  driver::Image before;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.act();
    ASSERT_TRUE(driver::WaitUntil(s.done));
    driver::Image now;
    // The change shows, and nothing on the screen is the key colour.
    EXPECT_TRUE(driver::WaitUntil([&] {
      now = Look(tree);
      return !(now == before);
    }));
    EXPECT_EQ(Count(now, Magenta), 0);
    before = now;
  }
}

TEST_F(GalleryControlsTest, HeaderDividerHighlightsNoItem) {
  HWND list = Control(kListView);
  HWND header = FindWindowExA(list, nullptr, WC_HEADERA, nullptr);
  ASSERT_NE(header, nullptr);
  RECT client{};
  GetClientRect(header, &client);
  const int y = client.bottom / 2;
  const int first = static_cast<int>(Send(list, LVM_GETCOLUMNWIDTH, 0, 0));
  const int second = static_cast<int>(Send(list, LVM_GETCOLUMNWIDTH, 1, 0));
  ASSERT_GT(first, 20);
  const driver::Image idle = Look(header);

  ASSERT_TRUE(MouseOn(header, POINT{first / 2, y}));
  driver::Image firstHot;
  EXPECT_TRUE(driver::WaitUntil([&] { return !((firstHot = Look(header)) == idle); }))
      << "an item under the mouse is drawn hot";
  // On the divider (within 5 pixels of the edge) no item is hot; a second
  // move there must not bring one back.
  for (int x : {first - 1, first + 2}) {
    SCOPED_TRACE(x);
    ASSERT_TRUE(MouseOn(header, POINT{x, y}));
    EXPECT_TRUE(driver::WaitUntil([&] { return Look(header) == idle; }));
  }
  ASSERT_TRUE(MouseOn(header, POINT{first + second / 2, y}));
  driver::Image secondHot;
  EXPECT_TRUE(driver::WaitUntil([&] {
    secondHot = Look(header);
    return !(secondHot == idle) && !(secondHot == firstHot);
  })) << "the second item is drawn hot, the first not";
  ASSERT_TRUE(MouseAway());
  EXPECT_TRUE(driver::WaitUntil([&] { return Look(header) == idle; }));
}

TEST_F(GalleryControlsTest, TrackbarThumbGrowsUnderTheMouseAndShrinksWhenItLeaves) {
  for (int id : {kTrackTicks, kTrackPlain}) {
    SCOPED_TRACE(id);
    HWND trackbar = Control(id);
    const RECT thumb = RemoteRect(trackbar, TBM_GETTHUMBRECT, 0, RECT{});
    ASSERT_GT(thumb.right, thumb.left);
    const driver::Image idle = Look(trackbar);
    // On the control, away from the thumb.
    RECT client{};
    GetClientRect(trackbar, &client);
    ASSERT_TRUE(MouseOn(trackbar, POINT{thumb.left > client.right / 2 ? 4 : client.right - 4, client.bottom / 2}));
    driver::Image hovered;
    ASSERT_TRUE(driver::WaitUntil([&] { return !((hovered = Look(trackbar)) == idle); }));
    // Only around the thumb, and by a circle's worth of pixels: 11 across
    // instead of 4.
    const std::vector<POINT> changed = Differences(idle, hovered);
    EXPECT_GE(changed.size(), 40u);
    for (const POINT& p : changed) {
      EXPECT_TRUE(p.x >= thumb.left - 8 && p.x < thumb.right + 8) << p.x << ", " << p.y;
      if (!(p.x >= thumb.left - 8 && p.x < thumb.right + 8)) break;
    }
    const auto light = [](std::uint32_t c) { return Brightness(c) > 600; };
    EXPECT_GE(Count(hovered, light) - Count(idle, light), 20) << "the grown thumb is light";
    ASSERT_TRUE(MouseAway());
    EXPECT_TRUE(driver::WaitUntil([&] { return Look(trackbar) == idle; }));
  }
}

TEST_F(GalleryControlsTest, WheelOverTheListViewRepaintsEveryRow) {
  HWND list = Control(kListView);
  const RECT r = driver::ScreenRect(list);
  ASSERT_TRUE(driver::MoveMouse(POINT{(r.left + r.right) / 2, r.bottom - 30}));
  for (int notches : {-1, -3, 2}) {
    SCOPED_TRACE(notches);
    const LRESULT top = Send(list, LVM_GETTOPINDEX, 0, 0);
    driver::TurnWheel(notches);
    ASSERT_TRUE(driver::WaitUntil([&] { return Send(list, LVM_GETTOPINDEX, 0, 0) != top; }));
    const driver::Image scrolled = Look(list);
    EXPECT_TRUE(scrolled == Repainted(list)) << "rows left from before the turn";
  }
}

TEST_F(GalleryControlsTest, PushButtonsDrawTheHotFaceUnderTheMouse) {
  for (int id : {kPush, kDefaultPush, kContainerPush}) {
    SCOPED_TRACE(id);
    HWND button = Control(id);
    RECT client{};
    GetClientRect(button, &client);
    const driver::Image idle = Look(button);
    ASSERT_TRUE(MouseOn(button, Centre(client)));
    // The hot face: drawn at the move, with the highlight colour (black in
    // the gallery) as its full-strength outline.
    driver::Image hot;
    ASSERT_TRUE(driver::WaitUntil([&] { return !((hot = Look(button)) == idle); }));
    const int mid = client.right / 2;
    EXPECT_LT(Brightness(hot.At(mid, 0)), Brightness(idle.At(mid, 0)) - 30);
    if (id == kPush) {
      EXPECT_TRUE(driver::SavePng(driver::CaptureAsIs(window), Shot("gallery-controls-hovered")));
    }
    ASSERT_TRUE(MouseAway());
    EXPECT_TRUE(driver::WaitUntil([&] { return Look(button) == idle; }));
  }
}

TEST_F(GalleryControlsTest, DoubleClickOnAPushButtonIsOneClick) {
  // A double click, then a single click on another button: once that one
  // is counted the double click has been handled whole.
  const struct {
    int doubled, single;
  } cases[] = {{kPush, kDefaultPush}, {kContainerPush, kPush}};
  INT_PTR expected = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doubled);
    const POINT twice = Centre(driver::ScreenRect(Control(c.doubled)));
    driver::ClickScreen(twice);
    driver::ClickScreen(twice);
    ASSERT_TRUE(driver::WaitUntil([&] { return Prop(window, kClicksProp) > expected; }));
    driver::ClickScreen(Centre(driver::ScreenRect(Control(c.single))));
    expected += 2;
    EXPECT_TRUE(driver::WaitUntil([&] { return Prop(window, kClicksProp) >= expected; }));
    EXPECT_EQ(Prop(window, kClicksProp), expected);
    EXPECT_EQ(Prop(window, kDoubleClicksProp), 0);
  }
}

TEST_F(GalleryControlsTest, BmSetCheckRepaintsTheCheckBoxAtOnce) {
  // A plain and an automatic box (checked when opened), and one in the
  // plain container.
  for (int id : {kCheckBox, kAutoCheckBox, kContainerCheck}) {
    SCOPED_TRACE(id);
    HWND box = Control(id);
    RECT client{};
    GetClientRect(box, &client);
    const bool wasChecked = Send(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const driver::Image idle = Look(box);
    Send(box, BM_SETCHECK, wasChecked ? BST_UNCHECKED : BST_CHECKED, 0);
    driver::Image flipped;
    ASSERT_TRUE(driver::WaitUntil([&] { return !((flipped = Look(box)) == idle); }));
    // The skin's boxes: the ticked one framed in RGB(24,81,132), the empty
    // one in near black.
    const std::uint32_t frame = flipped.At(0, client.bottom / 2);
    if (wasChecked) {
      EXPECT_LT(Brightness(frame), 100) << std::hex << frame;
    } else {
      EXPECT_LT(Distance(frame, 0x185184), 30) << std::hex << frame;
    }
    EXPECT_TRUE(flipped == Repainted(box)) << "not the look a full repaint gives";
    Send(box, BM_SETCHECK, wasChecked ? BST_CHECKED : BST_UNCHECKED, 0);
    EXPECT_TRUE(driver::WaitUntil([&] { return Look(box) == idle; }));
  }
}

}  // namespace
