// The placard renderer: its font choice against GB2312, every template's
// placard by a few decisive pixels, the layout rules, the description
// parser, and placards saved for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "renderer_impl.h"
#include "template_data.h"

namespace placard {
namespace {

using Lines = std::array<std::string, 4>;

class Placard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    renderer_ = PlacardRenderer::Load(PLACARD_DATA_DIR, FontDirs(PLACARD_DATA_DIR), error).release();
    ASSERT_NE(renderer_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete renderer_;
    renderer_ = nullptr;
  }
  static PlacardRenderer* renderer_;
};
PlacardRenderer* Placard::renderer_ = nullptr;

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | (c >> 6)), s += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += char(0xE0 | (c >> 12)), s += char(0x80 | ((c >> 6) & 0x3F)), s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xF0 | (c >> 18)), s += char(0x80 | ((c >> 12) & 0x3F)), s += char(0x80 | ((c >> 6) & 0x3F)),
        s += char(0x80 | (c & 0x3F));
  }
  return s;
}

// Is the pixel centre inside the quadrilateral grown by margin pixels?
bool InsideQuad(const Quad& q, double x, double y, double margin) {
  double area = 0;
  for (int i = 0; i < 4; ++i) area += q.x[i] * q.y[(i + 1) % 4] - q.x[(i + 1) % 4] * q.y[i];
  double orientation = area > 0 ? 1 : -1;
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) % 4;
    double ex = q.x[j] - q.x[i], ey = q.y[j] - q.y[i];
    double cross = (ex * (y - q.y[i]) - ey * (x - q.x[i])) * orientation;
    if (cross / std::hypot(ex, ey) < -margin) return false;
  }
  return true;
}

TEST(Gb2312, IconvGivesEveryHanziOnce) {
  std::vector<char32_t> hanzi = Gb2312Hanzi();
  ASSERT_EQ(hanzi.size(), 6763u);
  EXPECT_EQ(hanzi.front(), U'啊');
  EXPECT_EQ(hanzi.back(), U'齄');
  std::vector<char32_t> sorted = hanzi;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<char32_t> punctuation = FullWidthPunctuation();
  for (char32_t c : {U'，', U'。', U'、', U'“', U'”', U'《', U'》', U'【', U'】', U'！', U'？', U'…'})
    EXPECT_NE(std::find(punctuation.begin(), punctuation.end(), c), punctuation.end()) << Utf8(c);
}

// Every GB2312 hanzi and full-width punctuation mark reaches a real glyph
// with an outline through the renderer's own fonts and shaping: never the
// missing-glyph box, never dropped.
TEST_F(Placard, EveryGb2312CharacterHasARealGlyph) {
  const Fonts& fonts = renderer_->fonts();
  std::vector<char32_t> all = Gb2312Hanzi();
  for (char32_t c : FullWidthPunctuation()) all.push_back(c);
  Fonts::Lease lease = fonts.Borrow();
  ASSERT_TRUE(lease);
  for (char32_t c : all) {
    unsigned glyph = 0;
    int face = fonts.FaceFor(c, &glyph);
    ASSERT_GE(face, 0) << "no font has " << Utf8(c);
    ASSERT_NE(glyph, 0u) << Utf8(c);
    FT_Face ft = (*lease).faces[face].get();
    ASSERT_EQ(FT_Load_Glyph(ft, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_NO_SCALE), 0) << Utf8(c);
    if (c != U'\u3000') EXPECT_GT(ft->glyph->outline.n_points, 0) << "empty glyph for " << Utf8(c);
  }
  // Through the layout: 20 characters a line, one glyph each, none zero.
  Box area{0, 0, 4000, 400};
  for (size_t i = 0; i < all.size(); i += 20) {
    std::string line;
    size_t n = std::min(all.size(), i + 20) - i;
    for (size_t k = i; k < i + n; ++k) line += Utf8(all[k]);
    Layout layout = LayOut(fonts, {line, "", "", ""}, area);
    ASSERT_EQ(layout.glyphs.size(), n) << line;
    for (const PlacedGlyph& g : layout.glyphs) ASSERT_NE(g.glyph, 0u) << line;
  }
}

struct Decoded {
  Animation anim;
  bool loops = false;
};

