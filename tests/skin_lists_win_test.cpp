// List, tree and other scrollable control skins on real windows of the
// test's own process: the flat frame of bordered controls, items drawn
// over the veil, no key colour on screen, repaints after scrolling, the
// procedure's rows, empty controls, and what a thousand cycles leave behind.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "background_win.h"
#include "control_procs_win.h"
#include "control_support_win.h"
#include "drawing_win.h"
#include "graphics_win.h"
#include "header_win.h"
#include "scroll_list_win.h"
#include "skin_object_win.h"
#include "skin_test_support_win.h"
#include "window_table_win.h"

namespace {

using namespace skin_test;
using skin::Windows;

constexpr char kClass[] = "SkinListTestWindow";
constexpr DWORD kMainStyle = WS_POPUP | WS_MINIMIZEBOX;
// The skin picture's two halves, stretched over the client area; the
// controls stand in the left half.
constexpr skin::Argb kLeftArgb = 0xFF008000, kRightArgb = 0xFF0000A0;
constexpr COLORREF kLeft = RGB(0, 128, 0);
constexpr COLORREF kHighlight = RGB(255, 0, 0);
constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr int kVeilAlpha = 50;

skin::SkinObject& Skins() { return *skin::skinObject(); }

SKIN_TEST_ENGINE(kClass, DefWindowProcA,
                 ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_DATE_CLASSES |
                     ICC_INTERNET_CLASSES);

bool Near(COLORREF a, COLORREF b, int tolerance = 3) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
         std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}
// The colour under a white veil of that opacity.
COLORREF Veiled(COLORREF c, int alpha = kVeilAlpha) {
  auto mix = [alpha](int v) { return v + (255 - v) * alpha / 255; };
  return RGB(mix(GetRValue(c)), mix(GetGValue(c)), mix(GetBValue(c)));
}
bool Reddish(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 110 && GetBValue(c) < 110; }

// A picture of pixels, copied out of a DC.
struct Picture {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool operator==(const Picture& o) const {
    return width == o.width && height == o.height && pixels == o.pixels;
  }
  int Count(COLORREF c) const {
    int n = 0;
    for (COLORREF p : pixels) n += p == c;
    return n;
  }
};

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

Picture CopyOut(HDC source, int x, int y, int w, int h, const std::string& name) {
  Picture picture;
  skin::Canvas canvas;
  if (!canvas.Create(w, h)) return picture;
  BitBlt(canvas.dc(), 0, 0, w, h, source, x, y, SRCCOPY);
  GdiFlush();
  if (!name.empty()) SavePng(canvas, name);
  picture.width = w;
  picture.height = h;
  const auto* bits = static_cast<const DWORD*>(canvas.bits());
  for (int i = 0; i < w * h; ++i)
    picture.pixels.push_back(RGB((bits[i] >> 16) & 0xFF, (bits[i] >> 8) & 0xFF, bits[i] & 0xFF));
  return picture;
}

// The whole control as its window DC holds it.
Picture Capture(HWND control, const std::string& name = "") {
  RECT r{};
  GetWindowRect(control, &r);
  HDC dc = GetWindowDC(control);
  Picture picture = CopyOut(dc, 0, 0, r.right - r.left, r.bottom - r.top, name);
  ReleaseDC(control, dc);
  return picture;
}

// The control's rectangle as the screen shows it.
Picture CaptureScreen(HWND control, const std::string& name = "") {
  PumpMessages();
  Sleep(50);
  PumpMessages();
  RECT r{};
  GetWindowRect(control, &r);
  HDC screen = GetDC(nullptr);
  Picture picture = CopyOut(screen, r.left, r.top, r.right - r.left, r.bottom - r.top, name);
  ReleaseDC(nullptr, screen);
  return picture;
}

HWND Child(HWND parent, const char* cls, DWORD style, int x, int y, int w, int h,
           DWORD exStyle = 0) {
  return CreateWindowExA(exStyle, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                         nullptr, GetModuleHandleA(nullptr), nullptr);
}

