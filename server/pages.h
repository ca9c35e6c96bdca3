// The text the web side serves: the version page, the catalogue, the
// rendering reply, the feedback pages, and the byte ranges of the download.
// Free of HTTP.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "renderer.h"

namespace site {

// The version the client is built as: what the version page names when no
// release is published.
inline constexpr std::string_view kBuiltVersion = "1.3";

struct Release {
  std::string version{kBuiltVersion};
  std::string notes;                          // paragraphs joined by "</p><p>"
  std::shared_ptr<const std::string> client;  // kelvane.exe; null without a release
};

// Reads dir/kelvane.exe and dir/release.txt (first line the version, the
// other lines the notes, one paragraph each). False with a one-line reason
// when a file is missing or a value could not stand between the page's
// markers.
bool LoadRelease(const std::string& dir, Release& release, std::string& error);

// The version page (UTF-8 HTML) with its marked values; base is the public
// address without a trailing "/". A signature adds its own marked value.
std::string VersionPage(const Release& release, std::string_view base,
                        const std::optional<std::string>& signature = std::nullopt);

// The catalogue in GBK with CR LF, one template a line. False with a reason
// when a title cannot be written in GBK or would break the line format.
bool CatalogueText(const std::vector<placard::TemplateInfo>& templates, std::string_view base,
                   std::string& gbk, std::string& error);

// The rendering service's reply for a picture name and template id.
std::string RenderReply(std::string_view name, int id);

// The feedback form (UTF-8 HTML); notice, when given, is shown above it.
std::string FeedbackPage(std::string_view notice = {});
std::string FeedbackThanksPage();

// A "Range" header applied to a file of size bytes: 200 for the whole file
// (no header, or one this server does not split: several ranges), 206 with
// offset, length and Content-Range, or 416 with Content-Range "bytes */size".
struct RangePlan {
  int status = 200;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::string content_range;
};
RangePlan PlanRange(std::string_view range_header, std::uint64_t size);

}  // namespace site
