#include "background_win.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "drawing_win.h"
#include "graphics_win.h"
#include "skin_object_win.h"
#include "window_table_win.h"

namespace skin {

namespace {

struct BorrowedDc {
  Canvas canvas;
};
std::vector<std::unique_ptr<BorrowedDc>>& Registry() {
  static std::vector<std::unique_ptr<BorrowedDc>> registry;
  return registry;
}

bool IsFrameWindow(HWND window) { return NumberProp(window, kPropIsFrameWindow) == 1; }

// The DC to copy from and the window whose rectangle it covers.
struct Source {
  HDC dc = nullptr;
  HWND host = nullptr;
};

Source FindSource(HWND control) {
  const int top = FindSkinnedAncestor(control);
  WindowRecord* record = Windows().At(top);
  for (HWND w = control; w && (!record || w != record->hwnd); w = GetParent(w)) {
    HWND frame = IsFrameWindow(w) ? w : nullptr;
    if (!frame && record) {
      // "Mb_zpf" as the container's record keeps it: only containers carry it.
      const ContainerRecord* container = record->containers.At(record->containers.Find(w));
      if (container && container->frameHost && IsFrameWindow(container->frameHost))
        frame = container->frameHost;
    }
    if (frame) return {reinterpret_cast<HDC>(GetPropA(frame, kPropFrameWindowDc)), frame};
  }
  if (!record) return {};
  return {record->frameDc.dc(), record->hwnd};
}

// A skinned container of the window lays its fill over what it borrows:
// inside its frame for a group box, over all of it otherwise. A control
// that merely lies in a container gets the plain background.
void PaintContainerFill(HWND control, HWND host, const Canvas& canvas, const Rect& rect) {
  const int windowIndex = FindWindowIndex(host);
  const int position = FindContainerIndex(windowIndex, control);
  if (!position) return;
  const ContainerRecord& c = *Windows().At(windowIndex)->containers.At(position);
  if (c.fillColour == 0) return;
  GdiFlush();
  CanvasGraphics g(canvas);
  const gfx::SolidBrush fill(ToArgb(c.fillColour, c.fillAlpha, true));
  RECT client{};
  GetClientRect(control, &client);
  if (c.isGroupBox) {
    gfx::Path shape;
    AddRoundRect(shape, static_cast<float>(-rect.left), static_cast<float>(5 - rect.top),
                 static_cast<float>(client.right), static_cast<float>(client.bottom - 6), 5);
    g.get().FillPath(fill, shape);
  } else {
    g.get().FillRectangle(fill, RectF{0, 0, static_cast<float>(rect.width()),
                                      static_cast<float>(rect.height())});
  }
  g.Flush();
}

}  // namespace

Rect ControlClientRect(HWND control) {
  RECT window{}, client{};
  GetWindowRect(control, &window);
  GetClientRect(control, &client);
  const LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
  return skin::ControlClientRect(window.right - window.left, window.bottom - window.top,
                                 client.right, client.bottom, (style | WS_VSCROLL) == style,
                                 (style | WS_HSCROLL) == style);
}

bool CopyParentBackgroundInto(HWND control, const Rect& rect, Canvas& canvas) {
  if (rect.width() <= 0 || rect.height() <= 0) return false;
  const Source source = FindSource(control);
  if (!source.dc || !canvas.Ensure(rect.width(), rect.height())) return false;
  RECT c{}, h{};
  GetWindowRect(control, &c);
  GetWindowRect(source.host, &h);
  BitBlt(canvas.dc(), 0, 0, rect.width(), rect.height(), source.dc, c.left - h.left + rect.left,
         c.top - h.top + rect.top, SRCCOPY);
  PaintContainerFill(control, source.host, canvas, rect);
  return true;
}

HDC CopyParentBackground(HWND control, const Rect& rect) {
  auto borrowed = std::make_unique<BorrowedDc>();
  if (!CopyParentBackgroundInto(control, rect, borrowed->canvas)) return nullptr;
  HDC dc = borrowed->canvas.dc();
  Registry().push_back(std::move(borrowed));
  return dc;
}

int ReleaseBackgroundDc(HDC dc) {
  auto& registry = Registry();
  auto it = std::find_if(registry.begin(), registry.end(),
                         [dc](const auto& b) { return dc && b->canvas.dc() == dc; });
  if (it == registry.end()) return 0;
  registry.erase(it);
  return 1;
}

BackgroundStamp StampOfBackground(HWND control) {
  BackgroundStamp stamp;
  const Source source = FindSource(control);
  const int windowIndex = source.host ? FindWindowIndex(source.host) : 0;
  const WindowRecord* record = Windows().At(windowIndex);
  if (!source.dc || !record || source.dc != record->frameDc.dc()) return stamp;
  RECT c{}, h{};
  GetWindowRect(control, &c);
  GetWindowRect(source.host, &h);
  const Rect client = ControlClientRect(control);
  stamp.source = source.dc;
  stamp.frameSerial = record->frameSerial;
  stamp.place = Rect{c.left - h.left + client.left, c.top - h.top + client.top,
                     c.left - h.left + client.right, c.top - h.top + client.bottom};
  if (const int position = FindContainerIndex(windowIndex, control)) {
    const ContainerRecord& container = *record->containers.At(position);
    stamp.fill = container.fillColour;
    stamp.fillAlpha = container.fillAlpha;
  }
  stamp.known = true;
  return stamp;
}

int BackgroundDcCount() { return static_cast<int>(Registry().size()); }

UniqueBitmap BackgroundBitmap(HWND control) {
  const Rect rect = ControlClientRect(control);
  HDC dc = CopyParentBackground(control, rect);
  if (!dc) return UniqueBitmap();
  auto& registry = Registry();
  auto borrowed = std::find_if(registry.begin(), registry.end(),
                               [dc](const auto& b) { return b->canvas.dc() == dc; });
  {
    CanvasGraphics veil((*borrowed)->canvas);
    veil.get().FillRectangle(
        gfx::SolidBrush(ToArgb(0xFFFFFF, settings().ControlVeilAlpha, true)),
        RectF{0, 0, static_cast<float>(rect.width()), static_cast<float>(rect.height())});
    veil.Flush();
  }
  UniqueBitmap bitmap(CreateCompatibleBitmap(dc, rect.width(), rect.height()));
  if (bitmap) {
    UniqueMemoryDc copy(CreateCompatibleDC(dc));
    SelectedObject selected(copy.get(), bitmap.get());
    BitBlt(copy.get(), 0, 0, rect.width(), rect.height(), dc, 0, 0, SRCCOPY);
  }
  ReleaseBackgroundDc(dc);
  return bitmap;
}

}  // namespace skin
