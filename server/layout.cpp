#include "layout.h"

#include <algorithm>
#include <cmath>

#include FT_OUTLINE_H

namespace placard {
namespace {

constexpr double kRowGap = 0.12;     // em between rows
constexpr double kBold = 0.035;      // em of emboldening, placards want heavy strokes
constexpr double kInkMargin = 1.0;   // px for antialiasing on each side

// Bytes that do not form a character are dropped.
std::vector<char32_t> DecodeUtf8(const std::string& s) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = s[i];
    int n = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (n < 0) {
      ++i;
      continue;
    }
    char32_t c = n == 0 ? b : n == 1 ? b & 0x1F : n == 2 ? b & 0x0F : b & 0x07;
    bool ok = true;
    for (int k = 1; ok && k <= n; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (s[i + k] & 0x3F);
    }
    static const char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      ++i;
      continue;
    }
    out.push_back(c);
    i += n + 1;
  }
  return out;
}

bool IsSpace(char32_t c) { return c == ' ' || c == 0x3000 || c == 0xA0; }

// Characters that would look wrong at the start of a row.
bool ClosingPunctuation(char32_t c) {
  static const char32_t kClosing[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF01, 0xFF1F, 0xFF09,
                                      0x300B, 0x300D, 0x300F, 0x3011, 0x201D, 0x2019, 0x2026, ',', '.', '!',
                                      '?', ':', ';', ')'};
  return std::find(std::begin(kClosing), std::end(kClosing), c) != std::end(kClosing);
}

// Latin letters and digits: a line breaks between such words at spaces.
bool WordCharacter(char32_t c) { return c < 0x2E80 && !IsSpace(c); }

struct ShapedGlyph {
  int face;
  unsigned glyph;
  double x_offset, y_offset;  // em
};

// One character (a cluster) of a line: the unit of wrapping.
struct Unit {
  char32_t c = 0;
  double advance = 0;               // em
  double ink_left = 0, ink_right = 0;  // em from the unit's pen position
  double ink_top = 0, ink_bottom = 0;  // em above / below the baseline
  bool space = false;
  std::vector<ShapedGlyph> glyphs;
};

struct Line {
  std::vector<Unit> units;
};

void ShapeRun(const Fonts& fonts, int face_index, hb_script_t script, const std::vector<char32_t>& text,
              size_t begin, size_t end, std::vector<Unit>& units) {
  const Fonts::Face& face = fonts.faces()[face_index];
  HbBuffer buffer(hb_buffer_create());
  for (size_t i = begin; i < end; ++i) hb_buffer_add(buffer.get(), text[i], static_cast<unsigned>(i));
  hb_buffer_set_content_type(buffer.get(), HB_BUFFER_CONTENT_TYPE_UNICODE);
  hb_buffer_set_direction(buffer.get(), HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer.get(), script);
  hb_buffer_set_language(buffer.get(), hb_language_from_string("zh-Hans", -1));
  hb_shape(face.hb_font.get(), buffer.get(), nullptr, 0);
  unsigned count = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), &count);
  const double em = face.upem;
  for (unsigned g = 0; g < count; ++g) {
    unsigned cluster = info[g].cluster;
    if (units.empty() || g == 0 || info[g - 1].cluster != cluster) {
      Unit u;
      u.c = text[cluster];
      u.space = IsSpace(u.c);
      units.push_back(u);
    }
    Unit& u = units.back();
    double pen = u.advance;
    ShapedGlyph sg{face_index, info[g].codepoint, pen + pos[g].x_offset / em, pos[g].y_offset / em};
    hb_glyph_extents_t ext{};
    if (!u.space && hb_font_get_glyph_extents(face.hb_font.get(), info[g].codepoint, &ext) && ext.width != 0) {
      double left = sg.x_offset + ext.x_bearing / em, right = left + ext.width / em;
      double top = sg.y_offset + ext.y_bearing / em, bottom = -(top + ext.height / em);
      bool first = u.ink_left == 0 && u.ink_right == 0;
      u.ink_left = first ? left : std::min(u.ink_left, left);
      u.ink_right = first ? right : std::max(u.ink_right, right);
      u.ink_top = std::max(u.ink_top, top);
      u.ink_bottom = std::max(u.ink_bottom, bottom);
    }
    u.advance += pos[g].x_advance / em;
    if (info[g].codepoint != 0) u.glyphs.push_back(sg);
  }
}

