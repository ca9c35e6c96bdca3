// The placard renderer as the HTTP side sees it: templates in, GIF bytes
// out. Free of HTTP and sockets.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace placard {

struct TemplateInfo {
  int id = 0;          // 1, 2, …: the catalogue's picture id
  std::string title;   // UTF-8, for instance "熊猫举牌"
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Loads every template under data_dir and the best-covering CJK font;
  // null with a one-line reason in error when something is missing.
  static std::unique_ptr<Renderer> Open(const std::string& data_dir, std::string& error);

  virtual const std::vector<TemplateInfo>& Templates() const = 0;
  // The placard of template id with four UTF-8 lines (each already checked
  // by the caller: valid UTF-8, at most 64 characters), as GIF bytes; empty
  // for an unknown id. Safe to call from several threads at once.
  virtual std::string Render(int id, const std::array<std::string, 4>& lines) const = 0;
  // The template's sample placard shown as its preview.
  virtual std::string Sample(int id) const = 0;
};

}  // namespace placard
