#include "scroll_list_win.h"

#include <commctrl.h>

#include "control_procs_win.h"
#include "control_support_win.h"
#include "edit_win.h"
#include "graphics_win.h"
#include "paint_basics_win.h"
#include "skin_object_win.h"

namespace skin {

namespace {

constexpr COLORREF kKeyColour = RGB(255, 0, 255);



bool IsBordered(HWND control) {
  const LONG_PTR ex = ExStyleOf(control);
  return HasStyle(StyleOf(control), WS_BORDER) || HasStyle(ex, WS_EX_DLGMODALFRAME) ||
         HasStyle(ex, WS_EX_WINDOWEDGE) || HasStyle(ex, WS_EX_CLIENTEDGE);
}

bool IsOwnerDrawnListBox(HWND control) {
  const LONG_PTR style = StyleOf(control);
  return HasStyle(style, LBS_OWNERDRAWFIXED) || HasStyle(style, LBS_OWNERDRAWVARIABLE);
}

// The classes, told apart once per message.
enum class Kind { kTree, kListView, kListBox, kComboList, kOther };

Kind KindOf(HWND control) {
  const Text cls = ClassNameOf(control);
  if (cls == WC_TREEVIEWA) return Kind::kTree;
  if (cls == WC_LISTVIEWA) return Kind::kListView;
  if (cls == "ListBox") return Kind::kListBox;
  if (cls == "ComboLBox") return Kind::kComboList;
  return Kind::kOther;
}

// How far the control is scrolled: both bars, and the first item shown
// (a list without bars still scrolls).
ScrollSpot SpotOf(HWND control, Kind kind) {
  ScrollSpot spot{GetScrollPos(control, SB_HORZ), GetScrollPos(control, SB_VERT), 0};
  if (kind == Kind::kListView)
    spot.top = SendMessageA(control, LVM_GETTOPINDEX, 0, 0);
  else if (kind == Kind::kTree)
    spot.top = SendMessageA(control, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0);
  else if (kind == Kind::kListBox || kind == Kind::kComboList)
    spot.top = SendMessageA(control, LB_GETTOPINDEX, 0, 0);
  return spot;
}

// The client area where it really lies in the window rectangle, so that
// the veil under the items lines up with the skin around the control.
Rect ClientAreaInWindow(HWND control) {
  RECT window{}, client{};
  GetWindowRect(control, &window);
  GetClientRect(control, &client);
  POINT origin{0, 0};
  ClientToScreen(control, &origin);
  const int left = origin.x - window.left, top = origin.y - window.top;
  return Rect{left, top, left + client.right, top + client.bottom};
}

// Where the control lies in its skinned window, in screen pixels.
Rect PlaceInWindow(HWND control, const WindowRecord& window) {
  RECT c{}, w{};
  GetWindowRect(control, &c);
  GetWindowRect(window.hwnd, &w);
  return Rect{c.left - w.left, c.top - w.top, c.right - w.left, c.bottom - w.top};
}

// The items' canvas and the control's veiled background it is laid over,
// which is composed again only when what it shows changed.
class KeptVeil {
 public:
  KeptVeil(HWND control, ScrollListRecord& record, const WindowRecord& window) {
    const Rect place = PlaceInWindow(control, window);
    const int alpha = settings().ControlVeilAlpha;
    if (!record.veil || record.veilSerial != window.frameSerial || !(record.veilPlace == place) ||
        record.veilAlpha != alpha) {
      VeiledCanvas fresh(control);
      record.veil.reset();
      if (!fresh) return;
      auto veil = std::make_shared<Canvas>();
      if (!veil->Create(fresh.width(), fresh.height())) return;
      BitBlt(veil->dc(), 0, 0, fresh.width(), fresh.height(), fresh.dc(), 0, 0, SRCCOPY);
      record.veil = std::move(veil);
      record.veilSerial = window.frameSerial;
      record.veilPlace = place;
      record.veilAlpha = alpha;
    }
    if (!record.items) record.items = std::make_shared<Canvas>();
    veil_ = record.veil.get();
    if (!record.items->Ensure(veil_->width(), veil_->height())) return;
    canvas_ = record.items.get();
  }
  explicit operator bool() const { return canvas_ != nullptr; }
  // The items' canvas; what the paint does not cover is left from before.
  HDC dc() const { return canvas_->dc(); }
  HDC veil() const { return veil_->dc(); }
  int width() const { return canvas_->width(); }
  int height() const { return canvas_->height(); }

