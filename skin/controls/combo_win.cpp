#include "combo_win.h"

#include <cstring>

#include "control_procs_win.h"
#include "control_support_win.h"
#include "drawing_win.h"
#include "edit_win.h"
#include "gdiplus_win.h"
#include "paint_basics_win.h"
#include "skin_object_win.h"

namespace skin {

namespace {



Text WindowTextOf(HWND window) {
  const int length = GetWindowTextLengthA(window);
  if (length <= 0) return Text();
  Text text(static_cast<size_t>(length) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(window, &text[0], length + 1)));
  return text;
}

// The children paint themselves: their rectangles, in the combo box's
// window coordinates, become key-coloured holes. A simple combo box's list
// keeps a 2-pixel margin for the skin.
std::vector<Rect> HolesOf(HWND combo, const RECT& comboRect, bool everyChild) {
  std::vector<Rect> holes;
  for (HWND child = FindWindowExA(combo, nullptr, nullptr, nullptr); child;
       child = everyChild ? FindWindowExA(combo, child, nullptr, nullptr) : nullptr) {
    RECT r{};
    if (!GetWindowRect(child, &r)) continue;
    OffsetRect(&r, -comboRect.left, -comboRect.top);
    if (ClassNameOf(child) == "ComboLBox") InflateRect(&r, -2, -2);
    if (r.right > r.left && r.bottom > r.top)
      holes.push_back(Rect{r.left, r.top, r.right, r.bottom});
  }
  return holes;
}

void DrawDropDownButton(gfx::Graphics& g, int x, int bw, int hc, bool hot) {
  const Colour highlight = settings().HighlightColor;
  g.SetSmoothingMode(gfx::kSmoothingAntiAlias);
  gfx::Path outline;
  AddRoundRect(outline, F(x), 2, F(bw - 1), F(hc - 5), 4);
  g.DrawPath(gfx::Pen(hot ? A(highlight, 200) : A(kBlack, 80), 1), outline);
  gfx::Path face;
  AddRoundRect(face, F(x + 1), 3, F(bw - 2), F(hc - 6), 1);
  // A gradient needs two distinct points, also in a combo box too low to
  // show one.
  const int bottom = hc - 4 > 2 ? hc - 4 : 3;
  const Argb top = hot ? A(kWhite, 100) : A(highlight, 30);
  const Argb low = hot ? A(highlight, 150) : A(highlight, 100);
  g.FillPath(gfx::LinearGradientBrush(gfx::PointF{F(x + 1), 2}, gfx::PointF{F(x + 1), F(bottom)},
                                      top, low),
             face);
  const gfx::Bitmap arrow = DownArrowPicture();
  g.DrawImage(arrow, F(x + (bw - kArrowWidth) / 2), F(2 + (hc - 4 - kArrowHeight) / 2));
}

}  // namespace

gfx::Bitmap MaskPicture(int width, int height, const char* mask, Argb colour) {
  if (width <= 0 || height <= 0 || !mask ||
      std::strlen(mask) < static_cast<size_t>(width) * static_cast<size_t>(height))
    return gfx::Bitmap();
  gfx::Bitmap picture(width, height);
  auto* pixels = static_cast<Gdiplus::GpBitmap*>(picture.native());
  if (!pixels) return picture;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (mask[y * width + x] == '#')
        Gdiplus::DllExports::GdipBitmapSetPixel(pixels, x, y, colour);
  return picture;
}

gfx::Bitmap DownArrowPicture() {
  return MaskPicture(kArrowWidth, kArrowHeight, kDownArrowMask, A(kBlack, 255));
}

