#include "driver.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "control_ids.h"
#include "gdiplus_win.h"
#include "owners_win.h"

namespace driver {

namespace {

constexpr UINT kGbk = 936;
constexpr DWORD kSendTimeoutMs = 5000;

std::string Narrow(const wchar_t* wide, int length) {
  if (length <= 0) return std::string();
  const int size = WideCharToMultiByte(kGbk, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(kGbk, 0, wide, length, &out[0], size, nullptr, nullptr);
  return out;
}

std::wstring Widen(const std::string& text) {
  const int size = MultiByteToWideChar(kGbk, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(kGbk, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
  return out;
}


LRESULT SendW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result)) return -1;
  return static_cast<LRESULT>(result);
}

void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = dir + "\\" + name;
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(dir.c_str());
}

struct WindowQuery {
  DWORD pid;
  const char* cls;            // class to match, or nullptr
  const std::string* caption; // caption to match, or nullptr
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM lp) {
  auto* q = reinterpret_cast<WindowQuery*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != q->pid || !IsWindowVisible(hwnd)) return TRUE;
  if (q->cls && ClassName(hwnd) != q->cls) return TRUE;
  if (q->caption && GetText(hwnd) != *q->caption) return TRUE;
  q->found.push_back(hwnd);
  return TRUE;
}

std::vector<HWND> TopLevelWindows(DWORD pid, const char* cls, const std::string* caption) {
  WindowQuery q{pid, cls, caption, {}};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&q));
  return q.found;
}

Image Grab(const RECT& r) {
  Image image;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return image;
  WindowDc screen(nullptr);
  UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), w, h));
  if (!screen || !memory || !bitmap) return image;
  {
    SelectedObject select(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, w, h, screen.get(), r.left, r.top, SRCCOPY);
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  image.pixels.resize(static_cast<size_t>(w) * h);
  if (!GetDIBits(memory.get(), bitmap.get(), 0, h, image.pixels.data(), &info, DIB_RGB_COLORS)) {
    image.pixels.clear();
    return image;
  }
  for (auto& p : image.pixels) p &= 0xFFFFFF;
  image.width = w;
  image.height = h;
  return image;
}

// Stop icons are red, information icons blue: that tells the two apart.
int IconStyle(HWND box) {
  HWND icon = GetDlgItem(box, 1088);
  if (!icon || !IsWindowVisible(icon) || SendW(icon, STM_GETICON, 0, 0) == 0) return 0;
  // The box may not have drawn its icon yet: look again for a moment.
  int red = 0, blue = 0;
  WaitUntil(
      [&] {
        red = blue = 0;
        for (std::uint32_t p : CaptureScreen(ScreenRect(icon)).pixels) {
          const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
          if (r > g + 60 && r > b + 60) ++red;
          if (b > r + 60) ++blue;
        }
        return red > 0 || blue > 0;
      },
      1500);
  if (red == 0 && blue == 0) return -1;
  return red > blue ? 16 : 64;
}

// The driver's own pop-up menu, pictured from inside its menu loop.
struct ReferenceMenu {
  Image last;
  Image image;
  int ticks = 0;
};

LRESULT CALLBACK ReferenceProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER) {
    auto* ref = reinterpret_cast<ReferenceMenu*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    auto menus = TopLevelWindows(GetCurrentProcessId(), "#32768", nullptr);
    if (ref && !menus.empty()) {
      Image now = Grab(ScreenRect(menus[0]));
      if (!now.pixels.empty() && now == ref->last) {
        ref->image = std::move(now);
        EndMenu();
      } else {
        ref->last = std::move(now);
      }
    }
    if (ref && ++ref->ticks > 100) EndMenu();
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

Image PictureOfMenu(const std::vector<std::string>& items, POINT at) {
  ReferenceMenu ref;
  WNDCLASSA wc{};
  wc.lpfnWndProc = ReferenceProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "DriverReferenceMenu";
  RegisterClassA(&wc);  // fails harmlessly when already registered
  HWND owner = CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, "", WS_POPUP, -100, -100, 1, 1,
                               nullptr, nullptr, wc.hInstance, nullptr);
  if (!owner) return ref.image;
  SetWindowLongPtrA(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&ref));
  UniqueMenu menu(CreatePopupMenu());
  for (size_t i = 0; i < items.size(); ++i) {
    AppendMenuW(menu.get(), MF_STRING, i + 1, Widen(items[i]).c_str());
  }
  SetTimer(owner, 1, 50, nullptr);
  TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, owner,
                 nullptr);
  KillTimer(owner, 1);
  DestroyWindow(owner);
  return ref.image;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    if (done()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(20);
  }
}