// The same picture turned a quarter: top and bottom halves.
Bytes TopBottomPicture() {
  gfx::Bitmap bitmap(64, 64);
  {
    gfx::Graphics g = gfx::Graphics::FromImage(bitmap);
    g.FillRectangle(gfx::SolidBrush(kLeftArgb), skin::RectF{0, 0, 64, 32});
    g.FillRectangle(gfx::SolidBrush(kRightArgb), skin::RectF{0, 32, 64, 32});
  }
  return bitmap.SavePng();
}

// A shown skinned window over the picture (the two-colour one by default).
// Its children are made first, by `children`, so that the installers take
// them.
template <typename F>
Window SkinnedWindow(F children, int veilAlpha = kVeilAlpha, Bytes picture = {}) {
  if (picture.empty()) picture = TwoColourPicture(64, 64, kLeftArgb, kRightArgb);
  Skins().SetSkinPicture(std::nullopt, picture, skin::Colour{0}, static_cast<int>(kHighlight), 3);
  if (veilAlpha)
    Skins().SetControlOptions(1, veilAlpha);
  else
    Skins().SetControlOptions(1);
  Window w(CreateWindowExA(0, kClass, "列表", kMainStyle, 100, 100, 600, 420, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr));
  children(w.get());
  Skins().SkinWindow(w.get());
  SetWindowPos(w.get(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  UpdateWindow(w.get());
  PumpMessages();
  return w;
}

void Repaint(HWND control) {
  RedrawWindow(control, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpMessages();
}

skin::ScrollListRecord& ListRecord(HWND control) {
  return *skin::FindControl<skin::ScrollListRecord>(control).record;
}

// Whether a list view's header shows on screen what the skin draws for it.
bool HeaderShown(HWND view) {
  HWND header = reinterpret_cast<HWND>(SendMessageA(view, LVM_GETHEADER, 0, 0));
  const auto ref = skin::FindControl<skin::HeaderRecord>(header);
  RECT r{};
  skin::Canvas own;
  if (!ref || !GetClientRect(header, &r) || !own.Create(r.right, r.bottom)) return false;
  skin::PaintHeader(ref.windowIndex, ref.position, own.dc());
  HDC dc = GetDC(header);
  const Picture shown = CopyOut(dc, 0, 0, r.right, r.bottom, "");
  ReleaseDC(header, dc);
  return shown == CopyOut(own.dc(), 0, 0, r.right, r.bottom, "");
}

void FillListBox(HWND list, int rows) {
  for (int i = 0; i < rows; ++i)
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("项目 " + std::to_string(i)).c_str()));
}

void FillReport(HWND view, int rows) {
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 150;
  column.pszText = const_cast<char*>("名称");
  SendMessageA(view, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < rows; ++i) {
    std::string text = "行 " + std::to_string(i) + " ████";
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = text.data();
    SendMessageA(view, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
}

// Eight nodes of ten children each, all collapsed.
std::vector<HTREEITEM> FillTree(HWND tree) {
  std::vector<HTREEITEM> roots;
  for (int i = 0; i < 8; ++i) {
    std::string text = "节点 " + std::to_string(i);
    TVINSERTSTRUCTA insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = text.data();
    HTREEITEM root = reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    for (int j = 0; j < 10; ++j) {
      std::string leaf = "叶 " + std::to_string(i) + "." + std::to_string(j);
      insert.hParent = root;
      insert.item.pszText = leaf.data();
      SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
    }
    roots.push_back(root);
  }
  return roots;
}

constexpr DWORD kTreeStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;

// ---------------------------------------------------------------------------

TEST(ListSkin, EveryControlOfTheListClassesIsSubclassedWithItsProperties) {
  std::vector<HWND> controls;
  HWND combo = nullptr, sorted = nullptr;
  Window w = SkinnedWindow([&](HWND p) {
    controls.push_back(Child(p, "ListBox", WS_BORDER | WS_VSCROLL, 20, 40, 100, 80));
    controls.push_back(Child(p, WC_LISTVIEWA, LVS_REPORT, 130, 40, 100, 80));
    controls.push_back(Child(p, WC_TREEVIEWA, kTreeStyle, 240, 40, 100, 80));
    controls.push_back(Child(p, WC_IPADDRESSA, 0, 20, 130, 140, 22));
    controls.push_back(Child(p, DATETIMEPICK_CLASSA, 0, 170, 130, 140, 22));
    combo = Child(p, "ComboBox", CBS_SIMPLE, 20, 160, 120, 100);
    // Style bit 0x10 keeps a list view out of the list skin.
    sorted = Child(p, WC_LISTVIEWA, LVS_REPORT | LVS_SORTASCENDING, 350, 40, 100, 80);
  });
  HWND comboList = FindWindowExA(combo, nullptr, "ComboLBox", nullptr);
  ASSERT_NE(comboList, nullptr);
  controls.push_back(comboList);
  const INT_PTR index = skin::NumberProp(w.get(), skin::kPropIndex);
  ASSERT_GE(index, 1);
  std::vector<INT_PTR> positions;
  for (HWND c : controls) {
    SCOPED_TRACE(skin::ClassNameOf(c));
    EXPECT_EQ(skin::NumberProp(c, skin::kPropOwnerIndex), index);
    const INT_PTR position = skin::NumberProp(c, skin::kPropIndex);
    EXPECT_GE(position, 1);
    positions.push_back(position);
    const auto previous = reinterpret_cast<WNDPROC>(GetPropA(c, skin::kPropOldProc));
    EXPECT_NE(previous, nullptr);
    EXPECT_NE(previous, skin::ScrollListProc);
    EXPECT_EQ(GetWindowLongPtrA(c, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(skin::ScrollListProc));
    EXPECT_EQ(Windows().At(static_cast<int>(index))->lists.At(static_cast<int>(position))->window,
              c);
  }
  std::sort(positions.begin(), positions.end());
  EXPECT_EQ(std::unique(positions.begin(), positions.end()), positions.end());
  EXPECT_EQ(GetPropA(sorted, skin::kPropOldProc), nullptr);
}

TEST(ListSkin, ReportListViewDrawsItsTextWithoutBackground) {
  HWND view = nullptr;
  Window w = SkinnedWindow([&](HWND p) {
    view = Child(p, WC_LISTVIEWA, LVS_REPORT, 20, 40, 220, 200, WS_EX_CLIENTEDGE);
    FillReport(view, 200);
  });
  ASSERT_NE(FindWindowExA(view, nullptr, WC_HEADERA, nullptr), nullptr);
  EXPECT_EQ(SendMessageA(view, LVM_GETITEMCOUNT, 0, 0), 200);
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(view, LVM_GETTEXTBKCOLOR, 0, 0)), CLR_NONE);
  Repaint(w.get());
  const Picture p = Capture(view, "lists-report");
  // Right of the column, below the header: the veiled skin, no window white.
  EXPECT_TRUE(Near(p.At(200, 150), Veiled(kLeft))) << std::hex << p.At(200, 150);
}

// The colour under black of that opacity.
COLORREF Darkened(COLORREF c, int alpha) {
  auto mix = [alpha](int v) { return v * (255 - alpha) / 255; };
  return RGB(mix(GetRValue(c)), mix(GetGValue(c)), mix(GetBValue(c)));
}

struct FrameCase {
  const char* name;
  DWORD style, exStyle;
  bool framed;
  int ring;  // pixels between the window edge and the client area
};

TEST(ListSkin, OnlyBorderedListsGetTheFlatFrame) {
  const FrameCase cases[] = {
      {"border", WS_BORDER, 0, true, 1},
      {"client-edge", 0, WS_EX_CLIENTEDGE, true, 2},
      {"none", 0, 0, false, 0},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND list = nullptr;
    Window w = SkinnedWindow([&](HWND p) {
      list = Child(p, "ListBox", c.style | LBS_NOINTEGRALHEIGHT, 20, 40, 120, 150, c.exStyle);
      FillListBox(list, 3);
    });
    Repaint(w.get());
    const Picture p = Capture(list, std::string("lists-frame-") + c.name);
    const int y = 120;  // below the three items
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_EQ(client.right, 120 - 2 * c.ring);
    if (c.framed) {
      // Black at alpha 90 over the veiled skin, on all four sides.
      const COLORREF border = Darkened(Veiled(kLeft), 90);
      EXPECT_TRUE(Near(p.At(0, y), border)) << std::hex << p.At(0, y);
      EXPECT_TRUE(Near(p.At(p.width - 1, y), border)) << std::hex << p.At(p.width - 1, y);
      EXPECT_TRUE(Near(p.At(60, 0), border)) << std::hex << p.At(60, 0);
      EXPECT_TRUE(Near(p.At(60, p.height - 1), border)) << std::hex << p.At(60, p.height - 1);
      // No system 3-D border inside the flat one: the rest of the ring is
      // veiled skin.
      for (int x = 1; x < c.ring; ++x)
        EXPECT_TRUE(Near(p.At(x, y), Veiled(kLeft))) << x << " " << std::hex << p.At(x, y);
    } else {
      // The edge is the list's own paint, like the pixels beside it.
      EXPECT_EQ(p.At(0, y), p.At(4, y));
      EXPECT_EQ(p.At(60, 0), p.At(60, 4));
      EXPECT_FALSE(Near(p.At(0, y), Darkened(Veiled(kLeft), 90), 20));
    }
  }
}

TEST(ListSkin, FrameFollowsHoverAndFocus) {
  HWND list = nullptr, other = nullptr;
  Window w = SkinnedWindow([&](HWND p) {
    list = Child(p, "ListBox", LBS_NOINTEGRALHEIGHT, 20, 40, 120, 150, WS_EX_CLIENTEDGE);
    other = Child(p, "BUTTON", BS_PUSHBUTTON, 200, 40, 60, 24);
  });
  Repaint(w.get());
  skin::WindowRecord& window = *Windows().At(skin::IndexFromWindow(w.get()));
  const int position = static_cast<int>(skin::NumberProp(list, skin::kPropIndex));
  // A button with the same position number was drawn hot last.
  window.hotControl = position;
  window.hotControlKind = skin::kHoverButton;
  SendMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(ListRecord(list).hot, 1);
  EXPECT_EQ(window.hotControlKind, skin::kHoverList);
  EXPECT_EQ(window.hotControl, position);
  Picture p = Capture(list, "lists-hot");
  // Two pixels wide, inside the outer line.
  EXPECT_TRUE(Reddish(p.At(1, 100))) << std::hex << p.At(1, 100);
  EXPECT_TRUE(Reddish(p.At(0, 100))) << std::hex << p.At(0, 100);
  EXPECT_TRUE(Reddish(p.At(60, 1))) << std::hex << p.At(60, 1);

  SendMessageA(list, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(ListRecord(list).hot, 0);
  EXPECT_EQ(window.hotControl, 0);
  p = Capture(list);
  EXPECT_FALSE(Reddish(p.At(0, 100)));
  EXPECT_TRUE(Near(p.At(1, 100), Veiled(kLeft))) << std::hex << p.At(1, 100);

  SendMessageA(list, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(ListRecord(list).focused, 1);
  p = Capture(list, "lists-focused");
  EXPECT_TRUE(Reddish(p.At(0, 100))) << std::hex << p.At(0, 100);
  EXPECT_TRUE(Near(p.At(1, 100), Veiled(kLeft))) << std::hex << p.At(1, 100);
  SendMessageA(list, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(ListRecord(list).focused, 0);
  p = Capture(list);
  EXPECT_FALSE(Reddish(p.At(0, 100)));
  EXPECT_LT(Brightness(p.At(0, 100)), Brightness(Veiled(kLeft)) * 3 / 4);
}

TEST(ListSkin, OpaqueModeFillsTheRingWhite) {
  HWND list = nullptr;
  Window w = SkinnedWindow(
      [&](HWND p) {
        list = Child(p, "ListBox", LBS_NOINTEGRALHEIGHT, 20, 40, 120, 150, WS_EX_CLIENTEDGE);
      },
      0);
  Repaint(w.get());
  const Picture p = Capture(list, "lists-opaque");
  EXPECT_EQ(p.At(1, 100), RGB(255, 255, 255));
  EXPECT_LT(Brightness(p.At(0, 100)), 3 * 200);
}

// The skin's own calls that invalidate a whole window with erasing.
HWND invalidationsOf = nullptr;
int wholeInvalidations = 0;
BOOL(WINAPI* realInvalidateRect)(HWND, const RECT*, BOOL) = nullptr;
BOOL WINAPI NoteInvalidateRect(HWND w, const RECT* r, BOOL erase) {
  if (w == invalidationsOf && !r && erase) ++wholeInvalidations;
  return realInvalidateRect(w, r, erase);
}

TEST(ListSkin, TranslucentTreeNeverShowsItsKeyColour) {
  HWND tree = nullptr;
  std::vector<HTREEITEM> roots;
  Window w = SkinnedWindow([&](HWND p) {
    tree = Child(p, WC_TREEVIEWA, kTreeStyle, 20, 40, 200, 220, WS_EX_CLIENTEDGE);
    roots = FillTree(tree);
  });
  // The tree's own background is the key colour: only the skin's paint
  // keeps it off the screen.
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(tree, TVM_GETBKCOLOR, 0, 0)), kKey);
  Repaint(w.get());
  auto check = [&](const std::string& state) {
    SCOPED_TRACE(state);
    const Picture own = Capture(tree, "lists-tree-" + state);
    EXPECT_EQ(own.Count(kKey), 0);
    const Picture screen = CaptureScreen(tree, "lists-tree-screen-" + state);
    EXPECT_EQ(screen.Count(kKey), 0);
    // Items were drawn (dark text) on the veiled skin.
    int dark = 0;
    for (COLORREF c : own.pixels) dark += Brightness(c) < 200;
    EXPECT_GT(dark, 50);
    EXPECT_TRUE(Near(own.At(180, 200), Veiled(kLeft))) << std::hex << own.At(180, 200);
  };
  check("painted");
  {
    // Expanded as a person does, with a key (TVM_EXPAND notifies nobody):
    // the expanding and the expanded notice each have the skin invalidate
    // the whole tree with erasing.
    ImportPatch patch("user32.dll", "InvalidateRect",
                      reinterpret_cast<const void*>(NoteInvalidateRect));
    ASSERT_TRUE(patch);
    realInvalidateRect = patch.Original<decltype(realInvalidateRect)>();
    invalidationsOf = tree;
    for (HTREEITEM root : {roots[0], roots[1]}) {
      SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
      wholeInvalidations = 0;
      SendMessageA(tree, WM_KEYDOWN, VK_ADD, 0);
      EXPECT_EQ(SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(root), TVIS_EXPANDED) &
                    TVIS_EXPANDED,
                TVIS_EXPANDED);
      EXPECT_EQ(wholeInvalidations, 2);
    }
    invalidationsOf = nullptr;
  }
  UpdateWindow(tree);
  PumpMessages();
  check("expanded");
  SendMessageA(tree, WM_VSCROLL, SB_PAGEDOWN, 0);
  UpdateWindow(tree);
  PumpMessages();
  check("scrolled");
  RECT r{};
  GetWindowRect(tree, &r);
  SendMessageA(tree, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(r.left + 50, r.top + 50));
  UpdateWindow(tree);
  PumpMessages();
  check("wheeled");
}

TEST(ListSkin, WheelScrolledListViewMatchesAFreshRepaint) {
  HWND view = nullptr;
  // Across the line between the picture's halves: pixels scrolled along
  // with their background would move that line.
  Window w = SkinnedWindow(
      [&](HWND p) {
        view = Child(p, WC_LISTVIEWA, LVS_REPORT, 20, 110, 220, 200, WS_EX_CLIENTEDGE);
        FillReport(view, 200);
      },
      kVeilAlpha, TopBottomPicture());
  Repaint(w.get());
  const Picture before = Capture(view, "lists-wheel-before");
  RECT r{};
  GetWindowRect(view, &r);
  SendMessageA(view, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-3 * WHEEL_DELTA)),
               MAKELPARAM(r.left + 50, r.top + 80));
  UpdateWindow(view);
  PumpMessages();
  EXPECT_GE(SendMessageA(view, LVM_GETTOPINDEX, 0, 0), 3);
  const Picture scrolled = Capture(view, "lists-wheel-scrolled");
  EXPECT_FALSE(scrolled == before);
  Repaint(view);
  const Picture fresh = Capture(view, "lists-wheel-fresh");
  EXPECT_TRUE(scrolled == fresh);
  // A page down by the scroll bar repaints the whole view as well.
  SendMessageA(view, WM_VSCROLL, SB_PAGEDOWN, 0);
  UpdateWindow(view);
  PumpMessages();
  const Picture paged = Capture(view);
  Repaint(view);
  EXPECT_TRUE(paged == Capture(view));
}

