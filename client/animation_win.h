// A picture that plays its own frames: an animated GIF with the delay each
// frame carries, any other picture as one still frame. Its owner window
// runs the timer: Arm after showing a frame, Advance when it fires.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "graphics_win.h"
#include "text.h"

class Animation {
 public:
  Animation() = default;
  // Decodes the bytes; an empty animation when they are no picture.
  explicit Animation(const Bytes& bytes);

  explicit operator bool() const { return static_cast<bool>(image_); }
  int Frame() const { return frame_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Steps to the next frame, after the last to the first.
  void Advance();
  // Sets hwnd's timer to the delay of the frame now shown (none for a
  // still picture).
  void Arm(HWND hwnd, UINT_PTR timer) const;
  // The frame now shown, at its own size centred in the area, or scaled
  // down to fit when it is larger.
  void DrawCentred(gfx::Graphics& graphics, int areaWidth, int areaHeight) const;

 private:
  gfx::Image image_;
  std::vector<int> delays_;  // milliseconds; empty for a still picture
  int frame_ = 0;
  int width_ = 0, height_ = 0;
};

// Paints hwnd's client area off screen and copies it to dc in one BitBlt:
// the area filled with background, then draw on the memory DC.
void PaintBuffered(HWND hwnd, HDC dc, HBRUSH background,
                   const std::function<void(HDC memory, int width, int height)>& draw);
