// The skinned top-level window: its procedure, and the operations that
// render its frame, caption and panel bar off screen.
#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "drawing_win.h"
#include "gdiplus_win.h"
#include "graphics_win.h"
#include "controls/control_support_win.h"
#include "controls/install_win.h"
#include "paint_basics_win.h"
#include "skin_object_win.h"

namespace skin {

namespace {

using gfx::Graphics;
using gfx::LinearGradientBrush;
using gfx::Path;
using gfx::Pen;
using gfx::PointF;
using gfx::SolidBrush;





SIZE ClientSize(HWND window) {
  RECT c{};
  GetClientRect(window, &c);
  return SIZE{c.right, c.bottom};
}

// A vertical gradient from y0 to y1 (at least one pixel apart).
LinearGradientBrush VerticalGradient(int x, int y0, int y1, Argb top, Argb bottom) {
  return LinearGradientBrush(PointF{F(x), F(y0)}, PointF{F(x), F(y1 > y0 ? y1 : y0 + 1)}, top,
                             bottom);
}

// GDI reads the frame only after what GDI+ drew is in its pixels.
void Flush(Graphics& g) {
  if (g) Gdiplus::DllExports::GdipFlush(g.native(), Gdiplus::FlushIntentionSync);
}

// Copies part of the rendered frame to the screen, children clipped out.
void ShowFramePart(const WindowRecord& r, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0 || !r.frameDc.dc()) return;
  ChildClippedDc screen(r.hwnd);
  if (screen) BitBlt(screen.get(), x, y, w, h, r.frameDc.dc(), x, y, SRCCOPY);
}

void ScreenTaskbarSize(int& width, int& height) {
  width = GetSystemMetrics(SM_CXSCREEN);
  height = GetSystemMetrics(SM_CYSCREEN);
  RECT work{};
  // Only a task bar that takes room counts: without one (no shell, an
  // auto-hidden bar) the whole screen is the maximized size.
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return;
  HWND tray = FindWindowA("Shell_TrayWnd", nullptr);
  RECT bar{};
  if (tray && GetWindowRect(tray, &bar) && (work.bottom - work.top) < height)
    height -= bar.bottom - bar.top;
}

// The region the window is clipped to at a client size (as SetRoundRegion
// makes it).
UniqueRegion RoundRegion(SIZE size) {
  return UniqueRegion(CreateRoundRectRgn(0, 0, size.cx + 1, size.cy + 1, 5, 5));
}

// Sets the window region for a new size without a repaint: the frame
// painted for that size follows anyway. A drag that sizes the window goes
// without one: setting it costs more than drawing the step, and the corners
// it cuts come back with the frame at rest.
void ApplyRoundRegion(WindowRecord& r, SIZE size) {
  if (size.cx == r.regionSize.cx && size.cy == r.regionSize.cy) return;
  if (r.liveResize) {
    if (r.regionSize.cx != 0 || r.regionSize.cy != 0) SetWindowRgn(r.hwnd, nullptr, FALSE);
    r.regionSize = SIZE{0, 0};
    return;
  }
  UniqueRegion region = RoundRegion(size);
  // On success the window owns the region.
  if (region && SetWindowRgn(r.hwnd, region.get(), FALSE)) region.release();
  r.regionSize = size;
}

// The window region and the frame's rounded clip are rasterized by two
// libraries that need not agree to the pixel; a key-coloured pixel the
// region lets through would show as a magenta dot. Such corner pixels take
// the colour of their inward neighbour.
void HideKeyColourInCorners(const Canvas& frame) {
  const int w = frame.width(), h = frame.height();
  auto* bits = static_cast<std::uint32_t*>(frame.bits());
  UniqueRegion region;
  if (!bits) return;
  constexpr std::uint32_t kKey = 0xFF00FF;  // magenta, in either byte order
  constexpr int kCorner = 4;
  auto pixel = [&](int x, int y) -> std::uint32_t& {
    return bits[static_cast<std::size_t>(y) * w + x];
  };
  for (int cy = 0; cy < 2; ++cy) {
    for (int cx = 0; cx < 2; ++cx) {
      const int dx = cx ? -1 : 1, dy = cy ? -1 : 1;
      for (int j = 0; j < kCorner && j < h; ++j) {
        for (int i = 0; i < kCorner && i < w; ++i) {
          const int x = cx ? w - 1 - i : i, y = cy ? h - 1 - j : j;
          if ((pixel(x, y) & 0xFFFFFF) != kKey) continue;
          if (!region) region = RoundRegion(SIZE{w, h});
          if (!region || !PtInRegion(region.get(), x, y)) continue;
          const int x1 = std::clamp(x + dx, 0, w - 1), y1 = std::clamp(y + dy, 0, h - 1);
          const int x2 = std::clamp(x + 2 * dx, 0, w - 1), y2 = std::clamp(y + 2 * dy, 0, h - 1);
          std::uint32_t inward = pixel(x1, y1);
          if ((inward & 0xFFFFFF) == kKey) inward = pixel(x2, y2);
          pixel(x, y) = inward;
        }
      }
    }
  }
}

// A caption glyph, decoded at its first drawing.
const gfx::Bitmap& GlyphImage(const Bytes& bytes, std::shared_ptr<gfx::Bitmap>& kept) {
  if (!kept) kept = std::make_shared<gfx::Bitmap>(gfx::Bitmap::FromBytes(bytes));
  return *kept;
}

WNDPROC PreviousProc(HWND window) {
  return reinterpret_cast<WNDPROC>(GetPropA(window, kPropOldProc));
}

}  // namespace

