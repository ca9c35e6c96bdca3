#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "gif_writer.h"
#include "renderer_impl.h"

namespace placard {
namespace {

bool ReadFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  out = s.str();
  return true;
}

uint32_t Mix(uint32_t from, uint32_t to, int alpha /* 0..255 */) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int a = (from >> shift) & 255, b = (to >> shift) & 255;
    out |= uint32_t(a + ((b - a) * alpha + 127) / 255) << shift;
  }
  return out;
}

// Maps the unit square onto the quadrilateral (corners in order) and back.
struct Homography {
  double m[9];  // row-major, square → quad
  double inv[9];

  explicit Homography(const Quad& q) {
    double dx1 = q.x[1] - q.x[2], dx2 = q.x[3] - q.x[2], dx3 = q.x[0] - q.x[1] + q.x[2] - q.x[3];
    double dy1 = q.y[1] - q.y[2], dy2 = q.y[3] - q.y[2], dy3 = q.y[0] - q.y[1] + q.y[2] - q.y[3];
    double g = 0, h = 0;
    double den = dx1 * dy2 - dx2 * dy1;
    if (den != 0) {
      g = (dx3 * dy2 - dx2 * dy3) / den;
      h = (dx1 * dy3 - dx3 * dy1) / den;
    }
    double a = q.x[1] - q.x[0] + g * q.x[1], b = q.x[3] - q.x[0] + h * q.x[3];
    double d = q.y[1] - q.y[0] + g * q.y[1], e = q.y[3] - q.y[0] + h * q.y[3];
    double set[9] = {a, b, q.x[0], d, e, q.y[0], g, h, 1};
    std::copy(set, set + 9, m);
    // Adjugate: the inverse up to a scale, which the division removes.
    inv[0] = m[4] * m[8] - m[5] * m[7];
    inv[1] = m[2] * m[7] - m[1] * m[8];
    inv[2] = m[1] * m[5] - m[2] * m[4];
    inv[3] = m[5] * m[6] - m[3] * m[8];
    inv[4] = m[0] * m[8] - m[2] * m[6];
    inv[5] = m[2] * m[3] - m[0] * m[5];
    inv[6] = m[3] * m[7] - m[4] * m[6];
    inv[7] = m[1] * m[6] - m[0] * m[7];
    inv[8] = m[0] * m[4] - m[1] * m[3];
  }
  // Canvas point → unit square; false where the projection folds.
  bool Back(double x, double y, double& u, double& v) const {
    double w = inv[6] * x + inv[7] * y + inv[8];
    if (w == 0) return false;
    u = (inv[0] * x + inv[1] * y + inv[2]) / w;
    v = (inv[3] * x + inv[4] * y + inv[5]) / w;
    return true;
  }
};

double Distance(const Quad& q, int a, int b) { return std::hypot(q.x[a] - q.x[b], q.y[a] - q.y[b]); }

