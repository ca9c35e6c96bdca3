// Renders placards in a loop and prints the median time of one; writes the
// last one where asked, for comparing sizes. Usage:
//   placard_bench DATA_DIR ID RUNS OUT.gif LINE1 LINE2 LINE3 LINE4
// Prints "median_ms=… bytes=… size=…" (size: the pixel size chosen).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "renderer_impl.h"

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr, "usage: %s DATA_DIR ID RUNS OUT.gif LINE1 LINE2 LINE3 LINE4\n", argv[0]);
    return 2;
  }
  std::string error;
  auto r = placard::PlacardRenderer::Load(argv[1], placard::FontDirs(argv[1]), error);
  if (!r) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  int id = std::atoi(argv[2]), runs = std::max(1, std::atoi(argv[3]));
  std::array<std::string, 4> lines = {argv[5], argv[6], argv[7], argv[8]};
  std::vector<double> ms;
  std::string gif;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    gif = r->Render(id, lines);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  if (gif.empty()) return 1;
  std::sort(ms.begin(), ms.end());
  std::ofstream(argv[4], std::ios::binary) << gif;
  placard::Layout layout;
  r->Draw(*r->Find(id), lines, &layout);
  std::printf("median_ms=%.3f bytes=%zu size=%d\n", ms[ms.size() / 2], gif.size(), layout.pixel_size);
  // What ImageMagick needs to letter the same frames: the sign's centre and
  // the ink per frame.
  const placard::PreparedTemplate& t = *r->Find(id);
  for (const auto& f : t.description.frames) {
    double cx = 0, cy = 0;
    for (int k = 0; k < 4; ++k) cx += f.quad.x[k] / 4, cy += f.quad.y[k] / 4;
    std::printf("centre=%.0f,%.0f\n", cx, cy);
  }
  std::printf("ink=%06x\n", t.description.ink);
  return 0;
}