LRESULT CALLBACK SkinWindowCallback(HWND window, UINT message, WPARAM wParam,
                                    LPARAM lParam) noexcept {
  if (SkinObject* object = skinObject())
    return object->SkinWindowProc(window, message, wParam, lParam);
  WNDPROC previous = PreviousProc(window);
  return previous ? CallWindowProcA(previous, window, message, wParam, lParam)
                  : DefWindowProcA(window, message, wParam, lParam);
}

LRESULT SkinObject::DefaultHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC previous = PreviousProc(window);
  // After the record has gone there may be nothing to pass on to.
  return previous ? CallWindowProcA(previous, window, message, wParam, lParam)
                  : DefWindowProcA(window, message, wParam, lParam);
}

LRESULT SkinObject::SkinWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const int index = IndexFromWindow(window);
  if (!index) return DefaultHandling(window, message, wParam, lParam);
  // Holds the record for this message, whatever a handler does to the table.
  const std::shared_ptr<WindowRecord> keep = Windows().Share(index);
  WindowRecord& r = *keep;
  switch (message) {
    case WM_QUIT:
      if (settings().gdiplusToken) Gdiplus::GdiplusShutdown(std::exchange(settings().gdiplusToken, 0));
      break;
    case WM_NCDESTROY: {
      WNDPROC previous = PreviousProc(window);
      KillTimer(window, reinterpret_cast<UINT_PTR>(window));
      ReleaseWindow(window);
      if (previous) SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
      return previous ? CallWindowProcA(previous, window, message, wParam, lParam)
                      : DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_DESTROY:
      ForgetChildColours(window);
      break;
    case WM_SHOWWINDOW:
      if (wParam == 1) OnShowWindow(index, r);
      break;
    case WM_ERASEBKGND:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return 1;
    case WM_PAINT:
      OnPaint(index, r);
      return 0;
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(r, reinterpret_cast<MINMAXINFO*>(lParam));
      break;
    case WM_WINDOWPOSCHANGED:
      OnWindowPosChanged(index, r);
      break;
    case WM_SIZE:
      OnSize(index, r);
      break;
    case WM_ENTERSIZEMOVE:
      r.liveResize = 1;
      break;
    case WM_EXITSIZEMOVE:
      r.liveResize = 0;
      r.dragDecorations.drawing.Reset();
      ApplyRoundRegion(r, ClientSize(window));
      // The drag showed a coarse background: the frame at rest is the full one.
      if (r.quickFrame) {
        r.needsRender = 1;
        InvalidateRect(window, nullptr, FALSE);
      }
      break;
    case WM_SYSCOMMAND:
      OnSysCommand(r, wParam);
      break;
    case WM_QUERYOPEN:
      r.minimized = 0;
      break;
    case WM_SETTEXT:
      if (r.drawCaption && r.drawTitle && lParam)
        DrawTitle(index, nullptr, Text(reinterpret_cast<const char*>(lParam)));
      break;
    case WM_LBUTTONDBLCLK:
      if (GET_Y_LPARAM(lParam) <= r.captionHeight && r.sizable) {
        if (const int maximize = FindMaximizeButton(index)) ClickCaptionButton(index, maximize);
      }
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(index, r, lParam);
      break;
    case WM_MOUSEHOVER:
      r.mouseTracking = 1;
      break;
    case WM_MOUSELEAVE:
      OnMouseLeave(index, r);
      break;
    case WM_TIMER:
      if (wParam == reinterpret_cast<WPARAM>(window)) OnFadeTimer(index, r);
      break;
    case WM_LBUTTONDOWN:
      OnLeftButtonDown(index, r, lParam);
      break;
    case WM_LBUTTONUP:
      if (pointedCaptionButton >= 1 &&
          pointedCaptionButton <= static_cast<int>(r.captionButtons.size()) && r.drawCaption) {
        ClickCaptionButton(index, pointedCaptionButton);
        // A close button has destroyed the window and its record by now.
        if (!IsWindow(window)) return 0;
      }
      break;
    case WM_DRAWITEM:
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
      LRESULT answer = 0;
      if (ServeParent(index, message, wParam, lParam, answer)) return answer;
      break;
    }
    case WM_ACTIVATEAPP:
      // Losing activation: hand the memory the process is not using back.
      if (!wParam) SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1),
                                            static_cast<SIZE_T>(-1));
      break;
  }
  // The record knows the previous procedure: no property look-up per message.
  return r.oldWndProc ? CallWindowProcA(r.oldWndProc, window, message, wParam, lParam)
                      : DefaultHandling(window, message, wParam, lParam);
}

void SkinObject::StartFadeTimer(WindowRecord& r) {
  if (r.fadeTimerArmed) return;
  SetTimer(r.hwnd, reinterpret_cast<UINT_PTR>(r.hwnd), 20, nullptr);
  r.fadeTimerArmed = 1;
}

void SkinObject::StopFadeTimer(WindowRecord& r) {
  KillTimer(r.hwnd, reinterpret_cast<UINT_PTR>(r.hwnd));
  r.fadeTimerArmed = 0;
}

