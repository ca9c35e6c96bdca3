// The renderer behind renderer.h, with what its tests look into.
#pragma once

#include "fonts.h"
#include "layout.h"
#include "renderer.h"
#include "template_data.h"

namespace placard {

// Pixel where the lettering meets the sign: its sign-space point, 8
// fractional bits, already shifted to texel centres.
struct SignSample {
  uint32_t offset;
  int32_t u, v;
};

struct PreparedFrame {
  std::vector<uint32_t> colours;  // the frame's own colours, then the ink ramp
  std::vector<uint8_t> pixels;
  size_t ramp = 0;                // first slot of the ramp
  uint32_t sign = 0;              // the sign's colour in this frame
  std::vector<SignSample> samples;
  int delay_cs = 0;
};

struct PreparedTemplate {
  TemplateInfo info;
  Description description;
  int width = 0, height = 0;
  int sign_width = 0, sign_height = 0;  // the flat sign the text is laid out on
  Box area;                             // where text may go on it
  std::vector<PreparedFrame> frames;
  std::string sample;
};

constexpr int kRampLevels = 32;

class PlacardRenderer : public Renderer {
 public:
  static std::unique_ptr<PlacardRenderer> Load(const std::string& data_dir,
                                               const std::vector<std::string>& font_dirs, std::string& error);

  const std::vector<TemplateInfo>& Templates() const override { return infos_; }
  std::string Render(int id, const std::array<std::string, 4>& lines) const override;
  std::string Sample(int id) const override;

  const PreparedTemplate* Find(int id) const;
  const Fonts& fonts() const { return *fonts_; }
  // The frames' index buffers with the lettering drawn in, and its layout.
  std::vector<std::vector<uint8_t>> Draw(const PreparedTemplate& t, const std::array<std::string, 4>& lines,
                                         Layout* layout = nullptr, Coverage* coverage = nullptr) const;

 private:
  std::unique_ptr<Fonts> fonts_;
  std::vector<PreparedTemplate> templates_;
  std::vector<TemplateInfo> infos_;
};

}  // namespace placard