// Scrolled pixels would carry their background along: the paint after a
// scroll that moved the items covers the whole control but the header; a
// scroll message that moves nothing asks for no paint at all; a move
// repaints everything.
TEST(ListSkin, ScrollsRepaintTheWholeControlAndStandstillsNothing) {
  HWND list = nullptr;
  // Across the line between the picture's halves, as above.
  Window w = SkinnedWindow(
      [&](HWND p) {
        list = Child(p, WC_LISTVIEWA, LVS_REPORT, 20, 110, 220, 200, WS_EX_CLIENTEDGE);
        FillReport(list, 200);
      },
      kVeilAlpha, TopBottomPicture());
  const struct {
    UINT message;
    WPARAM wParam;
    bool moves;
  } cases[] = {
      {WM_VSCROLL, SB_LINEDOWN, true},
      {WM_VSCROLL, SB_PAGEDOWN, true},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), true},
      {WM_MOUSEWHEEL, 0, false},  // no turn
      {WM_MOUSEWHEEL, MAKEWPARAM(0, 100 * WHEEL_DELTA), true},  // back to the top
      {WM_VSCROLL, SB_LINEUP, false},  // at the top already
      {WM_HSCROLL, SB_LINEDOWN, false},  // the column fits: nothing to scroll sideways
  };
  RECT r{};
  GetWindowRect(list, &r);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.message << " " << c.wParam);
    Repaint(list);
    const LRESULT top = SendMessageA(list, LVM_GETTOPINDEX, 0, 0);
    SendMessageA(list, c.message, c.wParam, MAKELPARAM(r.left + 50, r.top + 80));
    ASSERT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0) != top, c.moves);
    RECT update{};
    if (!c.moves) {
      EXPECT_FALSE(GetUpdateRect(list, &update, FALSE));
    }
    UpdateWindow(list);
    PumpMessages();
    const Picture scrolled = Capture(list);
    Repaint(list);
    EXPECT_TRUE(scrolled == Capture(list)) << "rows left with the background they were on";
    EXPECT_TRUE(HeaderShown(list)) << "the items' picture laid over the header";
  }
  RECT client{}, update{};
  GetClientRect(list, &client);
  Repaint(list);
  SendMessageA(list, WM_MOVE, 0, MAKELPARAM(20, 110));
  ASSERT_TRUE(GetUpdateRect(list, &update, FALSE));
  EXPECT_TRUE(EqualRect(&update, &client));
}

