#include "control_support_win.h"

#include <cstring>
#include <map>
#include <unordered_map>

#include "background_win.h"
#include "drawing_win.h"
#include "graphics_win.h"
#include "skin_object_win.h"

namespace skin {

bool BackgroundCanvas(HWND control, const Rect& rect, Canvas& canvas) {
  if (!CopyParentBackgroundInto(control, rect, canvas)) {
    if (!canvas.Create(rect.width(), rect.height())) return false;
    PatBlt(canvas.dc(), 0, 0, rect.width(), rect.height(), WHITENESS);
  }
  GdiFlush();  // before GDI+ touches the pixels
  return true;
}

bool CopyBackground(HWND control, const Rect& rect, Canvas& canvas) {
  const bool copied = CopyParentBackgroundInto(control, rect, canvas);
  GdiFlush();
  return copied;
}

namespace {
// Every skinned control's previous procedure, from its skinning to its end.
std::unordered_map<HWND, WNDPROC>& OldProcs() {
  static std::unordered_map<HWND, WNDPROC> procs;
  return procs;
}
}  // namespace

void KeepOldProc(HWND control, WNDPROC previous) {
  SetPropA(control, kPropOldProc, reinterpret_cast<HANDLE>(previous));
  OldProcs()[control] = previous;
}

LRESULT PassOnThrough(const char* procProperty, HWND control, UINT message, WPARAM wParam,
                      LPARAM lParam) {
  const bool kept = std::strcmp(procProperty, kPropOldProc) == 0;
  const auto found = kept ? OldProcs().find(control) : OldProcs().end();
  const WNDPROC previous = found != OldProcs().end()
                               ? found->second
                               : reinterpret_cast<WNDPROC>(GetPropA(control, procProperty));
  const LRESULT result = previous ? CallWindowProcA(previous, control, message, wParam, lParam)
                                  : DefWindowProcA(control, message, wParam, lParam);
  // The control's last message: what the engine set on it goes with it.
  if (message == WM_NCDESTROY) ForgetControl(control);
  return result;
}

LRESULT PassOn(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  return PassOnThrough(kPropOldProc, control, message, wParam, lParam);
}

void ForgetControl(HWND control) {
  OldProcs().erase(control);
  for (const char* name : {kPropIndex, kPropOwnerIndex, kPropOldProc, kPropFlatIndex,
                           kPropFlatOwnerIndex, kPropFlatOldProc, kPropFrameHost})
    RemovePropA(control, name);
  ForgetColours(control);
}

void ForgetColours(HWND control) {
  RemovePropA(control, kPropTextColour);
  DeleteControlBrush(control);
}

namespace {
BOOL CALLBACK ForgetColoursOf(HWND child, LPARAM) {
  ForgetColours(child);
  return TRUE;
}
}  // namespace

void ForgetChildColours(HWND window) { EnumChildWindows(window, ForgetColoursOf, 0); }

bool BeginHover(HWND control, WindowRecord& window, int position, int hoverCode) {
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, control, 0};
  TrackMouseEvent(&track);
  window.hoverControl = position;
  return window.hotControl != window.hoverControl || window.hotControlKind != hoverCode;
}

void EndHoverRedraw(WindowRecord& window, int hoverCode) {
  window.hotControl = window.hoverControl;
  window.hotControlKind = hoverCode;
}

CapturedFont CaptureFont(HWND control) {
  CapturedFont captured;
  // No font of its own: the system font, which the graphics library
  // cannot draw with; the caller's defaults apply.
  auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  WindowDc dc(control);
  if (!font || !dc) return captured;
  SelectedObject selected(dc.get(), font);
  LOGFONTA logical{};
  TEXTMETRICA metrics{};
  if (!GetObjectA(font, sizeof logical, &logical) || !GetTextMetricsA(dc.get(), &metrics) ||
      !(metrics.tmPitchAndFamily & TMPF_TRUETYPE))
    return captured;
  // The face GDI used, which is not the one asked for when that one is not
  // installed: the graphics library makes no font of a missing face.
  char face[LF_FACESIZE] = {};
  if (!GetTextFaceA(dc.get(), LF_FACESIZE, face)) return captured;
  captured.face = face;
  // The em size: the cell height without its internal leading.
  captured.size = metrics.tmHeight - metrics.tmInternalLeading;
  captured.style = (logical.lfWeight >= FW_BOLD ? 1 : 0) | (logical.lfItalic ? 2 : 0) |
                   (logical.lfUnderline ? 4 : 0) | (logical.lfStrikeOut ? 8 : 0);
  return captured;
}

