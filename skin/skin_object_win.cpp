#include "skin_object_win.h"

#include <memory>

#include "background_win.h"
#include "controls/container_win.h"
#include "controls/image_button_win.h"
#include "controls/install_win.h"
#include "drawing_win.h"
#include "gdiplus_win.h"
#include "graphics_win.h"
#include "skin_resources.h"

namespace skin {

namespace {

std::unique_ptr<SkinObject> theObject;
constexpr int kAppIconId = 129;

Bytes ResourceBytes(int id) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const auto* data = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  const DWORD size = SizeofResource(module, found);
  return data ? Bytes(data, data + size) : Bytes{};
}

// The built-in glyphs, read once.
const Bytes& Glyph(int id) {
  static const Bytes help = ResourceBytes(IDR_GLYPH_HELP), menu = ResourceBytes(IDR_GLYPH_MENU),
                     minimize = ResourceBytes(IDR_GLYPH_MINIMIZE),
                     maximize = ResourceBytes(IDR_GLYPH_MAXIMIZE),
                     restore = ResourceBytes(IDR_GLYPH_RESTORE),
                     close = ResourceBytes(IDR_GLYPH_CLOSE);
  switch (id) {
    case IDR_GLYPH_HELP: return help;
    case IDR_GLYPH_MENU: return menu;
    case IDR_GLYPH_MINIMIZE: return minimize;
    case IDR_GLYPH_MAXIMIZE: return maximize;
    case IDR_GLYPH_RESTORE: return restore;
    default: return close;
  }
}

CaptionButton MakeButton(int kind, int width, const char* tip, int glyph, int glyphAlt = 0) {
  CaptionButton b;
  b.kind = kind;
  b.width = width;
  b.height = 18;
  b.tooltipText = tip;
  b.glyph = Glyph(glyph);
  if (glyphAlt) b.glyphAlt = Glyph(glyphAlt);
  return b;
}

bool HasStyle(LONG_PTR style, LONG_PTR bit) { return (style | bit) == style; }

// The picture a window or the global skin keeps, by layout mode.
Bytes PreparedPicture(const Bytes& picture, int mode, Colour colour) {
  if (mode == 0) return PreparePicture(picture, colour, 1);
  if (mode == 1) return PreparePicture(picture, colour, 0);
  return picture;
}

}  // namespace

Settings& settings() {
  static Settings s;
  return s;
}

SkinObject* skinObject() { return theObject.get(); }

void StartSkinEngine() {
  if (theObject) return;
  theObject = std::make_unique<SkinObject>();
  Windows().Clear();
  Settings& s = settings();
  Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback
  if (Gdiplus::GdiplusStartup(&s.gdiplusToken, &input, nullptr) != Gdiplus::Ok) s.gdiplusToken = 0;
  HINSTANCE self = GetModuleHandleA(nullptr);
  s.appIcon = LoadIconA(self, MAKEINTRESOURCEA(kAppIconId));
  if (!s.appIcon) s.appIcon = LoadIconA(self, "DEFAULT_ICON");
  s.firstSizePending = 1;
  s.ControlSkinning = 1;
  s.ControlVeilAlpha = 160;
  s.HighlightColor = kDefaultHighlight;
  s.trackbarFrame = 1;
}

void StopSkinEngine() {
  if (!theObject) return;
  theObject->Destroy();
  ForgetDecodeAhead();
  ReleaseBackgroundLayers();
  settings().globalDecoded.reset();
  // Records still listed belong to windows that outlive the engine: their
  // procedures fall back to the previous ones from now on.
  Windows().Clear();
  theObject.reset();
}

SkinObject::SkinObject() {
  if (!theObject) settings().backColour = GetSysColor(COLOR_BTNFACE);
}

SkinObject::~SkinObject() = default;

void SkinObject::Destroy() {
  if (!ownsEngine_) return;
  Settings& s = settings();
  // The icon came from LoadIconA, which shares it: it is not destroyed.
  s.appIcon = nullptr;
  // Once only: a dispatched WM_QUIT may have shut the library down already.
  if (s.gdiplusToken) Gdiplus::GdiplusShutdown(std::exchange(s.gdiplusToken, 0));
}