HWND WaitTopLevel(DWORD pid, const char* cls, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        auto windows = TopLevelWindows(pid, cls, nullptr);
        found = windows.empty() ? nullptr : windows[0];
        return found != nullptr;
      },
      timeoutMs);
  return found;
}

std::string WindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') {
    std::replace(path.begin(), path.end(), '/', '\\');
    path = "Z:" + path;
  }
  return path;
}

std::string BuiltClientPath() {
#ifdef KELVANE_CLIENT_EXE
  return WindowsPath(KELVANE_CLIENT_EXE);
#else
  return "kelvane.exe";
#endif
}

Client::~Client() {
  if (process_) {
    if (Running()) {
      TerminateProcess(process_, 1);
      WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
  }
  if (!dir_.empty()) RemoveTree(dir_);
}

bool Client::Start(const std::string& program,
                   const std::function<void(const std::string& dir)>& prepare) {
  static int serial = 0;
  char temp[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, temp);
  if (length == 0 || length >= MAX_PATH) return false;
  std::string base(temp, length);
  if (!base.empty() && base.back() == '\\') base.pop_back();
  dir_ = base + "\\kelvane-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(++serial) + "-" + std::to_string(GetTickCount64());
  if (!CreateDirectoryA(dir_.c_str(), nullptr)) {
    std::fprintf(stderr, "driver: cannot create %s (error %lu)\n", dir_.c_str(), GetLastError());
    return false;
  }
  const std::string exe = FileInDirectory("kelvane.exe");
  if (!CopyFileA(program.c_str(), exe.c_str(), FALSE)) {
    std::fprintf(stderr, "driver: cannot copy %s\n", program.c_str());
    return false;
  }
  if (prepare) prepare(dir_);

  std::string command = "\"" + exe + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // Started elsewhere, so that a file named without the program directory
  // would not land in it.
  if (!CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, base.c_str(),
                      &startup, &info)) {
    std::fprintf(stderr, "driver: cannot start %s (error %lu)\n", exe.c_str(), GetLastError());
    return false;
  }
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  pid_ = info.dwProcessId;
  WaitForInputIdle(process_, 10000);
  // The window can be found before its last control exists: wait for both.
  const bool complete = WaitUntil(
      [&] {
        auto windows = Windows(ids::kMainCaption);
        return !windows.empty() && Control(windows[0], ids::kDecoration) != nullptr;
      },
      10000);
  if (!complete) std::fprintf(stderr, "driver: the main window did not appear complete\n");
  return complete;
}

bool Client::Running() const {
  return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

bool Client::WaitForExit(DWORD timeoutMs, DWORD* exitCode) const {
  if (!process_ || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return false;
  if (exitCode) GetExitCodeProcess(process_, exitCode);
  return true;
}

std::vector<HWND> Client::Windows(const std::string& caption) const {
  return TopLevelWindows(pid_, nullptr, &caption);
}

HWND Client::WaitWindow(const std::string& caption, DWORD timeoutMs) const {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        auto windows = Windows(caption);
        found = windows.empty() ? nullptr : windows[0];
        return found != nullptr;
      },
      timeoutMs);
  return found;
}

HWND Client::WaitMessageBox(DWORD timeoutMs) const { return WaitTopLevel(pid_, "#32770", timeoutMs); }

HWND Client::WaitPopupMenu(DWORD timeoutMs) const { return WaitTopLevel(pid_, "#32768", timeoutMs); }

HWND Control(HWND window, int id) {
  // Breadth first: the client's controls lie one or two levels down, while
  // a browser control's own windows lie deeper and carry ids of their own.
  std::vector<HWND> level{window};
  while (!level.empty()) {
    std::vector<HWND> next;
    for (HWND parent : level) {
      for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == id) return child;
        next.push_back(child);
      }
    }
    level = std::move(next);
  }
  return nullptr;
}