int TextWidth(const Text& text, const Text& face, int size, int style) {
  UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  if (!dc) return 1;
  gfx::Graphics g = gfx::Graphics::FromDc(dc.get());
  const gfx::Font font(face, static_cast<float>(size), style, gfx::kUnitPixel);
  const RectF box = g.MeasureString(text, font, RectF{0, 0, 100000, 100000}, gfx::StringFormat());
  return static_cast<int>(box.width) + 1;
}

Colour ControlTextColour(HWND control) {
  return static_cast<Colour>(NumberProp(control, kPropTextColour));
}

namespace {

// Every brush the colour answers gave out, by control, with the window
// that owns the control: a control's last brush goes with the control
// (DeleteControlBrush) or, at the latest, with its window's record.
struct AnsweredBrush {
  HWND owner = nullptr;
  HGDIOBJ brush = nullptr;   // null for the stock hollow brush
  HGDIOBJ bitmap = nullptr;
  // What the veiled bitmap shows: while both hold, it is given again.
  BackgroundStamp stamp;
  int veilAlpha = -1;
  bool hollow = false;
};
std::map<HWND, AnsweredBrush>& Answered() {
  static std::map<HWND, AnsweredBrush> answered;
  return answered;
}

void PrepareText(HWND control, HDC dc) {
  SetTextColor(dc, ControlTextColour(control));
  SetBkMode(dc, TRANSPARENT);
}

HWND OwnerOf(HWND control) {
  WindowRecord* owner = Windows().At(FindSkinnedAncestor(control));
  return owner ? owner->hwnd : nullptr;
}

}  // namespace

void DeleteControlBrush(HWND control) {
  auto& answered = Answered();
  auto it = answered.find(control);
  if (IsWindow(control)) {
    RemovePropA(control, kPropBrush);
    RemovePropA(control, kPropBrushBitmap);
  }
  if (it == answered.end()) return;
  if (it->second.brush) DeleteObject(it->second.brush);
  if (it->second.bitmap) DeleteObject(it->second.bitmap);
  answered.erase(it);
}

void DeleteBrushesOwnedBy(HWND window) {
  auto& answered = Answered();
  for (auto it = answered.begin(); it != answered.end();) {
    if (it->second.owner != window) {
      ++it;
      continue;
    }
    if (it->second.brush) DeleteObject(it->second.brush);
    if (it->second.bitmap) DeleteObject(it->second.bitmap);
    it = answered.erase(it);
  }
}

HBRUSH VeilBrush(HWND control, HDC dc) {
  PrepareText(control, dc);
  // An edit asks at every paint and keystroke: the veil is composed again
  // only when what lies behind it changed.
  const BackgroundStamp stamp = StampOfBackground(control);
  const int alpha = settings().ControlVeilAlpha;
  auto kept = Answered().find(control);
  if (kept != Answered().end() && kept->second.brush && kept->second.stamp == stamp &&
      kept->second.veilAlpha == alpha)
    return static_cast<HBRUSH>(kept->second.brush);
  DeleteControlBrush(control);
  UniqueBitmap bitmap = BackgroundBitmap(control);
  UniqueBrush brush(bitmap ? CreatePatternBrush(bitmap.get()) : nullptr);
  if (!brush) {
    // Nothing to borrow (no area, no skinned window): still an answer,
    // white as the veil shows over nothing.
    auto white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    SetPropA(control, kPropBrush, white);
    return white;
  }
  SetPropA(control, kPropBrush, brush.get());
  SetPropA(control, kPropBrushBitmap, bitmap.get());
  Answered()[control] = AnsweredBrush{OwnerOf(control), brush.get(), bitmap.release(), stamp, alpha};
  return brush.release();
}

HBRUSH HollowBrush(HWND control, HDC dc) {
  PrepareText(control, dc);
  auto hollow = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  const auto kept = Answered().find(control);
  if (kept != Answered().end() && kept->second.hollow) return hollow;
  DeleteControlBrush(control);
  SetPropA(control, kPropBrush, hollow);
  Answered()[control] = AnsweredBrush{OwnerOf(control), nullptr, nullptr, {}, -1, true};
  return hollow;
}

}  // namespace skin
