// A thin owner of the system tooltip control. The control watches the
// owner's mouse itself (TTF_SUBCLASS), so nothing relays messages to it.
#pragma once

#include <windows.h>

#include "geometry.h"
#include "text.h"

namespace skin {

class Tooltip {
 public:
  Tooltip() = default;
  // The control has no parent, so it would outlive its owner: it goes
  // with this object.
  ~Tooltip() { Destroy(); }
  Tooltip(Tooltip&& other) noexcept;
  Tooltip& operator=(Tooltip&& other) noexcept;
  Tooltip(const Tooltip&) = delete;
  Tooltip& operator=(const Tooltip&) = delete;

  HWND Create(HWND owner, bool balloon);
  void AddTool(const Rect& rect, const Text& text, int id);
  void SetToolRect(int id, const Rect& rect);
  void SetToolText(int id, const Text& text);
  HWND Handle() const { return window_; }

 private:
  void Send(UINT message, int id, const Rect& rect, const Text* text);
  void Destroy();

  HWND window_ = nullptr;
  HWND owner_ = nullptr;
};

}  // namespace skin