std::string GetText(HWND hwnd) {
  const LRESULT length = SendW(hwnd, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return std::string();
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT got = SendW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
  return Narrow(text.c_str(), got > 0 ? static_cast<int>(got) : 0);
}

std::string ClassName(HWND hwnd) {
  char name[256];
  const int length = GetClassNameA(hwnd, name, sizeof name);
  return std::string(name, length > 0 ? static_cast<size_t>(length) : 0);
}

bool SetText(HWND hwnd, const std::string& text) {
  std::wstring wide = Widen(text);
  return SendW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str())) > 0;
}

bool Click(HWND button) { return button && PostMessageW(button, BM_CLICK, 0, 0); }

void ClickScreen(POINT at, Button button) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT input[3] = {};
  for (INPUT& i : input) {
    i.type = INPUT_MOUSE;
    i.mi.dx = (at.x * 65535 + w / 2) / (w - 1);
    i.mi.dy = (at.y * 65535 + h / 2) / (h - 1);
  }
  input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  const bool left = button == Button::Left;
  input[1].mi.dwFlags = (left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN) | MOUSEEVENTF_ABSOLUTE;
  input[2].mi.dwFlags = (left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP) | MOUSEEVENTF_ABSOLUTE;
  // The pointer arrives first, so the press lands where it is aimed.
  SendInput(1, input, sizeof(INPUT));
  WaitUntil([&] {
    POINT now{};
    return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
  }, 1000);
  SendInput(2, input + 1, sizeof(INPUT));
}

void PressKey(WORD virtualKey) {
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wVk = input[1].ki.wVk = virtualKey;
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
  Sleep(50);
}

bool ClickControl(HWND control, Button button) {
  if (!control) return false;
  HWND root = GetAncestor(control, GA_ROOT);
  SetForegroundWindow(root);
  SetWindowPos(root, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SendW(root, WM_NULL, 0, 0);
  const RECT r = VisibleRect(control);
  if (r.right <= r.left || r.bottom <= r.top) return false;
  ClickScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, button);
  return true;
}

namespace {

// One UTF-16 unit typed as a key of its own (as on-screen keyboards and
// input methods send characters).
void TypeUnit(wchar_t unit) {
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wScan = input[1].ki.wScan = unit;
  input[0].ki.dwFlags = KEYEVENTF_UNICODE;
  input[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
}

bool TypeOnce(HWND edit, const std::string& text) {
  if (!ClickControl(edit) || !WaitUntil([&] {
        GUITHREADINFO gui{};
        gui.cbSize = sizeof gui;
        return GetGUIThreadInfo(GetWindowThreadProcessId(edit, nullptr), &gui) && gui.hwndFocus == edit;
      }, 2000))
    return false;
  PressKey(VK_END);
  for (int left = static_cast<int>(Widen(GetText(edit)).size()) + 2; left > 0 && !GetText(edit).empty(); --left)
    PressKey(VK_BACK);
  for (wchar_t unit : Widen(text)) {
    TypeUnit(unit);
    Sleep(20);
  }
  return WaitUntil([&] { return GetText(edit) == text; }, 1000);
}

}  // namespace

Typed TypeText(HWND edit, const std::string& text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
  // A key the display server dropped or repeated: a person looks, and types
  // the line again.
  for (int attempt = 0; attempt < (ascii ? 3 : 1); ++attempt) {
    if (TypeOnce(edit, text)) return Typed::ByKeys;
  }
  if (ascii) return Typed::Failed;
  return SetText(edit, text) && GetText(edit) == text ? Typed::Set : Typed::Failed;
}

namespace {

INPUT MouseInput(DWORD flags, POINT at = POINT{}) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = (at.x * 65535 + w / 2) / (w - 1);
  input.mi.dy = (at.y * 65535 + h / 2) / (h - 1);
  input.mi.dwFlags = flags;
  return input;
}

bool MouseTaken(HWND window) {
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  return window && GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui) &&
         (gui.hwndCapture || (gui.flags & GUI_INMOVESIZE));
}

}  // namespace

bool MoveMouse(POINT at) {
  INPUT input = MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
  SendInput(1, &input, sizeof(INPUT));
  return WaitUntil([&] {
    POINT now{};
    return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
  }, 1000);
}

void MouseDown() {
  INPUT input = MouseInput(MOUSEEVENTF_LEFTDOWN);
  SendInput(1, &input, sizeof(INPUT));
}

void MouseUp() {
  INPUT input = MouseInput(MOUSEEVENTF_LEFTUP);
  SendInput(1, &input, sizeof(INPUT));
}