// Splits the line into runs of one face and one script and shapes each.
Line Shape(const Fonts& fonts, const std::string& utf8) {
  std::vector<char32_t> text;
  for (char32_t c : DecodeUtf8(utf8)) {
    if (c == '\t') c = ' ';
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
    if (fonts.FaceFor(c) < 0) continue;  // nothing can draw it
    text.push_back(c);
  }
  size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  Line line;
  hb_unicode_funcs_t* ucd = hb_unicode_funcs_get_default();
  size_t i = b;
  while (i < e) {
    int face = fonts.FaceFor(text[i]);
    hb_script_t script = HB_SCRIPT_COMMON;
    size_t j = i;
    for (; j < e; ++j) {
      hb_script_t s = hb_unicode_script(ucd, text[j]);
      bool neutral = s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
      hb_codepoint_t glyph = 0;
      bool same_face = fonts.FaceFor(text[j]) == face ||
                       (IsSpace(text[j]) && hb_font_get_nominal_glyph(fonts.faces()[face].hb_font.get(), text[j], &glyph));
      if (!same_face) break;
      if (!neutral) {
        if (script == HB_SCRIPT_COMMON) script = s;
        else if (s != script) break;
      }
    }
    if (j == i) j = i + 1;
    ShapeRun(fonts, face, script == HB_SCRIPT_COMMON ? HB_SCRIPT_HAN : script, text, i, j, line.units);
    i = j;
  }
  return line;
}

struct Row {
  const Line* line;
  size_t begin, end;  // units
  bool ellipsis = false;
};

struct Extent {
  double left = 0, right = 0, top = 0, bottom = 0;  // em
};

Extent Measure(const Fonts& fonts, const Row& row, const Unit* ellipsis) {
  const Fonts::Face& f = fonts.faces().front();
  Extent x;
  x.top = f.ascent;
  x.bottom = f.descent;
  double pen = 0;
  auto add = [&](const Unit& u) {
    if (!u.space && (u.ink_left != 0 || u.ink_right != 0)) {
      x.left = std::min(x.left, pen + u.ink_left);
      x.right = std::max(x.right, pen + u.ink_right);
      x.top = std::max(x.top, u.ink_top);
      x.bottom = std::max(x.bottom, u.ink_bottom);
    }
    pen += u.advance;
    x.right = std::max(x.right, pen);
  };
  for (size_t i = row.begin; i < row.end; ++i) add(row.line->units[i]);
  if (row.ellipsis && ellipsis) add(*ellipsis);
  x.left -= kBold / 2;
  x.right += kBold / 2;
  x.top += kBold / 2;
  x.bottom += kBold / 2;
  return x;
}

// Greedy rows no wider than width_em: at a space between Latin words where
// one is near, else at any character; never a closing mark first.
void Wrap(const Line& line, double width_em, std::vector<Row>& rows) {
  const std::vector<Unit>& u = line.units;
  size_t n = u.size(), i = 0;
  while (i < n) {
    while (i < n && u[i].space) ++i;
    if (i >= n) break;
    size_t begin = i, last_space = 0;
    double pen = 0, left = 0;
    while (i < n) {
      double right = pen + std::max(u[i].advance, u[i].ink_right);
      left = std::min(left, pen + u[i].ink_left);
      if (!u[i].space && i > begin && right - left + kBold > width_em) break;
      if (u[i].space) last_space = i;
      pen += u[i].advance;
      ++i;
    }
    size_t end = i;
    if (i < n) {
      if (last_space > begin && WordCharacter(u[i].c) && WordCharacter(u[i - 1].c)) {
        end = last_space;
        i = last_space + 1;
      } else if (ClosingPunctuation(u[i].c) && end - begin >= 2) {
        end = i = end - 1;
      }
    }
    while (end > begin && u[end - 1].space) --end;
    rows.push_back({&line, begin, end});
  }
}

struct Plan {
  std::vector<Row> rows;
  std::vector<Extent> extents;
  double height_em = 0;
  double width_em = 0;
};

Plan MakePlan(const Fonts& fonts, const std::vector<Line>& lines, bool wrap, double width_em, const Unit* ellipsis) {
  Plan p;
  for (const Line& line : lines) {
    if (wrap) Wrap(line, width_em, p.rows);
    else p.rows.push_back({&line, 0, line.units.size()});
  }
  for (size_t r = 0; r < p.rows.size(); ++r) {
    Extent x = Measure(fonts, p.rows[r], ellipsis);
    p.extents.push_back(x);
    p.height_em += x.top + x.bottom + (r ? kRowGap : 0);
    p.width_em = std::max(p.width_em, x.right - x.left);
  }
  return p;
}

bool Fits(const Plan& p, int size, const Box& area) {
  return p.width_em * size + 2 * kInkMargin <= area.width() && p.height_em * size + 2 * kInkMargin <= area.height();
}

}  // namespace

