#include "template_data.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "owners.h"

namespace placard {
namespace {

constexpr int kMaxFrames = 64;
constexpr int kMaxSide = 2048;

bool Fail(std::string& error, const std::string& why) {
  error = why;
  return false;
}

// Corners in order and the shape convex: every turn has the same sign.
bool Convex(const Quad& q) {
  int sign = 0;
  double area = 0;
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) % 4, k = (i + 2) % 4;
    double cross = (q.x[j] - q.x[i]) * (q.y[k] - q.y[j]) - (q.y[j] - q.y[i]) * (q.x[k] - q.x[j]);
    int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    if (s == 0 || (sign != 0 && s != sign)) return false;
    sign = s;
    area += q.x[i] * q.y[j] - q.x[j] * q.y[i];
  }
  return std::fabs(area) / 2 >= 16;
}

}  // namespace

bool ParseDescription(const std::string& text, Description& out, std::string& error) {
  out = Description();
  bool has_ink = false;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::string where = "line " + std::to_string(number) + ": ";
    size_t gap = line.find(' ', start);
    std::string key = line.substr(start, gap == std::string::npos ? std::string::npos : gap - start);
    std::string rest = gap == std::string::npos ? "" : line.substr(gap + 1);
    if (key == "title") {
      if (rest.empty() || rest.size() > 200 || !out.title.empty()) return Fail(error, where + "bad or repeated title");
      out.title = rest;
    } else if (key == "ink") {
      if (rest.size() != 6 || rest.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return Fail(error, where + "ink is not RRGGBB");
      out.ink = static_cast<uint32_t>(std::stoul(rest, nullptr, 16));
      has_ink = true;
    } else if (key == "frame") {
      if (out.frames.size() >= kMaxFrames) return Fail(error, where + "too many frames");
      std::istringstream fields(rest);
      FrameDescription f;
      double v[9];
      int n = 0;
      while (n < 9 && fields >> v[n]) ++n;
      std::string extra;
      if (n != 9 || (fields >> extra) || !fields.eof()) return Fail(error, where + "frame needs a delay and 8 coordinates");
      for (double x : v)
        if (!std::isfinite(x) || std::fabs(x) > 1e4) return Fail(error, where + "number out of range");
      if (v[0] < 0 || v[0] > 65535 || v[0] != std::floor(v[0])) return Fail(error, where + "bad delay");
      f.delay_cs = static_cast<int>(v[0]);
      for (int i = 0; i < 4; ++i) {
        f.quad.x[i] = v[1 + 2 * i];
        f.quad.y[i] = v[2 + 2 * i];
      }
      if (!Convex(f.quad)) return Fail(error, where + "the sign is not a convex quadrilateral");
      out.frames.push_back(f);
    } else {
      return Fail(error, where + "unknown statement");
    }
  }
  if (out.title.empty()) return Fail(error, "no title");
  if (!has_ink) return Fail(error, "no ink");
  if (out.frames.empty()) return Fail(error, "no frame");
  return true;
}

namespace {

struct Source {
  const std::string* bytes;
  size_t at;
};

int ReadFrom(GifFileType* gif, GifByteType* to, int n) {
  auto* s = static_cast<Source*>(gif->UserData);
  size_t left = s->bytes->size() - s->at;
  size_t count = n < 0 ? 0 : std::min(left, static_cast<size_t>(n));
  std::memcpy(to, s->bytes->data() + s->at, count);
  s->at += count;
  return static_cast<int>(count);
}

}  // namespace

bool DecodeGif(const std::string& bytes, Animation& out, std::string& error) {
  out = Animation();
  Source source{&bytes, 0};
  int code = 0;
  GifReader gif(DGifOpen(&source, ReadFrom, &code));
  if (!gif) return Fail(error, std::string("not a GIF: ") + GifErrorString(code));
  int w = gif->SWidth, h = gif->SHeight;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return Fail(error, "GIF size out of range");
  if (DGifSlurp(gif.get()) != GIF_OK) return Fail(error, std::string("broken GIF: ") + GifErrorString(gif->Error));
  if (gif->ImageCount < 1 || gif->ImageCount > kMaxFrames) return Fail(error, "GIF frame count out of range");
  out.width = w;
  out.height = h;
  std::vector<uint32_t> canvas(static_cast<size_t>(w) * h, 0), saved;
  for (int n = 0; n < gif->ImageCount; ++n) {
    const SavedImage& image = gif->SavedImages[n];
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    if (DGifSavedExtensionToGCB(gif.get(), n, &gcb) != GIF_OK) gcb = GraphicsControlBlock{0, false, 0, NO_TRANSPARENT_COLOR};
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (!map) return Fail(error, "GIF frame without colours");
    const GifImageDesc& d = image.ImageDesc;
    if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
    for (int y = 0; y < d.Height; ++y) {
      int cy = d.Top + y;
      if (cy < 0 || cy >= h) continue;
      for (int x = 0; x < d.Width; ++x) {
        int cx = d.Left + x;
        if (cx < 0 || cx >= w) continue;
        int index = image.RasterBits[static_cast<size_t>(y) * d.Width + x];
        if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        canvas[static_cast<size_t>(cy) * w + cx] = (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
      }
    }
    out.frames.push_back(canvas);
    out.delays_cs.push_back(gcb.DelayTime);
    if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
      for (int y = std::max(0, d.Top); y < std::min(h, d.Top + d.Height); ++y)
        for (int x = std::max(0, d.Left); x < std::min(w, d.Left + d.Width); ++x) canvas[static_cast<size_t>(y) * w + x] = 0;
    } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
      canvas = saved;
    }
  }
  return true;
}

}  // namespace placard
