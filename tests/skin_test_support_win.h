// Fixtures the skin engine's window tests share: the engine environment
// with the test window class, owned windows, the two-colour skin picture,
// message pumping and the GDI room left.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <ostream>
#include <type_traits>
#include <utility>
#include <vector>

#include "background_win.h"
#include "drawing_win.h"
#include "graphics_win.h"
#include "skin_object_win.h"

namespace skin_test {

// Registers the test window class (with the given procedure, after the
// common control classes when some are asked for), starts the engine,
// runs `afterStart` (a skin picture, say) and stops the engine at the end.
class EngineEnvironment : public ::testing::Environment {
 public:
  EngineEnvironment(const char* className, WNDPROC proc = DefWindowProcA,
                    DWORD commonControls = 0, std::function<void()> afterStart = {})
      : className_(className),
        proc_(proc),
        commonControls_(commonControls),
        afterStart_(std::move(afterStart)) {}
  void SetUp() override {
    if (commonControls_) {
      INITCOMMONCONTROLSEX controls{sizeof controls, commonControls_};
      InitCommonControlsEx(&controls);
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc_;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className_;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&wc);
    skin::StartSkinEngine();
    if (afterStart_) afterStart_();
  }
  void TearDown() override { skin::StopSkinEngine(); }

 private:
  const char* className_;
  WNDPROC proc_;
  DWORD commonControls_;
  std::function<void()> afterStart_;
};

// Registers the environment; a test program uses it once, at namespace
// scope, with EngineEnvironment's arguments.
#define SKIN_TEST_ENGINE(...)                                        \
  [[maybe_unused]] const auto* const skinTestEngine =                \
      ::testing::AddGlobalTestEnvironment(new ::skin_test::EngineEnvironment(__VA_ARGS__))

struct WindowCloser {
  void operator()(HWND w) const {
    if (IsWindow(w)) DestroyWindow(w);
  }
};
using Window = std::unique_ptr<std::remove_pointer_t<HWND>, WindowCloser>;

// A top-level window of the test class at (100, 100).
inline Window MakeWindow(const char* className, const char* title, DWORD style, int w, int h) {
  return Window(CreateWindowExA(0, className, title, style, 100, 100, w, h, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr));
}

// A picture whose left half is one colour and right half another.
inline Bytes TwoColourPicture(int w, int h, skin::Argb left, skin::Argb right) {
  gfx::Bitmap bitmap(w, h);
  {
    gfx::Graphics g = gfx::Graphics::FromImage(bitmap);
    g.FillRectangle(gfx::SolidBrush(left), skin::RectF{0, 0, w / 2.0f, static_cast<float>(h)});
    g.FillRectangle(gfx::SolidBrush(right),
                    skin::RectF{w / 2.0f, 0, w / 2.0f, static_cast<float>(h)});
  }
  return bitmap.SavePng();
}

inline void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// What the process can still create: 65,480 minus the GDI objects it holds
// (Wine has no per-process count to read).
inline int GdiRoom() {
  std::vector<HBRUSH> brushes;
  for (HBRUSH b; (b = CreateSolidBrush(0)) != nullptr;) brushes.push_back(b);
  for (HBRUSH b : brushes) DeleteObject(b);
  return static_cast<int>(brushes.size());
}

inline int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

// The pixels of a DC's w x h area, row by row.
struct Pixels {
  int width = 0, height = 0;
  std::vector<COLORREF> colours;
  COLORREF at(int x, int y) const { return colours[static_cast<size_t>(y * width + x)]; }
  bool operator==(const Pixels& o) const {
    return width == o.width && height == o.height && colours == o.colours;
  }
  bool operator!=(const Pixels& o) const { return !(*this == o); }
};
inline void PrintTo(const Pixels& p, std::ostream* out) {
  *out << p.width << " x " << p.height << " pixels";
}

inline Pixels Read(HDC dc, int w, int h) {
  skin::Canvas canvas;
  Pixels p{w, h, {}};
  if (!canvas.Create(w, h)) return p;
  BitBlt(canvas.dc(), 0, 0, w, h, dc, 0, 0, SRCCOPY);
  GdiFlush();
  const auto* bits = static_cast<const DWORD*>(canvas.bits());
  for (int i = 0; i < w * h; ++i)  // 0xAARRGGBB in memory order B, G, R, A
    p.colours.push_back(RGB((bits[i] >> 16) & 0xFF, (bits[i] >> 8) & 0xFF, bits[i] & 0xFF));
  return p;
}

inline RECT ClientOf(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  return r;
}

// What the control shows on screen now.
inline Pixels OnScreen(HWND control) {
  const RECT r = ClientOf(control);
  WindowDc dc(control);
  return Read(dc.get(), r.right, r.bottom);
}

// The skin background behind the control, as the painters borrow it.
inline Pixels BackgroundOf(HWND control) {
  const RECT r = ClientOf(control);
  HDC dc = skin::CopyParentBackground(control, skin::ControlClientRect(control));
  if (!dc) return {};
  Pixels p = Read(dc, r.right, r.bottom);
  skin::ReleaseBackgroundDc(dc);
  return p;
}

// Source-over of an opaque colour at an alpha, as GDI+ composes it.
inline COLORREF Over(COLORREF under, COLORREF colour, int alpha) {
  auto mix = [alpha](int u, int c) { return (c * alpha + u * (255 - alpha) + 127) / 255; };
  return RGB(mix(GetRValue(under), GetRValue(colour)), mix(GetGValue(under), GetGValue(colour)),
             mix(GetBValue(under), GetBValue(colour)));
}

// While it lives, the calls this program makes to a DLL function go to
// another function (the program's import table entry is replaced): a test
// counts calls whose effect Wine does not show. Original() is the function
// that was replaced.
class ImportPatch {
 public:
  ImportPatch(const char* dll, const char* function, const void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         d->Name && !slot_; ++d) {
      if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
      const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
          base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
      for (; names->u1.AddressOfData; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* named = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (lstrcmpA(reinterpret_cast<const char*>(named->Name), function) != 0) continue;
        slot_ = &slots->u1.Function;
        break;
      }
    }
    if (!slot_) return;
    original_ = *slot_;
    Write(reinterpret_cast<ULONG_PTR>(replacement));
  }
  ~ImportPatch() {
    if (slot_) Write(original_);
  }
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;
  explicit operator bool() const { return slot_ != nullptr; }
  template <typename F>
  F Original() const {
    return reinterpret_cast<F>(original_);
  }

 private:
  void Write(ULONG_PTR value) {
    DWORD protection = 0;
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
    *slot_ = value;
    VirtualProtect(slot_, sizeof *slot_, protection, &protection);
  }
  decltype(IMAGE_THUNK_DATA::u1.Function)* slot_ = nullptr;
  decltype(IMAGE_THUNK_DATA::u1.Function) original_ = 0;
};

}  // namespace skin_test