Layout LayOut(const Fonts& fonts, const std::array<std::string, 4>& text, const Box& area) {
  Layout out;
  std::vector<Line> lines;
  for (const std::string& s : text) {
    Line line = Shape(fonts, s);
    if (!line.units.empty()) lines.push_back(std::move(line));
  }
  if (lines.empty() || area.width() < 4 || area.height() < 4) return out;
  Line ellipsis_line = Shape(fonts, "\xE2\x80\xA6");
  const Unit* ellipsis = ellipsis_line.units.empty() ? nullptr : &ellipsis_line.units.front();

  int top = std::max(1, static_cast<int>(area.height()));
  auto plan_at = [&](int size, bool wrap) {
    return MakePlan(fonts, lines, wrap, (area.width() - 2 * kInkMargin) / size, nullptr);
  };
  // Largest size in [lo, hi] whose plan fits, or 0.
  auto search = [&](int lo, int hi, bool wrap) {
    int best = 0;
    while (lo <= hi) {
      int mid = lo + (hi - lo) / 2;
      if (Fits(plan_at(mid, wrap), mid, area)) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return best;
  };
  Plan plan;
  int size = search(kMinLegibleSize, top, false);
  if (size) {
    plan = plan_at(size, false);
  } else if ((size = search(kMinLegibleSize, top, true)) || (size = search(kFloorSize, kMinLegibleSize - 1, true))) {
    plan = plan_at(size, true);
    out.wrapped = true;
  } else {
    // Even the floor size does not take it all: keep the rows that fit and
    // end the last with "…".
    size = kFloorSize;
    out.wrapped = out.cut = true;
    Plan all = plan_at(size, true);
    double width_em = (area.width() - 2 * kInkMargin) / size;
    double height_em = (area.height() - 2 * kInkMargin) / size;
    double used = 0;
    for (size_t r = 0; r < all.rows.size(); ++r) {
      double h = all.extents[r].top + all.extents[r].bottom + (r ? kRowGap : 0);
      if (used + h > height_em) break;
      used += h;
      plan.rows.push_back(all.rows[r]);
    }
    if (!plan.rows.empty() && ellipsis) {
      Row& last = plan.rows.back();
      last.ellipsis = true;
      for (;;) {
        Extent x = Measure(fonts, last, ellipsis);
        if (x.right - x.left <= width_em || last.end == last.begin) break;
        --last.end;
        while (last.end > last.begin && last.line->units[last.end - 1].space) --last.end;
      }
    }
    for (size_t r = 0; r < plan.rows.size(); ++r) {
      Extent x = Measure(fonts, plan.rows[r], ellipsis);
      plan.extents.push_back(x);
      plan.height_em += x.top + x.bottom + (r ? kRowGap : 0);
    }
    if (plan.rows.empty()) return out;
  }

  out.pixel_size = size;
  out.rows = static_cast<int>(plan.rows.size());
  double y = area.y0 + (area.height() - plan.height_em * size) / 2;
  for (size_t r = 0; r < plan.rows.size(); ++r) {
    const Row& row = plan.rows[r];
    const Extent& x = plan.extents[r];
    if (r) y += kRowGap * size;
    double baseline = std::round(y + x.top * size);
    // Snapped up a little at most: the margin keeps room for it.
    double pen_x = area.x0 + (area.width() - (x.right - x.left) * size) / 2 - x.left * size;
    out.row_text.emplace_back();
    auto place = [&](const Unit& u) {
      out.row_text.back() += u.c;
      for (const ShapedGlyph& g : u.glyphs)
        out.glyphs.push_back({g.face, g.glyph, pen_x + g.x_offset * size, baseline - g.y_offset * size});
      pen_x += u.advance * size;
    };
    for (size_t i = row.begin; i < row.end; ++i) place(row.line->units[i]);
    if (row.ellipsis && ellipsis) place(*ellipsis);
    y += (x.top + x.bottom) * size;
  }
  return out;
}

Coverage Rasterize(Fonts::Raster& raster, const Layout& layout, int width, int height) {
  Coverage c;
  c.width = width;
  c.height = height;
  c.alpha.assign(static_cast<size_t>(width) * height, 0);
  if (layout.pixel_size <= 0) return c;
  std::vector<bool> sized(raster.faces.size(), false);
  for (const PlacedGlyph& g : layout.glyphs) {
    FT_Face face = raster.faces[g.face].get();
    if (!sized[g.face]) {
      if (FT_Set_Pixel_Sizes(face, 0, layout.pixel_size) != 0) continue;
      sized[g.face] = true;
    }
    if (FT_Load_Glyph(face, g.glyph, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) continue;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) continue;
    double fx = std::floor(g.x), fy = std::floor(g.y);
    FT_Pos strength = static_cast<FT_Pos>(kBold * layout.pixel_size * 64);
    FT_Outline_Embolden(&slot->outline, strength);
    // Emboldening grows the outline to the upper right only: centre it.
    FT_Outline_Translate(&slot->outline, static_cast<FT_Pos>((g.x - fx) * 64) - strength / 2,
                         static_cast<FT_Pos>(-(g.y - fy) * 64) - strength / 2);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;
    const FT_Bitmap& bm = slot->bitmap;
    int left = static_cast<int>(fx) + slot->bitmap_left, top = static_cast<int>(fy) - slot->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row) {
      const unsigned char* src = bm.buffer + static_cast<long>(row) * bm.pitch;
      int y = top + static_cast<int>(row);
      for (unsigned col = 0; col < bm.width; ++col) {
        uint8_t a = src[col];
        if (!a) continue;
        int x = left + static_cast<int>(col);
        if (x < 0 || y < 0 || x >= width || y >= height) {
          ++c.clipped;
          continue;
        }
        uint8_t& d = c.alpha[static_cast<size_t>(y) * width + x];
        d = std::max(d, a);
      }
    }
  }
  return c;
}

}  // namespace placard
