// What every control skin shares: finding its record from its properties,
// passing messages on, hover tracking, the captured font, text widths and
// the veiled colour answer.
#pragma once

#include <windows.h>

#include <memory>

#include "control_records.h"
#include "window_table_win.h"

namespace skin {

// The record of a skinned control, found through "Hw_FuID" (window index)
// and "Hw_lbID" (position in the list of its class). The window record is
// held for as long as this lives. Empty when the properties name nothing.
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
  const INT_PTR index = NumberProp(control, kPropOwnerIndex);
  const INT_PTR position = NumberProp(control, kPropIndex);
  ref.window = Windows().Share(static_cast<int>(index));
  if (!ref.window || index < 1) return ControlRef<Record>{};
  Record* record = ListOf<Record>(*ref.window).At(static_cast<int>(position));
  if (!record || record->window != control) return ControlRef<Record>{};
  ref.windowIndex = static_cast<int>(index);
  ref.position = static_cast<int>(position);
  ref.record = record;
  return ref;
}

// Calls the procedure the control had before it was skinned ("Hw_hProc"),
// or the default one when it has none.
LRESULT PassOn(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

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
