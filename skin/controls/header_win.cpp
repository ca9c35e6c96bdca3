// Header controls of a skinned window, alone or inside list views: the
// control keeps its behaviour (sizing, clicks, notifications); the skin
// paints each item and tracks which one is under the mouse.
#include "header_win.h"

#include <windowsx.h>
#include <commctrl.h>

#include <memory>
#include <optional>
#include <vector>

#include "background_win.h"
#include "control_procs_win.h"
#include "control_support_win.h"
#include "drawing_win.h"
#include "gdiplus_win.h"
#include "graphics_win.h"
#include "paint_basics_win.h"
#include "skin_object_win.h"

namespace skin {

namespace {

namespace flat = Gdiplus::DllExports;

constexpr int kHitMargin = 5;
constexpr int kMaxItemText = 260;
constexpr int kTrimEllipsisCharacter = 3;




struct IconTraits {
  static HICON Invalid() { return nullptr; }
  static bool Valid(HICON h) { return h != nullptr; }
  static void Close(HICON h) { DestroyIcon(h); }
};
using UniqueIcon = UniqueHandle<HICON, IconTraits>;

// An icon as a picture of its own; the icon itself can go at once.
class IconPicture : public gfx::Bitmap {
 public:
  explicit IconPicture(HICON icon) {
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (icon && flat::GdipCreateBitmapFromHICON(icon, &bitmap) == Gdiplus::Ok) image_ = bitmap;
  }
};

struct Item {
  Text text;
  int format = 0;
  int image = 0;
  int textWidth = 0;
};

Item ReadItem(HWND header, int index) {
  char text[kMaxItemText + 1] = {};
  HDITEMA item{};
  item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  if (!SendMessageA(header, HDM_GETITEMA, index, reinterpret_cast<LPARAM>(&item))) return {};
  return {text, item.fmt, item.iImage};
}

RECT ItemRect(HWND header, int index) {
  RECT rect{};
  if (!SendMessageA(header, HDM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect)))
    return RECT{};
  return rect;
}

int ItemCount(HWND header) {
  const LRESULT count = SendMessageA(header, HDM_GETITEMCOUNT, 0, 0);
  return count > 0 ? static_cast<int>(count) : 0;
}

// The last column of a list view reaches across to the list's right edge.
int StretchedRight(HWND header, int right) {
  HWND parent = GetParent(header);
  if (!parent || ClassNameOf(parent) != WC_LISTVIEWA) return right;
  RECT client{};
  GetClientRect(parent, &client);
  return client.right > right ? client.right : right;
}

// x of the icon (and of the text after it) inside the item.
int ContentX(int format, int itemWidth, int iconWidth, int margin, int textWidth) {
  const bool fits = iconWidth + margin + textWidth < itemWidth;
  if (format & HDF_RIGHT) return fits ? itemWidth - iconWidth - textWidth : margin;
  if (format & HDF_CENTER) return fits ? (itemWidth - iconWidth - margin - textWidth) / 2 : margin;
  return margin;
}

// The record's face; a header that had no font of its own reports the
// system's stock one, which the graphics library cannot make: 宋体 12 then.
struct ItemFace {
  Text face;
  int size = 12;
};

ItemFace FaceOf(const HeaderRecord& record) {
  ItemFace face{record.fontFace, record.fontSize > 0 ? record.fontSize : 12};
  if (gfx::Font(face.face, F(face.size), record.fontStyle, gfx::kUnitPixel).native()) return face;
  return {"宋体", 12};
}

}  // namespace

// What a paint needs of the items besides their rectangles, kept in the
// record: measuring every text on every paint costs more than the paint.
struct HeaderItems {
  ItemFace face;
  std::vector<Item> items;
};

