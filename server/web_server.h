// kelvane-server's HTTP face: routes each path of the deployment to the
// plain functions that do the work.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "renderer.h"

namespace site {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8080;                 // 0 picks a free port
  std::string cache_dir;
  std::uint64_t cache_max_bytes = 512ull << 20;
  std::string release_dir;         // empty: no release, the built version
  std::string public_url;          // empty: http://host:port
  std::string feedback_file;       // empty: feedback.txt in the cache directory
  std::uint64_t feedback_max_bytes = 16ull << 20;
  int threads = 32;
};

class WebServer {
 public:
  explicit WebServer(const placard::Renderer& renderer);  // borrowed
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Reads the release, renders the previews, opens the cache and binds;
  // false with a one-line reason.
  bool Start(const ServerOptions& options, std::string& error);
  int port() const;
  const std::string& base() const;  // the public address, no trailing "/"
  // Serves until Stop, which any thread may call.
  void Run();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace site
