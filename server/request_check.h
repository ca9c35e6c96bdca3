// What the web side accepts from a request, before any of it reaches the
// renderer, the cache directory or the feedback file. Free of HTTP.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace site {

constexpr std::size_t kMaxQueryBytes = 8192;
constexpr std::size_t kMaxBodyBytes = 8192;
constexpr std::size_t kMaxLineChars = 64;
constexpr std::size_t kMaxMessageChars = 500;
constexpr std::size_t kMaxContactChars = 100;

// A refused request: a 4xx status and a one-line reason. Status 0 accepts.
struct Refusal {
  int status = 0;
  std::string reason;
  explicit operator bool() const { return status != 0; }
};

// One component of a form: "+" is a space, "%XY" the byte 0xXY. False on an
// escape without two hexadecimal digits.
bool PercentDecode(std::string_view in, std::string& out);

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view s);
// Code points of valid UTF-8.
std::size_t Utf8Length(std::string_view s);

using Form = std::vector<std::pair<std::string, std::string>>;

// "a=b&c=d" decoded, appended to form in order. Empty pieces ("a&&b") are
// skipped; a piece without "=" is a key with an empty value.
Refusal ParseForm(std::string_view text, Form& form);

// The query of a request target: what follows the first "?", or empty.
std::string_view QueryOf(std::string_view target);

// The urlencoded fields of a request: the query and, when there is one, the
// body (urlencoded, or refused with 415). A field given twice is refused.
Refusal ReadForm(std::string_view target, std::string_view body, std::string_view content_type,
                 Form& form);

struct RenderJob {
  int id = 0;
  std::array<std::string, 4> lines;
};

// "id" (decimal, 1 to 999999) and "text1" to "text4" (missing ones are
// empty; valid UTF-8 of at most 64 characters, no control characters).
// Other fields ("text5", "rnd") are ignored. Whether the id names a
// template is the caller's question.
Refusal ReadRenderJob(const Form& form, RenderJob& job);

struct Feedback {
  std::string message;
  std::string contact;
};

// "message" (required, at most 500 characters, line breaks and tabs allowed)
// and "contact" (optional, at most 100 characters, one line).
Refusal ReadFeedback(const Form& form, Feedback& feedback);

// The rendered picture named by a "/pic/<name>.gif" path: 32 lowercase hex
// digits, or empty for any other path.
std::string PictureNameOfPath(std::string_view path);
// The template id of a "/preview/<n>.gif" path, or 0.
int PreviewIdOfPath(std::string_view path);

}  // namespace site
