#include "edit_win.h"

#include "background_win.h"
#include "control_procs_win.h"
#include "control_support_win.h"
#include "graphics_win.h"
#include "paint_basics_win.h"
#include "skin_object_win.h"

namespace skin {

namespace {



bool HasScrollBarStyle(HWND control) {
  const LONG_PTR style = StyleOf(control);
  return HasStyle(style, WS_VSCROLL) || HasStyle(style, WS_HSCROLL);
}


RECT ScrollBarRect(HWND control, LONG object) {
  SCROLLBARINFO info{};
  info.cbSize = sizeof info;
  if (!GetScrollBarInfo(control, object, &info)) return RECT{};
  return info.rcScrollBar;
}

int FloorHalf(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

}  // namespace

Rect InnerArea(HWND edit, int windowWidth, int windowHeight) {
  RECT client{};
  GetClientRect(edit, &client);
  const LONG_PTR style = StyleOf(edit);
  int width = client.right, height = client.bottom;
  if (HasStyle(style, WS_VSCROLL)) {
    const RECT bar = ScrollBarRect(edit, OBJID_VSCROLL);
    width += bar.right - bar.left;
  }
  if (HasStyle(style, WS_HSCROLL)) {
    const RECT bar = ScrollBarRect(edit, OBJID_HSCROLL);
    height += bar.bottom - bar.top;
  }
  const int left = FloorHalf(windowWidth - width), top = FloorHalf(windowHeight - height);
  return Rect{left, top, left + width, top + height};
}

UniqueRegion ScrollBarRegion(HWND control) {
  const LONG_PTR style = StyleOf(control);
  const bool vertical = HasStyle(style, WS_VSCROLL), horizontal = HasStyle(style, WS_HSCROLL);
  if (!vertical && !horizontal) return UniqueRegion();
  UniqueRegion region(CreateRectRgn(0, 0, 0, 0));
  if (!region) return region;
  auto add = [&](const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    UniqueRegion part(CreateRectRgnIndirect(&r));
    if (part) CombineRgn(region.get(), region.get(), part.get(), RGN_OR);
  };
  const RECT across = horizontal ? ScrollBarRect(control, OBJID_HSCROLL) : RECT{};
  add(across);
  if (vertical) {
    RECT bar = ScrollBarRect(control, OBJID_VSCROLL);
    // The square where the two bars meet belongs to neither. It ends where
    // the horizontal bar ends: under Wine the bars overlap by a pixel, and
    // going one bar width further would hand a row of the ring to the
    // system's border.
    if (horizontal)
      bar.bottom = across.bottom > bar.bottom ? across.bottom : bar.bottom + (bar.right - bar.left);
    add(bar);
  }
  return region;
}

void PaintEditFrame(HWND edit, std::optional<int> focused, std::optional<int> hot) {
  if (!CanDraw()) return;
  const ControlRef<EditRecord> ref = FindControl<EditRecord>(edit);
  if ((!focused || !hot) && !ref) return;
  if (!focused) focused = ref.record->focused;
  if (!hot) hot = ref.record->hotDefault;
  RECT window{};
  if (!GetWindowRect(edit, &window)) return;
  const int w = window.right - window.left, h = window.bottom - window.top;
  const Rect inner = InnerArea(edit, w, h);
  // A borderless edit (the one inside a combo box) has no ring to draw.
  if (inner.left <= 0 && inner.top <= 0 && inner.right >= w && inner.bottom >= h) return;

  const RingLook look{StampOfBackground(edit), w,           h,
                      inner,                   *hot != 0,   *focused != 0,
                      Translucent() ? settings().ControlVeilAlpha : -1,
                      settings().HighlightColor};
  Kept<RingLook> unkept;
  Kept<RingLook>& kept = ref ? ref.record->ring : unkept;
  if (!kept.Holds(look)) {
    Canvas& canvas = kept.Renew();
    if (!BackgroundCanvas(edit, Rect{0, 0, w, h}, canvas)) return;
    CanvasGraphics frame(canvas);
    DrawFrameRing(frame.get(), w, h, inner, look.hot, look.focused, 180, 80);
    frame.Flush();
    kept.look = look;
  }
  WindowAreaDc target(edit);
  if (!target) return;
  const int saved = SaveDC(target.get());
  ExcludeClipRect(target.get(), inner.left, inner.top, inner.right, inner.bottom);
  BitBlt(target.get(), 0, 0, w, h, kept.canvas->dc(), 0, 0, SRCCOPY);
  RestoreDC(target.get(), saved);
}

void DrawFrameRing(gfx::Graphics& g, int w, int h, const Rect& inner, bool hot, bool focused,
                   int stateAlpha, int normalAlpha) {
  gfx::Path ring;
  ring.AddRectangle(RectF{0, 0, F(w), F(h)});
  ring.AddRectangle(RectF{F(inner.left), F(inner.top), F(inner.width()), F(inner.height())});
  g.SetClip(ring);  // alternate filling: the inner area is left out
  g.FillRectangle(gfx::SolidBrush(Translucent() ? A(kWhite, settings().ControlVeilAlpha)
                                                : A(kWhite, 255)),
                  RectF{0, 0, F(w), F(h)});
  const Colour highlight = settings().HighlightColor;
  if (hot)
    g.DrawRectangle(gfx::Pen(A(highlight, stateAlpha), 2), RectF{1, 1, F(w - 2), F(h - 2)});
  else if (focused)
    g.DrawRectangle(gfx::Pen(A(highlight, stateAlpha), 1), RectF{0, 0, F(w - 1), F(h - 1)});
  else
    g.DrawRectangle(gfx::Pen(A(kBlack, normalAlpha), 1), RectF{0, 0, F(w - 1), F(h - 1)});
}

void PaintVeiledBackground(HWND control, HDC dc, bool toWindowDc) {
  if (!CanDraw() || (!dc && !toWindowDc)) return;
  const Rect rect = ControlClientRect(control);
  const ControlRef<EditRecord> ref = FindControl<EditRecord>(control);
  const VeilLook look{StampOfBackground(control), settings().ControlVeilAlpha};
  Kept<VeilLook> unkept;
  Kept<VeilLook>& kept = ref ? ref.record->veil : unkept;
  if (!kept.Holds(look)) {
    Canvas& canvas = kept.Renew();
    if (!BackgroundCanvas(control, rect, canvas)) return;
    CanvasGraphics veil(canvas);
    veil.get().FillRectangle(gfx::SolidBrush(A(kWhite, look.alpha)),
                             RectF{0, 0, F(rect.width()), F(rect.height())});
    veil.Flush();
    kept.look = look;
  }
  HDC picture = kept.canvas->dc();
  if (toWindowDc) {
    WindowAreaDc target(control);
    if (target)
      BitBlt(target.get(), rect.left, rect.top, rect.width(), rect.height(), picture, 0, 0,
             SRCCOPY);
  } else {
    BitBlt(dc, 0, 0, rect.width(), rect.height(), picture, 0, 0, SRCCOPY);
  }
}

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const ControlRef<EditRecord> ref = FindControl<EditRecord>(edit);
  if (!ref) return PassOn(edit, message, wParam, lParam);
  EditRecord& record = *ref.record;
  switch (message) {
    case WM_MOVE:
      if (Translucent()) InvalidateRect(edit, nullptr, TRUE);
      break;
    case WM_SETFOCUS:
      record.focused = 1;
      break;
    case WM_KILLFOCUS:
      record.focused = 0;
      if (ClassNameOf(GetParent(edit)) != "ComboBox")
        InvalidateRect(edit, nullptr, TRUE);
      else
        PaintEditFrame(edit, record.focused, 0);
      break;
    case WM_PAINT:
      PaintEditFrame(edit);
      break;  // the edit paints its text itself
    case WM_ERASEBKGND:
      if (!Translucent()) break;
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      PaintVeiledBackground(edit, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_NCPAINT: {
      PaintEditFrame(edit);
      // Only the scroll bars are left to the system: a region of just
      // them, or one that names no region at all, so no border is drawn.
      UniqueRegion bars = ScrollBarRegion(edit);
      const WPARAM update =
          bars ? reinterpret_cast<WPARAM>(bars.get()) : static_cast<WPARAM>(-1);
      return DefWindowProcA(edit, WM_NCPAINT, update, lParam);
    }
    case WM_KEYDOWN:
      if (Translucent() && !HasScrollBarStyle(edit)) InvalidateRect(edit, nullptr, TRUE);
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (Translucent()) InvalidateRect(edit, nullptr, TRUE);
      break;
    case WM_MOUSEMOVE: {
      WindowRecord& window = *ref.window;
      HWND parent = GetParent(edit);
      // Edits of different parents may share a position; the parent tells
      // them apart.
      if (BeginHover(edit, window, ref.position, kHoverEdit) || parent != window.editHotParent) {
        PaintEditFrame(edit, std::nullopt, 1);
        EndHoverRedraw(window, kHoverEdit);
        window.editHotParent = parent;
      }
      // A selection drag repaints the text that has no background of its own.
      if (record.mouseDown && !HasScrollBarStyle(edit)) InvalidateRect(edit, nullptr, TRUE);
      break;
    }
    case WM_LBUTTONDOWN:
      record.mouseDown = 1;
      if (Translucent() && !HasScrollBarStyle(edit)) InvalidateRect(edit, nullptr, TRUE);
      break;
    case WM_LBUTTONUP:
      record.mouseDown = 0;
      break;
    case WM_MOUSELEAVE:
      ref.window->hotControl = 0;
      PaintEditFrame(edit, record.focused, record.hotDefault);
      break;
  }
  return PassOn(edit, message, wParam, lParam);
}

}  // namespace skin
