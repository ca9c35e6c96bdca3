// Skin benchmark (not part of the tests): the frame's render at two sizes,
// one caption-button fade step, and a plain BitBlt of the same sizes as the
// floor, in one run. Medians of many rounds, and their ratio to the floor.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "drawing_win.h"
#include "graphics_win.h"
#include "pictures.h"
#include "skin_object_win.h"

namespace {

using Clock = std::chrono::steady_clock;

double MedianMs(int rounds, const std::function<void()>& step) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    step();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

Bytes Resource(int id) {
  HMODULE self = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));
  HGLOBAL loaded = found ? LoadResource(self, found) : nullptr;
  const auto* data = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  return data ? Bytes(data, data + SizeofResource(self, found)) : Bytes{};
}

HWND MakeWindow(int w, int h) {
  HWND window = CreateWindowExA(0, "BenchSkin", "举牌照生成器", WS_POPUP | WS_MINIMIZEBOX, 0, 0, w,
                                h, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  return window;
}

void Report(const char* what, double ms, double floor) {
  std::printf("%-44s median %8.3f ms   floor %7.3f ms   ratio %6.1f\n", what, ms, floor,
              floor > 0 ? ms / floor : 0.0);
}

}  // namespace

int main() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "BenchSkin";
  RegisterClassA(&wc);
  skin::StartSkinEngine();
  skin::SkinObject& skins = *skin::skinObject();
  const Bytes picture = Resource(IDR_SKIN);
  std::printf("skin picture: %zu bytes\n", picture.size());
  skins.SetSkinPicture(std::nullopt, picture, skin::Colour{0}, 0, 3);

  for (SIZE size : {SIZE{419, 278}, SIZE{1280, 800}}) {
    HWND window = MakeWindow(size.cx, size.cy);
    const int index = skins.SkinWindow(window);
    skins.RenderFrame(index, true);
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const double floor = MedianMs(50, [&] {
      BitBlt(screen, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
      GdiFlush();
    });
    if (getenv("SKIN_PROBE")) {
      std::printf("  probe SetRoundRegion %.3f\n", MedianMs(20, [&] { skin::SetRoundRegion(window); }));
      std::printf("  probe decode %.3f\n", MedianMs(20, [&] { gfx::Image::FromBytes(picture).Width(); }));
      skin::Canvas canvas;
      canvas.Create(size.cx, size.cy);
      std::printf("  probe layers %.3f\n", MedianMs(20, [&] {
        gfx::Graphics g = gfx::Graphics::FromDc(canvas.dc());
        skin::DrawBackgroundLayers(g, size.cx, size.cy, 0, picture, 3, false, 25);
      }));
      gfx::Image decoded = gfx::Image::FromBytes(picture);
      std::printf("  probe stretch %.3f\n", MedianMs(20, [&] {
        gfx::Graphics g = gfx::Graphics::FromDc(canvas.dc());
        g.DrawImage(decoded, skin::RectF{0, 0, (float)size.cx, (float)size.cy});
      }));
      gfx::Bitmap target(size.cx, size.cy);
      std::printf("  probe stretch-into-bitmap %.3f\n", MedianMs(20, [&] {
        gfx::Graphics g = gfx::Graphics::FromImage(target);
        g.DrawImage(decoded, skin::RectF{0, 0, (float)size.cx, (float)size.cy});
      }));
      skin::Canvas src;
      src.Create(decoded.Width(), decoded.Height());
      { gfx::Graphics g = gfx::Graphics::FromDc(src.dc()); g.DrawImage(decoded, 0.f, 0.f); }
      for (int mode : {COLORONCOLOR, HALFTONE}) {
        SetStretchBltMode(canvas.dc(), mode);
        SetBrushOrgEx(canvas.dc(), 0, 0, nullptr);
        std::printf("  probe StretchBlt mode %d %.3f\n", mode, MedianMs(20, [&] {
          StretchBlt(canvas.dc(), 0, 0, size.cx, size.cy, src.dc(), 0, 0, src.width(), src.height(), SRCCOPY);
          GdiFlush();
        }));
      }
      std::printf("  probe canvas %.3f\n", MedianMs(20, [&] { canvas.Create(size.cx, size.cy); }));
    }
    char what[80];
    std::snprintf(what, sizeof what, "RenderFrame %ldx%ld", size.cx, size.cy);
    Report(what, MedianMs(50, [&] { skins.RenderFrame(index, true); GdiFlush(); }), floor);
    const double buttonFloor = MedianMs(200, [&] {
      BitBlt(screen, 0, 0, 38, 18, memory, 0, 0, SRCCOPY);
      GdiFlush();
    });
    int alpha = 0;
    Report("caption button, one fade step",
           MedianMs(200, [&] {
             skins.DrawCaptionButton(index, 2, nullptr, false, alpha = (alpha + 30) % 270);
             GdiFlush();
           }),
           buttonFloor);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    DestroyWindow(window);
  }
  skin::StopSkinEngine();
  return 0;
}