Decoded Decode(const std::string& gif) {
  Decoded d;
  std::string error;
  EXPECT_TRUE(DecodeGif(gif, d.anim, error)) << error;
  // NETSCAPE2.0 with a loop count of 0: forever.
  d.loops = gif.find(std::string("NETSCAPE2.0\x03\x01\x00\x00", 15)) != std::string::npos;
  return d;
}

// Ink inside the sign, nothing changed outside it, on every frame, with the
// template's frame count and delays.
TEST_F(Placard, EveryTemplateLettersOnlyItsSign) {
  ASSERT_GE(renderer_->Templates().size(), 12u);
  const Lines lines = {"熊猫举牌", "Hello 世界", "一二三四五六七八九十", "!"};
  for (const TemplateInfo& info : renderer_->Templates()) {
    SCOPED_TRACE(info.title);
    const PreparedTemplate& t = *renderer_->Find(info.id);
    EXPECT_GE(t.frames.size(), 2u);
    EXPECT_LE(t.frames.size(), 8u);
    EXPECT_EQ(info.title.substr(info.title.size() - 6), "举牌");
    Decoded plain = Decode(renderer_->Render(info.id, {"", "", "", ""}));
    Decoded lettered = Decode(renderer_->Render(info.id, lines));
    ASSERT_EQ(lettered.anim.frames.size(), t.description.frames.size());
    ASSERT_EQ(plain.anim.frames.size(), t.description.frames.size());
    EXPECT_TRUE(lettered.loops);
    for (size_t f = 0; f < t.description.frames.size(); ++f) {
      SCOPED_TRACE("frame " + std::to_string(f + 1));
      EXPECT_EQ(lettered.anim.delays_cs[f], t.description.frames[f].delay_cs);
      const Quad& q = t.description.frames[f].quad;
      int inside = 0, outside = 0;
      for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
          size_t p = size_t(y) * t.width + x;
          if (plain.anim.frames[f][p] == lettered.anim.frames[f][p]) continue;
          (InsideQuad(q, x + 0.5, y + 0.5, 0) ? inside : outside)++;
        }
      EXPECT_GT(inside, 300);
      EXPECT_EQ(outside, 0);
    }
  }
}

TEST_F(Placard, EmptyLinesGiveTheBareTemplate) {
  const PreparedTemplate& t = *renderer_->Find(renderer_->Templates().front().id);
  std::string gif;
  std::string path = std::string(PLACARD_DATA_DIR) + "/templates/" +
                     (t.info.id < 10 ? "0" : "") + std::to_string(t.info.id) + ".gif";
  std::ifstream f(path, std::ios::binary);
  gif.assign(std::istreambuf_iterator<char>(f), {});
  Decoded original = Decode(gif);
  Decoded plain = Decode(renderer_->Render(t.info.id, {"", " ", "\t", ""}));
  ASSERT_EQ(plain.anim.frames.size(), original.anim.frames.size());
  for (size_t i = 0; i < plain.anim.frames.size(); ++i) EXPECT_TRUE(plain.anim.frames[i] == original.anim.frames[i]);
}

TEST_F(Placard, UnknownTemplateGivesNothing) {
  EXPECT_TRUE(renderer_->Render(0, {"a", "", "", ""}).empty());
  EXPECT_TRUE(renderer_->Render(9999, {"a", "", "", ""}).empty());
  EXPECT_TRUE(renderer_->Sample(-1).empty());
  for (const TemplateInfo& info : renderer_->Templates()) {
    Decoded sample = Decode(renderer_->Sample(info.id));
    EXPECT_EQ(sample.anim.frames.size(), renderer_->Find(info.id)->frames.size()) << info.title;
  }
}

std::u32string Characters(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = s[i];
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    for (int k = 1; k < n; ++k) c = (c << 6) | (s[i + k] & 0x3F);
    out += c;
    i += n;
  }
  return out;
}