std::unique_ptr<SkinObject> SkinObject::Clone() const {
  auto copy = std::make_unique<SkinObject>();
  copy->borderWidth = borderWidth;
  copy->pointedCaptionButton = pointedCaptionButton;
  copy->ownsEngine_ = false;
  return copy;
}

void SkinObject::ClickCaptionButton(int index, int position) {
  std::shared_ptr<WindowRecord> keep = Windows().Share(index);
  if (!keep || position < 1 || position > static_cast<int>(keep->captionButtons.size())) return;
  WindowRecord& r = *keep;
  const CaptionButton& button = r.captionButtons[position - 1];
  switch (button.kind) {
    case kClose:
      // The window and its record are gone when this returns.
      SendMessageA(r.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
    case kMaximize:
      r.needsRender = 1;
      if (r.maximized) {
        r.minimized = r.maximized = 0;
        SendMessageA(r.hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
      } else {
        r.maximized = 1;
        r.minimized = 0;
        SendMessageA(r.hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      }
      return;
    case kMinimize:
      r.minimized = 1;
      SendMessageA(r.hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      return;
    case kMainMenu:
      if (r.onMenuClick) r.onMenuClick();
      return;
    case kHelp:
      if (r.onHelpClick) r.onHelpClick();
      return;
    case kCustom:
      if (button.onClick) button.onClick();
      return;
  }
}

int SkinObject::SkinWindow(HWND window, const SkinWindowArgs& args) {
  if (!IsWindow(window) || FindWindowIndex(window)) return 0;
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  RECT client;
  GetClientRect(window, &client);
  borderWidth = kBorderWidth;

  auto record = std::make_shared<WindowRecord>();
  WindowRecord& r = *record;
  r.hwnd = window;
  r.captionHeight = CaptionHeight(args.captionHeight);
  r.drawCaption = args.drawCaption;
  r.sizable = args.sizable;
  r.showHelpButton = args.showHelpButton;
  r.showMenuButton = args.showMenuButton;
  r.drawTitle = args.drawTitle;
  r.captionGloss = args.captionGloss;
  r.showMinimizeButton = HasStyle(style, WS_MINIMIZEBOX);
  r.showMaximizeButton = HasStyle(style, WS_MAXIMIZEBOX);
  r.showCloseButton = 1;
  r.maxTrackWidth = GetSystemMetrics(SM_CXSCREEN);
  r.maxTrackHeight = GetSystemMetrics(SM_CYSCREEN);
  r.pictureMode = args.pictureMode.value_or(settings().globalPictureMode);
  if (!args.picture.empty()) {
    r.averageColour = AverageColour(args.picture, kAverageSamples);
    r.picture = PreparedPicture(args.picture, r.pictureMode, r.averageColour);
    r.decoded = DecodePicture(r.picture);
  }

  if (r.showHelpButton) r.captionButtons.push_back(MakeButton(kHelp, 26, "帮助", IDR_GLYPH_HELP));
  if (r.showMenuButton)
    r.captionButtons.push_back(MakeButton(kMainMenu, 26, "主菜单", IDR_GLYPH_MENU));
  if (r.showMinimizeButton)
    r.captionButtons.push_back(MakeButton(kMinimize, 26, "最小化", IDR_GLYPH_MINIMIZE));
  if (r.showMaximizeButton)
    r.captionButtons.push_back(
        MakeButton(kMaximize, 26, "最大化", IDR_GLYPH_MAXIMIZE, IDR_GLYPH_RESTORE));
  r.captionButtons.push_back(MakeButton(kClose, 38, "关闭", IDR_GLYPH_CLOSE));
  std::vector<int> widths;
  for (const auto& b : r.captionButtons) widths.push_back(b.width);
  r.buttonStripWidth = ButtonStripWidth(widths);
  r.buttonStripHeight = kButtonStripHeight;
  r.buttonStripX = InitialButtonStripX(client.right, r.buttonStripWidth, borderWidth);
  r.buttonStripY = 0;

  SetWindowLongPtrA(window, GWL_STYLE, style | WS_SYSMENU);
  const int index = AppendWindowRecord(record);

  r.tooltip.Create(window, false);
  for (size_t i = 0; i < r.captionButtons.size(); ++i)
    r.tooltip.AddTool(Rect{}, r.captionButtons[i].tooltipText, static_cast<int>(i + 1));
  LayoutCaptionButtons(index);
  if (args.statusBarHeight && *args.statusBarHeight >= 1) {
    SetStatusBar(index, *args.statusBarHeight, args.panels);
    r.statusTextColour = 0;
    r.statusGlowColour = 0xFFFFFF;
    r.statusFontName = "宋体";
    r.statusFontSize = 12;
  }
  LayoutStatusBar(index);
  InstallControlSkins(index, window);
  r.needsRender = 1;

  r.oldWndProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SkinWindowCallback)));
  SetPropA(window, kPropOldProc, reinterpret_cast<HANDLE>(r.oldWndProc));
  SetNumberProp(window, kPropIndex, index);
  return index;
}

int SkinObject::AddCaptionButton(HWND window, const Bytes& glyph, const Text& tooltipText,
                                 Procedure onClick) {
  const int index = IndexFromWindow(window);
  if (!index) return 0;
  WindowRecord& r = *Windows().At(index);
  CaptionButton button;
  button.kind = kCustom;
  button.glyph = glyph;
  button.tooltipText = tooltipText;
  button.onClick = onClick;
  r.captionButtons.insert(r.captionButtons.begin(), std::move(button));
  r.buttonStripWidth += kButtonPitch;
  ++r.frameVersion;
  // One more tool; the layout gives every tool its button's place and text.
  r.tooltip.AddTool(Rect{}, tooltipText, static_cast<int>(r.captionButtons.size()));
  LayoutCaptionButtons(index);
  r.needsRender = 1;
  InvalidateRect(window, nullptr, FALSE);
  return 1;
}

int SkinObject::SetTitleStyle(HWND window, const std::optional<Text>& fontName,
                              std::optional<int> fontSize, std::optional<Colour> titleColour,
                              std::optional<Colour> shadowColour, std::optional<int> fontStyle) {
  const int index = IndexFromWindow(window);
  if (!index) return 0;
  WindowRecord& r = *Windows().At(index);
  if (fontName) r.titleFontName = *fontName;
  if (fontSize) r.titleFontSize = *fontSize;
  if (titleColour) r.titleColour = *titleColour;
  if (shadowColour) r.titleShadowColour = *shadowColour;
  if (fontStyle) r.titleFontStyle = *fontStyle;
  ++r.frameVersion;
  DrawTitle(index);
  return 1;
}

int SkinObject::SetWindowPicture(HWND window, const Bytes& picture,
                                 std::optional<int> pictureMode) {
  const int index = IndexFromWindow(window);
  if (!index || picture.empty()) return 0;
  WindowRecord& r = *Windows().At(index);
  r.pictureMode = pictureMode.value_or(r.pictureMode);
  r.averageColour = AverageColour(picture, kAverageSamples);
  r.picture = PreparedPicture(picture, r.pictureMode, r.averageColour);
  r.decoded = DecodePicture(r.picture);
  r.needsRender = 1;
  InvalidateRect(window, nullptr, FALSE);
  return 1;
}

void SkinObject::SetSkinPicture(const std::optional<Text>& fileName, const Bytes& picture,
                                std::optional<Colour> backColour,
                                std::optional<int> highlightColour,
                                std::optional<int> pictureMode) {
  Settings& s = settings();
  const bool followBack = highlightColour && *highlightColour == -1;
  if (!followBack)
    s.HighlightColor = highlightColour ? static_cast<Colour>(*highlightColour) : kDefaultHighlight;
  const bool hasFile = fileName && !fileName->empty();
  if (!hasFile && picture.empty()) {
    if (!backColour) return;
    s.globalPicture.clear();
    s.globalDecoded.reset();
    s.backColour = *backColour;
    if (followBack) s.HighlightColor = s.backColour;
    Refresh();
    return;
  }
  s.globalPictureMode = pictureMode.value_or(4);
  const bool prepared = s.globalPictureMode == 0 || s.globalPictureMode == 1;
  // Bytes kept as given are decoded once, for the average too; the same
  // bytes again (each window of a program sets its picture) are not
  // decoded again.
  SharedPicture decoded = hasFile || prepared                                  ? nullptr
                          : s.globalDecoded && s.globalPicture == picture ? s.globalDecoded
                                                                           : DecodePicture(picture);
  const Colour average = decoded && decoded->opaque ? AverageColour(*decoded, kAverageSamples)
                         : hasFile ? AverageColour(*fileName, kAverageSamples)
                                   : AverageColour(picture, kAverageSamples);
  s.backColour = backColour.value_or(average);
  if (followBack) s.HighlightColor = s.backColour;
  if (prepared) {
    const int side = s.globalPictureMode == 0 ? 1 : 0;
    s.globalPicture = hasFile ? PreparePicture(*fileName, s.backColour, side)
                              : PreparePicture(picture, s.backColour, side);
  } else if (hasFile) {
    s.globalPicture = gfx::Image::FromFile(*fileName).SavePng();
  } else {
    s.globalPicture = picture;
  }
  s.globalDecoded = decoded ? std::move(decoded) : DecodePicture(s.globalPicture);
  Refresh();
}

void SkinObject::Refresh() {
  // Rendering may run handlers of other windows: walk by index, re-read.
  for (int i = 1; i <= Windows().Count(); ++i) {
    std::shared_ptr<WindowRecord> r = Windows().Share(i);
    if (!IsWindowVisible(r->hwnd)) continue;
    RenderFrame(i, false);
    InvalidateRect(r->hwnd, nullptr, FALSE);
    InvalidateChildren(r->hwnd);
    for (auto& header : r->headers)
      if (header.window) InvalidateRect(header.window, nullptr, FALSE);
  }
}

void SkinObject::SetControlOptions(int controlSkinning, std::optional<int> veilAlpha,
                                   std::optional<int> trackbarFrame) {
  Settings& s = settings();
  s.ControlSkinning = controlSkinning;
  s.ControlVeilAlpha = veilAlpha.value_or(160);
  s.trackbarFrame = trackbarFrame.value_or(1);
  s.TranslucentControls = veilAlpha ? 1 : 0;
}

int SkinObject::FindMaximizeButton(int index) {
  WindowRecord* r = Windows().At(index);
  if (!r) return 0;
  for (size_t i = 0; i < r->captionButtons.size(); ++i)
    if (r->captionButtons[i].kind == kMaximize) return static_cast<int>(i + 1);
  return 0;
}

int SkinObject::SetHelpHandler(HWND window, Procedure procedure) {
  WindowRecord* r = Windows().At(IndexFromWindow(window));
  if (!r) return 0;
  r->onHelpClick = procedure;
  return 1;
}

int SkinObject::SetMenuHandler(HWND window, Procedure procedure) {
  WindowRecord* r = Windows().At(IndexFromWindow(window));
  if (!r) return 0;
  r->onMenuClick = procedure;
  return 1;
}

void SkinObject::SetStatusBar(int index, int height, const std::vector<StatusPanel>& panels) {
  WindowRecord* r = Windows().At(index);
  if (!r) return;
  r->statusBarHeight = height;
  r->statusPanels = panels;
  ++r->frameVersion;
  LayoutStatusBar(index);
}

int SkinObject::SetStatusPanel(HWND window, int position, const Text& text,
                               const std::optional<Bytes>& picture,
                               std::optional<Colour> colour) {
  const int index = IndexFromWindow(window);
  WindowRecord* r = Windows().At(index);
  if (!r || position < 1 || position > static_cast<int>(r->statusPanels.size())) return 0;
  StatusPanel& panel = r->statusPanels[position - 1];
  panel.text = text;
  if (picture) panel.picture = *picture;
  if (colour) panel.colour = *colour;
  ++r->frameVersion;
  DrawStatusPanel(index, nullptr, position);
  return 1;
}

int SkinObject::SetStatusStyle(HWND window, int invertedBack, int textGlow, Colour textColour,
                               Colour glowColour, const std::optional<Text>& fontName,
                               std::optional<int> fontSize) {
  WindowRecord* r = Windows().At(IndexFromWindow(window));
  if (!r) return 0;
  r->statusInvertedBack = invertedBack;
  r->statusTextGlow = textGlow;
  r->statusTextColour = textColour;
  r->statusGlowColour = glowColour;
  if (fontName) r->statusFontName = *fontName;
  if (fontSize) r->statusFontSize = *fontSize;
  ++r->frameVersion;
  return 1;
}

void SkinObject::SetControlTextColour(HWND window, Colour colour) {
  if (!window) return;
  // A combo box shows its text in its edit.
  if (ClassNameOf(window) == "ComboBox") window = FindWindowExA(window, nullptr, "Edit", nullptr);
  if (window) SetNumberProp(window, kPropTextColour, static_cast<INT_PTR>(colour));
}

int SkinObject::SetCaptionGlyphs(HWND window, const std::optional<Bytes>& minimize,
                                 const std::optional<Bytes>& maximize,
                                 const std::optional<Bytes>& restore,
                                 const std::optional<Bytes>& close) {
  const int index = IndexFromWindow(window);
  WindowRecord* r = Windows().At(index);
  if (!r || r->captionButtons.empty()) return 0;
  // Counted from the end: close, then maximize and minimize as the window
  // has them.
  auto& buttons = r->captionButtons;
  const int n = static_cast<int>(buttons.size());
  auto replace = [](Bytes& target, const std::optional<Bytes>& given) {
    if (given) target = *given;
  };
  replace(buttons[n - 1].glyph, close);
  if (r->showMinimizeButton && r->showMaximizeButton) {
    if (n >= 2) {
      replace(buttons[n - 2].glyph, maximize);
      replace(buttons[n - 2].glyphAlt, restore);
    }
    if (n >= 3) replace(buttons[n - 3].glyph, minimize);
  } else if (r->showMinimizeButton && n >= 2) {
    replace(buttons[n - 2].glyph, minimize);
  } else if (r->showMaximizeButton && n >= 2) {
    replace(buttons[n - 2].glyph, maximize);
    replace(buttons[n - 2].glyphAlt, restore);
  }
  for (auto& b : buttons) b.glyphImage.reset(), b.glyphAltImage.reset();
  ++r->frameVersion;
  for (int i = 1; i <= n; ++i) DrawCaptionButton(index, i);
  return 1;
}

Rect SkinObject::GetButtonStripRect(HWND window) {
  WindowRecord* r = Windows().At(IndexFromWindow(window));
  if (!r) return Rect{};
  return Rect{r->buttonStripX, r->buttonStripY, r->buttonStripX + r->buttonStripWidth,
              r->buttonStripY + r->buttonStripHeight};
}

void SkinObject::LayoutStatusBar(int index) {
  WindowRecord* r = Windows().At(index);
  if (!r) return;
  RECT client;
  GetClientRect(r->hwnd, &client);
  r->statusBarRect = StatusBarRect(client.right, client.bottom, r->statusBarHeight, borderWidth);
  std::vector<int> widths;
  for (const auto& p : r->statusPanels) widths.push_back(p.width);
  r->statusPanelRects = PanelRects(widths, r->statusBarRect, client.right, borderWidth);
}

int SkinObject::MakeImageButton(HWND button, const Bytes& picture, std::optional<int> layout,
                                const Text& tooltipText) {
  return skin::MakeImageButton(button, picture, layout.value_or(0), tooltipText);
}

int SkinObject::MakePictureButton(HWND button, const Bytes& normal, const Bytes& hot,
                                  const Bytes& pressed, const Bytes& disabled,
                                  const Text& tooltipText) {
  return skin::MakePictureButton(button, normal, hot, pressed, disabled, tooltipText);
}

void SkinObject::SetContainerAlpha(HWND container, int alpha) {
  skin::SetContainerAlpha(container, alpha);
}

int SkinObject::SkinFlatControl(HWND control, std::optional<Colour> keyColour, Colour fillColour,
                                std::optional<int> fillAlpha) {
  return skin::SkinFlatControl(control, keyColour, fillColour, fillAlpha);
}

int SkinObject::SkinContainer(HWND container, std::optional<int> painting, Colour fillColour,
                              std::optional<int> fillAlpha, std::optional<int> drawFrame) {
  return InstallContainer(container, painting.value_or(1), fillColour, fillAlpha.value_or(255),
                          drawFrame.value_or(0));
}

}  // namespace skin
