// The skin object: the engine's public operations, its process-wide
// settings, and the window procedure every skinned window is given.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

#include "geometry.h"
#include "text.h"
#include "window_table_win.h"

namespace gfx {
class Graphics;
}

namespace skin {

// One copy each, for the whole process.
struct Settings {
  int ControlSkinning = 1;
  int ControlVeilAlpha = 160;
  int TranslucentControls = 0;
  int trackbarFrame = 1;
  Colour HighlightColor = 0xDDCA22;
  Colour backColour = 0;
  Bytes globalPicture;
  SharedPicture globalDecoded;  // globalPicture, decoded once
  int globalPictureMode = 0;
  HICON appIcon = nullptr;
  ULONG_PTR gdiplusToken = 0;  // 0 once the graphics library is shut down
  int firstSizePending = 1;
};
Settings& settings();

inline constexpr Colour kDefaultHighlight = 0xDDCA22;

struct SkinWindowArgs {
  int captionHeight = 25;
  int drawCaption = 1;
  int sizable = 1;
  int showHelpButton = 0;
  int showMenuButton = 0;
  int drawTitle = 1;
  int captionGloss = 0;
  std::optional<int> statusBarHeight;
  std::vector<StatusPanel> panels;
  Bytes picture;
  std::optional<int> pictureMode;  // default: the global mode
};

class SkinObject {
 public:
  SkinObject();
  ~SkinObject();
  SkinObject(const SkinObject&) = delete;
  SkinObject& operator=(const SkinObject&) = delete;

  // The operations, in the order of the engine's operation table. Those
  // that take a window do nothing (and give 0) for one that is not skinned.
  void Destroy();
  // A copy that shares the original's procedure and owns nothing: its
  // Destroy leaves what the original set up alone.
  std::unique_ptr<SkinObject> Clone() const;
  LRESULT SkinWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void ClickCaptionButton(int index, int position);
  int SkinWindow(HWND window, const SkinWindowArgs& args = {});
  int AddCaptionButton(HWND window, const Bytes& glyph, const Text& tooltipText,
                       Procedure onClick);
  int SetTitleStyle(HWND window, const std::optional<Text>& fontName = std::nullopt,
                    std::optional<int> fontSize = std::nullopt,
                    std::optional<Colour> titleColour = std::nullopt,
                    std::optional<Colour> shadowColour = std::nullopt,
                    std::optional<int> fontStyle = std::nullopt);
  int SetWindowPicture(HWND window, const Bytes& picture,
                       std::optional<int> pictureMode = std::nullopt);
  void SetSkinPicture(const std::optional<Text>& fileName = std::nullopt, const Bytes& picture = {},
                      std::optional<Colour> backColour = std::nullopt,
                      std::optional<int> highlightColour = std::nullopt,
                      std::optional<int> pictureMode = std::nullopt);
  void SetControlOptions(int controlSkinning, std::optional<int> veilAlpha = std::nullopt,
                         std::optional<int> trackbarFrame = std::nullopt);
  void RenderFrame(int index, bool show);
  void PaintFrame(int index, HDC dc);
  void DrawBackground(gfx::Graphics& graphics, int index);
  void DrawBorder(int index, gfx::Graphics& graphics);
  void DrawSeparators(int index, int position, gfx::Graphics& graphics);
  void RestoreCaptionArea(int index, const Rect& rect);
  void RestoreStatusArea(int index, const Rect& rect);
  void DrawCaptionButton(int index, int position, gfx::Graphics* graphics = nullptr,
                         bool pressed = false, int alpha = 0);
  void DrawButtonHighlight(gfx::Graphics& graphics, int index, int position, int alpha);
  void LayoutCaptionButtons(int index);
  int HitCaptionButton(int index, int x, int y);
  int FindMaximizeButton(int index);
  void BeginSizeOrMove(int index, LPARAM point, const RECT& client);
  void SetSizingCursor(int index, LPARAM point, const RECT& client);
  int SetHelpHandler(HWND window, Procedure procedure);
  int SetMenuHandler(HWND window, Procedure procedure);
  void DrawTitle(int index, gfx::Graphics* graphics = nullptr,
                 const std::optional<Text>& text = std::nullopt);
  void SetStatusBar(int index, int height, const std::vector<StatusPanel>& panels = {});
  void LayoutStatusBar(int index);
  void DrawStatusPanel(int index, gfx::Graphics* graphics = nullptr, int position = 1);
  int SetStatusPanel(HWND window, int position, const Text& text,
                     const std::optional<Bytes>& picture = std::nullopt,
                     std::optional<Colour> colour = std::nullopt);
  int SetStatusStyle(HWND window, int invertedBack = 1, int textGlow = 0, Colour textColour = 0,
                     Colour glowColour = 0xFFFFFF,
                     const std::optional<Text>& fontName = std::nullopt,
                     std::optional<int> fontSize = std::nullopt);
  int MakeImageButton(HWND button, const Bytes& picture, std::optional<int> layout = std::nullopt,
                      const Text& tooltipText = {});
  int MakePictureButton(HWND button, const Bytes& normal, const Bytes& hot = {},
                        const Bytes& pressed = {}, const Bytes& disabled = {},
                        const Text& tooltipText = {});
  int SkinContainer(HWND container, std::optional<int> painting = std::nullopt,
                    Colour fillColour = 0, std::optional<int> fillAlpha = std::nullopt,
                    std::optional<int> drawFrame = std::nullopt);
  void SetContainerAlpha(HWND container, int alpha);
  Rect GetButtonStripRect(HWND window);
  int SkinFlatControl(HWND control, std::optional<Colour> keyColour = std::nullopt,
                      Colour fillColour = 0, std::optional<int> fillAlpha = std::nullopt);
  void LayoutDockedChildren(int index);
  void SetControlTextColour(HWND window, Colour colour);
  Colour GetBackColour() const { return settings().backColour; }
  int SetCaptionGlyphs(HWND window, const std::optional<Bytes>& minimize = std::nullopt,
                       const std::optional<Bytes>& maximize = std::nullopt,
                       const std::optional<Bytes>& restore = std::nullopt,
                       const std::optional<Bytes>& close = std::nullopt);

