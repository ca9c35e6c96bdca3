// Skin benchmark (not part of the tests): the frame's render at two sizes,
// one caption-button fade step, the first render at a size not seen before,
// the skin picture's decoding, each beside a plain BitBlt of the same size
// as the floor; and the client's start-up to its main window's first paint
// with and without the skin hand-over, in child processes. Medians of many
// rounds, and their ratios.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "drawing_win.h"
#include "gdiplus_win.h"
#include "graphics_win.h"
#include "pictures.h"
#include "skin_gallery.h"
#include "shell.h"
#include "skin_handover.h"
#include "skin_object_win.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 50;
constexpr int kStartRounds = 15;
constexpr const char* kChildSkinned = "child-skinned";
constexpr const char* kChildPlain = "child-plain";

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// prepare runs before each timed step, outside the time.
double MedianMs(int rounds, const std::function<void()>& step,
                const std::function<void(int)>& prepare = nullptr) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    if (prepare) prepare(i);
    const auto start = Clock::now();
    step();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return Median(std::move(times));
}

Bytes Resource(int id) {
  HMODULE self = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));
  HGLOBAL loaded = found ? LoadResource(self, found) : nullptr;
  const auto* data = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  return data ? Bytes(data, data + SizeofResource(self, found)) : Bytes{};
}

void Report(const char* what, double ms, double floor) {
  std::printf("%-44s median %8.3f ms   floor %7.3f ms   ratio %6.1f\n", what, ms, floor,
              floor > 0 ? ms / floor : 0.0);
}

// The goal a figure is held to, and whether this run met it.
void Goal(const char* goal, bool met) {
  std::printf("  goal: %s -- %s\n", goal, met ? "met" : "NOT met");
}

void DrainMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// A shown, skinned popup window; destroyed with the object.
class BenchWindow {
 public:
  BenchWindow(int w, int h) {
    hwnd_ = CreateWindowExA(0, "BenchSkin", "举牌照生成器", WS_POPUP | WS_MINIMIZEBOX, 0, 0, w, h,
                            nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!hwnd_) return;
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    index_ = skin::skinObject()->SkinWindow(hwnd_);
    skin::skinObject()->RenderFrame(index_, true);
    DrainMessages();
  }
  ~BenchWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    DrainMessages();
  }
  BenchWindow(const BenchWindow&) = delete;
  BenchWindow& operator=(const BenchWindow&) = delete;
  HWND hwnd() const { return hwnd_; }
  int index() const { return index_; }

 private:
  HWND hwnd_ = nullptr;
  int index_ = 0;
};

// The floor: a plain BitBlt of w×h from a memory bitmap onto the window.
double BlitFloorMs(HWND window, int w, int h, int rounds) {
  HDC screen = GetDC(window);
  if (!screen) return 0;
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = memory ? CreateCompatibleBitmap(screen, w, h) : nullptr;
  double ms = 0;
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    ms = MedianMs(rounds, [&] {
      BitBlt(screen, 0, 0, w, h, memory, 0, 0, SRCCOPY);
      GdiFlush();
    });
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  if (memory) DeleteDC(memory);
  ReleaseDC(window, screen);
  return ms;
}

// Each measurement below makes its own window and reports one line.
// Returns the median, or a negative value when the window failed.

double MeasureRenderFrame(SIZE size) {
  BenchWindow window(size.cx, size.cy);
  if (!window.hwnd()) return -1;
  const double floor = BlitFloorMs(window.hwnd(), size.cx, size.cy, kRounds);
  const double ms = MedianMs(kRounds, [&] {
    skin::skinObject()->RenderFrame(window.index(), true);
    GdiFlush();
  });
  char what[80];
  std::snprintf(what, sizeof what, "RenderFrame %ldx%ld", size.cx, size.cy);
  Report(what, ms, floor);
  if (size.cx == 1280) Goal("at most 4 ms", ms <= 4);
  return ms;
}