 private:
  const Canvas* canvas_ = nullptr;
  const Canvas* veil_ = nullptr;
};

// A translucent tree view paints over its key-coloured background in a
// canvas of its own; only its items are laid on the veil.
LRESULT PaintTranslucentTree(HWND tree) {
  VeiledCanvas veiled(tree);
  Canvas items;
  if (!veiled || !items.Create(veiled.width(), veiled.height()))
    return DefWindowProcA(tree, WM_PAINT, 0, 0);  // nothing to draw on: just validate
  PassOn(tree, WM_PAINT, reinterpret_cast<WPARAM>(items.dc()), 0);
  GdiFlush();
  TransparentBlt(veiled.dc(), 0, 0, veiled.width(), veiled.height(), items.dc(), 0, 0,
                 items.width(), items.height(), kKeyColour);
  {
    ChildClippedDc target(tree);
    if (target)
      BitBlt(target.get(), 0, 0, veiled.width(), veiled.height(), veiled.dc(), 0, 0, SRCCOPY);
  }
  return DefWindowProcA(tree, WM_PAINT, 0, 0);
}

// A list view (text background none) or a list box (hollow colour answer)
// draws its items straight onto the veil, within what is to be painted.
// Its children (the header, an in-place editor) are left out: they do not
// move with the items and keep their own pictures.
LRESULT PaintTranslucentList(HWND list, ScrollListRecord& record, const WindowRecord& window) {
  KeptVeil veiled(list, record, window);
  if (!veiled) return DefWindowProcA(list, WM_PAINT, 0, 0);
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(list, &paint);
  if (dc) {
    const RECT& r = paint.rcPaint;
    const int w = r.right - r.left, h = r.bottom - r.top;
    BitBlt(veiled.dc(), r.left, r.top, w, h, veiled.veil(), r.left, r.top, SRCCOPY);
    const int saved = SaveDC(veiled.dc());
    IntersectClipRect(veiled.dc(), r.left, r.top, r.right, r.bottom);
    PassOn(list, WM_PAINT, reinterpret_cast<WPARAM>(veiled.dc()), 0);
    RestoreDC(veiled.dc(), saved);
    GdiFlush();
    {
      ChildClippedDc target(list, dc);
      BitBlt(target.get(), r.left, r.top, w, h, veiled.dc(), r.left, r.top, SRCCOPY);
    }
    EndPaint(list, &paint);
  }
  return DefWindowProcA(list, WM_PAINT, 0, 0);
}

void PaintFrameOf(const ControlRef<ScrollListRecord>& ref, std::optional<int> hot = std::nullopt) {
  PaintListFrame(ref.windowIndex, ref.position, hot);
}

}  // namespace

VeiledCanvas::VeiledCanvas(HWND control) {
  if (!CanDraw() || !control) return;
  const Rect client = ClientAreaInWindow(control);
  if (!BackgroundCanvas(control, client, canvas_)) return;
  CanvasGraphics veil(canvas_);
  if (!veil.get().FillRectangle(gfx::SolidBrush(A(kWhite, settings().ControlVeilAlpha)),
                                RectF{0, 0, F(client.width()), F(client.height())}))
    return;
  veil.Flush();
  ready_ = true;
}

void PaintListFrame(int windowIndex, int position, std::optional<int> hot,
                    std::optional<int> focused) {
  if (!CanDraw()) return;
  WindowRecord* window = Windows().At(windowIndex);
  ScrollListRecord* record = window ? window->lists.At(position) : nullptr;
  if (!record || !record->window) return;
  HWND control = record->window;
  if (!hot) hot = record->hot;
  if (!focused) focused = record->focused;
  // Nothing of a borderless control, or of a combo box's list (the combo
  // box frames it), would pass the key colour: leave it as it is.
  if (!IsBordered(control) || KindOf(control) == Kind::kComboList) return;

  RECT bounds{};
  if (!GetWindowRect(control, &bounds)) return;
  const int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  if (w <= 0 || h <= 0) return;
  const Rect inner = InnerArea(control, w, h);

  Canvas canvas;
  if (!BackgroundCanvas(control, Rect{0, 0, w, h}, canvas)) return;
  {
    CanvasGraphics frame(canvas);
    gfx::Graphics& g = frame.get();
    g.FillRectangle(gfx::SolidBrush(A(kKeyColour, 255)),
                    RectF{F(inner.left), F(inner.top), F(inner.width()), F(inner.height())});
    DrawFrameRing(g, w, h, inner, *hot != 0, *focused != 0, 200, 90);
    frame.Flush();
  }
  WindowAreaDc target(control);
  if (!target) return;
  record->ringSerial = window->frameSerial;
  record->ringPlace = PlaceInWindow(control, *window);
  const int saved = SaveDC(target.get());
  ExcludeClipRect(target.get(), inner.left, inner.top, inner.right, inner.bottom);
  TransparentBlt(target.get(), 0, 0, w, h, canvas.dc(), 0, 0, w, h, kKeyColour);
  RestoreDC(target.get(), saved);
}

LRESULT CALLBACK ScrollListProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  const ControlRef<ScrollListRecord> ref = FindControl<ScrollListRecord>(control);
  if (!ref) return PassOn(control, message, wParam, lParam);
  ScrollListRecord& record = *ref.record;
  switch (message) {
    case WM_MOVE:
      // The veil is composed for the whole control: moved pixels would
      // carry the old background along.
      if (Translucent()) InvalidateRect(control, nullptr, TRUE);
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      record.focused = message == WM_SETFOCUS ? 1 : 0;
      PaintFrameOf(ref);
      break;
    case WM_PAINT: {
      if (record.ringSerial != ref.window->frameSerial ||
          !(record.ringPlace == PlaceInWindow(control, *ref.window)))
        PaintFrameOf(ref);
      if (!Translucent() || !CanDraw()) break;
      const Kind kind = KindOf(control);
      // Scrolled pixels carry the old background along: the first paint
      // after the control moved its items covers the whole client (not
      // the children, which did not move).
      const ScrollSpot spot = SpotOf(control, kind);
      if (!(spot == record.paintedSpot)) {
        RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
        record.paintedSpot = spot;
      }
      if (kind == Kind::kTree) return PaintTranslucentTree(control);
      if (kind == Kind::kListView || (kind == Kind::kListBox && !IsOwnerDrawnListBox(control)))
        return PaintTranslucentList(control, record, *ref.window);
      break;
    }
    case WM_ERASEBKGND: {
      if (!Translucent()) break;
      const auto dc = reinterpret_cast<HDC>(wParam);
      const Kind kind = KindOf(control);
      const bool ownerDrawn = kind == Kind::kListBox && IsOwnerDrawnListBox(control);
      if (kind == Kind::kTree || kind == Kind::kListView ||
          (kind == Kind::kListBox && !ownerDrawn)) {
        SetBkMode(dc, TRANSPARENT);
        return 1;  // the paint lays the background
      }
      if (kind == Kind::kComboList || ownerDrawn) break;
      SetBkMode(dc, TRANSPARENT);
      PaintVeiledBackground(control, dc);
      SetTextColor(dc, ControlTextColour(control));
      // Erased: a zero here (a black previous text colour) would leave the
      // erase pending and let the control paint its own background over
      // the veil.
      return 1;
    }
    case WM_NCPAINT: {
      PaintFrameOf(ref);
      // Only the scroll bars are left to the system: a region of just
      // them, or one that names no region at all, so no border is drawn.
      UniqueRegion bars = ScrollBarRegion(control);
      const WPARAM update =
          bars ? reinterpret_cast<WPARAM>(bars.get()) : static_cast<WPARAM>(-1);
      return DefWindowProcA(control, WM_NCPAINT, update, lParam);
    }
    case WM_KEYUP:
      ReleaseCapture();
      break;
    case WM_MOUSEMOVE:
      if (BeginHover(control, *ref.window, ref.position, kHoverList)) {
        record.hot = 1;
        PaintFrameOf(ref, 1);
        EndHoverRedraw(*ref.window, kHoverList);
      }
      break;
    case WM_MOUSELEAVE:
      ref.window->hotControl = 0;
      record.hot = 0;
      PaintFrameOf(ref, 0);
      break;
  }
  return PassOn(control, message, wParam, lParam);
}

}  // namespace skin
