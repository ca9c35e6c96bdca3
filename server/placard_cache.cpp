#include "placard_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace site {
namespace {

constexpr std::size_t kNameDigits = 32;
// Temporary files older than this belong to an instance that died mid-write.
constexpr time_t kStaleTempSeconds = 600;

struct CloseDir {
  void operator()(DIR* d) const { closedir(d); }
};
using DirOwner = std::unique_ptr<DIR, CloseDir>;

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// Use is recorded in the modification time, from the fine-grained clock
// (the file system's own stamps are coarse, so close uses would tie).
struct timespec* UsedNow(struct timespec (&times)[2]) {
  times[0].tv_nsec = UTIME_OMIT;
  clock_gettime(CLOCK_REALTIME, &times[1]);
  return times;
}

bool MarkUsed(const std::string& path) {
  struct timespec times[2];
  return utimensat(AT_FDCWD, path.c_str(), UsedNow(times), 0) == 0;
}

bool MarkUsed(int fd) {
  struct timespec times[2];
  return futimens(fd, UsedNow(times)) == 0;
}

bool IsHexName(const char* name) {
  for (std::size_t i = 0; i < kNameDigits; ++i)
    if (!name[i] || !std::strchr("0123456789abcdef", name[i])) return false;
  return true;
}

bool IsPlacardFile(const char* name) {
  return IsHexName(name) && std::strcmp(name + kNameDigits, ".gif") == 0;
}

// "." name "." pid "." serial ".tmp", as Store writes them.
bool IsTempFile(const char* name) {
  const std::size_t n = std::strlen(name);
  return name[0] == '.' && IsHexName(name + 1) && name[kNameDigits + 1] == '.' && n > 4 &&
         std::strcmp(name + n - 4, ".tmp") == 0;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

PlacardCache::PlacardCache(const placard::Renderer& renderer, std::string dir,
                           std::uint64_t max_bytes, std::string renderer_version)
    : renderer_(renderer), dir_(std::move(dir)), max_bytes_(max_bytes),
      version_(std::move(renderer_version)) {}

bool PlacardCache::Open(std::string& error) {
  // Every missing parent too, as "mkdir -p" would.
  for (std::size_t slash = dir_.find('/', 1);; slash = dir_.find('/', slash + 1)) {
    const std::string part = dir_.substr(0, slash);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      error = "cannot make the cache directory " + part + ": " + std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  if (access(dir_.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write in the cache directory " + dir_ + ": " + std::strerror(errno);
    return false;
  }
  Evict();  // takes stock, and trims a directory left over the bound
  return true;
}

std::string PlacardCache::NameOf(int id, const std::array<std::string, 4>& lines) const {
  // Every part is preceded by its length, so no two jobs share a key.
  std::string key = "placard-cache-1\n" + std::to_string(version_.size()) + ":" + version_ +
                    "\n" + std::to_string(id);
  for (const auto& line : lines) key += "\n" + std::to_string(line.size()) + ":" + line;
  return Sha256Hex(key).substr(0, kNameDigits);
}

std::string PlacardCache::Ensure(int id, const std::array<std::string, 4>& lines) {
  const std::string name = NameOf(id, lines);
  if (MarkUsed(PathOf(name))) return name;

  std::promise<std::string> promise;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = in_flight_.find(name);
    if (it != in_flight_.end()) {
      std::shared_future<std::string> pending = it->second;
      lock.unlock();
      return pending.get();
    }
    in_flight_.emplace(name, promise.get_future().share());
  }
  std::string result;
  try {
    result = Produce(name, id, lines);
  } catch (...) {
    result.clear();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    in_flight_.erase(name);
  }
  promise.set_value(result);
  return result;
}

std::string PlacardCache::Produce(const std::string& name, int id,
                                  const std::array<std::string, 4>& lines) {
  // Another request, or another instance, may have finished it meanwhile.
  if (MarkUsed(PathOf(name))) return name;
  const std::string gif = renderer_.Render(id, lines);
  if (gif.empty() || !Store(name, gif)) return {};
  bool over;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    estimated_bytes_ += gif.size();
    over = estimated_bytes_ > max_bytes_;
  }
  if (over) Evict();
  return name;
}

bool PlacardCache::Store(const std::string& name, const std::string& bytes) {
  std::uint64_t serial;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    serial = ++temp_counter_;
  }
  // A name of its own per instance and write: the rename is what publishes.
  const std::string temp = dir_ + "/." + name + "." + std::to_string(getpid()) + "." +
                           std::to_string(serial) + ".tmp";
  {
    Fd fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.fd < 0) return false;
    if (!WriteAll(fd.fd, bytes) || !MarkUsed(fd.fd)) {
      unlink(temp.c_str());
      return false;
    }
  }
  if (rename(temp.c_str(), PathOf(name).c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

std::optional<std::string> PlacardCache::Read(const std::string& name) {
  Fd fd(open(PathOf(name).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.fd < 0) return std::nullopt;
  struct stat st;
  if (fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = read(fd.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  MarkUsed(fd.fd);
  return bytes;
}

void PlacardCache::Evict() {
  // One scan at a time; a request that finds one running goes on.
  std::unique_lock<std::mutex> scanning(evict_mutex_, std::try_to_lock);
  if (!scanning.owns_lock()) return;

  struct Entry {
    struct timespec used;
    std::uint64_t size;
    std::string path;
  };
  std::vector<Entry> entries;
  std::uint64_t total = 0;
  const time_t now = time(nullptr);
  {
    DirOwner d(opendir(dir_.c_str()));
    if (!d) return;
    while (const dirent* e = readdir(d.get())) {
      const bool placard = IsPlacardFile(e->d_name);
      if (!placard && !IsTempFile(e->d_name)) continue;
      const std::string path = dir_ + "/" + e->d_name;
      struct stat st;
      if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (!placard) {
        if (now - st.st_mtime > kStaleTempSeconds) unlink(path.c_str());
        continue;
      }
      // What the file takes on disk, not its length: the bound is on the disk.
      const auto used = static_cast<std::uint64_t>(st.st_blocks) * 512;
      entries.push_back({st.st_mtim, used, path});
      total += used;
    }
  }
  if (total > max_bytes_) {
    // Down to nine tenths, so that the next scan is some writes away.
    const std::uint64_t goal = max_bytes_ / 10 * 9;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec
                                            : a.used.tv_nsec < b.used.tv_nsec;
    });
    for (const Entry& e : entries) {
      if (total <= goal) break;
      if (unlink(e.path.c_str()) == 0 || errno == ENOENT) total -= e.size;
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  estimated_bytes_ = total;
}

}  // namespace site
