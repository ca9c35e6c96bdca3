#include "skin_gallery.h"

#include <commctrl.h>

#include <string>

#include "graphics_win.h"
#include "image_button_win.h"
#include "owners_win.h"
#include "pictures.h"
#include "skin_object_win.h"
#include "skin_resources.h"

namespace gallery {

namespace {

HWND window = nullptr;
bool quitWhenClosed = false;
UniqueFont font;
int clicks = 0, doubleClicks = 0;

// The procedure a container had before the gallery's forwarder.
constexpr char kForwardedProp[] = "Gallery_Next";

Bytes Resource(int id) {
  HMODULE self = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));
  HGLOBAL loaded = found ? LoadResource(self, found) : nullptr;
  const auto* data = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  return data ? Bytes(data, data + SizeofResource(self, found)) : Bytes{};
}

// A diamond, light on a transparent ground like the built-in glyphs.
Bytes CustomGlyph() {
  gfx::Bitmap glyph(26, 18);
  {
    gfx::Graphics g = gfx::Graphics::FromImage(glyph);
    g.SetSmoothingMode(gfx::kSmoothingAntiAlias);
    gfx::Path diamond;
    diamond.AddLine(13, 4, 18, 9);
    diamond.AddLine(18, 9, 13, 14);
    diamond.AddLine(13, 14, 8, 9);
    diamond.CloseFigure();
    g.FillPath(gfx::SolidBrush(0xF0FFFFFF), diamond);
    g.DrawLine(gfx::Pen(0x4CFFFFFF, 1), 0, 0.5f, 26, 0.5f);
  }
  return glyph.SavePng();
}

// A 32 × 32 disc of one colour with a light ring, on a transparent ground.
Bytes Disc(skin::Argb colour) {
  gfx::Bitmap picture(32, 32);
  {
    gfx::Graphics g = gfx::Graphics::FromImage(picture);
    g.SetSmoothingMode(gfx::kSmoothingAntiAlias);
    gfx::Path disc;
    disc.AddArc(skin::RectF{2, 2, 28, 28}, 0, 360);
    g.FillPath(gfx::SolidBrush(colour), disc);
    g.DrawPath(gfx::Pen(0xC0FFFFFF, 2), disc);
  }
  return picture.SavePng();
}

// Each caption button says in the first panel that it was clicked, so a
// test can see the click from outside.
void Say(const char* text) { skin::skinObject()->SetStatusPanel(window, 1, text); }
void OnHelp() { Say("帮助"); }
void OnMenu() { Say("主菜单"); }
void OnCustom() { Say("自定义"); }

void DrawOwnerItem(const DRAWITEMSTRUCT& item) {
  UniqueBrush face(CreateSolidBrush(RGB(255, 236, 160)));
  FillRect(item.hDC, &item.rcItem, face.get());
  RECT r = item.rcItem;
  DrawEdge(item.hDC, &r, (item.itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  SetBkMode(item.hDC, TRANSPARENT);
  DrawTextA(item.hDC, "自绘", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CountCommand(WPARAM wp) {
  const int id = LOWORD(wp);
  if (id != kPush && id != kDefaultPush && id != kContainerPush) return;
  if (HIWORD(wp) == BN_CLICKED) {
    SetPropA(window, kClicksProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(++clicks)));
    skin::skinObject()->SetStatusPanel(window, 3, "单击 " + std::to_string(clicks) + " 次");
  } else if (HIWORD(wp) == BN_DOUBLECLICKED) {
    SetPropA(window, kDoubleClicksProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(++doubleClicks)));
  }
}

// Group boxes and statics drop their children's notifications: the
// gallery's containers hand commands on to the window and draw the
// owner-drawn button themselves.
LRESULT CALLBACK ForwardingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const auto next = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kForwardedProp));
  if (msg == WM_COMMAND) {
    CountCommand(wp);
    return 0;
  }
  if (msg == WM_DRAWITEM && wp == kOwnerDraw) {
    DrawOwnerItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    return TRUE;
  }
  if (msg == WM_NCDESTROY) RemovePropA(hwnd, kForwardedProp);
  return next ? CallWindowProcA(next, hwnd, msg, wp, lp) : DefWindowProcA(hwnd, msg, wp, lp);
}

void Forward(HWND container) {
  SetPropA(container, kForwardedProp, reinterpret_cast<HANDLE>(GetWindowLongPtrA(container, GWLP_WNDPROC)));
  SetWindowLongPtrA(container, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ForwardingProc));
}

void CellText(NMLVDISPINFOA& info);