void TurnWheel(int notches) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_WHEEL;
  input.mi.mouseData = static_cast<DWORD>(notches * WHEEL_DELTA);
  SendInput(1, &input, sizeof(INPUT));
}

bool Drag(POINT from, POINT to, int steps, const std::function<void(int)>& atStep) {
  if (steps < 1) steps = 1;
  if (!MoveMouse(from)) return false;
  HWND target = WindowFromPoint(from);
  MouseDown();
  // A press that starts nothing is no failure: the moves are then plain.
  WaitUntil([&] { return MouseTaken(target); }, 3000);
  bool arrived = true;
  for (int i = 1; i <= steps; ++i) {
    arrived = MoveMouse(POINT{from.x + (to.x - from.x) * i / steps,
                              from.y + (to.y - from.y) * i / steps}) && arrived;
    if (atStep) atStep(i);
  }
  // A size or move loop still busy with an earlier step would end at the
  // release without taking the last move: the release waits until the
  // window has kept its place for a moment.
  if (HWND root = target ? GetAncestor(target, GA_ROOT) : nullptr) {
    RECT last = ScreenRect(root);
    ULONGLONG since = GetTickCount64();
    WaitUntil(
        [&] {
          const RECT now = ScreenRect(root);
          if (!EqualRect(&now, &last)) {
            last = now;
            since = GetTickCount64();
          }
          return GetTickCount64() - since >= 150;
        },
        3000);
  }
  MouseUp();
  return arrived;
}

namespace {

// Clicks the closed combo box open, its window on top; the list shown.
HWND OpenComboList(HWND combo) {
  if (!combo || SendW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0) return nullptr;
  HWND root = GetAncestor(combo, GA_ROOT);
  SetWindowPos(root, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SendW(root, WM_NULL, 0, 0);
  // A window just shown (another program's windows just gone) may be
  // activated a moment later, which closes a list opened before: wait for
  // the activation a while, as a person waits for a window to settle.
  WaitUntil([&] { return GetForegroundWindow() == root; }, 1000);
  const RECT r = ScreenRect(combo);
  // A click that only activates the window (another of its windows was
  // just closed) opens nothing: then once more.
  bool dropped = false;
  for (int attempt = 0; attempt < 2 && !dropped; ++attempt) {
    ClickScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    dropped = WaitUntil([&] { return SendW(combo, CB_GETDROPPEDSTATE, 0, 0) == 1; }, 1000);
  }
  if (!dropped) return nullptr;
  DWORD pid = 0;
  GetWindowThreadProcessId(combo, &pid);
  return WaitTopLevel(pid, "ComboLBox", 2000);
}

// The pick has been taken once the list is closed and the item selected.
bool PickTaken(HWND combo, int index) {
  return WaitUntil([&] {
    return SendW(combo, CB_GETDROPPEDSTATE, 0, 0) == 0 && SendW(combo, CB_GETCURSEL, 0, 0) == index;
  }, 2000);
}

}  // namespace

bool PickComboItem(HWND combo, int index) {
  // A list closed under the pointer took no pick: then once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    HWND list = OpenComboList(combo);
    if (!list) return false;
    // The item scrolled into view, then clicked in its middle.
    SendW(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    const LRESULT top = SendW(list, LB_GETTOPINDEX, 0, 0);
    const LRESULT height = SendW(list, LB_GETITEMHEIGHT, 0, 0);
    if (top < 0 || height <= 0) return false;
    RECT client{};
    GetClientRect(list, &client);
    POINT at{client.right / 2, static_cast<LONG>((index - top) * height + height / 2)};
    ClientToScreen(list, &at);
    ClickScreen(at);
    if (PickTaken(combo, index)) return true;
    if (SendW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0) SendW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  }
  return false;
}

bool PickComboItemByKeyboard(HWND combo, int index) {
  HWND list = OpenComboList(combo);
  if (!list) return false;
  // Key by key, as a person does, looking at the list after each: the
  // display server may repeat or drop a key now and then, and a person
  // would simply press once more.
  auto current = [&] { return static_cast<int>(SendW(list, LB_GETCURSEL, 0, 0)); };
  PressKey(VK_HOME);
  WaitUntil([&] { return current() == 0; }, 500);
  for (int presses = 0; presses < 3 * index + 10 && current() != index; ++presses) {
    const int before = current();
    PressKey(before < index ? VK_DOWN : VK_UP);
    WaitUntil([&] { return current() != before; }, 500);
  }
  PressKey(VK_RETURN);
  return PickTaken(combo, index);
}

std::vector<std::string> ComboItems(HWND combo) {
  std::vector<std::string> items;
  const LRESULT count = SendW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0) break;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got = SendW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
    items.push_back(Narrow(text.c_str(), got > 0 ? static_cast<int>(got) : 0));
  }
  return items;
}