bool Prepare(PreparedTemplate& t, const Animation& anim, std::string& error) {
  const Description& d = t.description;
  if (anim.frames.size() != d.frames.size()) {
    error = "frame count differs from the GIF";
    return false;
  }
  t.width = anim.width;
  t.height = anim.height;
  double sw = 0, sh = 0;
  for (const FrameDescription& f : d.frames) {
    for (int i = 0; i < 4; ++i)
      if (f.quad.x[i] < 0 || f.quad.y[i] < 0 || f.quad.x[i] > t.width || f.quad.y[i] > t.height) {
        error = "sign outside the picture";
        return false;
      }
    sw = std::max({sw, Distance(f.quad, 0, 1), Distance(f.quad, 3, 2)});
    sh = std::max({sh, Distance(f.quad, 0, 3), Distance(f.quad, 1, 2)});
  }
  t.sign_width = static_cast<int>(std::ceil(sw));
  t.sign_height = static_cast<int>(std::ceil(sh));
  double pad_x = std::max(5.0, 0.06 * sw), pad_y = std::max(4.0, 0.07 * sh);
  t.area = Box{pad_x, pad_y, sw - pad_x, sh - pad_y};

  for (size_t n = 0; n < anim.frames.size(); ++n) {
    const std::vector<uint32_t>& rgb = anim.frames[n];
    PreparedFrame f;
    f.delay_cs = d.frames[n].delay_cs;
    std::unordered_map<uint32_t, uint8_t> slot;
    f.pixels.resize(rgb.size());
    for (size_t p = 0; p < rgb.size(); ++p) {
      auto it = slot.find(rgb[p]);
      if (it == slot.end()) {
        if (f.colours.size() >= 255 - kRampLevels) {
          error = "frame " + std::to_string(n + 1) + " has more than " + std::to_string(255 - kRampLevels) + " colours";
          return false;
        }
        it = slot.emplace(rgb[p], static_cast<uint8_t>(f.colours.size())).first;
        f.colours.push_back(rgb[p]);
      }
      f.pixels[p] = it->second;
    }
    // Every canvas pixel whose centre lies on the sign's text area.
    Homography hg(d.frames[n].quad);
    const Quad& q = d.frames[n].quad;
    int x0 = static_cast<int>(std::floor(*std::min_element(q.x, q.x + 4)));
    int x1 = static_cast<int>(std::ceil(*std::max_element(q.x, q.x + 4)));
    int y0 = static_cast<int>(std::floor(*std::min_element(q.y, q.y + 4)));
    int y1 = static_cast<int>(std::ceil(*std::max_element(q.y, q.y + 4)));
    std::map<uint32_t, int> under;
    for (int y = std::max(0, y0); y < std::min(t.height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(t.width, x1); ++x) {
        double u, v;
        if (!hg.Back(x + 0.5, y + 0.5, u, v)) continue;
        double su = u * t.sign_width, sv = v * t.sign_height;
        if (su < t.area.x0 - 2 || su > t.area.x1 + 2 || sv < t.area.y0 - 2 || sv > t.area.y1 + 2) continue;
        uint32_t offset = static_cast<uint32_t>(y) * t.width + x;
        f.samples.push_back({offset, static_cast<int32_t>(std::lround((su - 0.5) * 256)),
                             static_cast<int32_t>(std::lround((sv - 0.5) * 256))});
        ++under[rgb[offset]];
      }
    if (under.empty()) {
      error = "sign too small in frame " + std::to_string(n + 1);
      return false;
    }
    f.sign = std::max_element(under.begin(), under.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    f.ramp = f.colours.size();
    for (int k = 1; k <= kRampLevels; ++k) f.colours.push_back(Mix(f.sign, d.ink, k * 255 / kRampLevels));
    t.frames.push_back(std::move(f));
  }
  return true;
}

uint8_t Nearest(const std::vector<uint32_t>& colours, uint32_t c) {
  int best = 0;
  long best_d = -1;
  for (size_t i = 0; i < colours.size(); ++i) {
    long d = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      long e = long((colours[i] >> shift) & 255) - long((c >> shift) & 255);
      d += e * e;
    }
    if (best_d < 0 || d < best_d) best_d = d, best = static_cast<int>(i);
  }
  return static_cast<uint8_t>(best);
}

const std::array<std::string, 4> SampleLines(const std::string& title) {
  return {"你好呀！", title, "Have a nice day", ""};
}

}  // namespace

std::unique_ptr<Renderer> Renderer::Open(const std::string& data_dir, std::string& error) {
  return PlacardRenderer::Load(data_dir, FontDirs(data_dir), error);
}

