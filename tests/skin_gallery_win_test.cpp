// The skin gallery window opened and closed in this process: whatever one
// opening creates (windows, tooltips, GDI objects of the frame and of every
// control skin) goes again with the window.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "owners_win.h"
#include "skin_gallery.h"
#include "skin_object_win.h"

namespace {

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

BOOL CALLBACK CountOwn(HWND hwnd, LPARAM lp) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == GetCurrentProcessId()) ++*reinterpret_cast<int*>(lp);
  return TRUE;
}

int TopLevelWindows() {
  int count = 0;
  EnumWindows(CountOwn, reinterpret_cast<LPARAM>(&count));
  return count;
}

// How many more GDI objects the process could create now: Wine's
// GetGuiResources gives 0, so the room is measured by filling it.
int GdiRoom() {
  std::vector<UniqueBrush> brushes;
  while (HBRUSH b = CreateSolidBrush(0)) brushes.emplace_back(b);
  return static_cast<int>(brushes.size());
}

// The window as the screen shows it, after all it had to paint.
std::vector<std::uint32_t> Picture(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump();
  RECT r{};
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  WindowDc screen(nullptr);
  UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) return {};
  {
    SelectedObject selected(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, w, h, screen.get(), r.left, r.top, SRCCOPY);
  }
  const auto* p = static_cast<const std::uint32_t*>(bits);
  std::vector<std::uint32_t> pixels(p, p + static_cast<size_t>(w) * h);
  for (auto& px : pixels) px &= 0xFFFFFF;
  return pixels;
}

int Distinct(const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint32_t> sorted(pixels);
  std::sort(sorted.begin(), sorted.end());
  return static_cast<int>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

TEST(GalleryWindowTest, HundredOpeningsLeaveNoWindowsOrGdiObjectsBehind) {
  skin::StartSkinEngine();
  // The warm-up opening makes what lives once per process (classes, GDI+
  // caches, the skin picture's decoded forms).
  HWND window = gallery::OpenGallery();
  ASSERT_NE(window, nullptr);
  Pump();
  const std::vector<std::uint32_t> first = Picture(window);
  gallery::CloseGallery();
  Pump();
  EXPECT_FALSE(IsWindow(window));
  // Half the openings come first too: the window system fills caches of
  // its own (DCs among them) as timing allows.
  auto openAndClose = [&](int i) {
    window = gallery::OpenGallery();
    ASSERT_NE(window, nullptr) << "opening " << i;
    Pump();
    gallery::CloseGallery();
    Pump();
  };
  for (int i = 0; i < 50; ++i) openAndClose(i);
  const int windows = TopLevelWindows(), room = GdiRoom();

  for (int i = 50; i < 100; ++i) openAndClose(i);
  EXPECT_EQ(TopLevelWindows(), windows);
  EXPECT_EQ(GdiRoom(), room);

  // Still painted as the first time: the frame, the controls, the lists.
  window = gallery::OpenGallery();
  ASSERT_NE(window, nullptr);
  Pump();
  const std::vector<std::uint32_t> last = Picture(window);
  EXPECT_GT(Distinct(first), 100) << "the first opening was not painted";
  EXPECT_TRUE(last == first) << "the window looks different after 100 openings";
  gallery::CloseGallery();
  Pump();
  skin::StopSkinEngine();
}

}  // namespace
