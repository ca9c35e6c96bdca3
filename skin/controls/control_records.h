// What the skin keeps per skinned control, one record type per control
// class. The lists of a window record hold them (1-based, placeholder
// first); every record starts with the control's window.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "background_win.h"
#include "geometry.h"
#include "text.h"
#include "tooltip_win.h"

namespace skin {

// Button kinds.
inline constexpr int kPushButton = 0;
inline constexpr int kImageButton = 1;
inline constexpr int kPictureButton = 3;
inline constexpr int kRadioButton = 4;
inline constexpr int kCheckBox = 5;

// Hover codes written to a window record's hotControlKind.
inline constexpr int kHoverButton = 0;
inline constexpr int kHoverEdit = 1;
inline constexpr int kHoverTrackbar = 2;
inline constexpr int kHoverCombo = 3;
inline constexpr int kHoverList = 4;
inline constexpr int kHoverUpDown = 8;
inline constexpr int kHoverHeader = 9;

class Canvas;

// A picture kept with all it was drawn from: while that is the same, the
// picture is copied instead of drawn again.
template <typename Look>
struct Kept {
  std::shared_ptr<Canvas> canvas;
  Look look;
  bool Holds(const Look& now) const { return canvas && look == now; }
  // The canvas to draw anew; it holds no look until the drawing is done.
  Canvas& Renew() {
    look = Look{};
    if (!canvas) canvas = std::make_shared<Canvas>();
    return *canvas;
  }
};

// All a self-drawn button's picture is drawn from.
struct ButtonLook {
  BackgroundStamp background;
  int state = 0;
  bool checked = false;
  Rect rect;
  Text caption;
  Colour text = 0, highlight = 0;
  bool operator==(const ButtonLook& o) const {
    return background == o.background && state == o.state && checked == o.checked &&
           rect == o.rect && caption == o.caption && text == o.text && highlight == o.highlight;
  }
};

struct ButtonRecord {
  HWND window = nullptr;
  WNDPROC oldProc = nullptr;
  int kind = kPushButton;
  Bytes normalPicture, hotPicture, pressedPicture, disabledPicture;
  int layout = 0;
  Text caption;
  int focused = 0;
  int checkedAtInstall = 0;
  HWND parent = nullptr;
  Tooltip tooltip;
  Text fontFace;
  int fontSize = 0;
  int fontStyle = 0;
  Kept<ButtonLook> picture;
};

// All an edit's ring is drawn from.
struct RingLook {
  BackgroundStamp background;
  int width = 0, height = 0;
  Rect inner;
  bool hot = false, focused = false;
  int veilAlpha = -1;  // -1: opaque controls
  Colour highlight = 0;
  bool operator==(const RingLook& o) const {
    return background == o.background && width == o.width && height == o.height &&
           inner == o.inner && hot == o.hot && focused == o.focused && veilAlpha == o.veilAlpha &&
           highlight == o.highlight;
  }
};

// All a veiled client background is drawn from.
struct VeilLook {
  BackgroundStamp background;
  int alpha = -1;
  bool operator==(const VeilLook& o) const {
    return background == o.background && alpha == o.alpha;
  }
};

struct EditRecord {
  HWND window = nullptr;
  WNDPROC oldProc = nullptr;
  int focused = 0;
  int hotDefault = 0;
  int mouseDown = 0;
  // A keystroke repaints the whole edit: its ring and veiled background
  // are copies while nothing behind or about them changed.
  Kept<RingLook> ring;
  Kept<VeilLook> veil;
};

// All a combo box's face is drawn from; its children's rectangles are the
// holes cut in it.
struct ComboLook {
  BackgroundStamp background;
  int width = 0, height = 0;
  LONG_PTR style = 0;
  Text text;
  Colour textColour = 0, highlight = 0;
  bool hot = false, focused = false;
  int veilAlpha = -1;  // -1: opaque controls
  std::vector<Rect> holes;
  bool operator==(const ComboLook& o) const {
    return background == o.background && width == o.width && height == o.height &&
           style == o.style && text == o.text && textColour == o.textColour &&
           highlight == o.highlight && hot == o.hot && focused == o.focused &&
           veilAlpha == o.veilAlpha && holes == o.holes;
  }
};

struct ComboRecord {
  HWND window = nullptr;
  WNDPROC oldProc = nullptr;
  int focused = 0;
  Kept<ComboLook> face;
};

// Where a list is scrolled to: its bars' positions and its first item.
struct ScrollSpot {
  int x = 0, y = 0;
  LRESULT top = 0;
  bool operator==(const ScrollSpot& o) const { return x == o.x && y == o.y && top == o.top; }
};

struct ScrollListRecord {
  HWND window = nullptr;
  WNDPROC oldProc = nullptr;
  int focused = 0;
  int hot = 0;
  // The frame render and the control's place (relative to its skinned
  // window) the ring was last painted for: a paint alone repaints it only
  // when either changed.
  std::uint32_t ringSerial = 0;
  Rect ringPlace;
  // The veiled background behind the client area, kept until the frame
  // render, the control's place or the veil's alpha changes; and the
  // canvas the items are painted into over a copy of it.
  std::shared_ptr<Canvas> veil, items;
  std::uint32_t veilSerial = 0;
  Rect veilPlace;
  int veilAlpha = -1;
  // Where the items stood at the last paint.
  ScrollSpot paintedSpot;
};

struct ProgressRecord {
  HWND window = nullptr;
  WNDPROC oldProc = nullptr;
  int vertical = 0;
};

struct TrackbarRecord {
  HWND window = nullptr;
  WNDPROC oldProc = nullptr;
  int vertical = 0;
  int tickPlacement = 1;  // 0 above/left, 1 below/right, 2 both, 3 none
  int hot = 0;
  int selectionRange = 0;
};

struct UpDownRecord {
  HWND window = nullptr;
  WNDPROC oldProc = nullptr;
  int hot = 0;
  int hotHalf = 0;
  int pressed = 0;
  int horizontal = 0;
  LPARAM lastMouse = 0;
};

struct HeaderItems;

struct HeaderRecord {
  HWND window = nullptr;
  WNDPROC oldProc = nullptr;
  int hot = 0;
  int hoverItem = 0;
  int drawnHotItem = 0;
  int buttonsStyle = 0;
  int pressedItem = 0;
  int mouseDown = 0;
  Text fontFace;
  int fontStyle = 0;
  int fontSize = 0;
  HIMAGELIST imageList = nullptr;
  // The items' texts, formats and text widths as the paint last read them;
  // read again after the items or the font change.
  std::shared_ptr<HeaderItems> items;
};

struct ContainerRecord {
  HWND window = nullptr;
  Colour fillColour = 0;  // 0: no fill
  int fillAlpha = 255;
  int drawFrame = 0;
  WNDPROC oldProc = nullptr;
  int needsRender = 0;
  int isGroupBox = 0;
  int painting = 1;
  Text fontFace;
  int fontSize = 0;
  int fontStyle = 0;
  HWND frameHost = nullptr;  // what "Mb_zpf" names
};

struct FlatControlRecord {
  HWND window = nullptr;
  WNDPROC oldProc = nullptr;
  Colour keyColour = 0;
};

}  // namespace skin