std::unique_ptr<PlacardRenderer> PlacardRenderer::Load(const std::string& data_dir,
                                                       const std::vector<std::string>& font_dirs,
                                                       std::string& error) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(data_dir) / "templates";
  std::vector<fs::path> found;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".txt") found.push_back(it->path());
  if (found.empty()) {
    error = "no templates in " + dir.string();
    return nullptr;
  }
  std::sort(found.begin(), found.end());
  auto r = std::make_unique<PlacardRenderer>();
  r->fonts_ = Fonts::Load(font_dirs, error);
  if (!r->fonts_) return nullptr;
  for (const fs::path& txt : found) {
    std::string stem = txt.stem().string(), text, gif;
    if (stem.empty() || stem.size() > 6 || stem.find_first_not_of("0123456789") != std::string::npos) {
      error = "template " + txt.filename().string() + ": name is not a number";
      return nullptr;
    }
    PreparedTemplate t;
    t.info.id = std::stoi(stem);
    Animation anim;
    std::string why;
    fs::path gif_path = txt;
    gif_path.replace_extension(".gif");
    if (!ReadFile(txt, text) || !ParseDescription(text, t.description, why) || !ReadFile(gif_path, gif) ||
        !DecodeGif(gif, anim, why) || !Prepare(t, anim, why)) {
      error = "template " + stem + ": " + (why.empty() ? "cannot read " + gif_path.filename().string() : why);
      return nullptr;
    }
    t.info.title = t.description.title;
    r->templates_.push_back(std::move(t));
  }
  for (PreparedTemplate& t : r->templates_) {
    r->infos_.push_back(t.info);
    t.sample = r->Render(t.info.id, SampleLines(t.info.title));
    if (t.sample.empty()) {
      error = "template " + std::to_string(t.info.id) + ": cannot render its sample";
      return nullptr;
    }
  }
  return r;
}

const PreparedTemplate* PlacardRenderer::Find(int id) const {
  for (const PreparedTemplate& t : templates_)
    if (t.info.id == id) return &t;
  return nullptr;
}

std::vector<std::vector<uint8_t>> PlacardRenderer::Draw(const PreparedTemplate& t,
                                                        const std::array<std::string, 4>& lines, Layout* layout_out,
                                                        Coverage* coverage_out) const {
  Layout layout = LayOut(*fonts_, lines, t.area);
  Coverage cov;
  {
    Fonts::Lease lease = fonts_->Borrow();
    if (!lease) return {};
    cov = Rasterize(*lease, layout, t.sign_width, t.sign_height);
  }
  const uint32_t ink = t.description.ink;
  std::vector<std::vector<uint8_t>> out;
  for (const PreparedFrame& f : t.frames) {
    std::vector<uint8_t> pixels = f.pixels;
    if (layout.pixel_size > 0) {
      auto at = [&](int x, int y) -> int {
        return x < 0 || y < 0 || x >= cov.width || y >= cov.height ? 0 : cov.alpha[size_t(y) * cov.width + x];
      };
      for (const SignSample& s : f.samples) {
        int x = s.u >> 8, y = s.v >> 8, fx = s.u & 255, fy = s.v & 255;
        int a = (at(x, y) * (256 - fx) * (256 - fy) + at(x + 1, y) * fx * (256 - fy) +
                 at(x, y + 1) * (256 - fx) * fy + at(x + 1, y + 1) * fx * fy) >> 16;
        if (a == 0) continue;
        uint8_t& p = pixels[s.offset];
        uint32_t under = f.colours[p];
        if (under == f.sign) {
          int level = (a * kRampLevels + 127) / 255;
          if (level > 0) p = static_cast<uint8_t>(f.ramp + level - 1);
        } else {
          p = Nearest(f.colours, Mix(under, ink, a));
        }
      }
    }
    out.push_back(std::move(pixels));
  }
  if (layout_out) *layout_out = std::move(layout);
  if (coverage_out) *coverage_out = std::move(cov);
  return out;
}

std::string PlacardRenderer::Render(int id, const std::array<std::string, 4>& lines) const {
  const PreparedTemplate* t = Find(id);
  if (!t) return {};
  std::vector<std::vector<uint8_t>> pixels = Draw(*t, lines);
  if (pixels.size() != t->frames.size()) return {};
  std::vector<GifFrame> frames;
  for (size_t i = 0; i < pixels.size(); ++i) frames.push_back({&t->frames[i].colours, &pixels[i], t->frames[i].delay_cs});
  return EncodeGif(t->width, t->height, frames);
}

std::string PlacardRenderer::Sample(int id) const {
  const PreparedTemplate* t = Find(id);
  return t ? t->sample : std::string();
}

}  // namespace placard