void PaintCombo(int windowIndex, int position, std::optional<int> hot,
                std::optional<int> focused) {
  if (!CanDraw()) return;
  WindowRecord* window = Windows().At(windowIndex);
  ComboRecord* record = window ? window->combos.At(position) : nullptr;
  if (!record || !record->window) return;
  HWND combo = record->window;
  const bool isHot = hot.value_or(0) != 0;
  const bool isFocused = focused.value_or(record->focused) != 0;
  RECT rect{};
  if (!GetWindowRect(combo, &rect)) return;
  const int wc = rect.right - rect.left, hc = rect.bottom - rect.top;
  const LONG_PTR style = StyleOf(combo);
  const bool listBits = HasStyle(style, 0x1), dropBits = HasStyle(style, 0x2);
  const int bw = listBits && dropBits ? 17 : 18;
  const int x = wc - bw - 2;
  ComboLook look;
  look.background = StampOfBackground(combo);
  look.width = wc;
  look.height = hc;
  look.style = style;
  look.text = listBits && dropBits ? WindowTextOf(combo) : Text();
  look.textColour = ControlTextColour(combo);
  look.highlight = settings().HighlightColor;
  look.hot = isHot;
  look.focused = isFocused;
  look.veilAlpha = Translucent() ? settings().ControlVeilAlpha : -1;
  look.holes = HolesOf(combo, rect, listBits);

  Kept<ComboLook>& kept = record->face;
  if (!kept.Holds(look)) {
    Canvas& canvas = kept.Renew();
    if (!BackgroundCanvas(combo, Rect{0, 0, wc, hc}, canvas)) return;
    CanvasGraphics painter(canvas);
    gfx::Graphics& g = painter.get();
    const int veil = look.veilAlpha >= 0 ? look.veilAlpha : 255;
    g.FillRectangle(gfx::SolidBrush(A(kWhite, veil)), RectF{0, 0, F(wc), F(hc)});
    const gfx::SolidBrush key(ToArgb(kKeyColour));
    for (const Rect& hole : look.holes)
      g.FillRectangle(key, RectF{F(hole.left), F(hole.top), F(hole.width()), F(hole.height())});
    const Argb border = isHot || isFocused ? A(look.highlight, 200) : A(kBlack, 80);
    g.DrawRectangle(gfx::Pen(border, 1), RectF{0, 0, F(wc - 1), F(hc - 1)});
    if (dropBits) {
      DrawDropDownButton(g, x, bw, hc, isHot);
      if (listBits && !look.text.empty())
        g.DrawString(look.text, gfx::Font("宋体", 12, gfx::kStyleRegular, gfx::kUnitPixel),
                     RectF{2, F((hc - 12) / 2), F(wc - 17), F(hc - 4)}, gfx::StringFormat(),
                     gfx::SolidBrush(ToArgb(look.textColour)));
    }
    painter.Flush();
    kept.look = std::move(look);
  }
  WindowAreaDc target(combo);
  if (target)
    TransparentBlt(target.get(), 0, 0, wc, hc, kept.canvas->dc(), 0, 0, wc, hc, kKeyColour);
}

LRESULT CALLBACK ComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  const ControlRef<ComboRecord> ref = FindControl<ComboRecord>(combo);
  if (!ref) return PassOn(combo, message, wParam, lParam);
  switch (message) {
    case WM_MOVE:
      PaintCombo(ref.windowIndex, ref.position);
      break;
    case WM_SETFOCUS:
      ref.record->focused = 1;
      PaintCombo(ref.windowIndex, ref.position, std::nullopt, 1);
      break;
    case WM_KILLFOCUS:
      ref.record->focused = 0;
      break;
    case WM_SETTEXT:
      if (FindWindowExA(combo, nullptr, "Edit", nullptr)) InvalidateRect(combo, nullptr, TRUE);
      break;
    case WM_PAINT: {
      // The standard combo box never paints: the skin draws all of it.
      PAINTSTRUCT paint{};
      BeginPaint(combo, &paint);
      PaintCombo(ref.windowIndex, ref.position);
      EndPaint(combo, &paint);
      return DefWindowProcA(combo, message, wParam, lParam);
    }
    case WM_ERASEBKGND:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return 1;
    case WM_NCPAINT:
      PaintCombo(ref.windowIndex, ref.position);
      return DefWindowProcA(combo, WM_NCPAINT, static_cast<WPARAM>(-1), lParam);
    case WM_COMMAND: {
      const auto sender = reinterpret_cast<HWND>(lParam);
      const WORD code = HIWORD(wParam);
      if (settings().ControlSkinning == 1 && Translucent() && sender &&
          ClassNameOf(sender) == "Edit" &&
          (code == EN_VSCROLL || code == EN_HSCROLL || code == EN_CHANGE || code == EN_UPDATE))
        InvalidateRect(sender, nullptr, TRUE);
      break;
    }
    case WM_CTLCOLOREDIT:
      if (Translucent())
        return reinterpret_cast<LRESULT>(
            VeilBrush(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)));
      break;
    case WM_MOUSEMOVE:
      if (BeginHover(combo, *ref.window, ref.position, kHoverCombo)) {
        PaintCombo(ref.windowIndex, ref.position, 1);
        EndHoverRedraw(*ref.window, kHoverCombo);
      }
      break;
    case WM_MOUSELEAVE:
      // Normal look even while focused: the focus colour returns with the
      // next paint.
      PaintCombo(ref.windowIndex, ref.position, 0, 0);
      ref.window->hotControl = 0;
      break;
  }
  return PassOn(combo, message, wParam, lParam);
}

}  // namespace skin