// Nine looks of a button, each drawn the first time and then again: a fade
// that comes again is copied from what the first one drew.
double MeasureCaptionFade(SIZE size) {
  BenchWindow window(size.cx, size.cy);
  if (!window.hwnd()) return -1;
  const double floor = BlitFloorMs(window.hwnd(), 38, 18, 4 * kRounds);
  std::vector<double> first, again;
  for (int i = 0; i < 4 * kRounds; ++i) {
    const int alpha = (i * 30) % 270;
    const auto start = Clock::now();
    skin::skinObject()->DrawCaptionButton(window.index(), 2, nullptr, false, alpha);
    GdiFlush();
    (i < 9 ? first : again)
        .push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  char what[80];
  std::snprintf(what, sizeof what, "caption button, one fade step (%ldx%ld)", size.cx, size.cy);
  Report(what, Median(first), floor);
  Goal("at most 0.5 ms", Median(first) <= 0.5);
  Report("  the same look again", Median(again), floor);
  return Median(first);
}

// A whole hover fade of one caption button: the mouse arrives, then the
// eight timer steps, each timed; the floor is the same messages to a
// window without the skin.
double MeasureWholeFade() {
  // The first round's steps (each look drawn) and the later rounds'.
  auto steps = [](HWND window, int rounds, double& later) {
    // The minimise button of help, menu, minimise, maximise and close.
    const LPARAM onButton = MAKELPARAM(640 - 149 + 1 + 2 + 27 * 2 + 10, 9);
    std::vector<double> times, again;
    for (int round = 0; round < rounds; ++round) {
      SendMessageA(window, WM_MOUSELEAVE, 0, 0);
      SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 300));
      SendMessageA(window, WM_MOUSEMOVE, 0, onButton);
      SendMessageA(window, WM_MOUSEHOVER, 0, onButton);
      for (int step = 0; step < 8; ++step) {
        const auto start = Clock::now();
        SendMessageA(window, WM_TIMER, reinterpret_cast<WPARAM>(window), 0);
        GdiFlush();
        (round == 0 ? times : again)
            .push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
    }
    later = Median(again);
    return Median(times);
  };
  const DWORD style = WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  HWND plain = CreateWindowExA(0, "BenchSkin", "plain", style, 0, 0, 640, 480, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  HWND skinned = CreateWindowExA(0, "BenchSkin", "skinned", style, 0, 0, 640, 480, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
  double ms = -1;
  if (plain && skinned) {
    skin::SkinWindowArgs args;
    args.showHelpButton = args.showMenuButton = 1;
    skin::skinObject()->SkinWindow(skinned, args);
    ShowWindow(skinned, SW_SHOW);
    UpdateWindow(skinned);
    DrainMessages();
    double floorAgain = 0, again = 0;
    const double floor = steps(plain, kRounds / 5, floorAgain);
    ms = steps(skinned, kRounds / 5, again);
    Report("whole fade of a caption button, per step", ms, floor);
    Goal("at most 1 ms per timer step", ms <= 1);
    Report("  the fades that follow", again, floorAgain);
  }
  for (HWND w : {plain, skinned})
    if (w) DestroyWindow(w);
  DrainMessages();
  return ms;
}

// A 640 x 480 window widened by 200 pixels in 20 steps, each step a move
// of its edge and the repaint it causes; against a window without the skin.
// The two take their steps in turn, so that both meet the same moments of
// a busy machine. As a drag: the size loop's enter and leave messages
// around the steps (the frame at rest follows the leave, untimed); and
// each step alone.
double MeasureResize() {
  auto steps = [](HWND plain, HWND skinned, bool drag, double& floor) {
    std::vector<double> times[2];
    const HWND windows[2] = {plain, skinned};
    for (int round = 0; round < 5; ++round) {
      for (HWND window : windows) {
        SetWindowPos(window, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
        UpdateWindow(window);
        if (drag) SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
      }
      for (int step = 1; step <= 20; ++step) {
        for (int i = 0; i < 2; ++i) {
          const auto start = Clock::now();
          SetWindowPos(windows[i], nullptr, 0, 0, 640 + 10 * step, 480, SWP_NOMOVE | SWP_NOZORDER);
          UpdateWindow(windows[i]);
          GdiFlush();
          times[i].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
      }
      for (HWND window : windows) {
        if (drag) SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
        UpdateWindow(window);
      }
    }
    floor = Median(times[0]);
    return Median(times[1]);
  };
  const DWORD style = WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  HWND plain = CreateWindowExA(0, "BenchSkin", "plain", style, 0, 0, 640, 480, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  HWND skinned = CreateWindowExA(0, "BenchSkin", "skinned", style, 0, 0, 640, 480, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
  double ms = -1;
  if (plain && skinned) {
    for (HWND w : {plain, skinned}) ShowWindow(w, SW_SHOW);
    skin::skinObject()->SkinWindow(skinned);
    DrainMessages();
    double floor = 0;
    ms = steps(plain, skinned, true, floor);
    Report("resize step (640 + 10 px) in a drag", ms, floor);
    Goal("at most 3 x the window without the skin", ms <= 3 * floor);
    const double rest = steps(plain, skinned, false, floor);
    Report("resize step (640 + 10 px), each at rest", rest, floor);
  }
  for (HWND w : {plain, skinned})
    if (w) DestroyWindow(w);
  DrainMessages();
  return ms;
}

// A report list view of 1,000 rows scrolled by a page, down and up, with
// the control skins on (translucent) or off, in windows skinned alike; each
// scroll's time is added to the samples.
bool ScrollListOnce(bool controlSkinning, int rounds, std::vector<double>& times) {
  HWND window = CreateWindowExA(0, "BenchSkin", "list", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (!window) return false;
  HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT,
                              20, 40, 600, 400, window, nullptr, GetModuleHandleA(nullptr), nullptr);
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 560;
  column.pszText = const_cast<char*>("行");
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < 1000; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "第 %d 行", i + 1);
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = text;
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  if (controlSkinning) {
    skin::skinObject()->SetControlOptions(1, 50);
  } else {
    skin::skinObject()->SetControlOptions(0);
  }
  skin::skinObject()->SkinWindow(window);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  DrainMessages();
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    SendMessageA(list, WM_VSCROLL, i % 20 < 10 ? SB_PAGEDOWN : SB_PAGEUP, 0);
    UpdateWindow(list);
    GdiFlush();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  DestroyWindow(window);
  DrainMessages();
  skin::skinObject()->SetControlOptions(1);
  return true;
}

double MeasureListScroll() {
  // Taken by turns, like the gallery: this machine's speed drifts.
  std::vector<double> plainTimes, skinnedTimes;
  for (int turn = 0; turn < 6; ++turn) {
    if (!ScrollListOnce(false, 20, plainTimes) || !ScrollListOnce(true, 20, skinnedTimes))
      return -1;
  }
  const double plain = Median(plainTimes), skinned = Median(skinnedTimes);
  Report("page scroll of a 1,000-row list view", skinned, plain);
  Goal("at most 1.3 x unskinned controls", skinned <= 1.3 * plain);
  std::printf("  (floor: the same scroll with control skinning off)\n");
  return skinned;
}

// The gallery window, every control class in it, painted whole; against
// the same window with control skinning off. Each opening adds its rounds
// to its kind's samples and the process's processor time to its kind's.
struct GallerySamples {
  std::vector<double> wall;
  double cpu = 0;
};

double ProcessCpuMs() {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
  auto ms = [](FILETIME f) {
    return static_cast<double>(static_cast<unsigned long long>(f.dwHighDateTime) << 32 |
                               f.dwLowDateTime) / 10000.0;
  };
  return ms(kernel) + ms(user);
}

void PaintGalleryOnce(bool skinControls, int rounds, GallerySamples& samples) {
  HWND window = gallery::OpenGallery(false, skinControls);
  if (!window) return;
  DrainMessages();
  const double cpu = ProcessCpuMs();
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    GdiFlush();
    samples.wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  samples.cpu += ProcessCpuMs() - cpu;
  gallery::CloseGallery();
  DrainMessages();
  skin::skinObject()->SetControlOptions(1);
}

// Where the gallery's time goes: each control repainted alone (the window
// without its children first), summed by class, skinned beside plain.
void BreakDownGalleryPaint() {
  struct Sum {
    double skinned = 0, plain = 0;
    int count = 0;
  };
  std::vector<std::pair<std::string, Sum>> sums;
  for (bool skinControls : {true, false}) {
    HWND window = gallery::OpenGallery(false, skinControls);
    if (!window) return;
    DrainMessages();
    std::vector<HWND> windows{window};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM lp) -> BOOL CALLBACK {
          reinterpret_cast<std::vector<HWND>*>(lp)->push_back(child);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    for (HWND w : windows) {
      char name[64] = "(the window alone)";
      if (w != window) GetClassNameA(w, name, sizeof name);
      const UINT alone = w == window ? RDW_NOCHILDREN : 0;
      const double ms = MedianMs(10, [&] {
        RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | alone);
        GdiFlush();
      });
      auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& s) { return s.first == name; });
      if (it == sums.end()) it = sums.insert(sums.end(), {name, Sum{}});
      (skinControls ? it->second.skinned : it->second.plain) += ms;
      if (skinControls) ++it->second.count;
    }
    gallery::CloseGallery();
    DrainMessages();
    skin::skinObject()->SetControlOptions(1);
  }
  for (const auto& [name, sum] : sums)
    std::printf("    %-20s x%-3d skinned %8.3f ms   plain %8.3f ms\n", name.c_str(), sum.count,
                sum.skinned, sum.plain);
}

double MeasureGalleryPaint() {
  // One opening of each beforehand: what the first one pays once (fonts,
  // classes, the picture's decoding) counts for neither.
  GallerySamples plainTimes, skinnedTimes, warmUp;
  PaintGalleryOnce(false, 1, warmUp);
  PaintGalleryOnce(true, 1, warmUp);
  // Taken by turns: this machine's speed drifts over seconds.
  for (int turn = 0; turn < 6; ++turn) {
    PaintGalleryOnce(false, 5, plainTimes);
    PaintGalleryOnce(true, 5, skinnedTimes);
  }
  if (plainTimes.wall.empty() || skinnedTimes.wall.empty()) return -1;
  const double plain = Median(plainTimes.wall), skinned = Median(skinnedTimes.wall);
  Report("whole gallery window painted", skinned, plain);
  Goal("at most 1.2 x unskinned controls", skinned <= 1.2 * plain);
  std::printf("  (floor: the same window with control skinning off)\n");
  std::printf("  processor time of this process per paint: skinned %.1f ms, plain %.1f ms\n",
              skinnedTimes.cpu / skinnedTimes.wall.size(), plainTimes.cpu / plainTimes.wall.size());
  std::printf("  each control repainted alone, by class:\n");
  BreakDownGalleryPaint();
  return skinned;
}

// A height one pixel more each round: the background cache never holds it,
// so each render scales the picture again.
double MeasureFirstRenderAtNewSize(SIZE size) {
  BenchWindow window(size.cx, size.cy);
  if (!window.hwnd()) return -1;
  const double floor = BlitFloorMs(window.hwnd(), size.cx, size.cy, kRounds);
  const double ms = MedianMs(
      kRounds,
      [&] {
        skin::skinObject()->RenderFrame(window.index(), true);
        GdiFlush();
      },
      [&](int i) {
        SetWindowPos(window.hwnd(), nullptr, 0, 0, size.cx, size.cy + 1 + i,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        // No paint in between: the render timed is the first at this size.
        ValidateRect(window.hwnd(), nullptr);
      });
  char what[80];
  std::snprintf(what, sizeof what, "first RenderFrame at a new size %ldx%ld+i", size.cx, size.cy);
  Report(what, ms, floor);
  return ms;
}

double MeasureDecode(const Bytes& picture, SIZE floorSize) {
  BenchWindow window(floorSize.cx, floorSize.cy);
  if (!window.hwnd()) return -1;
  const double floor = BlitFloorMs(window.hwnd(), floorSize.cx, floorSize.cy, kRounds);
  int width = 0;
  const double ms = MedianMs(kRounds, [&] { width = gfx::Image::FromBytes(picture).Width(); });
  char what[80];
  std::snprintf(what, sizeof what, "decode skin picture (%d px wide)", width);
  Report(what, ms, floor);
  return ms;
}

// What the engine draws for a background not in its cache: the picture
// decoded and resampled, without the window around it.
double MeasureBackgroundLayers(const Bytes& picture, SIZE size) {
  BenchWindow window(size.cx, size.cy);
  skin::Canvas canvas;
  if (!window.hwnd() || !canvas.Create(size.cx, size.cy)) return -1;
  const double floor = BlitFloorMs(window.hwnd(), size.cx, size.cy, kRounds);
  const double ms = MedianMs(kRounds, [&] {
    skin::CanvasGraphics g(canvas);
    skin::DrawBackgroundLayers(g.get(), size.cx, size.cy, 0, picture, 3, false, 25);
    g.Flush();
  });
  char what[80];
  std::snprintf(what, sizeof what, "background layers, uncached %ldx%ld", size.cx, size.cy);
  Report(what, ms, floor);
  return ms;
}

// --- Start-up, measured in child processes -------------------------------

ULONGLONG FileTimeValue(const FILETIME& t) {
  return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

ULONGLONG NowFileTime() {
  using Precise = VOID(WINAPI*)(LPFILETIME);
  static const auto precise = reinterpret_cast<Precise>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
  FILETIME now;
  if (precise) {
    precise(&now);
  } else {
    GetSystemTimeAsFileTime(&now);
  }
  return FileTimeValue(now);
}

BOOL CALLBACK FindChildToPaint(HWND child, LPARAM found) {
  if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
  }
  return TRUE;
}

bool HasUpdateRegion(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) return true;
  bool pending = false;
  EnumChildWindows(window, FindChildToPaint, reinterpret_cast<LPARAM>(&pending));
  return pending;
}

// Handles messages until the window and its children have nothing left to paint.
bool WaitForFirstPaint(HWND window, DWORD timeoutMs = 10000) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    ProcessWindowMessages();
    if (!HasUpdateRegion(window)) return true;
    if (GetTickCount64() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

class OleSession {
 public:
  OleSession() : ok_(SUCCEEDED(OleInitialize(nullptr))) {}
  ~OleSession() {
    if (ok_) OleUninitialize();
  }
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;

 private:
  bool ok_;
};

// What the client's WinMain does up to its main window's first paint. It
// writes the time from this process's creation, and from main(), to that
// paint on its standard output, in microseconds.
int RunChild(bool skinned) {
  const ULONGLONG entered = NowFileTime();
  OleSession ole;
  GdiplusSession gdiplus;
  if (skinned) StartSkinEngine();
  OpenWindow(WindowId::Main);
  HWND window = WindowHandle(WindowId::Main);
  int code = 2;
  if (window) {
    const bool painted = WaitForFirstPaint(window);
    const ULONGLONG now = NowFileTime();
    FILETIME created, exited, kernel, user;
    if (!painted) {
      code = 3;
    } else if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
      std::printf("%llu %llu\n", (now - FileTimeValue(created)) / 10, (now - entered) / 10);
      std::fflush(stdout);
      code = 0;
    }
    CloseWindow(WindowId::Main);
    ProcessWindowMessages();
  }
  if (skinned) StopSkinEngine();
  return code;
}

struct StartUp {
  double total = -1;      // ms from process creation; negative when failed
  double sinceMain = -1;  // ms from main()
};

// Starts this program as a child of the given kind and reads its times.
StartUp StartChild(const char* kind) {
  StartUp result;
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  if (n == 0 || n >= sizeof path) return result;
  char command[MAX_PATH + 64];
  std::snprintf(command, sizeof command, "\"%s\" %s", path, kind);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(path, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return result;
  }
  CloseHandle(process.hThread);
  DWORD code = 1;
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 5000);
  } else if (!GetExitCodeProcess(process.hProcess, &code)) {
    code = 1;
  }
  CloseHandle(process.hProcess);
  // One short line, already in the pipe: read only what is there, so that
  // a handle held elsewhere cannot keep this waiting.
  char text[128];
  DWORD got = 0, total = 0, waiting = 0;
  while (total + 1 < sizeof text && PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr) &&
         waiting > 0 && ReadFile(readEnd, text + total, sizeof text - 1 - total, &got, nullptr) &&
         got > 0)
    total += got;
  text[total] = 0;
  CloseHandle(readEnd);
  unsigned long long fromCreation = 0, fromMain = 0;
  if (code != 0 || std::sscanf(text, "%llu %llu", &fromCreation, &fromMain) != 2) {
    std::fprintf(stderr, "bench: the %s child failed (exit code 0x%lx)\n", kind,
                 static_cast<unsigned long>(code));
    return result;
  }
  result.total = fromCreation / 1000.0;
  result.sinceMain = fromMain / 1000.0;
  return result;
}

