// Rendered placards on disk, named by their content: the same template,
// lines and renderer always give the same name, so several server instances
// can share one directory. Bounded in size, least recently used out first.
#pragma once

#include <array>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "renderer.h"

namespace site {

// Lowercase hex of the SHA-256 of bytes.
std::string Sha256Hex(std::string_view bytes);

class PlacardCache {
 public:
  // renderer is borrowed; renderer_version changes every name when the
  // renderer draws differently.
  PlacardCache(const placard::Renderer& renderer, std::string dir, std::uint64_t max_bytes,
               std::string renderer_version);

  // Makes the directory and takes stock of what it holds; false with a
  // reason when it cannot be used.
  bool Open(std::string& error);

  // The name of the placard's GIF, rendered and stored unless the
  // directory has it already; identical requests at the same time render
  // once. Empty when the renderer gives nothing or the file cannot be
  // written.
  std::string Ensure(int id, const std::array<std::string, 4>& lines);

  // The GIF of a name that Ensure gave, marked as used; nothing when it is
  // gone (evicted or never made).
  std::optional<std::string> Read(const std::string& name);

  // 32 hex digits naming the placard.
  std::string NameOf(int id, const std::array<std::string, 4>& lines) const;

  const std::string& dir() const { return dir_; }

 private:
  std::string PathOf(const std::string& name) const { return dir_ + "/" + name + ".gif"; }
  std::string Produce(const std::string& name, int id, const std::array<std::string, 4>& lines);
  bool Store(const std::string& name, const std::string& bytes);
  void Evict();

  const placard::Renderer& renderer_;
  const std::string dir_;
  const std::uint64_t max_bytes_;
  const std::string version_;

  std::mutex mutex_;
  std::map<std::string, std::shared_future<std::string>> in_flight_;
  // What this instance believes the directory holds; exact after each scan,
  // other instances' additions show at the next one.
  std::uint64_t estimated_bytes_ = 0;
  std::mutex evict_mutex_;
  std::uint64_t temp_counter_ = 0;
};

}  // namespace site
