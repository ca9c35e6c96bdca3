// A driver for tests that use the client's windows as a person would, from
// a separate process: start kelvane.exe from a fresh program directory,
// find its windows and controls, click, pick, press, read, answer message
// boxes and pop-up menus, take screenshots, wait for the end.
//
// Every wait is bounded polling with a time-out; nothing throws. Texts are
// GBK (the code page of the client), read with the W messages because some
// A messages return UTF-16 across processes under Wine.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace driver {

// Polls done() every 20 ms until it holds or timeoutMs has passed.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

// The client program this build made (a Windows path).
std::string BuiltClientPath();
// A Linux path ("/tmp/x") as Windows sees it under Wine ("Z:\\tmp\\x");
// any other path as it is.
std::string WindowsPath(std::string path);

// A visible top-level window of that process and class, waiting for it.
HWND WaitTopLevel(DWORD pid, const char* cls, DWORD timeoutMs = 5000);

// One running client in its own temporary program directory. The
// destructor ends the client if it still runs and removes the directory.
class Client {
 public:
  Client() = default;
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Copies the program as "kelvane.exe" into a fresh directory, runs any
  // prepare step on that directory, starts the client there (its working
  // directory elsewhere) and waits until its main window is complete.
  bool Start(const std::string& program = BuiltClientPath(),
             const std::function<void(const std::string& dir)>& prepare = nullptr);
  const std::string& Directory() const { return dir_; }
  std::string FileInDirectory(const std::string& name) const { return dir_ + "\\" + name; }
  DWORD ProcessId() const { return pid_; }

  bool Running() const;
  bool WaitForExit(DWORD timeoutMs, DWORD* exitCode = nullptr) const;

  // The client's visible top-level windows with exactly this caption.
  std::vector<HWND> Windows(const std::string& caption) const;
  // The first of them, waiting for it up to timeoutMs; nullptr if none.
  HWND WaitWindow(const std::string& caption, DWORD timeoutMs = 5000) const;
  // The client's window of class "#32770" (a message box) or "#32768"
  // (a pop-up menu), waiting for it.
  HWND WaitMessageBox(DWORD timeoutMs = 5000) const;
  HWND WaitPopupMenu(DWORD timeoutMs = 5000) const;

 private:
  std::string dir_;
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

// Controls. Control() searches all descendants of the window.
HWND Control(HWND window, int id);
std::string GetText(HWND hwnd);
std::string ClassName(HWND hwnd);
bool SetText(HWND hwnd, const std::string& text);

// Clicks a button (BM_CLICK, posted: the click may open a modal box).
bool Click(HWND button);
// Picks a drop-down item as a user does, with real input (SendInput): the
// mouse opens the list and clicks the item; or the mouse opens it and the
// keyboard moves to the item (Home, Down) and takes it with Enter.
bool PickComboItem(HWND combo, int index);
bool PickComboItemByKeyboard(HWND combo, int index);

enum class Button { Left, Right };

// Real input: a click at a point of the screen, a key pressed and
// released.
void ClickScreen(POINT at, Button button = Button::Left);
void PressKey(WORD virtualKey);
// A real click in the middle of the part of the control that can be seen,
// its window brought to the top first; false when nothing of it can be.
bool ClickControl(HWND control, Button button = Button::Left);
// Replaces an edit box's text as a person does, with real input: a click
// into it, End and Backspace until it is empty, then the text typed
// character by character (GBK). Under Wine an edit control made with the
// A functions takes no typed double-byte character (each byte arrives on
// its own: "甲" becomes "??"), so a line the keys cannot deliver is set
// with WM_SETTEXT instead, and the result says so.
enum class Typed { ByKeys, Set, Failed };
Typed TypeText(HWND edit, const std::string& text);
// Real mouse input for hover, press and drag tests. MoveMouse returns once
// the pointer is there (false if it never arrives); MouseDown and MouseUp
// press and release the left button where the pointer is.
bool MoveMouse(POINT at);
void MouseDown();
void MouseUp();
// Turns the mouse wheel where the pointer is by whole notches: positive
// away from the user (up), negative toward the user (down).
void TurnWheel(int notches);
// Presses at `from`, moves to `to` in `steps` even steps and releases
// there. After the press it waits until the window under `from` has taken
// the mouse (capture, or a size or move loop): those loops start from the
// pointer's position at that moment. atStep, when given, runs after each
// step with the button still down.
bool Drag(POINT from, POINT to, int steps, const std::function<void(int)>& atStep = nullptr);
std::vector<std::string> ComboItems(HWND combo);
int ComboSelection(HWND combo);
// The cells of every row of a list view (columns 0 .. columns - 1), read
// through memory lent in the list's process.
std::vector<std::vector<std::string>> ListRows(HWND list, int columns);

// Presses and releases a mouse button at a point of the control's client
// area (default: its centre), by posted mouse messages.
bool Press(HWND control, Button button);
bool Press(HWND control, Button button, POINT client);

// Geometry on the screen. VisibleRect is the part of the control that its
// ancestors do not clip away: empty when it can neither be seen nor
// reached with the mouse.
RECT ScreenRect(HWND hwnd);
RECT VisibleRect(HWND hwnd);
// A child's window rectangle relative to its parent's client area.
RECT RectInParent(HWND hwnd);

struct MessageBoxInfo {
  std::string title;
  std::string text;
  int style = -1;    // 0 plain, 16 stop icon, 64 information icon
  int buttons = 0;   // number of push buttons
  bool owned = false;
};
MessageBoxInfo ReadMessageBox(HWND box);
bool PressOk(HWND box);

// Chooses the item at a position of a pop-up menu, by keyboard.
bool ChooseMenuItem(HWND popup, int index);
// Whether the pop-up menu looks exactly like one with these items: the
// driver pops up its own menu with them and compares the pictures.
bool MenuShows(HWND popup, const std::vector<std::string>& items);

// Pictures of the screen.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top down
  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool operator==(const Image& o) const {
    return width == o.width && height == o.height && pixels == o.pixels;
  }
};
// The screen inside r, once two successive copies agree (the target may
// still be painting), at most after timeoutMs.
Image CaptureScreen(const RECT& r, DWORD timeoutMs = 2000);
// Brings hwnd's top-level window to the top, repaints it and captures hwnd.
Image Capture(HWND hwnd);
// Captures hwnd as it is: only the painting already due is done first.
Image CaptureAsIs(HWND hwnd);
bool SavePng(const Image& image, const std::string& path);
// The first frame of a picture (GIF, PNG, JPEG ...) as GDI+ decodes it;
// empty when the bytes are no picture.
Image DecodePicture(const std::string& bytes);
// Whether the pane shows the picture at its own size, centred: its
// corners, its centre, a point of each quarter and any further points
// (of the picture) are the picture's.
bool ShowsCentred(const Image& pane, const Image& picture, const std::vector<POINT>& more = {});
// The smallest rectangle that holds every pixel that is not white; empty
// when there is none.
RECT InkBounds(const Image& image);
// Capture and SavePng in one.
bool SaveScreenshot(HWND hwnd, const std::string& path);

}  // namespace driver
