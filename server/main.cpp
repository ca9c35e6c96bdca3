// kelvane-server: the deployment's web side. See README.md for the switches.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "renderer.h"
#include "web_server.h"

namespace {

const char kUsage[] =
    "usage: kelvane-server [--host H] [--port P] [--data-dir D] [--cache-dir D]\n"
    "                      [--cache-max-mb N] [--release DIR] [--public-url URL]\n"
    "                      [--feedback-file F] [--threads N] [--port-file F] [--lifetime S]\n";

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ParseCount(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

std::string DefaultCacheDir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/kelvane-server";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::string(home) + "/.cache/kelvane-server";
  return "/tmp/kelvane-server-cache";
}

int Fail(const std::string& reason) {
  std::fprintf(stderr, "kelvane-server: %s\n", reason.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  site::ServerOptions options;
  std::string data_dir, port_file;
  long long lifetime = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= argc) return Fail("missing value after " + flag + "\n" + kUsage);
    const char* value = argv[++i];
    long long n = 0;
    if (flag == "--host") {
      options.host = value;
    } else if (flag == "--port") {
      if (!ParseCount(value, 0, 65535, n)) return Fail("--port wants 0 to 65535");
      options.port = static_cast<int>(n);
    } else if (flag == "--data-dir") {
      data_dir = value;
    } else if (flag == "--cache-dir") {
      options.cache_dir = value;
    } else if (flag == "--cache-max-mb") {
      if (!ParseCount(value, 1, 1 << 24, n)) return Fail("--cache-max-mb wants a positive number");
      options.cache_max_bytes = static_cast<std::uint64_t>(n) << 20;
    } else if (flag == "--release") {
      options.release_dir = value;
    } else if (flag == "--public-url") {
      options.public_url = value;
    } else if (flag == "--feedback-file") {
      options.feedback_file = value;
    } else if (flag == "--threads") {
      if (!ParseCount(value, 1, 1024, n)) return Fail("--threads wants 1 to 1024");
      options.threads = static_cast<int>(n);
    } else if (flag == "--port-file") {
      port_file = value;
    } else if (flag == "--lifetime") {
      if (!ParseCount(value, 0, 1LL << 31, lifetime)) return Fail("--lifetime wants seconds");
    } else {
      return Fail("unknown switch " + flag + "\n" + kUsage);
    }
  }
  if (data_dir.empty()) {
    if (!IsDirectory("server/data"))
      return Fail("no --data-dir given, and ./server/data is not here (start from the repository root)");
    data_dir = "server/data";
  }
  if (options.cache_dir.empty()) options.cache_dir = DefaultCacheDir();

  // Signals are taken by one waiting thread, never by the serving ones.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::string error;
  const auto renderer = placard::Renderer::Open(data_dir, error);
  if (!renderer) return Fail(error);
  site::WebServer server(*renderer);
  if (!server.Start(options, error)) return Fail(error);
  if (!port_file.empty()) {
    // Written whole under another name first: a reader never sees half.
    const std::string temp = port_file + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "w");
    if (!f || std::fprintf(f, "%d\n", server.port()) < 0 || std::fclose(f) != 0 ||
        std::rename(temp.c_str(), port_file.c_str()) != 0)
      return Fail("cannot write " + port_file);
  }
  std::printf("kelvane-server: %s (data %s, cache %s)\n", server.base().c_str(), data_dir.c_str(),
              options.cache_dir.c_str());
  std::fflush(stdout);

  std::atomic<bool> finished{false};
  std::thread stopper([&] {
    struct timespec wait = {static_cast<time_t>(lifetime), 0};
    int got;
    do got = lifetime > 0 ? sigtimedwait(&stops, nullptr, &wait) : sigwaitinfo(&stops, nullptr);
    while (got < 0 && errno == EINTR);
    // A stop that comes before Run listens is lost: repeat it until Run ends.
    while (!finished) {
      server.Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  server.Run();
  finished = true;
  // Run also ends when listening fails; the waiting thread then needs a nudge.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return 0;
}