void SkinObject::OnMouseMove(int index, WindowRecord& r, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  if (!r.mouseTracking) {
    TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, r.hwnd, 1};
    TrackMouseEvent(&track);
  }
  if (!r.drawCaption) return;
  if (InHoverStrip(r.buttonStripX, r.buttonStripWidth, r.buttonStripHeight, x, y)) {
    if (!r.fadeTimerRunning) {
      r.fadeTimerRunning = 1;
      StartFadeTimer(r);
    }
  } else {
    r.fadeTimerRunning = 0;  // the stop rule ends the timer
  }
  pointedCaptionButton = HitCaptionButton(index, x, y);
  if (r.hotCaptionButton >= 1 && r.hotCaptionButton != pointedCaptionButton) {
    if (r.fadeOut.step < kFadeSteps) DrawCaptionButton(index, r.fadeOut.button);
    r.fadeOut = FadeState{r.hotCaptionButton, 0};
    StartFadeTimer(r);
  }
  if (pointedCaptionButton >= 1 && pointedCaptionButton != r.hotCaptionButton) {
    r.fadeIn = FadeState{pointedCaptionButton, 0};
    StartFadeTimer(r);
  }
  r.hotCaptionButton = pointedCaptionButton;
  if (!r.maximized) {
    RECT client{};
    GetClientRect(r.hwnd, &client);
    SetSizingCursor(index, lParam, client);
  }
}

void SkinObject::OnMouseLeave(int index, WindowRecord& r) {
  r.mouseTracking = 0;
  if (r.hotCaptionButton < 1 || !r.drawCaption) return;
  if (r.fadeOut.step < kFadeSteps && r.fadeIn.step < kFadeSteps) {
    DrawCaptionButton(index, r.fadeOut.button);
    r.fadeIn = FadeState{};
  }
  r.fadeOut = FadeState{r.hotCaptionButton, 0};
  r.hotCaptionButton = 0;
  StartFadeTimer(r);
}

void SkinObject::OnFadeTimer(int index, WindowRecord& r) {
  if (r.fadeIn.button >= 1 && r.fadeIn.step < kFadeSteps)
    DrawCaptionButton(index, r.fadeIn.button, nullptr, false, FadeInAlpha(++r.fadeIn.step));
  if (r.fadeOut.button >= 1 && r.fadeOut.step < kFadeSteps)
    DrawCaptionButton(index, r.fadeOut.button, nullptr, false, FadeOutAlpha(++r.fadeOut.step));
  const bool fadeOutDone = r.fadeOut.button == 0 || r.fadeOut.step >= kFadeSteps;
  if (r.mouseTracking && r.fadeTimerRunning) {
    // The mouse rests in the strip: nothing changes until it moves again,
    // which starts the timer anew.
    if (fadeOutDone && (r.fadeIn.button == 0 || r.fadeIn.step >= kFadeSteps)) StopFadeTimer(r);
    return;
  }
  if (fadeOutDone) {
    r.fadeTimerRunning = 0;
    StopFadeTimer(r);
    r.hotCaptionButton = 0;
    r.fadeIn = r.fadeOut = FadeState{};
  }
}

void SkinObject::OnLeftButtonDown(int index, WindowRecord& r, LPARAM lParam) {
  RECT client{};
  GetClientRect(r.hwnd, &client);
  r.fadeIn.button = 0;
  if (!r.drawCaption) return;
  const HWND window = r.hwnd;
  if (!r.maximized && !r.minimized) BeginSizeOrMove(index, lParam, client);
  // The size or move loop ran its own messages; the window may be gone.
  if (!IsWindow(window) || r.released) return;
  pointedCaptionButton = HitCaptionButton(index, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  if (pointedCaptionButton >= 1) DrawCaptionButton(index, pointedCaptionButton, nullptr, true);
}

void SkinObject::BeginSizeOrMove(int index, LPARAM point, const RECT& client) {
  WindowRecord* r = Windows().At(index);
  if (!r) return;
  const int x = GET_X_LPARAM(point), y = GET_Y_LPARAM(point);
  if (InPressStrip(r->buttonStripX, r->buttonStripWidth, r->buttonStripHeight, x, y)) return;
  if (!r->drawCaption) return;
  const HWND window = r->hwnd;
  const Zone zone = r->sizable ? SizingZone(x, y, client.right, client.bottom, borderWidth)
                               : Zone::None;
  POINT screen{x, y};
  ClientToScreen(window, &screen);
  const LPARAM at = MAKELPARAM(screen.x, screen.y);
  ReleaseCapture();
  if (zone != Zone::None) {
    r->needsRender = 1;
    SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(SizeCursorId(zone))));
    SendMessageA(window, WM_SYSCOMMAND, SizeCommand(zone), at);
  } else if (y <= r->captionHeight) {
    SendMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, at);
  }
}

void SkinObject::SetSizingCursor(int index, LPARAM point, const RECT& client) {
  WindowRecord* r = Windows().At(index);
  if (!r || !r->sizable) return;
  const Zone zone = SizingZone(GET_X_LPARAM(point), GET_Y_LPARAM(point), client.right,
                               client.bottom, borderWidth);
  if (zone != Zone::None) SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(SizeCursorId(zone))));
}

void SkinObject::OnShowWindow(int index, WindowRecord& r) {
  if (r.minimized) {
    r.minimized = 0;
    return;
  }
  PAINTSTRUCT ps;
  BeginPaint(r.hwnd, &ps);
  RenderFrame(index, true);
  EndPaint(r.hwnd, &ps);
}

