// The skin object: the engine's public operations, its process-wide
// settings, and the window procedure every skinned window is given.
#pragma once

#include <windows.h>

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

  // The operations, in the order of the engine's operation table.
  void Destroy();
  LRESULT SkinWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void ClickCaptionButton(int index, int position);
  int SkinWindow(HWND window, const SkinWindowArgs& args = {});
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
  void DrawTitle(int index, gfx::Graphics* graphics = nullptr,
                 const std::optional<Text>& text = std::nullopt);
  void LayoutStatusBar(int index);
  void DrawStatusPanel(int index, gfx::Graphics* graphics = nullptr, int position = 1);
  int SkinContainer(HWND container, std::optional<int> painting = std::nullopt,
                    Colour fillColour = 0, std::optional<int> fillAlpha = std::nullopt,
                    std::optional<int> drawFrame = std::nullopt);
  Rect GetButtonStripRect(HWND window);
  void LayoutDockedChildren(int index);
  Colour GetBackColour() const { return settings().backColour; }

  int borderWidth = kBorderWidth;
  int pointedCaptionButton = 0;

 private:
  // Message rows of the skinned window procedure.
  LRESULT DefaultHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnShowWindow(int index, WindowRecord& r);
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
