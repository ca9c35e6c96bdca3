// The list skin: list boxes, list views, tree views, the list of a simple
// combo box, IP-address controls and date-time pickers keep their own item
// drawing; the skin gives them the flat frame of the edits and, for
// translucent controls, draws their items over the veiled skin background.
#pragma once

#include <windows.h>

#include <optional>

#include "drawing_win.h"
#include "geometry.h"

namespace skin {

// Draws the ring between the control's window rectangle and its client
// area (scroll bars included) for a bordered control; a borderless one,
// and the list of a combo box, get nothing. A value left out comes from
// the control's record.
void PaintListFrame(int windowIndex, int position, std::optional<int> hot = std::nullopt,
                    std::optional<int> focused = std::nullopt);

// The skin background behind the control's client area under the white
// veil, in a canvas of the client size: the control paints its items into
// it in client coordinates. Empty (false) for a control without client
// area.
class VeiledCanvas {
 public:
  explicit VeiledCanvas(HWND control);
  VeiledCanvas(const VeiledCanvas&) = delete;
  VeiledCanvas& operator=(const VeiledCanvas&) = delete;

  explicit operator bool() const { return ready_; }
  HDC dc() const { return canvas_.dc(); }
  int width() const { return canvas_.width(); }
  int height() const { return canvas_.height(); }

 private:
  Canvas canvas_;
  bool ready_ = false;
};

}  // namespace skin
