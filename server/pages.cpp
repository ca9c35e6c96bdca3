#include "pages.h"

#include <iconv.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace site {
namespace {

using IconvOwner = std::unique_ptr<std::remove_pointer_t<iconv_t>, decltype(&iconv_close)>;

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad()) return false;
  bytes = std::move(all).str();
  return true;
}

// A value the updater reads between "【" and "】": it must not hold the end
// marker, or the reader would cut it short.
bool CanBeMarked(std::string_view value) { return value.find("】") == std::string_view::npos; }

bool ToGbk(std::string_view utf8, std::string& gbk) {
  IconvOwner cd(iconv_open("GBK", "UTF-8"), iconv_close);
  if (cd.get() == reinterpret_cast<iconv_t>(-1)) {
    cd.release();
    return false;
  }
  gbk.assign(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* out = gbk.data();
  std::size_t outLeft = gbk.size();
  if (iconv(cd.get(), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) return false;
  gbk.resize(gbk.size() - outLeft);
  return true;
}

std::string HtmlPage(std::string_view title, std::string_view body) {
  std::string page = "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>";
  page += title;
  page += "</title></head>\n<body>\n";
  page += body;
  page += "\n</body></html>\n";
  return page;
}

// Parses a decimal number of at most 18 digits (no overflow).
bool Number(std::string_view s, std::uint64_t& n) {
  if (s.empty() || s.size() > 18) return false;
  n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool LoadRelease(const std::string& dir, Release& release, std::string& error) {
  std::string client, text;
  if (!ReadWholeFile(dir + "/kelvane.exe", client)) {
    error = "cannot read " + dir + "/kelvane.exe";
    return false;
  }
  if (!ReadWholeFile(dir + "/release.txt", text)) {
    error = "cannot read " + dir + "/release.txt";
    return false;
  }
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
  if (lines.empty() || Trim(lines[0]).empty()) {
    error = dir + "/release.txt names no version on its first line";
    return false;
  }
  Release r;
  r.version = std::string(Trim(lines[0]));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (i > 1) r.notes += "</p><p>";
    r.notes += lines[i];
  }
  if (!CanBeMarked(r.version) || !CanBeMarked(r.notes)) {
    error = dir + "/release.txt holds \"】\", which would end its value early";
    return false;
  }
  r.client = std::make_shared<const std::string>(std::move(client));
  release = std::move(r);
  return true;
}

std::string VersionPage(const Release& release, std::string_view base,
                        const std::optional<std::string>& signature) {
  std::string body = "<h1>kelvane 版本信息</h1>\n<p>版本【" + release.version + "】</p>\n<p>下载地址【";
  body += base;
  body += "/download/kelvane.exe】</p>\n<p>更新内容【" + release.notes + "】</p>";
  if (signature) body += "\n<p>签名【" + *signature + "】</p>";
  return HtmlPage("版本信息", body);
}

bool CatalogueText(const std::vector<placard::TemplateInfo>& templates, std::string_view base,
                   std::string& gbk, std::string& error) {
  std::string text;
  for (const auto& t : templates) {
    // The client takes the title as the text before the first "----".
    if ((t.title + "----").find("----") != t.title.size() ||
        t.title.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
      error = "template " + std::to_string(t.id) + "'s title would break the catalogue line";
      return false;
    }
    const std::string n = std::to_string(t.id);
    text += t.title + "----";
    text += base;
    text += "/preview/" + n + ".gif---";
    text += base;
    text += "/gen.php?type=sign&id=" + n + "\r\n";
  }
  if (!ToGbk(text, gbk)) {
    error = "a template title cannot be written in GBK";
    return false;
  }
  return true;
}

std::string RenderReply(std::string_view name, int id) {
  std::string reply = "<status><outputimg>./pic/";
  reply += name;
  reply += ".gif</outputimg><srcimg>./preview/" + std::to_string(id) + ".gif</srcimg></status>";
  return reply;
}

std::string FeedbackPage(std::string_view notice) {
  std::string body = "<h1>留言反馈</h1>\n";
  if (!notice.empty()) {
    body += "<p><strong>";
    body += notice;
    body += "</strong></p>\n";
  }
  body +=
      "<p>使用中遇到问题或有什么建议，请在这里告诉我们。</p>\n"
      "<form method=\"post\" action=\"/lifk.html\" accept-charset=\"utf-8\">\n"
      "<p><label>留言内容（必填，最多500字）：<br>"
      "<textarea name=\"message\" rows=\"8\" cols=\"60\" maxlength=\"500\" required></textarea>"
      "</label></p>\n"
      "<p><label>联系方式（选填，QQ、邮箱或电话）：<br>"
      "<input type=\"text\" name=\"contact\" size=\"40\" maxlength=\"100\"></label></p>\n"
      "<p><button type=\"submit\">提交留言</button></p>\n"
      "</form>";
  return HtmlPage("留言反馈", body);
}

std::string FeedbackThanksPage() {
  return HtmlPage("留言反馈",
                  "<h1>谢谢您的留言！</h1>\n<p>我们已经收到，会尽快查看。</p>\n"
                  "<p><a href=\"/lifk.html\">再写一条留言</a></p>");
}

RangePlan PlanRange(std::string_view header, std::uint64_t size) {
  RangePlan whole;
  whole.length = size;
  header = Trim(header);
  constexpr std::string_view unit = "bytes=";
  if (header.substr(0, unit.size()) != unit) return whole;
  const std::string_view spec = Trim(header.substr(unit.size()));
  const std::size_t dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return whole;
  const std::string_view first = Trim(spec.substr(0, dash)), last = Trim(spec.substr(dash + 1));
  std::uint64_t a = 0, b = 0;
  RangePlan unsatisfiable;
  unsatisfiable.status = 416;
  unsatisfiable.content_range = "bytes */" + std::to_string(size);
  if (first.empty()) {  // the last b bytes
    if (!Number(last, b)) return whole;
    if (b == 0 || size == 0) return unsatisfiable;
    a = b >= size ? 0 : size - b;
    b = size - 1;
  } else {
    if (!Number(first, a) || (!last.empty() && !Number(last, b))) return whole;
    if (last.empty()) b = UINT64_MAX;
    if (b < a) return whole;  // not a valid range: ignored
    if (a >= size) return unsatisfiable;
    if (b >= size) b = size - 1;
  }
  RangePlan plan;
  plan.status = 206;
  plan.offset = a;
  plan.length = b - a + 1;
  plan.content_range = "bytes " + std::to_string(a) + "-" + std::to_string(b) + "/" + std::to_string(size);
  return plan;
}

}  // namespace site
