// Feeds arbitrary bytes to kelvane-server's readers of requests: the form
// of the rendering service and of the feedback page, the picture and
// preview paths, and the byte range of the download. No crash, no read past
// the end, and the properties below for any input.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "pages.h"
#include "request_check.h"

namespace {

bool IsLowerHex(std::string_view s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool HasControl(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

void CheckRefusal(const site::Refusal& r) {
  if (!r) return;
  Check(r.status == 400 || r.status == 413 || r.status == 414 || r.status == 415);
  Check(!r.reason.empty() && r.reason.find('\n') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t fileSize = data[0];
  std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
  // Fields: request target, body, content type.
  const auto [target, body, type] = Fields(all);

  std::string decoded;
  if (site::PercentDecode(target, decoded)) Check(decoded.size() <= target.size());
  if (site::IsValidUtf8(target)) Check(site::Utf8Length(target) <= target.size());

  site::Form form;
  const site::Refusal formRefusal = site::ReadForm(target, body, type, form);
  CheckRefusal(formRefusal);
  if (!formRefusal) {
    site::RenderJob job;
    const site::Refusal r = site::ReadRenderJob(form, job);
    CheckRefusal(r);
    if (!r) {
      Check(job.id >= 1 && job.id <= 999999);
      for (const auto& line : job.lines) {
        Check(site::IsValidUtf8(line));
        Check(site::Utf8Length(line) <= site::kMaxLineChars);
        Check(!HasControl(line));
      }
    }
    site::Feedback note;
    const site::Refusal f = site::ReadFeedback(form, note);
    CheckRefusal(f);
    if (!f) {
      Check(site::IsValidUtf8(note.message) && site::Utf8Length(note.message) <= site::kMaxMessageChars);
      Check(site::Utf8Length(note.contact) <= site::kMaxContactChars && !HasControl(note.contact));
    }
  }

  // Paths: a name or id only for exactly the canonical path.
  const std::string name = site::PictureNameOfPath(target);
  if (!name.empty()) Check(name.size() == 32 && IsLowerHex(name) && target == "/pic/" + name + ".gif");
  const int id = site::PreviewIdOfPath(target);
  Check(id >= 0 && id <= 999999);
  if (id > 0) Check(target == "/preview/" + std::to_string(id) + ".gif");

  // Ranges stay inside the file.
  const site::RangePlan plan = site::PlanRange(body, fileSize);
  Check(plan.status == 200 || plan.status == 206 || plan.status == 416);
  if (plan.status == 200) Check(plan.offset == 0 && plan.length == fileSize && plan.content_range.empty());
  if (plan.status == 206) {
    Check(plan.length >= 1 && plan.offset + plan.length <= fileSize);
    Check(plan.content_range == "bytes " + std::to_string(plan.offset) + "-" +
                                    std::to_string(plan.offset + plan.length - 1) + "/" +
                                    std::to_string(fileSize));
  }
  if (plan.status == 416) Check(plan.content_range == "bytes */" + std::to_string(fileSize));
  return 0;
}