void ReportPair(const char* what, const std::vector<double>& skinned,
                const std::vector<double>& plain) {
  const double s = Median(skinned), p = Median(plain);
  std::printf("  %s: skinned median %8.3f ms, plain median %8.3f ms, ratio %.2f, difference %+.3f ms\n",
              what, s, p, p > 0 ? s / p : 0.0, s - p);
}

// Alternates the two kinds so that neither always goes first; one of each
// beforehand warms the file cache and Wine's services.
bool MeasureStartUp(int rounds) {
  if (StartChild(kChildSkinned).total < 0 || StartChild(kChildPlain).total < 0) return false;
  std::vector<double> skinned[2], plain[2];
  for (int i = 0; i < rounds; ++i) {
    const bool skinnedFirst = i % 2 == 0;
    for (const char* kind : {skinnedFirst ? kChildSkinned : kChildPlain,
                             skinnedFirst ? kChildPlain : kChildSkinned}) {
      const StartUp times = StartChild(kind);
      if (times.total < 0) return false;
      auto* into = kind == kChildSkinned ? skinned : plain;
      into[0].push_back(times.total);
      into[1].push_back(times.sinceMain);
    }
  }
  std::printf("start-up to the main window's first paint, skinned vs engine not started (%d rounds each):\n",
              rounds);
  ReportPair("from process creation", skinned[0], plain[0]);
  Goal("from process creation at most 1.25 x the engine not started",
       Median(skinned[0]) <= 1.25 * Median(plain[0]));
  ReportPair("from main()          ", skinned[1], plain[1]);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kChildSkinned) == 0) return RunChild(true);
  if (argc > 1 && std::strcmp(argv[1], kChildPlain) == 0) return RunChild(false);

  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "BenchSkin";
  RegisterClassA(&wc);
  skin::StartSkinEngine();
  const Bytes picture = Resource(IDR_SKIN);
  std::printf("skin picture: %zu bytes\n", picture.size());
  skin::skinObject()->SetSkinPicture(std::nullopt, picture, skin::Colour{0}, 0, 3);

  // A word on the command line runs only the figures whose group it names:
  // render, fade, list, gallery, resize, layers, startup.
  auto wanted = [&](const char* group) {
    return argc < 2 || std::strstr(argv[1], group) != nullptr;
  };
  bool ok = true;
  if (wanted("render") || wanted("fade")) {
    for (SIZE size : {SIZE{419, 278}, SIZE{1280, 800}}) {
      if (wanted("render")) ok = MeasureRenderFrame(size) >= 0 && ok;
      if (wanted("fade")) ok = MeasureCaptionFade(size) >= 0 && ok;
    }
  }
  if (wanted("fade")) ok = MeasureWholeFade() >= 0 && ok;
  if (wanted("list")) ok = MeasureListScroll() >= 0 && ok;
  if (wanted("gallery")) ok = MeasureGalleryPaint() >= 0 && ok;
  if (wanted("resize")) ok = MeasureResize() >= 0 && ok;
  if (wanted("layers")) {
    const SIZE large{1280, 800};
    const double firstRender = MeasureFirstRenderAtNewSize(large);
    const double layers = MeasureBackgroundLayers(picture, large);
    const double decode = MeasureDecode(picture, large);
    ok = firstRender >= 0 && layers >= 0 && decode >= 0 && ok;
    if (firstRender > 0 && layers > 0)
      std::printf("  decoding is %.0f%% of a first render at a new size, %.0f%% of the background layers\n",
                  100 * decode / firstRender, 100 * decode / layers);
  }
  skin::StopSkinEngine();

  if (wanted("startup")) ok = MeasureStartUp(kStartRounds) && ok;
  return ok ? 0 : 1;
}
