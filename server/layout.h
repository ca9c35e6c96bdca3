// Lays the four lines out on a flat sign and draws their coverage.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fonts.h"

namespace placard {

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
};

// Below this pixel size a line wraps rather than shrinks; below the floor
// the text is cut with "…".
constexpr int kMinLegibleSize = 14;
constexpr int kFloorSize = 8;

struct PlacedGlyph {
  int face = 0;
  unsigned glyph = 0;
  double x = 0, y = 0;  // pen position on the baseline, pixels, y down
};

struct Layout {
  int pixel_size = 0;  // one size for every line; 0 when nothing is drawn
  int rows = 0;
  bool wrapped = false;
  bool cut = false;  // rows dropped, "…" at the end of the last one kept
  std::vector<PlacedGlyph> glyphs;
  std::vector<std::u32string> row_text;  // what each row shows
};

// Each non-empty line on its own row (centred), rows centred as a block in
// area, at the largest size that fits.
Layout LayOut(const Fonts& fonts, const std::array<std::string, 4>& lines, const Box& area);

struct Coverage {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;  // width*height
  long clipped = 0;            // inked pixels that fell outside
};

// Draws the layout's glyphs into a width x height coverage mask.
Coverage Rasterize(Fonts::Raster& raster, const Layout& layout, int width, int height);

}  // namespace placard
