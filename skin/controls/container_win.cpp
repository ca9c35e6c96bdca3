#include "container_win.h"

#include <algorithm>
#include <memory>

#include "background_win.h"
#include "control_procs_win.h"
#include "control_support_win.h"
#include "graphics_win.h"
#include "install_win.h"
#include "skin_object_win.h"
#include "window_table_win.h"

namespace skin {

namespace {

constexpr int kNoWrap = 0x1000;  // StringFormatFlagsNoWrap
constexpr int kTitleFontUnit = gfx::kUnitPixel;


// The background under the white veil translucent controls sit on.
bool VeiledBackground(HWND control, const Rect& rect, Canvas& into) {
  if (!CopyBackground(control, rect, into)) return false;
  CanvasGraphics g(into);
  const int alpha = std::clamp(settings().ControlVeilAlpha, 0, 255);
  g.get().FillRectangle(gfx::SolidBrush(ToArgb(0xFFFFFF, alpha, true)),
                        RectF{0, 0, static_cast<float>(rect.width()),
                              static_cast<float>(rect.height())});
  g.Flush();
  return true;
}

Rect Offset(const Rect& r, int dx, int dy) {
  return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

Text WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthA(hwnd);
  if (length <= 0) return {};
  Text text(static_cast<size_t>(length) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(hwnd, &text[0], length + 1)));
  return text;
}


// Where the title starts: BS_CENTER centred, BS_LEFT 10 from the left,
// anything without the left bit (no alignment at all included) ending 10
// from the right.
int TitleX(LONG_PTR style, int width, int textWidth) {
  if (HasStyle(style, BS_CENTER)) return (width - textWidth) / 2;
  if (!HasStyle(style, BS_LEFT)) return width - textWidth - 10;
  return 10;
}

ContainerRecord* ContainerAt(int windowIndex, int position) {
  WindowRecord* w = Windows().At(windowIndex);
  if (!w || w->released) return nullptr;
  ContainerRecord* r = w->containers.At(position);
  return r && r->window ? r : nullptr;
}

void StrokeRoundRect(gfx::Graphics& g, float x, float y, float w, float h, int d, Argb colour) {
  gfx::Path path;
  AddRoundRect(path, x, y, w, h, d);
  g.DrawPath(gfx::Pen(colour, 1), path);
}

// Background, then the group-box or plain frame: what a container shows.
bool RenderSurface(int windowIndex, int position, Canvas& surface) {
  const ContainerRecord* r = ContainerAt(windowIndex, position);
  if (!r || !CopyBackground(r->window, ControlClientRect(r->window), surface)) return false;
  if (r->isGroupBox) {
    PaintGroupBox(windowIndex, position, surface);
  } else if (r->drawFrame) {
    const float w = static_cast<float>(surface.width()), h = static_cast<float>(surface.height());
    CanvasGraphics g(surface);
    StrokeRoundRect(g.get(), 0, 0, w - 1, h - 1, 5, ToArgb(0x000000, 40, true));
    StrokeRoundRect(g.get(), 1, 1, w - 3, h - 3, 3, ToArgb(0xFFFFFF, 100, true));
    g.Flush();
  }
  return true;
}

void InvalidateTransparentChildren(HWND hwnd) {
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (ExStyleOf(child) & WS_EX_TRANSPARENT)
      InvalidateRect(child, nullptr, FALSE);
}

void OnContainerPaint(HWND hwnd, int windowIndex, int position) {
  PaintScope paint(hwnd);
  const ContainerRecord* r = ContainerAt(windowIndex, position);
  if (!r || !paint.get()) return;
  if (r->needsRender) {
    PaintContainer(windowIndex, position, paint.get());
    return;
  }
  Canvas surface;
  if (!RenderSurface(windowIndex, position, surface)) return;
  {
    ChildClippedDc clipped(hwnd, paint.get());
    BitBlt(clipped.get(), 0, 0, surface.width(), surface.height(), surface.dc(), 0, 0, SRCCOPY);
  }
  InvalidateTransparentChildren(hwnd);
}

// ---- flat-colour controls -------------------------------------------------

struct FlatRef {
  std::shared_ptr<WindowRecord> window;
  FlatControlRecord* record = nullptr;
  explicit operator bool() const { return record != nullptr; }
};

// The flat-colour record, through the "Kj_" properties (a control can be a
// container too, with "Hw_" properties of its own).
FlatRef FindFlatControl(HWND control) {
  FlatRef ref;
  const INT_PTR index = NumberProp(control, kPropFlatOwnerIndex);
  const INT_PTR position = NumberProp(control, kPropFlatIndex);
  if (index < 1 || index > Windows().Count()) return {};
  ref.window = Windows().Share(static_cast<int>(index));
  if (!ref.window || ref.window->released) return {};
  FlatControlRecord* record = ref.window->flatControls.At(static_cast<int>(position));
  if (!record || record->window != control) return {};
  ref.record = record;
  return ref;
}

LRESULT FlatPassOn(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  return PassOnThrough(kPropFlatOldProc, control, message, wParam, lParam);
}

// Classes that honour a DC in WM_PAINT's first parameter: they paint off
// screen and are composed there.
bool PaintsOffScreen(const Text& className) {
  static const char* const kClasses[] = {"SysMonthCal32",      "SysTabControl32", "ToolbarWindow32",
                                         "msctls_statusbar32", "Button",          "msctls_trackbar32"};
  return std::any_of(std::begin(kClasses), std::end(kClasses),
                     [&](const char* c) { return className == c; });
}

LRESULT PaintFlatOffScreen(HWND hwnd, WPARAM wParam, LPARAM lParam, Colour key) {
  const Rect client = ControlClientRect(hwnd);
  Canvas picture;
  if (!CopyBackground(hwnd, client, picture)) return FlatPassOn(hwnd, WM_PAINT, wParam, lParam);
  PaintScope paint(hwnd);
  const LRESULT result =
      FlatPassOn(hwnd, WM_PAINT, reinterpret_cast<WPARAM>(picture.dc()), lParam);
  Canvas veiled;
  if (paint.get() && VeiledBackground(hwnd, client, veiled)) {
    const int w = client.width(), h = client.height();
    GdiFlush();
    TransparentBlt(veiled.dc(), 0, 0, w, h, picture.dc(), 0, 0, w, h, key);
    BitBlt(paint.get(), 0, 0, w, h, veiled.dc(), 0, 0, SRCCOPY);
  }
  return result;
}

// Other classes (a rich edit, say) paint themselves on screen: their
// update area is read back and laid over the skin background there.
LRESULT PaintFlatOnScreen(HWND hwnd, WPARAM wParam, LPARAM lParam, Colour key) {
  RECT update{};
  const bool dirty = GetUpdateRect(hwnd, &update, FALSE) && !IsRectEmpty(&update);
  // The control's own BeginPaint validates; a DC of ours in the first
  // parameter would leave the area invalid for ever with some classes.
  const LRESULT result = FlatPassOn(hwnd, WM_PAINT, wParam, lParam);
  if (!dirty) return result;
  const Rect client = ControlClientRect(hwnd);
  const Rect area{update.left, update.top, update.right, update.bottom};
  Canvas background;
  if (CopyBackground(hwnd, Offset(area, client.left, client.top), background)) {
    WindowDc dc(hwnd);
    if (dc) {
      const int w = area.width(), h = area.height();
      TransparentBlt(background.dc(), 0, 0, w, h, dc.get(), area.left, area.top, w, h, key);
      BitBlt(dc.get(), area.left, area.top, w, h, background.dc(), 0, 0, SRCCOPY);
    }
  }
  InvalidateChildren(hwnd);
  return result;
}

}  // namespace

