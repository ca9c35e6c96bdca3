// The placard renderer with arbitrary line bytes, and the template
// description parser with arbitrary text. First byte: what to feed.
//   even: a description; odd: four lines split at 0x0A for template
//   (second byte), drawn only, or (first byte & 2) written as a GIF too.
#include <array>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "renderer_impl.h"
#include "template_data.h"

namespace {

placard::PlacardRenderer& Renderer() {
  static std::unique_ptr<placard::PlacardRenderer> r = [] {
    std::string error;
    auto p = placard::PlacardRenderer::Load(PLACARD_DATA_DIR, placard::FontDirs(PLACARD_DATA_DIR), error);
    if (!p) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    return p;
  }();
  return *r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  if ((data[0] & 1) == 0) {
    placard::Description d;
    std::string error;
    if (placard::ParseDescription(rest, d, error)) {
      Check(!d.title.empty() && !d.frames.empty() && d.frames.size() <= 64);
    } else {
      Check(!error.empty() && error.find('\n') == std::string::npos);
    }
    return 0;
  }
  placard::PlacardRenderer& r = Renderer();
  const auto& templates = r.Templates();
  const placard::PreparedTemplate& t = *r.Find(templates[data[1] % templates.size()].id);
  std::array<std::string, 4> lines;
  size_t at = 0;
  for (int i = 0; i < 4 && at <= rest.size(); ++i) {
    size_t end = i == 3 ? rest.size() : rest.find('\n', at);
    if (end == std::string::npos) end = rest.size();
    lines[i] = rest.substr(at, end - at);
    at = end + 1;
  }
  placard::Layout layout;
  placard::Coverage coverage;
  auto frames = r.Draw(t, lines, &layout, &coverage);
  Check(frames.size() == t.frames.size());
  // Never clipped, never off the text area, one size or nothing.
  Check(coverage.clipped == 0);
  Check(layout.pixel_size == 0 || layout.pixel_size >= 1);
  for (int y = 0; y < coverage.height; ++y)
    for (int x = 0; x < coverage.width; ++x)
      if (coverage.alpha[static_cast<size_t>(y) * coverage.width + x])
        Check(x >= t.area.x0 - 1 && x <= t.area.x1 + 1 && y >= t.area.y0 - 1 && y <= t.area.y1 + 1);
  if (data[0] & 2) Check(!r.Render(t.info.id, lines).empty());
  return 0;
}
