#include "signed_release.h"

#include <algorithm>
#include <vector>

#include "update_page.h"

namespace {

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Dotted decimal numbers, each without its leading zeros; nullopt otherwise.
std::optional<std::vector<std::string_view>> VersionNumbers(std::string_view v) {
  std::vector<std::string_view> numbers;
  for (;;) {
    const std::size_t dot = v.find('.');
    std::string_view n = v.substr(0, dot);
    if (n.empty()) return std::nullopt;
    for (char c : n) {
      if (c < '0' || c > '9') return std::nullopt;
    }
    while (n.size() > 1 && n.front() == '0') n.remove_prefix(1);
    numbers.push_back(n);
    if (dot == std::string_view::npos) return numbers;
    v.remove_prefix(dot + 1);
  }
}

// Numbers of any length, compared without overflow.
int CompareNumbers(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

}  // namespace

std::optional<Bytes> DecodeBase64(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    const int v = Base64Value(text[i]);
    if (v < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      out.push_back(static_cast<std::uint8_t>(bits >> 16));
      out.push_back(static_cast<std::uint8_t>(bits >> 8));
      out.push_back(static_cast<std::uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  // The last group: its unused bits must be zero, or two texts would
  // decode to the same bytes.
  if (padding == 2) {
    if (bits & 0xF) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(bits >> 4));
  } else if (padding == 1) {
    if (bits & 0x3) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(bits >> 10));
    out.push_back(static_cast<std::uint8_t>(bits >> 2));
  }
  return out;
}

Text LowerHex(const Bytes& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  Text hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0xF]);
  }
  return hex;
}

std::optional<Bytes> ParsePublicKeyHex(std::string_view hex) {
  if (hex.size() != 128) return std::nullopt;
  Bytes key;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexValue(hex[i]), low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    key.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return key;
}

Text SignedMessage(std::string_view version, std::string_view fileDigestHex) {
  return "kelvane.exe\n" + Text(version) + "\n" + Text(fileDigestHex);
}

std::optional<int> CompareVersions(std::string_view a, std::string_view b) {
  const auto x = VersionNumbers(a), y = VersionNumbers(b);
  if (!x || !y) return std::nullopt;
  for (std::size_t i = 0; i < std::max(x->size(), y->size()); ++i) {
    const std::string_view p = i < x->size() ? (*x)[i] : "0", q = i < y->size() ? (*y)[i] : "0";
    if (const int c = CompareNumbers(p, q)) return c;
  }
  return 0;
}

std::optional<ReleaseClaim> ReadReleaseClaim(std::string_view page) {
  auto value = [page](const char* start) {
    Text s = start, e = "】";
    return RegexBetween(page, s, e);
  };
  const std::optional<Bytes> signature = DecodeBase64(value("签名【"));
  if (!signature || signature->size() != 64) return std::nullopt;
  return ReleaseClaim{GbkToUtf8(value("版本【")), *signature};
}

bool NotADowngrade(std::string_view version, std::string_view builtVersion) {
  const std::optional<int> order = CompareVersions(version, builtVersion);
  return order && *order >= 0;
}