bool PaintContainer(int windowIndex, int position, HDC target) {
  Canvas surface;
  if (!RenderSurface(windowIndex, position, surface)) return false;
  ContainerRecord* r = ContainerAt(windowIndex, position);
  if (!r) return false;
  if (target) {
    BitBlt(target, 0, 0, surface.width(), surface.height(), surface.dc(), 0, 0, SRCCOPY);
  } else {
    ChildClippedDc clipped(r->window);
    if (clipped)
      BitBlt(clipped.get(), 0, 0, surface.width(), surface.height(), surface.dc(), 0, 0, SRCCOPY);
  }
  r->needsRender = 0;
  return true;
}

void PaintGroupBox(int windowIndex, int position, Canvas& picture) {
  const ContainerRecord* r = ContainerAt(windowIndex, position);
  if (!r || !picture.dc()) return;
  const HWND hwnd = r->window;
  const Text face = r->fontFace;
  const int size = r->fontSize, style = r->fontStyle;
  const int width = picture.width();
  const float w = static_cast<float>(width), h = static_cast<float>(picture.height());
  {
    CanvasGraphics g(picture);
    StrokeRoundRect(g.get(), 0, 5, w - 1, h - 6, 5, ToArgb(0x000000, 40, true));
    StrokeRoundRect(g.get(), 1, 6, w - 3, h - 8, 3, ToArgb(0xFFFFFF, 90, true));
    g.Flush();
  }
  // An untitled group box keeps its frame whole.
  const Text title = WindowText(hwnd);
  if (title.empty()) return;
  const int textWidth = TextWidth(title, face, size, style);
  const int x = TitleX(StyleOf(hwnd), width, textWidth);
  const Rect titleRect{x, 1, x + textWidth, 1 + size + 3};

  // The frame lines stop at the title: its rectangle gets the background
  // back.
  const Rect client = ControlClientRect(hwnd);
  Canvas behind;
  if (CopyBackground(hwnd, Offset(titleRect, client.left, client.top), behind)) {
    BitBlt(picture.dc(), titleRect.left, titleRect.top, titleRect.width(), titleRect.height(),
           behind.dc(), 0, 0, SRCCOPY);
    GdiFlush();
  }
  CanvasGraphics g(picture);
  gfx::StringFormat format;
  format.SetAlignment(gfx::kAlignCenter);
  format.SetLineAlignment(gfx::kAlignCenter);
  format.SetFlags(kNoWrap);
  g.get().DrawString(title, gfx::Font(face, static_cast<float>(size), style, kTitleFontUnit),
                     RectF{static_cast<float>(titleRect.left), static_cast<float>(titleRect.top),
                           static_cast<float>(titleRect.width()),
                           static_cast<float>(titleRect.height())},
                     format, gfx::SolidBrush(ToArgb(ControlTextColour(hwnd))));
  g.Flush();
}

