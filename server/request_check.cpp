#include "request_check.h"

#include <cstdint>

namespace site {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool HasControl(std::string_view s, bool allowLineBreaks) {
  for (unsigned char c : s) {
    if (allowLineBreaks && (c == '\n' || c == '\r' || c == '\t')) continue;
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// The value of key, or null when the form lacks it.
const std::string* Field(const Form& form, std::string_view key) {
  for (const auto& [k, v] : form)
    if (k == key) return &v;
  return nullptr;
}

// A checked text field: valid UTF-8 of at most maxChars characters.
Refusal CheckText(std::string_view name, std::string_view value, std::size_t maxChars,
                  bool allowLineBreaks) {
  const std::string n(name);
  if (!IsValidUtf8(value)) return {400, n + " is not valid UTF-8"};
  if (Utf8Length(value) > maxChars)
    return {400, n + " is longer than " + std::to_string(maxChars) + " characters"};
  if (HasControl(value, allowLineBreaks)) return {400, n + " holds a control character"};
  return {};
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

bool IsDecimal(std::string_view s, std::size_t maxDigits) {
  if (s.empty() || s.size() > maxDigits || s[0] == '0') return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool PercentDecode(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      if (i + 2 >= in.size()) return false;
      const int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return true;
}

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n;
    std::uint32_t cp;
    if (c >= 0xc2 && c <= 0xdf) {
      n = 1;
      cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      n = 2;
      cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (s.size() - i <= n) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10ffff ||
        (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    i += n + 1;
  }
  return true;
}

std::size_t Utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xc0) != 0x80) ++n;
  return n;
}

Refusal ParseForm(std::string_view text, Form& form) {
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    const std::string_view piece = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (piece.empty()) continue;
    const std::size_t eq = piece.find('=');
    std::string key, value;
    if (!PercentDecode(piece.substr(0, eq), key) ||
        (eq != std::string_view::npos && !PercentDecode(piece.substr(eq + 1), value)))
      return {400, "broken percent escape in the form"};
    form.emplace_back(std::move(key), std::move(value));
  }
  return {};
}

std::string_view QueryOf(std::string_view target) {
  const std::size_t q = target.find('?');
  return q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
}

Refusal ReadForm(std::string_view target, std::string_view body, std::string_view content_type,
                 Form& form) {
  const std::string_view query = QueryOf(target);
  if (query.size() > kMaxQueryBytes) return {414, "query longer than 8 KB"};
  if (body.size() > kMaxBodyBytes) return {413, "body longer than 8 KB"};
  if (Refusal r = ParseForm(query, form)) return r;
  if (!body.empty()) {
    if (!content_type.empty() && !StartsWithNoCase(content_type, "application/x-www-form-urlencoded"))
      return {415, "the body must be application/x-www-form-urlencoded"};
    if (Refusal r = ParseForm(body, form)) return r;
  }
  for (std::size_t i = 0; i < form.size(); ++i)
    for (std::size_t k = i + 1; k < form.size(); ++k)
      if (form[i].first == form[k].first) {
        const bool printable = IsValidUtf8(form[i].first) && !HasControl(form[i].first, false);
        return {400, "field " + (printable ? form[i].first : std::string("?")) + " given twice"};
      }
  return {};
}

Refusal ReadRenderJob(const Form& form, RenderJob& job) {
  const std::string* id = Field(form, "id");
  if (!id || id->empty()) return {400, "missing id"};
  if (!IsDecimal(*id, 6)) return {400, "id is not a template number"};
  job.id = std::stoi(*id);
  for (int i = 0; i < 4; ++i) {
    const std::string name = "text" + std::to_string(i + 1);
    const std::string* line = Field(form, name);
    job.lines[i] = line ? *line : std::string();
    if (Refusal r = CheckText(name, job.lines[i], kMaxLineChars, false)) return r;
  }
  return {};
}

Refusal ReadFeedback(const Form& form, Feedback& feedback) {
  const std::string* message = Field(form, "message");
  const std::string* contact = Field(form, "contact");
  feedback.message = message ? *message : std::string();
  feedback.contact = contact ? *contact : std::string();
  if (feedback.message.find_first_not_of(" \t\r\n") == std::string::npos)
    return {400, "the message is empty"};
  if (Refusal r = CheckText("message", feedback.message, kMaxMessageChars, true)) return r;
  return CheckText("contact", feedback.contact, kMaxContactChars, false);
}

std::string PictureNameOfPath(std::string_view path) {
  constexpr std::string_view prefix = "/pic/", suffix = ".gif";
  constexpr std::size_t digits = 32;
  if (path.size() != prefix.size() + digits + suffix.size() || path.substr(0, prefix.size()) != prefix ||
      path.substr(prefix.size() + digits) != suffix)
    return {};
  const std::string_view name = path.substr(prefix.size(), digits);
  for (char c : name)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
  return std::string(name);
}

int PreviewIdOfPath(std::string_view path) {
  constexpr std::string_view prefix = "/preview/", suffix = ".gif";
  if (path.size() <= prefix.size() + suffix.size() || path.substr(0, prefix.size()) != prefix ||
      path.substr(path.size() - suffix.size()) != suffix)
    return 0;
  const std::string_view digits = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
  return IsDecimal(digits, 6) ? std::stoi(std::string(digits)) : 0;
}

}  // namespace site