LRESULT CALLBACK GalleryProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      CountCommand(wp);
      break;
    case WM_NOTIFY:
      if (reinterpret_cast<const NMHDR*>(lp)->code == LVN_GETDISPINFOA)
        CellText(*reinterpret_cast<NMLVDISPINFOA*>(lp));
      break;
    case WM_DESTROY:
      RemovePropA(hwnd, kClicksProp);
      RemovePropA(hwnd, kDoubleClicksProp);
      if (quitWhenClosed) PostQuitMessage(0);
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// The controls as data: parent 0 is the gallery itself. Coordinates are in
// the parent's client area; the caption (y < 28) and the panel bar
// (y > 444) stay free.
struct ControlDef {
  int id;
  int parent;
  const char* cls;
  const char* text;
  DWORD style;
  int x, y, w, h;
  DWORD exStyle = 0;
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kBox = kChild | BS_GROUPBOX;

const ControlDef kControls[] = {
    {kButtonsBox, 0, "Button", "按钮", kBox | BS_LEFT, 6, 30, 210, 168},
    {kPush, kButtonsBox, "Button", "普通", kChild | WS_TABSTOP | BS_PUSHBUTTON, 8, 18, 62, 24},
    {kDefaultPush, kButtonsBox, "Button", "默认", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 74, 18, 62, 24},
    {kDisabledPush, kButtonsBox, "Button", "禁用", kChild | WS_DISABLED | BS_PUSHBUTTON, 140, 18, 62, 24},
    {kCheckBox, kButtonsBox, "Button", "复选(2)", kChild | BS_CHECKBOX, 8, 48, 96, 18},
    {kAutoCheckBox, kButtonsBox, "Button", "自动(3)", kChild | BS_AUTOCHECKBOX, 106, 48, 96, 18},
    {kType10Box, kButtonsBox, "Button", "类型10", kChild | 0xA, 8, 70, 96, 18},
    {kPushLikeBox, kButtonsBox, "Button", "推式", kChild | BS_PUSHLIKE | BS_AUTOCHECKBOX, 106, 68, 96, 22},
    {kRadio1, kButtonsBox, "Button", "单选甲", kChild | WS_GROUP | BS_AUTORADIOBUTTON, 8, 94, 96, 18},
    {kRadio2, kButtonsBox, "Button", "单选乙", kChild | BS_AUTORADIOBUTTON, 106, 94, 96, 18},
    {kRadioType4, kButtonsBox, "Button", "类型4", kChild | WS_GROUP | BS_RADIOBUTTON, 8, 116, 62, 18},
    {kThreeState5, kButtonsBox, "Button", "类型5", kChild | BS_3STATE, 72, 116, 62, 18},
    {kThreeState6, kButtonsBox, "Button", "类型6", kChild | BS_AUTO3STATE, 138, 116, 66, 18},
    // A group box paints no interior: transparent, the container paints
    // under it instead of leaving it out.
    {kGroupType7, kButtonsBox, "Button", "类型7", kChild | BS_GROUPBOX, 8, 134, 96, 30, WS_EX_TRANSPARENT},
    {kOwnerDraw, kButtonsBox, "Button", "自绘", kChild | BS_OWNERDRAW, 108, 140, 94, 22},

    {kEditsBox, 0, "Button", "编辑与组合", kBox | BS_CENTER, 222, 30, 212, 168},
    {kEdit, kEditsBox, "Edit", "单行文字", kChild | WS_BORDER | ES_AUTOHSCROLL, 8, 18, 96, 22},
    {kEditMulti, kEditsBox, "Edit", "多行\r\n没有滚动条", kChild | WS_BORDER | ES_MULTILINE, 8, 44, 96, 50},
    {kEditScrolled, kEditsBox, "Edit",
     "带滚动条的多行编辑框\r\n第二行\r\n第三行\r\n第四行\r\n第五行\r\n第六行",
     kChild | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 108, 18,
     96, 76},
    {kComboSimple, kEditsBox, "ComboBox", "", kChild | WS_VSCROLL | CBS_SIMPLE, 8, 98, 96, 64},
    {kComboDropDown, kEditsBox, "ComboBox", "", kChild | WS_VSCROLL | CBS_DROPDOWN, 108, 100, 96, 160},
    {kComboDropList, kEditsBox, "ComboBox", "", kChild | WS_VSCROLL | CBS_DROPDOWNLIST, 108, 132, 96, 160},

    {kListsBox, 0, "Button", "列表", kBox | BS_RIGHT, 440, 30, 194, 168},
    {kListBox, kListsBox, "ListBox", "", kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
     8, 18, 84, 142},
    {kTree, kListsBox, WC_TREEVIEWA, "",
     kChild | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 96, 18, 90, 142},

    {kListView, 0, WC_LISTVIEWA, "", kChild | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, 6, 204, 296, 136},
    {kTab, 0, WC_TABCONTROLA, "", kChild | WS_CLIPSIBLINGS, 6, 346, 142, 94},

    {kBarsBox, 0, "Button", "进度与滑块", kBox, 308, 204, 326, 136},
    {kProgress, kBarsBox, PROGRESS_CLASSA, "", kChild, 8, 20, 150, 16},
    {kProgressVertical, kBarsBox, PROGRESS_CLASSA, "", kChild | PBS_VERTICAL, 164, 18, 16, 108},
    {kTrackTicks, kBarsBox, TRACKBAR_CLASSA, "", kChild | TBS_AUTOTICKS, 186, 16, 132, 34},
    {kTrackPlain, kBarsBox, TRACKBAR_CLASSA, "", kChild | TBS_NOTICKS, 186, 60, 132, 26},
    {kBuddy, kBarsBox, "Edit", "5", kChild | WS_BORDER | ES_NUMBER, 8, 46, 60, 22},
    {kUpDownBuddied, kBarsBox, UPDOWN_CLASSA, "",
     kChild | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 0, 0},
    {kUpDownHorizontal, kBarsBox, UPDOWN_CLASSA, "", kChild | UDS_HORZ, 84, 46, 40, 20},
    {kUpDownVertical, kBarsBox, UPDOWN_CLASSA, "", kChild, 132, 42, 18, 30},

    {kContainer, 0, "Static", "", kChild, 154, 346, 480, 94},
    {kImageAbove, kContainer, "Button", "上图", kChild, 6, 6, 64, 80},
    {kImageBeside, kContainer, "Button", "图文", kChild, 76, 6, 92, 36},
    {kImageOnly, kContainer, "Button", "", kChild, 76, 48, 44, 38},
    {kImageNoPicture, kContainer, "Button", "无图", kChild, 124, 48, 44, 38},
    {kPictureStates, kContainer, "Button", "", kChild, 176, 6, 36, 36},
    {kPicturePlain, kContainer, "Button", "", kChild, 218, 6, 36, 36},
    {kContainerPush, kContainer, "Button", "容器按钮", kChild | BS_PUSHBUTTON, 264, 6, 90, 26},
    {kContainerCheck, kContainer, "Button", "容器复选", kChild | BS_AUTOCHECKBOX, 264, 40, 100, 18},
};

HWND Find(int id) {
  if (id == 0) return window;
  for (const ControlDef& d : kControls)
    if (d.id == id) return GetDlgItem(Find(d.parent), id);
  return nullptr;
}

void AddItems(HWND combo, UINT message) {
  for (const char* item : {"选项一", "选项二", "选项三", "选项四", "选项五"})
    SendMessageA(combo, message, 0, reinterpret_cast<LPARAM>(item));
}

void FillListView(HWND list) {
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  const struct {
    const char* title;
    int width;
  } columns[] = {{"序号", 60}, {"名称", 90}, {"说明", 120}};
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<char*>(columns[c].title);
    column.cx = columns[c].width;
    column.iSubItem = c;
    SendMessageA(list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
  }
  // The texts come from CellText when shown: one message per row to fill.
  SendMessageA(list, LVM_SETITEMCOUNT, 200, 0);
  for (int row = 0; row < 200; ++row) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
}

void CellText(NMLVDISPINFOA& info) {
  if (!(info.item.mask & LVIF_TEXT) || !info.item.pszText || info.item.cchTextMax <= 0) return;
  const std::string n = std::to_string(info.item.iItem + 1);
  const std::string text = info.item.iSubItem == 0   ? n
                           : info.item.iSubItem == 1 ? "项目 " + n
                                                     : "第 " + n + " 行的说明";
  lstrcpynA(info.item.pszText, text.c_str(), info.item.cchTextMax);
}

void FillTree(HWND tree) {
  const struct {
    const char* root;
    std::initializer_list<const char*> leaves;
  } groups[] = {{"水果", {"苹果", "香蕉", "橘子", "葡萄", "西瓜"}},
                {"蔬菜", {"白菜", "萝卜", "茄子", "黄瓜"}},
                {"饮料", {"茶", "咖啡", "果汁", "牛奶"}},
                {"谷物", {"大米", "面粉", "玉米"}}};
  for (const auto& g : groups) {
    TVINSERTSTRUCTA insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<char*>(g.root);
    auto root = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    for (const char* leaf : g.leaves) {
      insert.hParent = root;
      insert.item.pszText = const_cast<char*>(leaf);
      SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
    }
  }
}

void FillControls() {
  for (int id : {kComboSimple, kComboDropDown, kComboDropList}) {
    HWND combo = Find(id);
    AddItems(combo, CB_ADDSTRING);
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
  }
  HWND listBox = Find(kListBox);
  for (int i = 1; i <= 20; ++i)
    SendMessageA(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("列表项 " + std::to_string(i)).c_str()));
  SendMessageA(listBox, LB_SETCURSEL, 2, 0);
  FillTree(Find(kTree));
  FillListView(Find(kListView));
  HWND tab = Find(kTab);
  for (const char* title : {"第一页", "第二页", "第三页"}) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(title);
    SendMessageA(tab, TCM_INSERTITEMA, SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
  }
  SendMessageA(Find(kProgress), PBM_SETPOS, 60, 0);
  SendMessageA(Find(kProgressVertical), PBM_SETPOS, 40, 0);
  for (int id : {kTrackTicks, kTrackPlain}) {
    SendMessageA(Find(id), TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessageA(Find(id), TBM_SETPOS, TRUE, id == kTrackTicks ? 3 : 7);
  }
  SendMessageA(Find(kUpDownBuddied), UDM_SETRANGE32, 0, 99);
  SendMessageA(Find(kUpDownBuddied), UDM_SETPOS32, 0, 5);
  SendMessageA(Find(kAutoCheckBox), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(Find(kRadio1), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(Find(kThreeState6), BM_SETCHECK, BST_INDETERMINATE, 0);
}

bool CreateControls(HINSTANCE instance) {
  for (const ControlDef& d : kControls) {
    HWND child = CreateWindowExA(d.exStyle, d.cls, d.text, d.style, d.x, d.y, d.w, d.h, Find(d.parent),
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(d.id)), instance, nullptr);
    if (!child) return false;
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  }
  FillControls();
  return true;
}

void SkinControls(skin::SkinObject& skins) {
  const skin::Colour boxFill = GetSysColor(COLOR_BTNFACE);
  for (int id : {kButtonsBox, kEditsBox, kListsBox, kBarsBox}) {
    Forward(Find(id));
    skins.SkinContainer(Find(id), 1, boxFill, 0);
  }
  Forward(Find(kContainer));
  skins.SkinContainer(Find(kContainer), 1, RGB(200, 220, 255), 90, 1);
  skins.SkinFlatControl(Find(kTab));

  const Bytes blue = Disc(0xFF3070D0), green = Disc(0xFF30A050), red = Disc(0xFFD04030),
              grey = Disc(0xFF909090);
  skin::MakeImageButton(Find(kImageAbove), blue, 0, "图在上");
  skin::MakeImageButton(Find(kImageBeside), green, 1, "图在旁");
  skin::MakeImageButton(Find(kImageOnly), red, 1, "只有图");
  skin::MakeImageButton(Find(kImageNoPicture), {}, 1, "没有图");
  skin::MakePictureButton(Find(kPictureStates), blue, green, red, grey, "四态图片");
  skin::MakePictureButton(Find(kPicturePlain), green, {}, {}, {}, "只有常态图片");
}

}  // namespace

HWND OpenGallery(bool quitOnClose, bool skinControls) {
  if (window) return window;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  INITCOMMONCONTROLSEX common{sizeof common, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES |
                                                 ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS | ICC_TAB_CLASSES};
  InitCommonControlsEx(&common);
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = GalleryProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  WNDCLASSA known{};
  if (!GetClassInfoA(instance, kClass, &known) && !RegisterClassA(&wc)) return nullptr;

  skin::SkinObject* skins = skin::skinObject();
  if (!skins) return nullptr;
  quitWhenClosed = quitOnClose;
  clicks = doubleClicks = 0;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - 640) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - 480) / 2;
  window = CreateWindowExA(0, kClass, kCaption, WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, x, y, 640, 480, nullptr, nullptr, instance, nullptr);
  if (!window) return nullptr;
  font.reset(CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "宋体"));
  // Every control exists before the hand-over, so that the installers take it.
  if (!CreateControls(instance)) {
    CloseGallery();
    return nullptr;
  }

  skins->SetSkinPicture(std::nullopt, Resource(IDR_SKIN), skin::Colour{0}, 0, 3);
  skins->SetControlOptions(skinControls ? 1 : 0, 50);
  skin::SkinWindowArgs args;
  args.showHelpButton = 1;
  args.showMenuButton = 1;
  args.statusBarHeight = 24;
  args.panels = {{160, "就绪", {}, 0x000000},
                 {200, "图片与发光文字", Resource(IDR_GLYPH_HELP), 0x000000},
                 {-1, "第三栏", {}, 0x000000}};
  skins->SkinWindow(window, args);
  skins->SetStatusStyle(window, 0, 1, 0x000000, 0xFFFFFF);
  skins->SetHelpHandler(window, OnHelp);
  skins->SetMenuHandler(window, OnMenu);
  skins->AddCaptionButton(window, CustomGlyph(), "自定义", OnCustom);
  SkinControls(*skins);

  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  return window;
}

void CloseGallery() {
  if (window) DestroyWindow(window);
  window = nullptr;
  font.reset();
}

}  // namespace gallery