// The veiled background a list keeps between its paints is composed again
// when what it shows changes: the veil's alpha, the skin behind, the
// control's place. Judged inside the client area, away from the ring
// (painted anew anyway) and from the items' text.
TEST(ListSkin, KeptVeilFollowsAlphaSkinAndPlace) {
  HWND view = nullptr;
  Window w = SkinnedWindow([&](HWND p) {
    view = Child(p, WC_LISTVIEWA, LVS_REPORT, 20, 110, 220, 200, WS_EX_CLIENTEDGE);
    FillReport(view, 3);
  });
  auto veil = [&] {
    Repaint(w.get());
    return Capture(view).At(150, 180);
  };
  const COLORREF first = veil();
  const std::shared_ptr<skin::Canvas> kept = ListRecord(view).veil;
  ASSERT_TRUE(kept);
  EXPECT_EQ(veil(), first);
  EXPECT_EQ(ListRecord(view).veil, kept) << "composed again although nothing changed";

  Skins().SetControlOptions(1, 220);
  EXPECT_GT(Brightness(veil()), Brightness(first)) << "the alpha";
  Skins().SetControlOptions(1, kVeilAlpha);
  EXPECT_EQ(veil(), first);

  // Over the other half of the picture.
  MoveWindow(view, 330, 110, 220, 200, TRUE);
  const COLORREF moved = veil();
  EXPECT_NE(moved, first) << "the place";
  Skins().SetSkinPicture(std::nullopt, TwoColourPicture(64, 64, kRightArgb, kLeftArgb),
                         skin::Colour{0}, static_cast<int>(kHighlight), 3);
  EXPECT_EQ(veil(), first) << "the skin";
}