void SkinObject::OnPaint(int index, WindowRecord& r) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(r.hwnd, &ps);
  if (!r.minimized) {
    // A frame rendered at another size is never shown: the first size
    // change of the process leaves needsRender clear, yet it may be the
    // user's first resize.
    const SIZE size = ClientSize(r.hwnd);
    if (r.needsRender || size.cx != r.frameDc.width() || size.cy != r.frameDc.height()) {
      RenderFrame(index, true);
      r.needsRender = 0;
    } else {
      PaintFrame(index, dc);
    }
  }
  EndPaint(r.hwnd, &ps);
}

void SkinObject::OnGetMinMaxInfo(WindowRecord& r, MINMAXINFO* info) {
  if (!info) return;
  info->ptMinTrackSize = POINT{r.minTrackWidth, r.minTrackHeight};
  if (r.maximized) {
    int w, h;
    ScreenTaskbarSize(w, h);
    info->ptMaxTrackSize = POINT{w, h};
  } else {
    info->ptMaxTrackSize = POINT{r.maxTrackWidth, r.maxTrackHeight};
  }
}

void SkinObject::OnWindowPosChanged(int index, WindowRecord& r) {
  if (r.showMaximizeButton) {
    const SIZE client = ClientSize(r.hwnd);
    int w, h;
    ScreenTaskbarSize(w, h);
    // Covering the screen while a task bar takes room: fit above it. The
    // corrected size differs from the screen, so this never repeats.
    if (client.cx == GetSystemMetrics(SM_CXSCREEN) && client.cy == GetSystemMetrics(SM_CYSCREEN) &&
        h != client.cy) {
      r.maximized = 1;
      SetWindowPos(r.hwnd, nullptr, 0, 0, w, h, SWP_NOZORDER);
    }
  }
  LayoutCaptionButtons(index);
  if (r.statusBarHeight > 0) LayoutStatusBar(index);
}

void SkinObject::OnSize(int index, WindowRecord& r) {
  r.hotCaptionButton = 0;
  // The new size's render draws every button at rest. A fade under way
  // would go on lighting the one that was pointed at, also after a minimize
  // and restore with the pointer long gone.
  r.fadeIn = r.fadeOut = FadeState{};
  r.fadeTimerRunning = 0;
  StopFadeTimer(r);
  Settings& s = settings();
  if (s.firstSizePending) {
    r.needsRender = 0;
    s.firstSizePending = 0;
  } else {
    r.needsRender = 1;
  }
  // The region comes with the size, not with the paint that follows.
  ApplyRoundRegion(r, ClientSize(r.hwnd));
  LayoutDockedChildren(index);
  // A window that shrinks exposes nothing and would get no paint.
  InvalidateRect(r.hwnd, nullptr, FALSE);
}

void SkinObject::OnSysCommand(WindowRecord& r, WPARAM command) {
  switch (command) {
    case SC_MAXIMIZE:
      r.maximized = 1;
      r.needsRender = 1;
      break;
    case SC_RESTORE:
      r.needsRender = 1;
      r.minimized = 0;
      break;
    case SC_MINIMIZE:
      r.needsRender = 1;
      r.minimized = 1;
      break;
  }
}

