// A template as stored under templates/: its description (NN.txt) and its
// frames (NN.gif), read into full canvases of 0xRRGGBB pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace placard {

// The sign's writable area in canvas pixels: top-left, top-right,
// bottom-right, bottom-left.
struct Quad {
  double x[4] = {};
  double y[4] = {};
};

struct FrameDescription {
  int delay_cs = 0;
  Quad quad;
};

struct Description {
  std::string title;
  uint32_t ink = 0;  // 0xRRGGBB
  std::vector<FrameDescription> frames;
};

// Lines "title T", "ink RRGGBB", "frame DELAY x0 y0 … x3 y3"; '#' comments.
// False with a one-line reason for anything else, or a quadrilateral that is
// not convex with its corners in that order.
bool ParseDescription(const std::string& text, Description& out, std::string& error);

struct Animation {
  int width = 0;
  int height = 0;
  std::vector<std::vector<uint32_t>> frames;  // each width*height pixels
  std::vector<int> delays_cs;
};

// Decodes a GIF of at most 64 frames and 2048 x 2048, compositing each
// frame over the previous one as its disposal says.
bool DecodeGif(const std::string& bytes, Animation& out, std::string& error);

}  // namespace placard