TEST(ListSkin, EraseLeavesListsToTheirPaintAndVeilsTheOthers) {
  HWND tree = nullptr, picker = nullptr, ownerDrawn = nullptr;
  Window w = SkinnedWindow([&](HWND p) {
    tree = Child(p, WC_TREEVIEWA, kTreeStyle, 20, 40, 100, 100);
    picker = Child(p, DATETIMEPICK_CLASSA, 0, 20, 160, 140, 24);
    ownerDrawn = Child(p, "ListBox", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 150, 40, 100, 100);
  });
  skin::Canvas canvas;
  ASSERT_TRUE(canvas.Create(140, 100));
  constexpr COLORREF kMark = RGB(1, 2, 3);
  auto erase = [&](HWND control) {
    HBRUSH mark = CreateSolidBrush(kMark);
    RECT all{0, 0, 140, 100};
    FillRect(canvas.dc(), &all, mark);
    DeleteObject(mark);
    return SendMessageA(control, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()), 0);
  };
  // The tree lays its background in its paint: the DC is left alone.
  EXPECT_EQ(erase(tree), 1);
  EXPECT_EQ(GetPixel(canvas.dc(), 10, 10), kMark);
  EXPECT_EQ(GetBkMode(canvas.dc()), TRANSPARENT);
  // Any other class gets the veiled skin and counts as erased.
  SetBkMode(canvas.dc(), OPAQUE);
  EXPECT_NE(erase(picker), 0);
  EXPECT_TRUE(Near(GetPixel(canvas.dc(), 10, 10), Veiled(kLeft))) << std::hex
                                                                  << GetPixel(canvas.dc(), 10, 10);
  EXPECT_EQ(GetBkMode(canvas.dc()), TRANSPARENT);
  // An owner-drawn list box erases itself as before.
  SetBkMode(canvas.dc(), OPAQUE);
  erase(ownerDrawn);
  EXPECT_NE(GetPixel(canvas.dc(), 10, 10), kMark);
  EXPECT_FALSE(Near(GetPixel(canvas.dc(), 10, 10), Veiled(kLeft)));
}

