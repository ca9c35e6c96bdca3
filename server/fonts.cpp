#include "fonts.h"

#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace placard {
namespace {

std::vector<char32_t> DecodeGb2312Rows(int first_row, int last_row) {
  std::vector<char32_t> out;
  iconv_t cd = iconv_open("UTF-32LE", "GB2312");
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  for (int row = first_row; row <= last_row; ++row) {
    for (int cell = 0xA1; cell <= 0xFE; ++cell) {
      char in[2] = {static_cast<char>(row), static_cast<char>(cell)};
      unsigned char u[4] = {};
      char* ip = in;
      char* op = reinterpret_cast<char*>(u);
      size_t il = 2, ol = 4;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // Unassigned slots fail to convert and are left out.
      if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || ol != 0) continue;
      out.push_back(u[0] | (u[1] << 8) | (u[2] << 16) | (char32_t(u[3]) << 24));
    }
  }
  iconv_close(cd);
  return out;
}

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  out = s.str();
  return static_cast<bool>(f);
}

bool FontFileName(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
  return ext == ".ttf" || ext == ".ttc" || ext == ".otf" || ext == ".otc";
}

}  // namespace

std::vector<char32_t> Gb2312Hanzi() { return DecodeGb2312Rows(0xB0, 0xF7); }

std::vector<char32_t> FullWidthPunctuation() {
  std::vector<char32_t> a = DecodeGb2312Rows(0xA1, 0xA1), b = DecodeGb2312Rows(0xA3, 0xA3);
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> FontDirs(const std::string& data_dir) {
  return {data_dir + "/fonts", "/usr/share/fonts", "/usr/local/share/fonts"};
}

std::vector<FontChoice> RankFonts(const std::vector<std::string>& dirs) {
  std::vector<char32_t> wanted = Gb2312Hanzi();
  for (char32_t c : FullWidthPunctuation()) wanted.push_back(c);
  for (char32_t c = 0x20; c < 0x7F; ++c) wanted.push_back(c);

  struct Ranked {
    FontChoice choice;
    bool styled;
  };
  std::vector<Ranked> found;
  FT_Library raw = nullptr;
  if (FT_Init_FreeType(&raw) != 0) return {};
  FtLibrary library(raw);
  std::vector<std::string> files;
  for (const std::string& dir : dirs) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) continue;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec) && FontFileName(it->path())) files.push_back(it->path().string());
  }
  for (const std::string& path : files) {
    for (long index = 0, count = 1; index < count; ++index) {
      FT_Face face = nullptr;
      if (FT_New_Face(library.get(), path.c_str(), index, &face) != 0) break;
      FtFace owner(face);
      count = face->num_faces;
      if (!FT_IS_SCALABLE(face)) continue;
      int covered = 0;
      for (char32_t c : wanted) covered += FT_Get_Char_Index(face, c) != 0;
      found.push_back({{path, static_cast<int>(index), covered}, face->style_flags != 0});
    }
  }
  std::sort(found.begin(), found.end(), [](const Ranked& a, const Ranked& b) {
    if (a.choice.covered != b.choice.covered) return a.choice.covered > b.choice.covered;
    if (a.styled != b.styled) return !a.styled;
    if (a.choice.path != b.choice.path) return a.choice.path < b.choice.path;
    return a.choice.index < b.choice.index;
  });
  std::vector<FontChoice> out;
  for (const Ranked& r : found) out.push_back(r.choice);
  return out;
}

std::unique_ptr<Fonts> Fonts::Load(const std::vector<std::string>& dirs, std::string& error) {
  std::vector<FontChoice> ranked = RankFonts(dirs);
  if (ranked.empty() || ranked.front().covered == 0) {
    error = "no usable font file found";
    return nullptr;
  }
  auto fonts = std::make_unique<Fonts>();
  std::set<std::string> used_files;
  for (const FontChoice& choice : ranked) {
    if (fonts->faces_.size() == 3) break;
    if (used_files.count(choice.path) || choice.covered == 0) continue;
    auto data = std::make_shared<std::string>();
    if (!ReadFile(choice.path, *data)) continue;
    Face face;
    face.choice = choice;
    face.data = data;
    HbBlob blob(hb_blob_create(data->data(), static_cast<unsigned>(data->size()), HB_MEMORY_MODE_READONLY,
                               nullptr, nullptr));
    face.hb_face.reset(hb_face_create(blob.get(), static_cast<unsigned>(choice.index)));
    face.upem = hb_face_get_upem(face.hb_face.get());
    face.hb_font.reset(hb_font_create(face.hb_face.get()));
    hb_font_extents_t extents{};
    if (hb_font_get_h_extents(face.hb_font.get(), &extents) && extents.ascender > 0) {
      face.ascent = double(extents.ascender) / face.upem;
      face.descent = -double(extents.descender) / face.upem;
    }
    hb_font_make_immutable(face.hb_font.get());
    used_files.insert(choice.path);
    fonts->faces_.push_back(std::move(face));
  }
  if (fonts->faces_.empty()) {
    error = "cannot read font " + ranked.front().path;
    return nullptr;
  }
  // Proves FreeType can open every face before the first request does.
  std::unique_ptr<Raster> first = fonts->MakeRaster();
  if (!first) {
    error = "FreeType cannot open " + fonts->faces_.front().choice.path;
    return nullptr;
  }
  fonts->pool_.push_back(std::move(first));
  return fonts;
}

int Fonts::FaceFor(char32_t c, unsigned* glyph) const {
  for (size_t i = 0; i < faces_.size(); ++i) {
    hb_codepoint_t g = 0;
    if (hb_font_get_nominal_glyph(faces_[i].hb_font.get(), c, &g) && g != 0) {
      if (glyph) *glyph = g;
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::unique_ptr<Fonts::Raster> Fonts::MakeRaster() const {
  auto raster = std::make_unique<Raster>();
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  raster->library.reset(library);
  for (const Face& f : faces_) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(f.data->data()),
                           static_cast<FT_Long>(f.data->size()), f.choice.index, &face) != 0)
      return nullptr;
    raster->faces.emplace_back(face);
  }
  return raster;
}

Fonts::Lease Fonts::Borrow() const {
  {
    std::lock_guard<std::mutex> lock(pool_mutex_);
    if (!pool_.empty()) {
      std::unique_ptr<Raster> r = std::move(pool_.back());
      pool_.pop_back();
      return Lease(*this, std::move(r));
    }
  }
  return Lease(*this, MakeRaster());
}

Fonts::Lease::~Lease() {
  if (!raster_) return;
  std::lock_guard<std::mutex> lock(fonts_->pool_mutex_);
  fonts_->pool_.push_back(std::move(raster_));
}

}  // namespace placard