TEST_F(Placard, LayoutCases) {
  const std::string long64 = [] {
    std::string s;
    for (int i = 0; i < 32; ++i) s += "举牌";
    return s;
  }();
  const std::string latin = "The quick brown fox jumps over the lazy dog and keeps on running";
  struct Case {
    const char* name;
    Lines lines;
    int rows_at_least;  // 0: nothing drawn
    bool wrapped;
    int size_at_least;
    std::u32string shown = {};  // the characters drawn, when not simply those of the lines
  } cases[] = {
      {"short", {"你好", "", "", ""}, 1, false, 40},
      {"four short lines", {"一", "二二", "三三三", "四四四四"}, 4, false, 14},
      {"one line", {"", "", "今天也要开心哦", ""}, 1, false, 14},
      {"mixed CJK and Latin", {"Hello 世界！", "举牌 OK", "", "2026 年"}, 3, false, 14},
      {"all empty", {"", "", "", ""}, 0, false, 0},
      {"only spaces", {"   ", "\t", "　", ""}, 0, false, 0},
      {"long line wraps", {long64, "", "", ""}, 2, true, kFloorSize},
      {"Latin words wrap at spaces", {latin, "", "", ""}, 2, true, kFloorSize},
      {"one long word breaks anywhere", {std::string(64, 'W'), "", "", ""}, 2, true, kFloorSize},
      {"four long lines", {long64, latin, long64, latin}, 4, true, kFloorSize},
      {"invalid UTF-8 and controls", {"\xff\xfe\x80好\x01\x7f", "\xe4\xb8", "", ""}, 1, false, 14, U"好"},
  };
  for (const TemplateInfo& info : renderer_->Templates()) {
    const PreparedTemplate& t = *renderer_->Find(info.id);
    for (const Case& c : cases) {
      SCOPED_TRACE(info.title + ": " + c.name);
      Layout layout;
      Coverage cov;
      renderer_->Draw(t, c.lines, &layout, &cov);
      if (c.rows_at_least == 0) {
        EXPECT_EQ(layout.pixel_size, 0);
        EXPECT_TRUE(layout.glyphs.empty());
        continue;
      }
      EXPECT_GE(layout.rows, c.rows_at_least);
      EXPECT_EQ(layout.wrapped, c.wrapped);
      EXPECT_GE(layout.pixel_size, c.size_at_least);
      // Nothing clipped and no ink outside the text area.
      EXPECT_EQ(cov.clipped, 0);
      int ink_outside = 0;
      for (int y = 0; y < cov.height; ++y)
        for (int x = 0; x < cov.width; ++x)
          if (cov.alpha[size_t(y) * cov.width + x] &&
              (x < t.area.x0 - 1 || x > t.area.x1 + 1 || y < t.area.y0 - 1 || y > t.area.y1 + 1))
            ++ink_outside;
      EXPECT_EQ(ink_outside, 0);
      // Every visible character is on the sign once, in order, unless cut.
      std::u32string wanted = c.shown, shown;
      if (wanted.empty())
        for (const std::string& l : c.lines)
          for (char32_t ch : Characters(l))
            if (ch > 0x20 && ch != 0x3000) wanted += ch;
      for (const std::u32string& row : layout.row_text)
        for (char32_t ch : row)
          if (ch != ' ') shown += ch;
      if (!layout.cut) EXPECT_TRUE(shown == wanted);
      else EXPECT_EQ(layout.row_text.back().back(), U'…');
      // A row never starts with a space or a closing mark.
      for (const std::u32string& row : layout.row_text) {
        ASSERT_FALSE(row.empty());
        EXPECT_NE(row.front(), U' ');
        EXPECT_NE(row.front(), U'，');
      }
    }
  }
}

// Latin words stay whole when a line wraps; a line that fits stays one row.
TEST_F(Placard, WrappingKeepsWordsAndFillsRows) {
  const PreparedTemplate& t = *renderer_->Find(renderer_->Templates().front().id);
  Layout layout;
  renderer_->Draw(t, {"The quick brown fox jumps over the lazy dog and keeps on running", "", "", ""}, &layout);
  ASSERT_GE(layout.rows, 2);
  const std::u32string words = U" The quick brown fox jumps over the lazy dog and keeps on running ";
  for (const std::u32string& row : layout.row_text)
    EXPECT_NE(words.find(U" " + row + U" "), std::u32string::npos) << "row splits a word";
  // Short lines: one size for all, the largest that fits: one pixel more and
  // the longest line would not fit.
  const Lines lines = {"短", "这一行比较长一些", "", "中"};
  renderer_->Draw(t, lines, &layout);
  EXPECT_EQ(layout.rows, 3);
  EXPECT_FALSE(layout.wrapped);
  Box narrower = t.area;
  Layout reference = LayOut(renderer_->fonts(), lines, t.area);
  EXPECT_EQ(reference.pixel_size, layout.pixel_size);
  narrower.x1 -= (narrower.x1 - narrower.x0) * 0.2;
  EXPECT_LT(LayOut(renderer_->fonts(), lines, narrower).pixel_size, layout.pixel_size);
}

