#include "animation_win.h"

#include <algorithm>

#include "drawing_win.h"

Animation::Animation(const Bytes& bytes) : image_(gfx::Image::FromBytes(bytes)) {
  width_ = image_.Width();
  height_ = image_.Height();
  // A decoder that gives no size has nothing to draw.
  if (width_ <= 0 || height_ <= 0) {
    image_ = gfx::Image();
    width_ = height_ = 0;
    return;
  }
  delays_ = image_.FrameDelays();
}

void Animation::Advance() {
  if (delays_.empty()) return;
  frame_ = (frame_ + 1) % static_cast<int>(delays_.size());
  image_.SelectFrame(frame_);
}

void Animation::Arm(HWND hwnd, UINT_PTR timer) const {
  if (delays_.empty()) {
    KillTimer(hwnd, timer);
    return;
  }
  SetTimer(hwnd, timer, static_cast<UINT>(delays_[static_cast<size_t>(frame_)]), nullptr);
}

void Animation::DrawCentred(gfx::Graphics& graphics, int areaWidth, int areaHeight) const {
  if (!image_ || areaWidth <= 0 || areaHeight <= 0) return;
  const double scale = std::min({1.0, static_cast<double>(areaWidth) / width_,
                                 static_cast<double>(areaHeight) / height_});
  const int w = std::max(1, static_cast<int>(width_ * scale));
  const int h = std::max(1, static_cast<int>(height_ * scale));
  graphics.DrawImage(image_, skin::RectF{static_cast<float>((areaWidth - w) / 2),
                                         static_cast<float>((areaHeight - h) / 2),
                                         static_cast<float>(w), static_cast<float>(h)});
}

void PaintBuffered(HWND hwnd, HDC dc, HBRUSH background,
                   const std::function<void(HDC memory, int width, int height)>& draw) {
  RECT r;
  GetClientRect(hwnd, &r);
  skin::Canvas canvas;
  if (r.right <= 0 || r.bottom <= 0 || !canvas.Create(r.right, r.bottom)) return;
  FillRect(canvas.dc(), &r, background);
  draw(canvas.dc(), r.right, r.bottom);
  BitBlt(dc, 0, 0, r.right, r.bottom, canvas.dc(), 0, 0, SRCCOPY);
}
