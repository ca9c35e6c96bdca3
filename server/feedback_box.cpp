#include "feedback_box.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace site {
namespace {

void AppendEscaped(std::string& out, const std::string& value) {
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
}

}  // namespace

std::string FeedbackRecord(const Feedback& feedback, std::time_t when) {
  struct tm utc;
  gmtime_r(&when, &utc);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string line = stamp;
  line += '\t';
  AppendEscaped(line, feedback.contact);
  line += '\t';
  AppendEscaped(line, feedback.message);
  line += '\n';
  return line;
}

FeedbackBox::Outcome FeedbackBox::Store(const Feedback& feedback, std::time_t when) {
  const std::string line = FeedbackRecord(feedback, when);
  std::lock_guard<std::mutex> lock(mutex_);
  const int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Outcome::kFailed;
  Outcome outcome = Outcome::kFailed;
  // Other instances may append to the same file.
  if (flock(fd, LOCK_EX) == 0) {
    struct stat st;
    if (fstat(fd, &st) == 0) {
      if (static_cast<std::uint64_t>(st.st_size) + line.size() > max_bytes_) {
        outcome = Outcome::kFull;
      } else {
        ssize_t n;
        do n = write(fd, line.data(), line.size());
        while (n < 0 && errno == EINTR);
        if (n == static_cast<ssize_t>(line.size())) {
          outcome = Outcome::kStored;
        } else if (n > 0) {
          // Never leave half a record behind.
          [[maybe_unused]] const int undone = ftruncate(fd, st.st_size);
        }
      }
    }
  }
  close(fd);
  return outcome;
}

}  // namespace site
