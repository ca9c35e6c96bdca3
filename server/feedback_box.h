// The messages left on the feedback page, appended to one file, one line
// each. Bounded: once full, further messages are refused, none is dropped.
#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

#include "request_check.h"

namespace site {

// One line: UTC time, tab, contact, tab, message; backslash, tab, CR and LF
// inside the values are written as \\, \t, \r and \n.
std::string FeedbackRecord(const Feedback& feedback, std::time_t when);

class FeedbackBox {
 public:
  FeedbackBox(std::string path, std::uint64_t max_bytes) : path_(std::move(path)), max_bytes_(max_bytes) {}

  enum class Outcome { kStored, kFull, kFailed };
  Outcome Store(const Feedback& feedback, std::time_t when);

  const std::string& path() const { return path_; }

 private:
  const std::string path_;
  const std::uint64_t max_bytes_;
  std::mutex mutex_;
};

}  // namespace site
