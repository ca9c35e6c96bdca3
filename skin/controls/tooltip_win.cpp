#include "tooltip_win.h"

#include <commctrl.h>

#include <cstddef>
#include <utility>

namespace skin {

#ifndef _WIN64
// The tool record is sent without its trailing application value.
static_assert(offsetof(TOOLINFOA, lParam) == 40, "TOOLINFOA without lParam is 40 bytes");
#endif

Tooltip::Tooltip(Tooltip&& other) noexcept
    : window_(std::exchange(other.window_, nullptr)), owner_(other.owner_) {}

Tooltip& Tooltip::operator=(Tooltip&& other) noexcept {
  if (this != &other) {
    Destroy();
    window_ = std::exchange(other.window_, nullptr);
    owner_ = other.owner_;
  }
  return *this;
}

void Tooltip::Destroy() {
  if (window_) DestroyWindow(std::exchange(window_, nullptr));
}

HWND Tooltip::Create(HWND owner, bool balloon) {
  owner_ = owner;
  const DWORD style = TTS_ALWAYSTIP | (balloon ? TTS_BALLOON : 0);
  // A second call forgets the first control; callers create once a record.
  Destroy();
  window_ = CreateWindowExA(0, TOOLTIPS_CLASSA, "", style, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  return window_;
}

void Tooltip::Send(UINT message, int id, const Rect& rect, const Text* text) {
  if (!window_) return;
  TOOLINFOA info{};
  info.cbSize = TTTOOLINFOA_V1_SIZE;
  info.uFlags = TTF_SUBCLASS;
  info.hwnd = owner_;
  info.uId = static_cast<UINT_PTR>(id);
  info.rect = RECT{rect.left, rect.top, rect.right, rect.bottom};
  info.hinst = nullptr;
  info.lpszText = text ? const_cast<char*>(text->c_str()) : nullptr;
  SendMessageA(window_, message, 0, reinterpret_cast<LPARAM>(&info));
}

void Tooltip::AddTool(const Rect& rect, const Text& text, int id) {
  Send(TTM_ADDTOOLA, id, rect, &text);
}

void Tooltip::SetToolRect(int id, const Rect& rect) { Send(TTM_NEWTOOLRECTA, id, rect, nullptr); }

void Tooltip::SetToolText(int id, const Text& text) {
  Send(TTM_UPDATETIPTEXTA, id, Rect{}, &text);
}

}  // namespace skin