namespace {

std::shared_ptr<const HeaderItems> ItemsOf(HWND header, HeaderRecord& record) {
  const int count = ItemCount(header);
  if (record.items && static_cast<int>(record.items->items.size()) == count) return record.items;
  auto fresh = std::make_shared<HeaderItems>();
  fresh->face = FaceOf(record);
  for (int i = 0; i < count; ++i) {
    Item item = ReadItem(header, i);
    item.textWidth = TextWidth(item.text, fresh->face.face, fresh->face.size, record.fontStyle);
    fresh->items.push_back(std::move(item));
  }
  record.items = fresh;
  return fresh;
}

void FillVertical(gfx::Graphics& g, RectF area, Argb from, Argb to) {
  g.FillRectangle(gfx::LinearGradientBrush(gfx::PointF{0, 0}, gfx::PointF{0, area.height}, from, to),
                  area);
}

void PaintItem(HWND header, const HeaderRecord& record, int number, const Item& item,
               const gfx::Font& font, const RECT& rect, HDC target) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  Canvas canvas;
  if (!CopyBackground(header, Rect{rect.left, rect.top, rect.right, rect.bottom}, canvas)) return;
  const Settings& s = settings();
  const Colour highlight = s.HighlightColor;
  const RectF area{0, 0, F(w), F(h)};
  {
    CanvasGraphics graphics(canvas);
    gfx::Graphics& g = graphics.get();
    g.FillRectangle(gfx::SolidBrush(s.TranslucentControls == 1 ? A(kWhite, s.ControlVeilAlpha)
                                                               : A(kWhite, 255)),
                    area);
    if (record.buttonsStyle) {
      FillVertical(g, area, A(kWhite, 80), A(highlight, 120));
      if (record.hot && number == record.hoverItem)
        FillVertical(g, area, A(highlight, 60), A(kBlack, 30));
      if (number == record.pressedItem) FillVertical(g, area, A(kBlack, 30), A(kWhite, 120));
    } else {
      FillVertical(g, area, A(highlight, 60), A(highlight, 10));
    }
    const gfx::LinearGradientBrush divider(gfx::PointF{0, 0}, gfx::PointF{0, F(h)}, A(kBlack, 60),
                                           A(kWhite, 50));
    g.DrawLine(gfx::Pen(divider, 1), F(w - 1), 0, F(w - 1), F(h));

    int iconWidth = 0, iconHeight = 0;
    IconPicture icon(nullptr);
    if ((item.format & HDF_IMAGE) && record.imageList) {
      const UniqueIcon handle(ImageList_GetIcon(record.imageList, item.image, ILD_TRANSPARENT));
      icon = IconPicture(handle.get());
      iconWidth = icon.Width();
      iconHeight = icon.Height();
    }
    const LRESULT margin = SendMessageA(header, HDM_GETBITMAPMARGIN, 0, 0);
    const int m = static_cast<int>(margin);
    const int x = ContentX(item.format, w, iconWidth, m, item.textWidth);
    if (icon) g.DrawImage(icon, F(x), F((h - iconHeight) / 2));
    const int textWidth = w - iconWidth - 2 * m;
    if (!item.text.empty() && textWidth > 0) {
      gfx::StringFormat format;
      format.SetTrimming(kTrimEllipsisCharacter);
      g.DrawString(item.text, font, RectF{F(x + iconWidth), 0, F(textWidth), F(h)}, format,
                   gfx::SolidBrush(A(kBlack, 255)));
    }
    graphics.Flush();
  }
  BitBlt(target, rect.left, rect.top, w, h, canvas.dc(), 0, 0, SRCCOPY);
}

void Paint(HWND header, HeaderRecord& record, HDC target) {
  if (!CanDraw()) return;
  std::optional<WindowDc> own;
  if (!target) own.emplace(header);
  HDC dc = target ? target : own->get();
  if (!dc) return;
  // Its own hold on the items: a message sent while painting may drop the
  // record's.
  const std::shared_ptr<const HeaderItems> items = ItemsOf(header, record);
  // Made per paint, not kept: the graphics library may be shut down while
  // the record lives.
  const gfx::Font font(items->face.face, F(items->face.size), record.fontStyle, gfx::kUnitPixel);
  const int count = static_cast<int>(items->items.size());
  for (int i = 1; i <= count; ++i) {
    RECT rect = ItemRect(header, i - 1);
    if (i == count) rect.right = StretchedRight(header, rect.right);
    PaintItem(header, record, i, items->items[i - 1], font, rect, dc);
  }
}