// A control of no area, or of a pixel or two, paints without failing,
// leaves no paint pending and holds nothing afterwards.
TEST(ListSkin, EmptyControlsDrawNothingAndNeverFail) {
  std::vector<HWND> controls;
  Window w = SkinnedWindow([&](HWND p) {
    for (const char* cls : {"ListBox", WC_LISTVIEWA, WC_TREEVIEWA, DATETIMEPICK_CLASSA})
      for (DWORD border : {DWORD{WS_BORDER}, DWORD{0}})
        for (int size : {0, 1, 2}) {
          // Shown only below: a paint left pending would keep any pump busy.
          controls.push_back(Child(p, cls, border, 20, 40, size, size));
          ShowWindow(controls.back(), SW_HIDE);
        }
  });
  for (HWND c : controls) ShowWindow(c, SW_SHOWNA);
  for (int round = 0; round < 2; ++round) {
    const int room = GdiRoom();
    for (HWND c : controls) {
      SCOPED_TRACE(skin::ClassNameOf(c) + " " + std::to_string(ClientOf(c).right));
      ASSERT_EQ(GetWindowLongPtrA(c, GWLP_WNDPROC),
                reinterpret_cast<LONG_PTR>(skin::ScrollListProc));
      InvalidateRect(c, nullptr, TRUE);
      const RECT client = ClientOf(c);
      if (!IsRectEmpty(&client)) {
        ASSERT_TRUE(GetUpdateRect(c, nullptr, FALSE));
      }
      SendMessageA(c, WM_PAINT, 0, 0);
      SendMessageA(c, WM_NCPAINT, 1, 0);
      SendMessageA(c, WM_MOUSEMOVE, 0, 0);
      SendMessageA(c, WM_MOUSELEAVE, 0, 0);
      if (GetUpdateRect(c, nullptr, FALSE)) {
        ADD_FAILURE() << "its paint is left pending";
        ValidateRect(c, nullptr);
      }
    }
    PumpMessages();
    EXPECT_EQ(skin::BackgroundDcCount(), 0);
    // The first round may still set up what the process keeps.
    if (round == 1) {
      EXPECT_EQ(GdiRoom(), room);
    }
  }
}

