// What every control skin shares: finding its record from its properties,
// passing messages on, hover tracking, the captured font, text widths and
// the veiled colour answer.
#pragma once

#include <windows.h>

#include <memory>

#include "control_records.h"
#include "drawing_win.h"
#include "geometry.h"
#include "window_table_win.h"

namespace skin {

// The record of a skinned control: the window record whose list of its
// class holds it ("Hw_FuID" and "Hw_lbID" name the same), found in the
// table rather than through the properties, which cost a trip to the window
// system at every message. The window record is held for as long as this
// lives. Empty when no list holds the control.
template <typename Record>
struct ControlRef {
  std::shared_ptr<WindowRecord> window;
  int windowIndex = 0;
  int position = 0;
  Record* record = nullptr;
  explicit operator bool() const { return record != nullptr; }
};

// The list of a window record that holds records of this type.
template <typename Record>
ControlList<Record>& ListOf(WindowRecord& window);

template <typename Record>
ControlRef<Record> FindControl(HWND control) {
  ControlRef<Record> ref;
  for (int index = 1; control && index <= Windows().Count(); ++index) {
    std::shared_ptr<WindowRecord> window = Windows().Share(index);
    const int position = window ? ListOf<Record>(*window).Find(control) : 0;
    if (!position) continue;
    ref.window = std::move(window);
    ref.windowIndex = index;
    ref.position = position;
    ref.record = ListOf<Record>(*ref.window).At(position);
    return ref;
  }
  return ref;
}

// Sets "Hw_hProc" to the control's previous procedure, and keeps it where
// PassOn finds it without asking the window system.
void KeepOldProc(HWND control, WNDPROC previous);
// Calls the procedure the control had before it was skinned ("Hw_hProc"),
// or the default one when it has none. After WM_NCDESTROY the control
// forgets the engine (ForgetControl).
LRESULT PassOn(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
// The same through the procedure kept in another property ("Kj_hProc").
LRESULT PassOnThrough(const char* procProperty, HWND control, UINT message, WPARAM wParam,
                      LPARAM lParam);
// Takes every property the engine set off a control, and deletes the brush
// its colour answers left on it; ForgetColours only the text colour and
// that brush (of any control, skinned or not).
void ForgetControl(HWND control);
void ForgetColours(HWND control);
// ForgetColours for every descendant of a skinned window being destroyed:
// labels get colour answers without a procedure of the engine's to forget
// them at their end.
void ForgetChildColours(HWND window);

// Hover tracking of WM_MOUSEMOVE: asks for WM_MOUSELEAVE, notes the control
// as the one under the mouse, and tells whether it must be drawn hot now
// (another control, or another kind, was drawn hot last). Call
// EndHoverRedraw after drawing.
bool BeginHover(HWND control, WindowRecord& window, int position, int hoverCode);
void EndHoverRedraw(WindowRecord& window, int hoverCode);

// The font a control reports (WM_GETFONT) as the graphics library reads it
// on the control's DC: family name, em size (truncated) and style bits
// (bold 1, italic 2, underline 4, strikeout 8).
struct CapturedFont {
  Text face;
  int size = 0;
  int style = 0;
};
CapturedFont CaptureFont(HWND control);

// Width of the text in that font, measured on a memory DC, rounded down,
// plus 1.
int TextWidth(const Text& text, const Text& face, int size, int style);

// The text colour the parent gives the control ("Kj_Ztys"; 0 is black).
Colour ControlTextColour(HWND control);

// The colour answer with the control's veiled background: text colour
// from "Kj_Ztys", transparent text background, a pattern brush of the
// veiled background (the brush and bitmap replace, and delete, the ones
// the control had). Null when there is no background to borrow.
HBRUSH VeilBrush(HWND control, HDC dc);
// The hollow answer: same text settings, the stock null brush.
HBRUSH HollowBrush(HWND control, HDC dc);
// Deletes the brush and bitmap the colour answers left on the control.
void DeleteControlBrush(HWND control);
// Deletes what the colour answers left on the controls of a window whose
// record is released (its controls are gone by then).
void DeleteBrushesOwnedBy(HWND window);


// Style bits of a window, and whether every one of `bits` is set.
inline LONG_PTR StyleOf(HWND w) { return GetWindowLongPtrA(w, GWL_STYLE); }
inline LONG_PTR ExStyleOf(HWND w) { return GetWindowLongPtrA(w, GWL_EXSTYLE); }
inline bool HasStyle(LONG_PTR style, LONG_PTR bits) { return (style | bits) == style; }

// The skin background behind rect (in the control's window coordinates)
// in a canvas of that size, so that GDI+ can draw straight into its
// pixels; opaque white where there is none to borrow.
bool BackgroundCanvas(HWND control, const Rect& rect, Canvas& canvas);
// The same, but false where there is no background to borrow.
bool CopyBackground(HWND control, const Rect& rect, Canvas& canvas);

// A DC of the whole window (GetWindowDC), released against it.
class WindowAreaDc {
 public:
  explicit WindowAreaDc(HWND hwnd) : hwnd_(hwnd), dc_(GetWindowDC(hwnd)) {}
  ~WindowAreaDc() {
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  WindowAreaDc(const WindowAreaDc&) = delete;
  WindowAreaDc& operator=(const WindowAreaDc&) = delete;
  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// BeginPaint ... EndPaint, on every path.
class PaintScope {
 public:
  explicit PaintScope(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &paint_)) {}
  ~PaintScope() { EndPaint(hwnd_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

}  // namespace skin

namespace skin {

template <> inline ControlList<ButtonRecord>& ListOf(WindowRecord& w) { return w.buttons; }
template <> inline ControlList<EditRecord>& ListOf(WindowRecord& w) { return w.edits; }
template <> inline ControlList<ComboRecord>& ListOf(WindowRecord& w) { return w.combos; }
template <> inline ControlList<ScrollListRecord>& ListOf(WindowRecord& w) { return w.lists; }
template <> inline ControlList<TrackbarRecord>& ListOf(WindowRecord& w) { return w.trackbars; }
template <> inline ControlList<ProgressRecord>& ListOf(WindowRecord& w) { return w.progressBars; }
template <> inline ControlList<UpDownRecord>& ListOf(WindowRecord& w) { return w.upDowns; }
template <> inline ControlList<HeaderRecord>& ListOf(WindowRecord& w) { return w.headers; }
template <> inline ControlList<ContainerRecord>& ListOf(WindowRecord& w) { return w.containers; }

}  // namespace skin