  int borderWidth = kBorderWidth;
  int pointedCaptionButton = 0;

 private:
  bool ownsEngine_ = true;  // false for a clone

  // Message rows of the skinned window procedure.
  LRESULT DefaultHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnShowWindow(int index, WindowRecord& r);
  void OnMouseMove(int index, WindowRecord& r, LPARAM lParam);
  void OnMouseLeave(int index, WindowRecord& r);
  void OnFadeTimer(int index, WindowRecord& r);
  void OnLeftButtonDown(int index, WindowRecord& r, LPARAM lParam);
  void StartFadeTimer(WindowRecord& r);
  void StopFadeTimer(WindowRecord& r);
  void OnPaint(int index, WindowRecord& r);
  void OnGetMinMaxInfo(WindowRecord& r, MINMAXINFO* info);
  void OnWindowPosChanged(int index, WindowRecord& r);
  void OnSize(int index, WindowRecord& r);
  void OnSysCommand(WindowRecord& r, WPARAM command);
  void Refresh();
};

// The single object; null outside StartSkinEngine ... StopSkinEngine.
SkinObject* skinObject();

// Creates the object and the table, starts GDI+, loads the caption icon
// and sets the defaults. Safe to call once per process run.
void StartSkinEngine();
// Destroys the object, then releases the records left in the table.
void StopSkinEngine();

// The bound procedure every skinned window is subclassed with.
LRESULT CALLBACK SkinWindowCallback(HWND window, UINT message, WPARAM wParam,
                                    LPARAM lParam) noexcept;

}  // namespace skin