int HitTest(HWND header, LPARAM mouse) {
  const int x = GET_X_LPARAM(mouse);
  const int count = ItemCount(header);
  for (int i = 1; i <= count; ++i) {
    const RECT rect = ItemRect(header, i - 1);
    if (rect.left + kHitMargin <= x && x <= rect.right - kHitMargin) return i;
  }
  return 0;
}

}  // namespace

void PaintHeader(int windowIndex, int position, HDC target) {
  WindowRecord* window = Windows().At(windowIndex);
  HeaderRecord* record = window ? window->headers.At(position) : nullptr;
  if (!record || !record->window) return;
  Paint(record->window, *record, target);
}

int HeaderHitTest(int windowIndex, int position, LPARAM mouse) {
  WindowRecord* window = Windows().At(windowIndex);
  const HeaderRecord* record = window ? window->headers.At(position) : nullptr;
  if (!record || !record->window) return 0;
  return HitTest(record->window, mouse);
}

LRESULT CALLBACK HeaderProc(HWND header, UINT message, WPARAM wParam, LPARAM lParam) {
  const ControlRef<HeaderRecord> ref = FindControl<HeaderRecord>(header);
  if (!ref) return PassOn(header, message, wParam, lParam);
  HeaderRecord& record = *ref.record;
  WindowRecord& window = *ref.window;
  switch (message) {
    case WM_MOVE:
      Paint(header, record, nullptr);
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(header, &ps);
      Paint(header, record, nullptr);
      EndPaint(header, &ps);
      return DefWindowProcA(header, message, wParam, lParam);
    }
    case WM_ERASEBKGND:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return 1;
    case WM_MOUSEMOVE: {
      TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, header, 0};
      TrackMouseEvent(&track);
      window.hoverControl = ref.position;
      if (ref.position < 1 && window.hotControlKind == kHoverHeader) break;
      record.hot = 1;
      record.hoverItem = HitTest(header, lParam);
      window.hotControlKind = kHoverHeader;
      if (record.drawnHotItem != record.hoverItem && record.hoverItem >= 1 &&
          record.mouseDown == 0) {
        Paint(header, record, nullptr);
        record.drawnHotItem = record.hoverItem;
      } else if (record.hoverItem == 0) {
        record.drawnHotItem = 0;
        record.hoverItem = 0;
        record.hot = 0;
        Paint(header, record, nullptr);
      }
      window.hotControl = window.hoverControl;
      break;
    }
    case WM_MOUSELEAVE:
      window.hotControl = 0;
      record.hot = 0;
      record.hoverItem = 0;
      record.drawnHotItem = 0;
      Paint(header, record, nullptr);
      break;
    case WM_LBUTTONDOWN:
      record.mouseDown = 1;
      if (record.hoverItem >= 1) record.pressedItem = record.hoverItem;
      break;
    case WM_LBUTTONUP:
      record.mouseDown = 0;
      record.pressedItem = 0;
      break;
    case HDM_INSERTITEMA:
    case HDM_INSERTITEMW:
    case HDM_DELETEITEM:
    case HDM_SETITEMA:
    case HDM_SETITEMW:
    case WM_SETFONT:
    case WM_SIZE: {
      // Read again once the control has taken the change.
      const LRESULT result = PassOn(header, message, wParam, lParam);
      if (const ControlRef<HeaderRecord> after = FindControl<HeaderRecord>(header))
        after.record->items.reset();
      return result;
    }
  }
  return PassOn(header, message, wParam, lParam);
}

}  // namespace skin