int ComboSelection(HWND combo) { return static_cast<int>(SendW(combo, CB_GETCURSEL, 0, 0)); }

std::vector<std::vector<std::string>> ListRows(HWND list, int columns) {
  std::vector<std::vector<std::string>> rows;
  DWORD pid = 0;
  GetWindowThreadProcessId(list, &pid);
  UniqueKernelHandle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
  if (!process) return rows;
  constexpr int kChars = 4096;
  RemoteMemory block(process.get(), sizeof(LVITEMW) + kChars * sizeof(wchar_t));
  if (!block) return rows;
  auto* remoteItem = static_cast<char*>(block.get());
  auto* remoteText = reinterpret_cast<wchar_t*>(remoteItem + sizeof(LVITEMW));
  const LRESULT count = SendW(list, LVM_GETITEMCOUNT, 0, 0);
  for (LRESULT row = 0; row < count; ++row) {
    std::vector<std::string> cells;
    for (int column = 0; column < columns; ++column) {
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = remoteText;
      item.cchTextMax = kChars;
      std::wstring text(kChars, L'\0');
      SIZE_T moved = 0;
      LRESULT length = -1;
      if (WriteProcessMemory(process.get(), remoteItem, &item, sizeof item, &moved)) {
        length = SendW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remoteItem));
      }
      if (length > 0 && length < kChars &&
          ReadProcessMemory(process.get(), remoteText, &text[0], static_cast<SIZE_T>(length) * sizeof(wchar_t), &moved)) {
        cells.push_back(Narrow(text.c_str(), static_cast<int>(length)));
      } else {
        cells.emplace_back();
      }
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

bool Press(HWND control, Button button) {
  RECT r;
  GetClientRect(control, &r);
  return Press(control, button, POINT{r.right / 2, r.bottom / 2});
}

bool Press(HWND control, Button button, POINT client) {
  const LPARAM at = MAKELPARAM(client.x, client.y);
  if (button == Button::Left) {
    return PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at) &&
           PostMessageW(control, WM_LBUTTONUP, 0, at);
  }
  return PostMessageW(control, WM_RBUTTONDOWN, MK_RBUTTON, at) &&
         PostMessageW(control, WM_RBUTTONUP, 0, at);
}

RECT ScreenRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

RECT VisibleRect(HWND hwnd) {
  RECT visible = ScreenRect(hwnd);
  for (HWND parent = GetAncestor(hwnd, GA_PARENT); parent && parent != GetDesktopWindow();
       parent = GetAncestor(parent, GA_PARENT)) {
    RECT client;
    GetClientRect(parent, &client);
    MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&client), 2);
    if (!IntersectRect(&visible, &visible, &client)) return RECT{};
  }
  return visible;
}

RECT RectInParent(HWND hwnd) {
  RECT r = ScreenRect(hwnd);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

MessageBoxInfo ReadMessageBox(HWND box) {
  MessageBoxInfo info;
  info.title = GetText(box);
  info.text = GetText(GetDlgItem(box, 0xFFFF));
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassName(child) == "Button" && IsWindowVisible(child)) ++info.buttons;
  }
  info.owned = GetWindow(box, GW_OWNER) != nullptr;
  info.style = IconStyle(box);
  return info;
}

bool PressOk(HWND box) {
  if (!Click(GetDlgItem(box, IDOK))) return false;
  if (!WaitUntil([box] { return !IsWindow(box); })) return false;
  // Wine hands the activation back a moment after the box is gone; a menu
  // opened in between is closed again when it arrives.
  WaitUntil([] { return GetForegroundWindow() != nullptr; }, 2000);
  return true;
}

bool ChooseMenuItem(HWND popup, int index) {
  for (int i = 0; i <= index; ++i) {
    if (!PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0)) return false;
  }
  return PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
}

