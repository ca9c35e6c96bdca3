#include "gif_writer.h"

#include "owners.h"

namespace placard {
namespace {

int WriteTo(GifFileType* gif, const GifByteType* bytes, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), n);
  return n;
}

struct MapClose {
  void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapClose>;

// The frame's colours and a transparent slot after them, padded to a power
// of two as GIF wants.
ColourMap MakeMap(const std::vector<uint32_t>& colours) {
  int size = 2;
  while (size < static_cast<int>(colours.size()) + 1) size *= 2;
  std::vector<GifColorType> c(size, GifColorType{0, 0, 0});
  for (size_t i = 0; i < colours.size(); ++i)
    c[i] = GifColorType{GifByteType(colours[i] >> 16), GifByteType(colours[i] >> 8), GifByteType(colours[i])};
  return ColourMap(GifMakeMapObject(size, c.data()));
}

bool PutControl(GifFileType* gif, int delay_cs, int transparent) {
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSE_DO_NOT;
  gcb.UserInputFlag = false;
  gcb.DelayTime = delay_cs;
  gcb.TransparentColor = transparent;
  GifByteType ext[4];
  size_t len = EGifGCBToExtension(&gcb, ext);
  return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext) == GIF_OK;
}

bool PutLoop(GifFileType* gif) {
  static const GifByteType kApp[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kForever[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kApp, kApp) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kForever, kForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

std::string EncodeGif(int width, int height, const std::vector<GifFrame>& frames) {
  std::string out;
  int code = 0;
  GifWriter gif(EGifOpen(&out, WriteTo, &code));
  if (!gif || frames.empty()) return {};
  EGifSetGifVersion(gif.get(), true);
  if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, nullptr) != GIF_OK || !PutLoop(gif.get())) return {};
  std::vector<GifPixelType> row(width);
  const size_t count = static_cast<size_t>(width) * height;
  for (size_t f = 0; f < frames.size(); ++f) {
    const GifFrame& fr = frames[f];
    if (fr.colours->size() > 255 || fr.pixels->size() != count) return {};
    const int transparent = static_cast<int>(fr.colours->size());
    int x0 = 0, y0 = 0, x1 = width, y1 = height;  // the changed rectangle
    const GifFrame* prev = f ? &frames[f - 1] : nullptr;
    auto same = [&](size_t p) {
      return (*prev->colours)[(*prev->pixels)[p]] == (*fr.colours)[(*fr.pixels)[p]];
    };
    if (prev) {
      x0 = width, y0 = height, x1 = 0, y1 = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          if (!same(static_cast<size_t>(y) * width + x)) {
            x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
          }
      if (x0 >= x1) x0 = y0 = 0, x1 = y1 = 1;  // unchanged: one transparent pixel keeps the delay
    }
    ColourMap map = MakeMap(*fr.colours);
    if (!map || !PutControl(gif.get(), fr.delay_cs, prev ? transparent : NO_TRANSPARENT_COLOR) ||
        EGifPutImageDesc(gif.get(), x0, y0, x1 - x0, y1 - y0, false, map.get()) != GIF_OK)
      return {};
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        size_t p = static_cast<size_t>(y) * width + x;
        row[x - x0] = prev && same(p) ? transparent : (*fr.pixels)[p];
      }
      if (EGifPutLine(gif.get(), row.data(), x1 - x0) != GIF_OK) return {};
    }
  }
  GifFileType* raw = gif.release();
  if (EGifCloseFile(raw, &code) != GIF_OK) return {};
  return out;
}

}  // namespace placard