TEST_F(Placard, ClosingPunctuationNeverStartsARow) {
  // Ten hanzi then commas: wherever the break falls, no row starts with "，".
  const PreparedTemplate& t = *renderer_->Find(renderer_->Templates().front().id);
  std::string line;
  for (int i = 0; i < 16; ++i) line += "好，";
  Layout layout;
  renderer_->Draw(t, {line, line, "", ""}, &layout);
  ASSERT_GE(layout.rows, 3);
  for (const std::u32string& row : layout.row_text) EXPECT_NE(row.front(), U'，');
}

TEST_F(Placard, RendersTheSameFromManyThreads) {
  const Lines lines = {"多线程", "Thread safe", "", "并发"};
  const int id = renderer_->Templates().back().id;
  const std::string expected = renderer_->Render(id, lines);
  ASSERT_FALSE(expected.empty());
  std::vector<std::string> got(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 5; ++k) got[i] = renderer_->Render(id, lines);
    });
  for (std::thread& th : threads) th.join();
  for (const std::string& g : got) EXPECT_TRUE(g == expected);
}

TEST(PlacardOpen, SaysWhatIsMissing) {
  std::string error;
  EXPECT_EQ(Renderer::Open("/nonexistent-data", error), nullptr);
  EXPECT_NE(error.find("no templates"), std::string::npos) << error;
  error.clear();
  EXPECT_EQ(PlacardRenderer::Load(PLACARD_DATA_DIR, {"/nonexistent-fonts"}, error), nullptr);
  EXPECT_NE(error.find("font"), std::string::npos) << error;
  // A broken description names its template.
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("placard-test-" + std::to_string(::getpid()));
  fs::create_directories(dir / "templates");
  fs::copy_file(fs::path(PLACARD_DATA_DIR) / "templates" / "01.gif", dir / "templates" / "01.gif");
  std::ofstream(dir / "templates" / "01.txt") << "title 坏的\nink 000000\nframe 10 0 0 10 0 10 10 0 10\n";
  error.clear();
  EXPECT_EQ(Renderer::Open(dir.string(), error), nullptr);
  EXPECT_NE(error.find("template 01"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  fs::remove_all(dir);
}

TEST(Description, ParsesAndRejects) {
  const std::string good =
      "# comment\n"
      "title 熊猫举牌\r\n"
      "ink 1a2B3c\n"
      "\n"
      "frame 12 10 10 110 12 108 80 12 78\n"
      "frame 0 10.5 10 110 10 110 80 10 80\n";
  Description d;
  std::string error;
  ASSERT_TRUE(ParseDescription(good, d, error)) << error;
  EXPECT_EQ(d.title, "熊猫举牌");
  EXPECT_EQ(d.ink, 0x1a2b3cu);
  ASSERT_EQ(d.frames.size(), 2u);
  EXPECT_EQ(d.frames[0].delay_cs, 12);
  EXPECT_DOUBLE_EQ(d.frames[0].quad.x[1], 110);
  EXPECT_DOUBLE_EQ(d.frames[0].quad.y[3], 78);
  EXPECT_DOUBLE_EQ(d.frames[1].quad.x[0], 10.5);

  const char* bad[] = {
      "",                                                                // nothing
      "ink 000000\nframe 1 0 0 10 0 10 10 0 10\n",                       // no title
      "title a\nframe 1 0 0 10 0 10 10 0 10\n",                          // no ink
      "title a\nink 000000\n",                                           // no frame
      "title a\nink 00000g\nframe 1 0 0 10 0 10 10 0 10\n",              // bad hex
      "title a\nink 000000\nframe 1 0 0 10 0 10 10 0\n",                 // seven coordinates
      "title a\nink 000000\nframe 1 0 0 10 0 10 10 0 10 5\n",            // ten
      "title a\nink 000000\nframe -1 0 0 10 0 10 10 0 10\n",             // negative delay
      "title a\nink 000000\nframe 1.5 0 0 10 0 10 10 0 10\n",            // fractional delay
      "title a\nink 000000\nframe 1 0 0 10 10 10 0 0 10\n",              // corners crossed
      "title a\nink 000000\nframe 1 0 0 10 0 10 0 0 0\n",                // degenerate
      "title a\nink 000000\nframe 1 nan 0 10 0 10 10 0 10\n",            // not a number
      "title a\nink 000000\nframe 1 0 0 1e9 0 10 10 0 10\n",             // out of range
      "title a\ntitle b\nink 000000\nframe 1 0 0 10 0 10 10 0 10\n",     // two titles
      "title a\nink 000000\nframe 1 0 0 10 0 10 10 0 10\nsize 3\n",      // unknown statement
  };
  for (const char* text : bad) {
    error.clear();
    EXPECT_FALSE(ParseDescription(text, d, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

// A PNG of RGB rows with stored (uncompressed) deflate blocks.
void WritePng(const std::string& path, int w, int h, const std::vector<uint32_t>& rgb) {
  auto crc = [](const std::string& s) {
    uint32_t c = 0xFFFFFFFF;
    for (unsigned char b : s) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
    }
    return c ^ 0xFFFFFFFF;
  };
  auto be = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw += '\0';
    for (int x = 0; x < w; ++x) {
      uint32_t c = rgb[size_t(y) * w + x];
      raw += char(c >> 16), raw += char(c >> 8), raw += char(c);
    }
  }
  std::string z = "\x78\x01";
  uint32_t a = 1, b = 0;
  for (unsigned char ch : raw) a = (a + ch) % 65521, b = (b + a) % 65521;
  for (size_t i = 0; i < raw.size(); i += 65535) {
    size_t n = std::min<size_t>(65535, raw.size() - i);
    z += char(i + n == raw.size());
    z += char(n & 255), z += char(n >> 8), z += char(~n & 255), z += char((~n >> 8) & 255);
    z += raw.substr(i, n);
  }
  z += be((b << 16) | a);
  auto chunk = [&](const std::string& type, const std::string& data) {
    return be(uint32_t(data.size())) + type + data + be(crc(type + data));
  };
  std::string ihdr = be(w) + be(h) + std::string("\x08\x02\x00\x00\x00", 5);
  std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << chunk("IHDR", ihdr)
                                        << chunk("IDAT", z) << chunk("IEND", "");
}

// Not a check: placards for a person to look at, and a contact sheet of
// each one's first frame.
TEST_F(Placard, SavesPlacardsToLookAt) {
  const std::string dir = PLACARD_OUT_DIR;
  std::filesystem::create_directories(dir);
  const std::pair<const char*, Lines> texts[] = {
      {"short", {"你好", "", "", ""}},
      {"long", {"这是一行很长很长的文字，一共有六十四个字符，用来看看自动换行和缩小字号以后的效果到底怎么样吧", "", "", ""}},
      {"mixed", {"Hello 世界！", "举牌 OK", "周末一起去 KTV", "2026 年快乐"}},
      {"oneline", {"", "今天也要开心哦", "", ""}},
  };
  const auto& infos = renderer_->Templates();
  const int cell = 300, cols = 4;
  std::vector<uint32_t> sheet(size_t(cell) * cols * cell * infos.size(), 0xFFFFFF);
  for (size_t r = 0; r < infos.size(); ++r) {
    for (int c = 0; c < cols; ++c) {
      std::string gif = renderer_->Render(infos[r].id, texts[c].second);
      std::ofstream(dir + "/" + std::to_string(infos[r].id) + "-" + texts[c].first + ".gif", std::ios::binary) << gif;
      Decoded d = Decode(gif);
      ASSERT_FALSE(d.anim.frames.empty());
      for (int y = 0; y < std::min(cell, d.anim.height); ++y)
        for (int x = 0; x < std::min(cell, d.anim.width); ++x)
          sheet[(r * cell + y) * size_t(cell * cols) + c * cell + x] = d.anim.frames[0][size_t(y) * d.anim.width + x];
    }
  }
  WritePng(dir + "/contact-sheet.png", cell * cols, static_cast<int>(cell * infos.size()), sheet);
}

}  // namespace
}  // namespace placard
