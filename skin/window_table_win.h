// The records of the skinned top-level windows, and the window properties
// by which windows and their controls find them.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "control_list.h"
#include "controls/control_records.h"
#include "controls/tooltip_win.h"
#include "drawing_win.h"
#include "geometry.h"
#include "owners_win.h"
#include "text.h"

namespace skin {

// Property names: fixed, other programs' windows may read them.
inline constexpr char kPropIndex[] = "Hw_lbID";
inline constexpr char kPropOwnerIndex[] = "Hw_FuID";
inline constexpr char kPropOldProc[] = "Hw_hProc";
inline constexpr char kPropFlatIndex[] = "Kj_lbID";
inline constexpr char kPropFlatOwnerIndex[] = "Kj_FuID";
inline constexpr char kPropFlatOldProc[] = "Kj_hProc";
inline constexpr char kPropTextColour[] = "Kj_Ztys";
inline constexpr char kPropBrush[] = "Kj_dxjb";
inline constexpr char kPropBrushBitmap[] = "Kj_wtjb";
inline constexpr char kPropFrameOldBitmap[] = "Ck_Ycjdx";
inline constexpr char kPropFrameBitmap[] = "Ck_wtjbdx";
inline constexpr char kPropFrameHost[] = "Mb_zpf";
inline constexpr char kPropIsFrameWindow[] = "Wxk_Zpf";
inline constexpr char kPropFrameWindowDc[] = "Wxk_Cj";

// Property values are pointer-sized numbers.
inline void SetNumberProp(HWND window, const char* name, INT_PTR value) {
  SetPropA(window, name, reinterpret_cast<HANDLE>(value));
}
inline INT_PTR NumberProp(HWND window, const char* name) {
  return reinterpret_cast<INT_PTR>(GetPropA(window, name));
}

using Procedure = void (*)();

struct CaptionButton {
  int width = 26, height = 18;
  Bytes glyph;
  Bytes glyphAlt;  // maximize button: the restore symbol
  // The glyphs decoded at their first drawing; dropped when they change.
  std::shared_ptr<gfx::Bitmap> glyphImage, glyphAltImage;
  int kind = kCustom;
  Text tooltipText;
  Procedure onClick = nullptr;
  RectF rect;
};

struct FadeState {
  int button = 0;  // caption button position, 0 for none
  int step = 0;    // 0 ... 8
};

struct StatusPanel {
  int width = -1;  // -1: the rest of the bar
  Text text;
  Bytes picture;
  Colour colour = 0;
};

struct DockedChild {
  HWND window = nullptr;
  int top = 0;
};

struct WindowRecord {
  HWND hwnd = nullptr;
  int captionHeight = kMinCaptionHeight;
  int showHelpButton = 0;
  int showMenuButton = 0;
  int showMinimizeButton = 0;
  int showMaximizeButton = 0;
  int showCloseButton = 1;
  int drawTitle = 1;
  int captionGloss = 0;
  WNDPROC oldWndProc = nullptr;
  Bytes picture;
  SharedPicture decoded;  // picture, decoded once
  int pictureMode = 0;
  Colour averageColour = 0;
  std::vector<CaptionButton> captionButtons;  // position i is element i - 1
  int buttonStripX = 0, buttonStripY = 0;
  int buttonStripWidth = 0;
  int buttonStripHeight = kButtonStripHeight;
  Canvas captionDc;
  Canvas statusDc;
  int maximized = 0;
  int minimized = 0;
  int minTrackWidth = 200, minTrackHeight = 150;
  int maxTrackWidth = 0, maxTrackHeight = 0;
  int sizable = 1;
  int drawCaption = 1;
  Colour titleColour = 0xFFFFFF;
  Colour titleShadowColour = 0x808080;
  Text titleFontName = "宋体";
  int titleFontSize = 12;
  int titleFontStyle = 1;
  int hotCaptionButton = 0;
  int hotControlKind = 0;
  HWND editHotParent = nullptr;
  Procedure onHelpClick = nullptr;
  Procedure onMenuClick = nullptr;
  Tooltip tooltip;
  int statusBarHeight = 0;
  Rect statusBarRect;
  std::vector<StatusPanel> statusPanels;
  std::vector<Rect> statusPanelRects;
  int statusInvertedBack = 0;
  int statusTextGlow = 0;
  Colour statusTextColour = 0;
  Colour statusGlowColour = 0xFFFFFF;
  Text statusFontName = "宋体";
  int statusFontSize = 12;
  ControlList<ButtonRecord> buttons;
  ControlList<EditRecord> edits;
  ControlList<ScrollListRecord> lists;
  ControlList<TrackbarRecord> trackbars;
  ControlList<ProgressRecord> progressBars;
  ControlList<ComboRecord> combos;
  ControlList<UpDownRecord> upDowns;
  ControlList<HeaderRecord> headers;
  ControlList<FlatControlRecord> flatControls;
  int needsRender = 0;
  Canvas frameDc;
  int hotControl = 0, hoverControl = 0;
  ControlList<ContainerRecord> containers;
  std::vector<DockedChild> dockedChildren;
  int mouseTracking = 0;
  FadeState fadeIn, fadeOut;
  int fadeTimerRunning = 0;
  int fadeTimerArmed = 0;  // the timer itself; off while no fade is under way
  SIZE regionSize{-1, -1};  // client size the window region was made for; 0 x 0: none
  // The frame as its last full render left it, and what it was made of:
  // rendered again from the same, the frame is this copy.
  struct RestKey {
    int width = 0, height = 0, maximized = 0, version = 0;
    std::uint32_t generation = 0;
    Colour fill = 0, highlight = 0, back = 0;
    HICON icon = nullptr;
    Text title;
    bool operator==(const RestKey& o) const {
      return width == o.width && height == o.height && maximized == o.maximized &&
             version == o.version && generation == o.generation && fill == o.fill &&
             highlight == o.highlight && back == o.back && icon == o.icon && title == o.title;
    }
  } restKey;
  Canvas restFrame;
  // A live resize's border, caption and panel bar as drawn at its first
  // frame, laid on the frames that follow.
  struct DragDecorations {
    RestKey key;  // its width and height left 0
    LaidDrawing drawing;
  } dragDecorations;
  // Counts changes of the caption, its buttons and the panel bar made
  // other than by size or picture.
  int frameVersion = 0;
  std::uint32_t frameSerial = 0;  // counts full renders of the frame
  // The caption buttons as fade steps drew them over the present frame: a
  // fade that comes again is copied, not drawn.
  struct FadeStepPicture {
    int position = 0, alpha = 0;
    bool alternate = false;  // the maximize button's restore glyph
    Colour highlight = 0;
    std::vector<std::uint32_t> pixels;  // the button's area of the frame, rows top down
  };
  std::vector<FadeStepPicture> fadeSteps;
  int liveResize = 0;       // between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE
  int quickFrame = 0;       // the frame shows the live resize's coarse background
  // The title's font, format and text as last drawn.
  struct TitleCache {
    Text face, text;
    int style = -1, size = 0;
    std::unique_ptr<gfx::Font> font;
    gfx::StringFormat format;
    std::wstring wide;
  } titleCache;
  // Set once the window's record has left the table: a handler that still
  // holds the record must not draw with it any more.
  bool released = false;
};

// The 1-based table of records. Records are shared so that one stays
// valid while a handler that holds it runs, also when the table changes
// under it (a page fetch pumps messages; a close button destroys the
// window inside its own click).
class WindowTable {
 public:
  int Count() const { return static_cast<int>(records_.size()); }
  WindowRecord* At(int index) const;
  std::shared_ptr<WindowRecord> Share(int index) const;
  int Find(HWND window) const;
  int Append(std::shared_ptr<WindowRecord> record);
  // Removes the record of a destroyed window; see ReleaseWindow.
  void Remove(int index);
  // At shutdown: every record goes.
  void Clear();

 private:
  std::vector<std::shared_ptr<WindowRecord>> records_;
};

WindowTable& Windows();

int FindWindowIndex(HWND window);
int FindSkinnedAncestor(HWND window);
// The window's "Hw_lbID" when it names a record of this window, else 0.
int IndexFromWindow(HWND window);
int AppendWindowRecord(std::shared_ptr<WindowRecord> record);
// WM_NCDESTROY: frees the record's GDI objects, drops it, takes the
// engine's properties off the window and renumbers the others.
void ReleaseWindow(HWND window);
int FindContainerIndex(int windowIndex, HWND window);

}  // namespace skin