void SkinObject::RenderFrame(int index, bool show) {
  const std::shared_ptr<WindowRecord> keep = Windows().Share(index);
  if (!keep) return;
  WindowRecord& r = *keep;
  const SIZE size = ClientSize(r.hwnd);
  // Normally set by the size change already.
  ApplyRoundRegion(r, size);
  // Nothing to render for an empty client area (a minimized window).
  if (!CanDraw() || size.cx <= 0 || size.cy <= 0 || !r.frameDc.Ensure(size.cx, size.cy)) {
    r.needsRender = 0;
    return;
  }
  if (!GetPropA(r.hwnd, kPropFrameOldBitmap))
    SetPropA(r.hwnd, kPropFrameOldBitmap, r.frameDc.firstBitmap());
  SetPropA(r.hwnd, kPropFrameBitmap, r.frameDc.bitmap());
  const bool own = !r.picture.empty();
  WindowRecord::RestKey key;
  key.width = size.cx;
  key.height = size.cy;
  key.maximized = r.maximized;
  key.version = r.frameVersion;
  const DecodedPicture* picture = own ? r.decoded.get() : settings().globalDecoded.get();
  key.generation = picture ? picture->generation : 0;
  key.fill = own ? r.averageColour : settings().backColour;
  key.highlight = settings().HighlightColor;
  key.back = settings().backColour;
  key.icon = settings().appIcon;
  if (r.drawCaption && r.drawTitle) {
    char title[512] = {};
    GetWindowTextA(r.hwnd, title, sizeof title);
    key.title = title;
  }
  // The buttons' fade steps were drawn over the frame that goes now.
  r.fadeSteps.clear();
  if (!r.liveResize && r.restFrame.dc() && r.restKey == key) {
    BitBlt(r.frameDc.dc(), 0, 0, size.cx, size.cy, r.restFrame.dc(), 0, 0, SRCCOPY);
    GdiFlush();
    r.quickFrame = 0;
  } else {
    auto background = [&] {
      CanvasGraphics frame(r.frameDc);
      DrawBackground(frame.get(), index);
      frame.Flush();
    };
    // What follows is drawn over the areas it touches only, without the
    // rounded clip (costly to apply at every call): the corners are cut
    // again afterwards.
    auto inArea = [&](const Rect& area, auto&& draw) {
      CanvasGraphics part(r.frameDc, area);
      draw(part.get());
      part.Flush();
    };
    auto border = [&] {
      if (!r.drawCaption) return;
      const int e = 8;
      for (const Rect& edge : {Rect{0, 0, size.cx, e}, Rect{0, size.cy - e, size.cx, size.cy},
                               Rect{0, e, e, size.cy - e}, Rect{size.cx - e, e, size.cx, size.cy - e}})
        inArea(edge, [&](Graphics& g) { DrawBorder(index, g); });
    };
    // What the caption's and the panel bar's items are later drawn over again.
    auto keepUnderItems = [&] {
      if (r.drawCaption && r.captionDc.Ensure(size.cx, r.captionHeight))
        BitBlt(r.captionDc.dc(), 0, 0, size.cx, r.captionHeight, r.frameDc.dc(), 0, 0, SRCCOPY);
      const Rect& bar = r.statusBarRect;
      if (r.statusDc.Ensure(bar.width(), bar.height()))
        BitBlt(r.statusDc.dc(), 0, 0, bar.width(), bar.height(), r.frameDc.dc(), bar.left,
               bar.top, SRCCOPY);
      GdiFlush();
    };
    auto items = [&] {
      if (r.drawCaption) {
        if (r.drawTitle) {
          const Rect t = TitleRect(size.cx, r.buttonStripWidth, borderWidth);
          inArea(Rect{t.left, t.top - 3, t.right + 21, t.top + 33},
                 [&](Graphics& g) { DrawTitle(index, &g); });
        }
        for (int i = 1; i <= static_cast<int>(r.captionButtons.size()); ++i) {
          const CaptionButton& b = r.captionButtons[i - 1];
          const int x0 = ButtonDrawX(b.rect), y0 = r.buttonStripY + 1;
          inArea(Rect{x0 - 1, y0, x0 + b.width + 1, y0 + b.height + 1},
                 [&](Graphics& g) { DrawCaptionButton(index, i, &g); });
        }
      }
      if (r.statusBarHeight > 0) {
        const int panels = static_cast<int>(
            std::min(r.statusPanels.size(), r.statusPanelRects.size()));
        for (int i = 1; i <= panels; ++i) {
          // The glow reaches a few pixels past the panel.
          const Rect& p = r.statusPanelRects[i - 1];
          inArea(Rect{p.left - 8, p.top - 8, p.right + 8, p.bottom + 8},
                 [&](Graphics& g) { DrawStatusPanel(index, &g, i); });
        }
      }
    };
    if (r.liveResize) {
      // Every step of a drag has a size of its own: the border, caption and
      // panel bar are drawn once, at its first frame, and laid anchored on
      // each new background; the frame at rest draws them all again.
      WindowRecord::RestKey sizeless = key;
      sizeless.width = sizeless.height = 0;
      WindowRecord::DragDecorations& d = r.dragDecorations;
      LaidDrawing& laid = d.drawing;
      if (!laid.dark.dc() || !(d.key == sizeless)) {
        laid.Reset();
        if (laid.dark.Create(size.cx, size.cy) && laid.light.Create(size.cx, size.cy)) {
          GdiFlush();  // the pixels are written directly
          for (const Canvas* over : {&laid.dark, &laid.light}) {
            BuildLayer(r.frameDc, over == &laid.dark ? 0x000000 : 0xFFFFFF, nullptr, 0, false, 0,
                       true);
            border();
            items();
            BitBlt(over->dc(), 0, 0, size.cx, size.cy, r.frameDc.dc(), 0, 0, SRCCOPY);
            GdiFlush();
          }
          laid.FindRuns();
          d.key = sizeless;
        }
      }
      background();
      LayAnchored(r.frameDc, laid);
      // Under the items lies what the drag shows; a fade step in a drag is
      // drawn over it, and the frame at rest puts all right.
      keepUnderItems();
    } else {
      r.dragDecorations.drawing.Reset();
      background();
      border();
      keepUnderItems();
      items();
    }
    // The corners a drag shows are square: it has no region to cut them.
    if (!r.liveResize) {
      CutCorners(r.frameDc);
      HideKeyColourInCorners(r.frameDc);
    }
    ++r.frameSerial;
    // A live resize sees every size once: nothing to keep.
    if (r.liveResize || !r.restFrame.Ensure(size.cx, size.cy)) {
      r.restFrame.Reset();
    } else {
      BitBlt(r.restFrame.dc(), 0, 0, size.cx, size.cy, r.frameDc.dc(), 0, 0, SRCCOPY);
      r.restKey = key;
    }
  }
  r.needsRender = 0;
  if (!show) return;
  ShowFramePart(r, 0, 0, size.cx, size.cy);
  if (settings().firstSizePending) return;
  // Controls inside containers are the containers' to repaint.
  const HWND self = r.hwnd;
  for (auto& c : r.lists) {
    if (!c.window || GetParent(c.window) != self) continue;
    RedrawWindow(c.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  auto invalidate = [self](auto& list, BOOL erase) {
    for (auto& c : list)
      if (c.window && GetParent(c.window) == self) InvalidateRect(c.window, nullptr, erase);
  };
  invalidate(r.combos, TRUE);
  invalidate(r.edits, TRUE);
  invalidate(r.buttons, FALSE);
  invalidate(r.trackbars, FALSE);
  invalidate(r.progressBars, FALSE);
  invalidate(r.upDowns, FALSE);
}

void SkinObject::PaintFrame(int index, HDC dc) {
  WindowRecord* r = Windows().At(index);
  if (!r || !r->frameDc.dc() || !dc) return;
  RECT w{};
  GetWindowRect(r->hwnd, &w);
  ChildClippedDc clipped(r->hwnd, dc);
  BitBlt(dc, 0, 0, w.right - w.left, w.bottom - w.top, r->frameDc.dc(), 0, 0, SRCCOPY);
}

void SkinObject::DrawBackground(Graphics& graphics, int index) {
  WindowRecord* r = Windows().At(index);
  if (!r || !r->frameDc.dc()) return;
  const SIZE size = ClientSize(r->hwnd);
  const bool own = !r->picture.empty();
  Flush(graphics);
  r->quickFrame = r->liveResize;
  const Colour fill = own ? r->averageColour : settings().backColour;
  const DecodedPicture* picture = own ? r->decoded.get() : settings().globalDecoded.get();
  const int mode = own ? r->pictureMode : settings().globalPictureMode;
  if (r->liveResize) {
    BuildLayer(r->frameDc, fill, picture, mode, r->captionGloss != 0, r->captionHeight, true);
  } else {
    DrawBackgroundCached(r->frameDc.dc(), size.cx, size.cy, fill, picture, mode,
                         r->captionGloss != 0, r->captionHeight);
  }
  GdiFlush();
  // What is drawn next stays inside the rounded outline.
  Path outline;
  AddRoundRect(outline, 0, 0, F(size.cx), F(size.cy), 4);
  graphics.SetClip(outline);
}

void SkinObject::DrawBorder(int index, Graphics& graphics) {
  WindowRecord* r = Windows().At(index);
  if (!r) return;
  const SIZE size = ClientSize(r->hwnd);
  Path outer, inner;
  AddRoundRect(outer, 0, 0, F(size.cx - 1), F(size.cy - 1), 7);
  AddRoundRect(inner, 1, 1, F(size.cx - 3), F(size.cy - 3), 6);
  graphics.DrawPath(Pen(A(kBlack, 180), 1), outer);
  graphics.DrawPath(Pen(A(kWhite, 180), 1), inner);
}

void SkinObject::RestoreCaptionArea(int index, const Rect& rect) {
  WindowRecord* r = Windows().At(index);
  if (!r || !r->captionDc.dc() || !r->frameDc.dc()) return;
  BitBlt(r->frameDc.dc(), rect.left, rect.top, rect.width(), rect.height(), r->captionDc.dc(),
         rect.left, rect.top, SRCCOPY);
  GdiFlush();
}

void SkinObject::RestoreStatusArea(int index, const Rect& rect) {
  WindowRecord* r = Windows().At(index);
  if (!r || !r->statusDc.dc() || !r->frameDc.dc()) return;
  BitBlt(r->frameDc.dc(), rect.left, rect.top, rect.width(), rect.height(), r->statusDc.dc(),
         rect.left - r->statusBarRect.left, rect.top - r->statusBarRect.top, SRCCOPY);
  GdiFlush();
}

void SkinObject::LayoutCaptionButtons(int index) {
  WindowRecord* r = Windows().At(index);
  if (!r) return;
  r->buttonStripX = LayoutButtonStripX(ClientSize(r->hwnd).cx, r->buttonStripWidth);
  r->buttonStripHeight = kButtonStripHeight;
  for (size_t i = 0; i < r->captionButtons.size(); ++i) {
    CaptionButton& b = r->captionButtons[i];
    b.rect = CaptionButtonRect(r->buttonStripX, r->buttonStripY, static_cast<int>(i + 1),
                               b.kind == kClose);
    const int id = static_cast<int>(i + 1);
    r->tooltip.SetToolRect(id, Rect{static_cast<int>(b.rect.x), static_cast<int>(b.rect.y),
                                    static_cast<int>(b.rect.x + b.rect.width),
                                    static_cast<int>(b.rect.y + b.rect.height)});
    r->tooltip.SetToolText(id, b.tooltipText);
  }
}

int SkinObject::HitCaptionButton(int index, int x, int y) {
  WindowRecord* r = Windows().At(index);
  if (!r) return 0;
  std::vector<RectF> rects;
  for (const auto& b : r->captionButtons) rects.push_back(b.rect);
  return skin::HitCaptionButton(rects, r->buttonStripX, r->buttonStripY, r->buttonStripHeight, x,
                                y);
}

void SkinObject::DrawCaptionButton(int index, int position, Graphics* graphics, bool pressed,
                                   int alpha) {
  const std::shared_ptr<WindowRecord> keep = Windows().Share(index);
  if (!keep || !CanDraw() || position < 1 ||
      position > static_cast<int>(keep->captionButtons.size()))
    return;
  WindowRecord& r = *keep;
  const CaptionButton& b = r.captionButtons[position - 1];
  const int x0 = ButtonDrawX(b.rect), y0 = r.buttonStripY + 1, w = b.width, h = b.height;
  CaptionButton& kept = r.captionButtons[position - 1];
  const gfx::Bitmap& glyph = b.kind == kMaximize && r.maximized
                                 ? GlyphImage(b.glyphAlt, kept.glyphAltImage)
                                 : GlyphImage(b.glyph, kept.glyphImage);
  if (pressed) {
    {
      RestoreCaptionArea(index, Rect{x0, y0, x0 + w, y0 + h});
      // A press is rare, and its scaled glyph comes out otherwise over an area.
      CanvasGraphics frame(r.frameDc);
      Graphics& g = frame.get();
      Path shape;
      if (b.kind == kClose) {
        AddTopRightRoundedShape(shape, F(x0), F(y0), F(w), F(h), 5);
      } else {
        shape.AddRectangle(RectF{F(x0), F(y0), F(w), F(h)});
      }
      const bool close = b.kind == kClose;
      g.FillPath(VerticalGradient(x0, y0, y0 + h, close ? A(kRed, 255) : A(kBlack, 80),
                                  close ? A(kWhite, 30) : A(kWhite, 5)),
                 shape);
      g.DrawImage(glyph, RectF{F(x0), F(y0), F(w - 1), F(h)});
      frame.Flush();
    }
    ShowFramePart(r, x0, y0, w, h);
    return;
  }
  const Rect area{x0 - 1, y0, x0 + w + 1, y0 + h + 1};
  const bool alternate = b.kind == kMaximize && r.maximized;
  const Colour highlight = settings().HighlightColor;
  auto& steps = r.fadeSteps;
  // A look is kept as the frame's own pixels: a copy by rows, no bitmap.
  const Rect part{std::max(area.left, 0), std::max(area.top, 0),
                  std::min(area.right, r.frameDc.width()), std::min(area.bottom, r.frameDc.height())};
  auto row = [&](int y) {
    return static_cast<std::uint32_t*>(r.frameDc.bits()) +
           static_cast<std::size_t>(y) * r.frameDc.width() + part.left;
  };
  const bool keepable = !graphics && r.frameDc.bits() && part.width() > 0 && part.height() > 0;
  if (keepable) {
    const auto drawn = std::find_if(steps.begin(), steps.end(), [&](const auto& s) {
      return s.position == position && s.alpha == alpha && s.alternate == alternate &&
             s.highlight == highlight;
    });
    if (drawn != steps.end()) {
      GdiFlush();
      for (int y = 0; y < part.height(); ++y)
        std::copy_n(drawn->pixels.begin() + static_cast<std::ptrdiff_t>(y) * part.width(),
                    part.width(), row(part.top + y));
      ShowFramePart(r, x0, y0, w, h);
      return;
    }
  }
  std::optional<CanvasGraphics> own;
  if (!graphics) {
    RestoreCaptionArea(index, area);
    own.emplace(r.frameDc, area);
    own->get().SetSmoothingMode(gfx::kSmoothingAntiAlias);
  }
  Graphics& g = graphics ? *graphics : own->get();
  DrawButtonHighlight(g, index, position, alpha);
  g.FillRectangle(VerticalGradient(x0, y0, y0 + h, A(kWhite, 50), A(kBlack, 0)),
                  RectF{F(x0 - 1), F(y0), F(w + 1), F(h - 1)});
  g.DrawImage(glyph, RectF{F(x0), F(y0), F(w), F(h)});
  DrawSeparators(index, position, g);
  if (!graphics) {
    Flush(own->get());
    if (keepable) {
      // Each button has a few dozen looks at most; a bound all the same.
      if (steps.size() >= 64) steps.clear();
      WindowRecord::FadeStepPicture& look = steps.emplace_back();
      look.position = position;
      look.alpha = alpha;
      look.alternate = alternate;
      look.highlight = highlight;
      look.pixels.resize(static_cast<std::size_t>(part.width()) * part.height());
      for (int y = 0; y < part.height(); ++y)
        std::copy_n(row(part.top + y), part.width(),
                    look.pixels.begin() + static_cast<std::ptrdiff_t>(y) * part.width());
    }
    ShowFramePart(r, x0, y0, w, h);
  }
}

void SkinObject::DrawButtonHighlight(Graphics& graphics, int index, int position, int alpha) {
  WindowRecord* r = Windows().At(index);
  if (!r || position < 1 || position > static_cast<int>(r->captionButtons.size())) return;
  const CaptionButton& b = r->captionButtons[position - 1];
  const int x0 = ButtonDrawX(b.rect), y0 = r->buttonStripY + 1, w = b.width, h = b.height;
  const bool close = b.kind == kClose;
  Flush(graphics);
  RestoreCaptionArea(index, Rect{x0 - 1, y0, x0 + w + 1, y0 + h + 1});
  Path shade;
  AddTopRoundedShape(shade, F(x0), F(y0), F(w), F(h), 1);
  graphics.FillPath(VerticalGradient(x0, y0, y0 + h, A(kBlack, alpha / 5), A(kWhite, 0)), shade);
  Path outline;
  if (close) {
    Path red;
    AddTopRightRoundedShape(red, F(x0), F(y0), F(w), F(h), 5);
    graphics.FillPath(VerticalGradient(x0, y0, y0 + h, A(kRed, alpha), A(kWhite, 0)), red);
    AddTopRightRoundedShape(outline, F(x0), F(y0), F(w - 1), F(h * 8 / 10), 5);
  } else {
    graphics.FillPath(
        VerticalGradient(x0, y0, y0 + h, A(settings().HighlightColor, alpha), A(kWhite, 0)), shade);
    AddTopRoundedShape(outline, F(x0), F(y0), F(w - 1), F(h * 8 / 10), 1);
  }
  graphics.DrawPath(
      Pen(VerticalGradient(x0, y0, y0 + h, A(kWhite, alpha * 8 / 10), A(kWhite, 0)), 1), outline);
}

void SkinObject::DrawSeparators(int index, int position, Graphics& graphics) {
  WindowRecord* r = Windows().At(index);
  const int count = r ? static_cast<int>(r->captionButtons.size()) : 0;
  if (position < 1 || position > count) return;
  const int top = r->buttonStripY, bottom = r->buttonStripY + r->buttonStripHeight;
  auto line = [&](int x, int a) {
    graphics.DrawLine(Pen(VerticalGradient(x, top, bottom - 3, A(kBlack, a), A(kBlack, 0)), 1),
                      F(x), F(top + 1), F(x), F(bottom - 4));
  };
  line(SeparatorX(r->captionButtons[position - 1].rect), position == 1 ? 100 : 60);
  if (position < count) line(SeparatorX(r->captionButtons[position].rect), 60);
}

void SkinObject::DrawTitle(int index, Graphics* graphics, const std::optional<Text>& text) {
  const std::shared_ptr<WindowRecord> keep = Windows().Share(index);
  if (!keep || !CanDraw() || !keep->frameDc.dc()) return;
  WindowRecord& r = *keep;
  const Rect t = TitleRect(ClientSize(r.hwnd).cx, r.buttonStripWidth, borderWidth);
  Text title;
  if (text) {
    title = *text;
  } else {
    char buffer[512] = {};
    GetWindowTextA(r.hwnd, buffer, sizeof buffer);
    title = buffer;
  }
  std::optional<CanvasGraphics> own;
  if (!graphics) {
    RestoreCaptionArea(index, t);
    // The text and its outline reach 20 pixels and one more past t.
    own.emplace(r.frameDc, Rect{t.left, t.top - 1, t.right + 21, t.top + 33});
  }
  Graphics& g = graphics ? *graphics : own->get();
  Flush(g);
  if (settings().appIcon)
    DrawIconEx(r.frameDc.dc(), t.left, t.top - 3, settings().appIcon, 17, 17, 0, nullptr,
               DI_NORMAL);
  GdiFlush();
  if (t.width() > 0) {
    WindowRecord::TitleCache& c = r.titleCache;
    const int style = r.titleFontStyle ? 1 : 0;
    if (!c.font || c.face != r.titleFontName || c.style != style || c.size != r.titleFontSize) {
      c.font = std::make_unique<gfx::Font>(r.titleFontName, F(r.titleFontSize), style,
                                           gfx::kUnitWorld);
      c.face = r.titleFontName;
      c.style = style;
      c.size = r.titleFontSize;
    }
    if (c.wide.empty() || c.text != title) {
      c.wide = gfx::Wide(title);
      c.text = title;
    }
    DrawOutlinedText(g, c.wide, RectF{F(t.left + 20), F(t.top), F(t.width()), 32.0f},
                     r.titleColour, r.titleShadowColour, 1, *c.font, c.format);
  }
  if (!graphics) {
    Flush(own->get());
    ShowFramePart(r, t.left, borderWidth + 3, t.width(), 32);
  }
}

void SkinObject::DrawStatusPanel(int index, Graphics* graphics, int position) {
  const std::shared_ptr<WindowRecord> keep = Windows().Share(index);
  if (!keep || !CanDraw() || !keep->frameDc.dc() || position < 1 ||
      position > static_cast<int>(keep->statusPanelRects.size()) ||
      position > static_cast<int>(keep->statusPanels.size()))
    return;
  WindowRecord& r = *keep;
  const Rect& p = r.statusPanelRects[position - 1];
  const StatusPanel& panel = r.statusPanels[position - 1];
  const int x = p.left, y = p.top, w = p.width(), h = p.height();
  if (w <= 0 || h <= 0) return;
  std::optional<CanvasGraphics> own;
  if (!graphics) {
    RestoreStatusArea(index, p);
    own.emplace(r.frameDc);
  }
  Graphics& g = graphics ? *graphics : own->get();
  g.FillRectangle(VerticalGradient(x, y, y + h, A(kWhite, 60), A(kWhite, 10)),
                  RectF{F(x), F(y), F(w), F(h)});
  const int t = y + (h - 12) / 2;
  RectF textRect{F(x + 3), F(t), F(w), F(h)};
  if (!panel.picture.empty()) {
    const gfx::Image picture = gfx::Image::FromBytes(panel.picture);
    const int pw = picture.Width(), ph = picture.Height();
    g.DrawImage(picture, F(x + 2), F(y + (h - ph) / 2));
    textRect = RectF{F(x + pw + 3), F(t), F(w - pw - 3), F(h)};
  }
  if (r.statusTextGlow) {
    DrawGlowText(g, panel.text, textRect, r.statusTextColour, r.statusGlowColour, 4,
                 r.statusFontName, 0, F(r.statusFontSize), 0, 0);
  } else {
    const Colour colour = r.statusInvertedBack ? (~settings().backColour & 0xFFFFFF) : panel.colour;
    g.DrawString(panel.text, gfx::Font(r.statusFontName, F(r.statusFontSize), 0, gfx::kUnitPixel),
                 textRect, gfx::StringFormat(), SolidBrush(A(colour, 255)));
  }
  if (!graphics) {
    Flush(own->get());
    ShowFramePart(r, x, y, w, h);
  }
}

void SkinObject::LayoutDockedChildren(int index) {
  WindowRecord* r = Windows().At(index);
  if (!r) return;
  const SIZE size = ClientSize(r->hwnd);
  for (const DockedChild& d : r->dockedChildren) {
    if (!d.window) continue;
    MoveWindow(d.window, 2, d.top, size.cx - 4, size.cy - d.top - r->statusBarHeight - 3, TRUE);
  }
}

}  // namespace skin