TEST(ListSkin, ThousandPaintAndScrollCyclesLeaveNothingBehind) {
  HWND box = nullptr, view = nullptr, tree = nullptr;
  std::vector<HTREEITEM> roots;
  Window w = SkinnedWindow([&](HWND p) {
    box = Child(p, "ListBox", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 20, 40, 120, 150);
    FillListBox(box, 60);
    view = Child(p, WC_LISTVIEWA, LVS_REPORT, 150, 40, 200, 150, WS_EX_CLIENTEDGE);
    FillReport(view, 200);
    tree = Child(p, WC_TREEVIEWA, kTreeStyle, 360, 40, 180, 150, WS_EX_CLIENTEDGE);
    roots = FillTree(tree);
  });
  const int index = skin::IndexFromWindow(w.get());
  // One control a cycle, in turn: scrolled, hovered, framed and repainted.
  auto cycle = [&](int i) {
    HWND c = std::vector<HWND>{box, view, tree}[i % 3];
    SendMessageA(c, WM_VSCROLL, (i / 3) % 2 ? SB_LINEUP : SB_LINEDOWN, 0);
    if (c == tree) SendMessageA(tree, TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(roots[0]));
    SendMessageA(c, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    SendMessageA(c, WM_MOUSELEAVE, 0, 0);
    skin::PaintListFrame(index, static_cast<int>(skin::NumberProp(c, skin::kPropIndex)), 1, 1);
    UpdateWindow(c);
    PumpMessages();
  };
  // Half the cycles come first: the window system fills caches of its own
  // (DCs among them) as timing allows; a leak still loses room in the
  // second half.
  for (int i = 0; i < 498; ++i) cycle(i);
  Repaint(w.get());
  const Picture boxBefore = Capture(box), viewBefore = Capture(view), treeBefore = Capture(tree);
  const int room = GdiRoom();
  for (int i = 0; i < 504; ++i) cycle(i);
  EXPECT_EQ(GdiRoom(), room);
  EXPECT_EQ(skin::BackgroundDcCount(), 0);
  Repaint(w.get());
  EXPECT_TRUE(Capture(box, "lists-cycles-box") == boxBefore);
  EXPECT_TRUE(Capture(view, "lists-cycles-view") == viewBefore);
  EXPECT_TRUE(Capture(tree, "lists-cycles-tree") == treeBefore);
}

}  // namespace
