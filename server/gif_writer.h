// Writes an animation as a looping GIF, each frame with its own palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace placard {

struct GifFrame {
  const std::vector<uint32_t>* colours;  // 0xRRGGBB, at most 255 entries
  const std::vector<uint8_t>* pixels;    // width*height indices into colours
  int delay_cs;
};

// Frames after the first carry only the rectangle that changed, with the
// unchanged pixels in it transparent. Empty on failure.
std::string EncodeGif(int width, int height, const std::vector<GifFrame>& frames);

}  // namespace placard