bool MenuShows(HWND popup, const std::vector<std::string>& items) {
  // Keep the pointer off both menus, so that no item is highlighted.
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  const RECT r = ScreenRect(popup);
  // The reference opens beside the menu, never over it, so that no trace of
  // it can pass for the menu; and the menu may be visible a moment before it
  // is drawn, so it is looked at again for a while.
  const int width = r.right - r.left;
  const POINT beside{r.left >= width + 8 ? r.left - width - 8 : r.right + 8, r.top};
  const Image expected = PictureOfMenu(items, beside);
  if (expected.pixels.empty()) return false;
  return WaitUntil([&] { return Grab(r) == expected; }, 1500);
}

Image CaptureScreen(const RECT& r, DWORD timeoutMs) {
  Image last = Grab(r);
  WaitUntil(
      [&] {
        Image now = Grab(r);
        const bool same = now == last;
        last = std::move(now);
        return same;
      },
      timeoutMs);
  return last;
}

Image Capture(HWND hwnd) {
  HWND root = GetAncestor(hwnd, GA_ROOT);
  SetWindowPos(root, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  RedrawWindow(root, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  SendW(root, WM_NULL, 0, 0);  // returns once the window has handled what came before
  return CaptureScreen(ScreenRect(hwnd));
}

Image CaptureAsIs(HWND hwnd) {
  HWND root = GetAncestor(hwnd, GA_ROOT);
  RedrawWindow(root, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  SendW(root, WM_NULL, 0, 0);
  return CaptureScreen(ScreenRect(hwnd));
}

bool SavePng(const Image& image, const std::string& path) {
  if (image.pixels.empty()) return false;
  GdiplusSession gdiplus;
  if (!gdiplus.ok()) return false;
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  std::vector<BYTE> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  const CLSID* png = nullptr;
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) png = &codecs[i].Clsid;
  }
  if (!png) return false;
  Gdiplus::Bitmap bitmap(image.width, image.height, image.width * 4, PixelFormat32bppRGB,
                         reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(image.pixels.data())));
  return bitmap.Save(Widen(WindowsPath(path)).c_str(), png, nullptr) == Gdiplus::Ok;
}

bool SaveScreenshot(HWND hwnd, const std::string& path) { return SavePng(Capture(hwnd), path); }

Image DecodePicture(const std::string& bytes) {
  Image decoded;
  if (bytes.empty()) return decoded;
  GdiplusSession gdiplus;
  if (!gdiplus.ok()) return decoded;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block) return decoded;
  if (void* p = GlobalLock(block)) {
    memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  ComPtr<IStream> stream;  // frees the block with itself
  if (FAILED(CreateStreamOnHGlobal(block, TRUE, stream.put()))) {
    GlobalFree(block);
    return decoded;
  }
  Gdiplus::Bitmap bitmap(stream.get());
  const Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
  Gdiplus::BitmapData data{};
  if (bitmap.GetLastStatus() != Gdiplus::Ok || all.Width == 0 ||
      bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &data) != Gdiplus::Ok)
    return decoded;
  decoded.width = all.Width;
  decoded.height = all.Height;
  for (int y = 0; y < all.Height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
    for (int x = 0; x < all.Width; ++x) decoded.pixels.push_back(row[x] & 0xFFFFFF);
  }
  bitmap.UnlockBits(&data);
  return decoded;
}

bool ShowsCentred(const Image& pane, const Image& picture, const std::vector<POINT>& more) {
  const int w = picture.width, h = picture.height;
  if (w == 0 || w > pane.width || h > pane.height) return false;
  const int left = (pane.width - w) / 2, top = (pane.height - h) / 2;
  std::vector<POINT> points = {{0, 0},         {w - 1, 0},         {0, h - 1},         {w - 1, h - 1},
                               {w / 2, h / 2}, {w / 4, h / 4},     {3 * w / 4, h / 4}, {w / 4, 3 * h / 4},
                               {3 * w / 4, 3 * h / 4}};
  points.insert(points.end(), more.begin(), more.end());
  for (POINT p : points) {
    if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return false;
    if (pane.At(left + p.x, top + p.y) != picture.At(p.x, p.y)) return false;
  }
  return true;
}

RECT InkBounds(const Image& image) {
  RECT r{image.width, image.height, 0, 0};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y) == 0xFFFFFF) continue;
      r.left = std::min<LONG>(r.left, x);
      r.top = std::min<LONG>(r.top, y);
      r.right = std::max<LONG>(r.right, x + 1);
      r.bottom = std::max<LONG>(r.bottom, y + 1);
    }
  }
  return r.right > r.left ? r : RECT{};
}

}  // namespace driver