void SetContainerAlpha(HWND container, int alpha) {
  ControlRef<ContainerRecord> ref = FindControl<ContainerRecord>(container);
  if (!ref || ref.record->fillColour == 0) return;
  ref.record->fillAlpha = std::clamp(alpha, 0, 255);
  InvalidateRect(container, nullptr, FALSE);
}

int SkinFlatControl(HWND control, std::optional<Colour> keyColour, Colour fillColour,
                    std::optional<int> fillAlpha) {
  if (!control || !IsWindow(control)) return 0;
  int index = FindSkinnedAncestor(control);
  WindowRecord* w = Windows().At(index);
  if (!w) return 0;
  // A second subclassing would make the procedure its own predecessor.
  if (w->flatControls.Find(control)) return 0;
  // The container goes in first: its installer refuses a control that
  // already has a skin procedure. Either order serves the same messages.
  const int container = GetWindow(control, GW_CHILD)
                            ? InstallContainer(control, 0, fillColour, fillAlpha.value_or(255), 0)
                            : 0;
  // The installers may have run other windows' messages: look again.
  index = FindSkinnedAncestor(control);
  w = Windows().At(index);
  if (!w) return container;
  FlatControlRecord record;
  record.window = control;
  record.keyColour = keyColour.value_or(GetSysColor(COLOR_BTNFACE));
  const int position = w->flatControls.Add(record);
  SetNumberProp(control, kPropFlatIndex, position);
  SetNumberProp(control, kPropFlatOwnerIndex, index);
  auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FlatControlProc)));
  w->flatControls.At(position)->oldProc = previous;
  SetPropA(control, kPropFlatOldProc, reinterpret_cast<HANDLE>(previous));
  return container;
}

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ControlRef<ContainerRecord> ref = FindControl<ContainerRecord>(hwnd);
  if (!ref || ref.window->released) return PassOn(hwnd, message, wParam, lParam);
  ContainerRecord& r = *ref.record;
  switch (message) {
    case WM_MOVE:
      // A translucent fill shows what lies behind, which has moved.
      if (r.painting && r.fillAlpha != 255) InvalidateRect(hwnd, nullptr, FALSE);
      break;
    case WM_SIZE:
      r.needsRender = 1;
      break;
    case WM_PAINT:
      if (!r.painting) break;
      OnContainerPaint(hwnd, ref.windowIndex, ref.position);
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_ERASEBKGND:
      if (!r.painting) break;
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return 1;
    case WM_SHOWWINDOW: {
      if (wParam != TRUE) break;
      PassOn(hwnd, message, wParam, lParam);
      const ContainerRecord* now = ContainerAt(ref.windowIndex, ref.position);
      if (now && now->painting) PaintContainer(ref.windowIndex, ref.position);
      return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    case WM_DRAWITEM:
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
      LRESULT answer = 0;
      if (ServeParent(ref.windowIndex, message, wParam, lParam, answer)) return answer;
      break;
    }
    default:
      break;
  }
  return PassOn(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK FlatControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const FlatRef ref = FindFlatControl(hwnd);
  if (!ref) return FlatPassOn(hwnd, message, wParam, lParam);
  const Colour key = ref.record->keyColour;
  switch (message) {
    case WM_MOVE:
      if (settings().TranslucentControls == 1) InvalidateRect(hwnd, nullptr, FALSE);
      break;
    case WM_ERASEBKGND:
      if (settings().TranslucentControls != 1) break;
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return 1;
    case WM_PAINT:
      // A DC in the first parameter asks for the control's own painting
      // there (a print, or our own composition).
      if (settings().ControlSkinning == 0 || wParam) break;
      return PaintsOffScreen(ClassNameOf(hwnd)) ? PaintFlatOffScreen(hwnd, wParam, lParam, key)
                                                : PaintFlatOnScreen(hwnd, wParam, lParam, key);
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (ClassNameOf(hwnd) == "RichEdit20A") InvalidateRect(hwnd, nullptr, FALSE);
      break;
    default:
      break;
  }
  return FlatPassOn(hwnd, message, wParam, lParam);
}

}  // namespace skin
