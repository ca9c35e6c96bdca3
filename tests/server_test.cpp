// kelvane-server: its request checks and pages as plain functions, the
// placard cache on a real directory, and the whole server on 127.0.0.1
// read with the client's and the updater's own parsers.
// Built with a UTF-8 execution charset: literals here are UTF-8, and what
// the client would hold in code page 936 goes through Utf8ToGbk.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "blank_lines.h"
#include "catalogue.h"
#include "feedback_box.h"
#include "pages.h"
#include "picture_request.h"
#include "placard_cache.h"
#include "renderer.h"
#include "request_check.h"
#include "signed_release.h"
#include "signing.h"
#include "text.h"
#include "update_page.h"
#include "web_server.h"

namespace fs = std::filesystem;

namespace {

// Whether rs (r‖s) signs message under the public key X‖Y in hex, checked
// by OpenSSL alone, so that the signer's own code is not its judge.
bool VerifiesWithPublicKey(const std::string& hex, const std::string& message, const Bytes& rs) {
  const auto xy = ParsePublicKeyHex(hex);
  if (!xy || rs.size() != 64) return false;
  unsigned char point[65] = {0x04};
  std::copy(xy->begin(), xy->end(), point + 1);
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>("prime256v1"), 0),
      OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point), OSSL_PARAM_construct_end()};
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> make(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr),
                                                                  EVP_PKEY_CTX_free);
  EVP_PKEY* raw = nullptr;
  if (!make || EVP_PKEY_fromdata_init(make.get()) != 1 ||
      EVP_PKEY_fromdata(make.get(), &raw, EVP_PKEY_PUBLIC_KEY, params) != 1)
    return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(raw, EVP_PKEY_free);
  std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(ECDSA_SIG_new(), ECDSA_SIG_free);
  BIGNUM* r = BN_bin2bn(rs.data(), 32, nullptr);
  BIGNUM* sv = BN_bin2bn(rs.data() + 32, 32, nullptr);
  if (!sig || !r || !sv || !ECDSA_SIG_set0(sig.get(), r, sv)) {
    BN_free(r);
    BN_free(sv);
    return false;
  }
  unsigned char* der = nullptr;
  const int size = i2d_ECDSA_SIG(sig.get(), &der);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  const bool ok = size > 0 && ctx &&
                  EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
                  EVP_DigestVerify(ctx.get(), der, static_cast<std::size_t>(size),
                                   reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  OPENSSL_free(der);
  return ok;
}

// A fresh directory, gone again with the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "server_test.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool IsGif(const std::string& bytes) {
  return bytes.size() > 13 && (bytes.compare(0, 6, "GIF89a") == 0 || bytes.compare(0, 6, "GIF87a") == 0) &&
         bytes.back() == ';';
}

// The real renderer, counting its renders; each render can be made to take
// a while so that identical requests are sure to overlap.
class CountingRenderer : public placard::Renderer {
 public:
  explicit CountingRenderer(std::unique_ptr<placard::Renderer> real) : real_(std::move(real)) {}
  const std::vector<placard::TemplateInfo>& Templates() const override { return real_->Templates(); }
  std::string Render(int id, const std::array<std::string, 4>& lines) const override {
    ++renders;
    if (fail_next.exchange(false)) throw std::runtime_error("renderer failed");
    if (delay_ms) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    return real_->Render(id, lines);
  }
  std::string Sample(int id) const override { return real_->Sample(id); }

  mutable std::atomic<int> renders{0};
  int delay_ms = 0;
  mutable std::atomic<bool> fail_next{false};

 private:
  std::unique_ptr<placard::Renderer> real_;
};

std::unique_ptr<CountingRenderer> OpenRenderer() {
  std::string error;
  auto real = placard::Renderer::Open(KELVANE_DATA_DIR, error);
  EXPECT_TRUE(real) << error;
  return real ? std::make_unique<CountingRenderer>(std::move(real)) : nullptr;
}

// The renderer is opened once: fonts and templates take a while to load.
CountingRenderer& SharedRenderer() {
  static std::unique_ptr<CountingRenderer> renderer = OpenRenderer();
  return *renderer;
}

int FirstTemplate() { return SharedRenderer().Templates().at(0).id; }

// ---------------------------------------------------------------------------
// Request checks

TEST(RequestCheck, PercentDecode) {
  struct {
    const char* in;
    bool ok;
    const char* out;
  } cases[] = {
      {"", true, ""},
      {"abc", true, "abc"},
      {"a+b", true, "a b"},
      {"%E7%94%b2", true, "甲"},
      {"%2B%25", true, "+%"},
      {"%", false, ""},       // escape cut off at the end: must not read past it
      {"%4", false, ""},
      {"a%G1", false, ""},
      {"%%41", false, ""},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(site::PercentDecode(c.in, out), c.ok) << c.in;
    if (c.ok) { EXPECT_EQ(out, c.out) << c.in; }
  }
  std::string nul;
  ASSERT_TRUE(site::PercentDecode("a%00b", nul));
  EXPECT_EQ(nul, std::string("a\0b", 3));
}

TEST(RequestCheck, Utf8) {
  struct {
    std::string s;
    bool valid;
    std::size_t chars;
  } cases[] = {
      {"", true, 0},
      {"abc", true, 3},
      {"熊猫举牌", true, 4},
      {"\xf0\x9f\x98\x80", true, 1},    // outside the BMP
      {"\xc0\xaf", false, 0},           // overlong "/"
      {"\xe0\x80\xaf", false, 0},       // overlong, three bytes
      {"\xed\xa0\x80", false, 0},       // a surrogate
      {"\xf4\x90\x80\x80", false, 0},   // past U+10FFFF
      {"\xe7\x94", false, 0},           // cut short at the end
      {"\xe7\x94" "a", false, 0},
      {"\x80", false, 0},
      {"\xff", false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(site::IsValidUtf8(c.s), c.valid) << testing::PrintToString(c.s);
    if (c.valid) { EXPECT_EQ(site::Utf8Length(c.s), c.chars); }
  }
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The request of the client itself for four lines of code page 936 text.
std::string ClientTarget(const std::string& id, const std::array<std::string, 4>& utf8Lines) {
  const Text lines[4] = {Utf8ToGbk(utf8Lines[0]), Utf8ToGbk(utf8Lines[1]), Utf8ToGbk(utf8Lines[2]),
                         Utf8ToGbk(utf8Lines[3])};
  return PictureRequestAddress("", id, lines);
}

TEST(RequestCheck, RenderJobs) {
  const std::string chinese64 = "%E7%94%B2" + Repeat("%E4%B9%99", 63);
  struct {
    const char* what;
    std::string target;
    std::string body;
    std::string contentType;
    int status;
  } cases[] = {
      {"the client's request", ClientTarget("7", {"甲", "a b", "x/y", "1.5-2"}), "",
       "application/x-www-form-urlencoded", 0},
      {"fields in the body", "/aosbegin.php", "id=7&text1=%E7%94%B2&text2=a+b", "application/x-www-form-urlencoded", 0},
      {"body without a type", "/aosbegin.php?id=7", "text1=x", "", 0},
      {"64 characters of 3 bytes each", "/a?id=1&text1=" + chinese64, "", "", 0},
      {"65 characters", "/a?id=1&text1=" + chinese64 + "a", "", "", 400},
      {"65 ASCII characters", "/a?id=1&text4=" + std::string(65, 'a'), "", "", 400},
      {"no id", "/a?text1=x", "", "", 400},
      {"empty id", "/a?id=&text1=x", "", "", 400},
      {"id not a number", "/a?id=1x", "", "", 400},
      {"id zero", "/a?id=0", "", "", 400},
      {"id with a leading zero", "/a?id=01", "", "", 400},
      {"id of absurd length", "/a?id=" + std::string(40, '9'), "", "", 400},
      {"negative id", "/a?id=-1", "", "", 400},
      {"overlong UTF-8", "/a?id=1&text1=%C0%AF", "", "", 400},
      {"a surrogate", "/a?id=1&text2=%ED%A0%80", "", "", 400},
      {"GBK bytes, not UTF-8", "/a?id=1&text1=%BC%D7", "", "", 400},
      {"NUL in a line", "/a?id=1&text3=a%00b", "", "", 400},
      {"line break in a line", "/a?id=1&text3=a%0Ab", "", "", 400},
      {"broken escape", "/a?id=1&text1=%E7%9", "", "", 400},
      {"broken escape in a key", "/a?id=1&te%xt1=a", "", "", 400},
      {"id twice", "/a?id=1&id=2", "", "", 400},
      {"id in query and body", "/a?id=1", "id=2", "application/x-www-form-urlencoded", 400},
      {"query of 8 KB", "/a?id=1&x=" + std::string(8192 - 7, 'a'), "", "", 0},
      {"body of 8 KB", "/a?id=1", "x=" + std::string(8190, 'a'), "", 0},
      {"query of 8 KB and one byte", "/a?id=1&x=" + std::string(8192 - 6, 'a'), "", "", 414},
      {"body of 8 KB and one byte", "/a?id=1", "x=" + std::string(8191, 'a'), "", 413},
      {"multipart body", "/a?id=1", "--b\r\n", "multipart/form-data; boundary=b", 415},
  };
  for (const auto& c : cases) {
    site::Form form;
    site::RenderJob job;
    site::Refusal r = site::ReadForm(c.target, c.body, c.contentType, form);
    if (!r) r = site::ReadRenderJob(form, job);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.reason;
    if (r) { EXPECT_EQ(r.reason.find('\n'), std::string::npos) << c.what; }
  }

  site::Form form;
  site::RenderJob job;
  ASSERT_FALSE(site::ReadForm(ClientTarget("7", {"甲", "a b", "x/y", "1.5-2"}), "", "", form));
  ASSERT_FALSE(site::ReadRenderJob(form, job));
  EXPECT_EQ(job.id, 7);
  EXPECT_EQ(job.lines, (std::array<std::string, 4>{"甲", "a b", "x/y", "1.5-2"}));
}

TEST(RequestCheck, Feedback) {
  struct {
    const char* what;
    std::string body;
    int status;
  } cases[] = {
      {"message and contact", "message=%E4%BD%A0%E5%A5%BD%0D%0Aline+two&contact=qq+1", 0},
      {"message alone", "message=hi", 0},
      {"no message", "contact=qq", 400},
      {"blank message", "message=+%0A%09", 400},
      {"500 characters", "message=" + Repeat("%E4%BD%A0", 500), 0},
      {"501 characters", "message=" + Repeat("a", 501), 400},
      {"contact of 101 characters", "message=a&contact=" + Repeat("b", 101), 400},
      {"line break in the contact", "message=a&contact=b%0Ac", 400},
      {"NUL in the message", "message=a%00", 400},
      {"invalid UTF-8", "message=%FF", 400},
  };
  for (const auto& c : cases) {
    site::Form form;
    site::Feedback note;
    site::Refusal r = site::ReadForm("/lifk.html", c.body, "application/x-www-form-urlencoded", form);
    if (!r) r = site::ReadFeedback(form, note);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.reason;
  }
}

TEST(RequestCheck, Paths) {
  const std::string hex = "0123456789abcdef0123456789abcdef";
  struct {
    std::string path;
    bool picture;
  } pictures[] = {
      {"/pic/" + hex + ".gif", true},
      {"/pic/" + hex, false},
      {"/pic/" + hex + ".gif.gif", false},
      {"/pic/0123456789ABCDEF0123456789abcdef.gif", false},
      {"/pic/../../etc/passwd", false},
      {"/pic/../" + hex.substr(3) + ".gif", false},  // same length, a way out
      {"/pic/" + hex.substr(1) + "/.gif", false},
      {"/pic/" + hex.substr(1) + std::string(1, '\0') + ".gif", false},
      {"/pic/" + hex + ".gif" + std::string(1, '\0'), false},
      {"/pic//" + hex + ".gif", false},
      {"/pic/", false},
  };
  for (const auto& c : pictures)
    EXPECT_EQ(site::PictureNameOfPath(c.path), c.picture ? hex : "") << testing::PrintToString(c.path);

  struct {
    std::string path;
    int id;
  } previews[] = {
      {"/preview/1.gif", 1},         {"/preview/12.gif", 12},     {"/preview/999999.gif", 999999},
      {"/preview/0.gif", 0},         {"/preview/01.gif", 0},      {"/preview/1234567.gif", 0},
      {"/preview/.gif", 0},          {"/preview/1", 0},           {"/preview/../1.gif", 0},
      {"/preview/1.gif/x.gif", 0},   {"/preview/-1.gif", 0},      {"/preview/99999999999999999999.gif", 0},
  };
  for (const auto& c : previews) EXPECT_EQ(site::PreviewIdOfPath(c.path), c.id) << c.path;
}

TEST(Pages, Ranges) {
  struct {
    const char* header;
    std::uint64_t size;
    int status;
    std::uint64_t offset, length;
    const char* contentRange;
  } cases[] = {
      {"", 100, 200, 0, 100, ""},
      {"bytes=0-0", 100, 206, 0, 1, "bytes 0-0/100"},  // the updater's probe
      {"bytes=0-32", 100, 206, 0, 33, "bytes 0-32/100"},
      {"bytes=33-65", 100, 206, 33, 33, "bytes 33-65/100"},
      {"bytes=66-99", 100, 206, 66, 34, "bytes 66-99/100"},
      {"bytes=66-", 100, 206, 66, 34, "bytes 66-99/100"},
      {"bytes=95-200", 100, 206, 95, 5, "bytes 95-99/100"},  // the end clamped to the file
      {"bytes=-10", 100, 206, 90, 10, "bytes 90-99/100"},
      {"bytes=-1000", 100, 206, 0, 100, "bytes 0-99/100"},
      {"bytes=100-", 100, 416, 0, 0, "bytes */100"},
      {"bytes=100-200", 100, 416, 0, 0, "bytes */100"},
      {"bytes=-0", 100, 416, 0, 0, "bytes */100"},
      {"bytes=0-0", 0, 416, 0, 0, "bytes */0"},  // an empty file has no first byte
      {"bytes=5-2", 100, 200, 0, 100, ""},        // not a range: ignored
      {"bytes=0-1,5-6", 100, 200, 0, 100, ""},    // several ranges: the whole file
      {"items=0-1", 100, 200, 0, 100, ""},
      {"bytes=99999999999999999999-", 100, 200, 0, 100, ""},  // must not overflow
  };
  for (const auto& c : cases) {
    const site::RangePlan plan = site::PlanRange(c.header, c.size);
    EXPECT_EQ(plan.status, c.status) << c.header;
    if (plan.status == 206) {
      EXPECT_EQ(plan.offset, c.offset) << c.header;
      EXPECT_EQ(plan.length, c.length) << c.header;
    }
    if (plan.status == 200) { EXPECT_EQ(plan.length, c.size) << c.header; }
    EXPECT_EQ(plan.content_range, c.contentRange) << c.header;
  }
}

// ---------------------------------------------------------------------------
// Pages, read as the client and the updater read them

// The updater's two edit boxes, back in UTF-8.
std::pair<std::string, std::string> UpdaterReads(const std::string& page) {
  const UpdateInfo info = ReadUpdateInfo(Utf8ToGbk(page));
  return {GbkToUtf8(info.downloadAddress), GbkToUtf8(info.description)};
}

// What the client compares with its own version.
std::string ClientVersion(const std::string& page) {
  return GbkToUtf8(TextBetween(Utf8ToGbk(page), Utf8ToGbk("版本【"), Utf8ToGbk("】")));
}

TEST(Pages, VersionPageWithoutRelease) {
  const std::string page = site::VersionPage(site::Release(), "http://h:1");
  EXPECT_EQ(ClientVersion(page), "1.3");
  const auto [address, description] = UpdaterReads(page);
  EXPECT_EQ(address, "http://h:1/download/kelvane.exe");
  EXPECT_EQ(description, "官方最新版本：1.3\r\n更新内容：");
}

TEST(Pages, Release) {
  TempDir dir;
  WriteFile(dir.path() + "/kelvane.exe", std::string("MZ\0\x01", 4));
  WriteFile(dir.path() + "/release.txt", "1.4\r\n修复了若干问题\r\n新增模板\r\n速度更快\r\n\r\n");
  site::Release release;
  std::string error;
  ASSERT_TRUE(site::LoadRelease(dir.path(), release, error)) << error;
  EXPECT_EQ(*release.client, std::string("MZ\0\x01", 4));

  const std::string page = site::VersionPage(release, "http://h:1", std::string("c2lnbmF0dXJl"));
  EXPECT_EQ(ClientVersion(page), "1.4");
  const auto [address, description] = UpdaterReads(page);
  EXPECT_EQ(address, "http://h:1/download/kelvane.exe");
  EXPECT_EQ(description, "官方最新版本：1.4\r\n更新内容：修复了若干问题\r\n新增模板\r\n速度更快");
  EXPECT_NE(page.find("签名【c2lnbmF0dXJl】"), std::string::npos);

  struct {
    const char* what;
    const char* releaseText;  // null: no release.txt
    bool withClient;
  } bad[] = {
      {"no client file", "1.4\n", false},
      {"no release.txt", nullptr, true},
      {"empty release.txt", "", true},
      {"blank version line", "  \nnotes\n", true},
      {"end marker in the notes", "1.4\n见【说明】\n", true},  // would cut the notes short
      {"end marker in the version", "1.4】\n", true},
  };
  for (const auto& c : bad) {
    TempDir d;
    if (c.withClient) WriteFile(d.path() + "/kelvane.exe", "MZ");
    if (c.releaseText) WriteFile(d.path() + "/release.txt", c.releaseText);
    site::Release r;
    std::string why;
    EXPECT_FALSE(site::LoadRelease(d.path(), r, why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

TEST(Pages, CatalogueAsTheClientReadsIt) {
  const std::vector<placard::TemplateInfo> templates = {{1, "熊猫举牌"}, {2, "a-b---c"}, {12, "元宝举牌"}};
  std::string gbk, error;
  ASSERT_TRUE(site::CatalogueText(templates, "http://h:1", gbk, error)) << error;
  EXPECT_EQ(GbkToUtf8(gbk).substr(0, 12), "熊猫举牌");  // GBK, not UTF-8
  EXPECT_EQ(gbk.substr(gbk.size() - 2), "\r\n");
  EXPECT_EQ(gbk.find('\n') - 1, gbk.find('\r'));

  Text cleaned = gbk;
  RemoveBlankLines(cleaned);
  const std::vector<CatalogueEntry> entries = ParseCatalogue(cleaned);
  ASSERT_EQ(entries.size(), templates.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string n = std::to_string(templates[i].id);
    EXPECT_EQ(GbkToUtf8(entries[i].title), "[" + templates[i].title + "]");
    EXPECT_EQ(entries[i].preview, "http://h:1/preview/" + n + ".gif");
    EXPECT_EQ(PictureIdOf(entries[i].generation), n);
  }

  struct {
    const char* what;
    std::string title;
  } bad[] = {
      {"four hyphens", "a----b"},
      {"a hyphen at the end", "a-"},  // "a-" + "----" has its first "----" one early
      {"a line break", "a\r\nb"},
      {"not in GBK", "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : bad) {
    std::string out, why;
    EXPECT_FALSE(site::CatalogueText({{1, c.title}}, "http://h:1", out, why)) << c.what;
  }
}

TEST(Pages, ReplyAsTheClientReadsIt) {
  EXPECT_EQ(site::RenderReply("0123456789abcdef0123456789abcdef", 3),
            "<status><outputimg>./pic/0123456789abcdef0123456789abcdef.gif</outputimg>"
            "<srcimg>./preview/3.gif</srcimg></status>");
  EXPECT_EQ(PicturePathOf(site::RenderReply("ab", 3)), "/pic/ab.gif");
}

// ---------------------------------------------------------------------------
// Feedback file

TEST(FeedbackBox, RecordsOneLineEachAndRefusesWhenFull) {
  EXPECT_EQ(site::FeedbackRecord({"a\tb\\c\r\nd", "qq"}, 0), "1970-01-01T00:00:00Z\tqq\ta\\tb\\\\c\\r\\nd\n");

  TempDir dir;
  const std::string path = dir.path() + "/feedback.txt";
  const std::string first = site::FeedbackRecord({"第一条", ""}, 1);
  site::FeedbackBox box(path, first.size() * 2 + 1);
  EXPECT_EQ(box.Store({"第一条", ""}, 1), site::FeedbackBox::Outcome::kStored);
  EXPECT_EQ(box.Store({"第一条", ""}, 1), site::FeedbackBox::Outcome::kStored);
  // The third would pass the bound: refused, and the first two stay whole.
  EXPECT_EQ(box.Store({"第一条", ""}, 1), site::FeedbackBox::Outcome::kFull);
  EXPECT_EQ(ReadFile(path), first + first);

  site::FeedbackBox nowhere(dir.path() + "/missing/feedback.txt", 1000);
  EXPECT_EQ(nowhere.Store({"x", ""}, 1), site::FeedbackBox::Outcome::kFailed);
}

// ---------------------------------------------------------------------------
// Placard cache

std::set<std::string> CachedFiles(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(PlacardCache, RepeatGivesTheSameFileWithoutRendering) {
  CountingRenderer& renderer = SharedRenderer();
  TempDir dir;
  site::PlacardCache cache(renderer, dir.path() + "/a/b", 64 << 20, "v1");
  std::string error;
  ASSERT_TRUE(cache.Open(error)) << error;
  const int id = FirstTemplate();
  const std::array<std::string, 4> lines = {"生日快乐", "天天开心", "", "2026"};

  const int before = renderer.renders;
  const std::string name = cache.Ensure(id, lines);
  ASSERT_EQ(name.size(), 32u);
  EXPECT_EQ(renderer.renders, before + 1);
  const auto gif = cache.Read(name);
  ASSERT_TRUE(gif);
  EXPECT_TRUE(IsGif(*gif));

  EXPECT_EQ(cache.Ensure(id, lines), name);
  EXPECT_EQ(cache.Read(name), gif);
  EXPECT_EQ(renderer.renders, before + 1);

  // Another instance on the same directory finds it too.
  site::PlacardCache other(renderer, dir.path() + "/a/b", 64 << 20, "v1");
  ASSERT_TRUE(other.Open(error));
  EXPECT_EQ(other.Ensure(id, lines), name);
  EXPECT_EQ(renderer.renders, before + 1);
  // Only the finished file is in the directory: no temporary is left.
  EXPECT_EQ(CachedFiles(dir.path() + "/a/b"), std::set<std::string>{name + ".gif"});

  // Any other line, template or renderer version is another placard.
  std::array<std::string, 4> moved = lines;
  moved[3] = "";
  moved[2] = "2026";
  EXPECT_NE(cache.NameOf(id, moved), name);
  EXPECT_NE(cache.NameOf(id + 1, lines), name);
  site::PlacardCache newer(renderer, dir.path(), 1 << 20, "v2");
  EXPECT_NE(newer.NameOf(id, lines), name);

  EXPECT_FALSE(cache.Read("0123456789abcdef0123456789abcdef"));
}

TEST(PlacardCache, IdenticalRequestsAtOnceRenderOnce) {
  CountingRenderer& renderer = SharedRenderer();
  renderer.delay_ms = 200;
  TempDir dir;
  site::PlacardCache cache(renderer, dir.path(), 64 << 20, "v1");
  std::string error;
  ASSERT_TRUE(cache.Open(error)) << error;
  const int before = renderer.renders;
  std::vector<std::string> names(8);
  std::vector<std::thread> threads;
  for (auto& n : names)
    threads.emplace_back([&cache, &n] { n = cache.Ensure(FirstTemplate(), {"同时", "", "", ""}); });
  for (auto& t : threads) t.join();
  renderer.delay_ms = 0;
  EXPECT_EQ(renderer.renders, before + 1);
  for (const auto& n : names) EXPECT_EQ(n, names[0]);
  EXPECT_TRUE(cache.Read(names[0]));
}

TEST(PlacardCache, SizeBoundEvictsLeastRecentlyUsed) {
  CountingRenderer& renderer = SharedRenderer();
  TempDir scratch, dir;
  // Sizes of four placards of one template, measured in a scratch cache.
  const int id = FirstTemplate();
  const std::array<std::array<std::string, 4>, 4> jobs = {{{"一", "", "", ""}, {"二", "", "", ""},
                                                            {"三", "", "", ""}, {"四", "", "", ""}}};
  site::PlacardCache measure(renderer, scratch.path(), 64 << 20, "v1");
  std::string error;
  ASSERT_TRUE(measure.Open(error));
  std::uint64_t largest = 0;
  for (const auto& job : jobs) largest = std::max<std::uint64_t>(largest, measure.Read(measure.Ensure(id, job))->size());

  // Room for three and a half of the largest.
  site::PlacardCache cache(renderer, dir.path(), largest * 7 / 2, "v1");
  ASSERT_TRUE(cache.Open(error));
  const std::string a = cache.Ensure(id, jobs[0]);
  const std::string b = cache.Ensure(id, jobs[1]);
  const std::string c = cache.Ensure(id, jobs[2]);
  ASSERT_TRUE(cache.Read(a));  // a is used again: b is now the oldest
  const std::string d = cache.Ensure(id, jobs[3]);

  const auto files = CachedFiles(dir.path());
  EXPECT_FALSE(files.count(b + ".gif")) << "the least recently used placard stays";
  EXPECT_TRUE(files.count(a + ".gif")) << "a placard just read is evicted";
  EXPECT_TRUE(files.count(d + ".gif"));
  std::uint64_t total = 0;
  for (const auto& f : files) total += fs::file_size(dir.path() + "/" + f);
  EXPECT_LE(total, largest * 7 / 2);
  EXPECT_FALSE(cache.Read(b));

  // Asked again, the evicted one is made again under its old name.
  EXPECT_EQ(cache.Ensure(id, jobs[1]), b);
  EXPECT_TRUE(cache.Read(b));
}

TEST(PlacardCache, OpenRemovesOnlyWhatADeadWriterLeft) {
  TempDir dir;
  const std::string hex = "0123456789abcdef0123456789abcdef";
  const std::string stale = dir.path() + "/." + hex + ".4242.1.tmp";
  const std::string fresh = dir.path() + "/." + hex + ".4243.1.tmp";  // a write under way
  for (const std::string& name : {stale, fresh, dir.path() + "/.notes.tmp", dir.path() + "/feedback.txt"})
    WriteFile(name, "x");
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(1));
  fs::last_write_time(dir.path() + "/.notes.tmp", fs::file_time_type::clock::now() - std::chrono::hours(1));
  site::PlacardCache cache(SharedRenderer(), dir.path(), 1 << 20, "v1");
  std::string error;
  ASSERT_TRUE(cache.Open(error)) << error;
  EXPECT_EQ(CachedFiles(dir.path()),
            (std::set<std::string>{"." + hex + ".4243.1.tmp", ".notes.tmp", "feedback.txt"}));
}

TEST(PlacardCache, UnknownTemplateGivesNothing) {
  TempDir dir;
  site::PlacardCache cache(SharedRenderer(), dir.path(), 1 << 20, "v1");
  std::string error;
  ASSERT_TRUE(cache.Open(error));
  EXPECT_EQ(cache.Ensure(987654, {"a", "", "", ""}), "");
  EXPECT_TRUE(CachedFiles(dir.path()).empty());

  site::PlacardCache unusable(SharedRenderer(), "/proc/self/no-cache-here", 1 << 20, "v1");
  EXPECT_FALSE(unusable.Open(error));
  EXPECT_FALSE(error.empty());
}

// ---------------------------------------------------------------------------
// The server on 127.0.0.1

class Served {
 public:
  explicit Served(site::ServerOptions options = {}) : server_(SharedRenderer()) {
    if (options.cache_dir.empty()) options.cache_dir = cache_.path();
    options.host = "127.0.0.1";
    options.port = 0;
    options.threads = 12;
    std::string error;
    started_ = server_.Start(options, error);
    EXPECT_TRUE(started_) << error;
    if (started_) thread_ = std::thread([this] {
      server_.Run();
      done_ = true;
    });
  }
  ~Served() {
    if (!started_) return;
    // Run may not have begun listening yet; stop until it has ended.
    while (!done_) {
      server_.Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    thread_.join();
  }
  httplib::Client Client() const {
    httplib::Client c("127.0.0.1", server_.port());
    c.set_read_timeout(30, 0);
    return c;
  }
  const std::string& base() const { return server_.base(); }
  int port() const { return server_.port(); }
  const std::string& cache_dir() const { return cache_.path(); }
  bool started() const { return started_; }

 private:
  TempDir cache_;
  site::WebServer server_;
  bool started_ = false;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

std::unique_ptr<Served> Serve(site::ServerOptions options = {}) {
  return std::make_unique<Served>(std::move(options));
}

std::string PathOf(const std::string& base, const std::string& address) {
  EXPECT_EQ(address.compare(0, base.size(), base), 0) << address;
  return address.substr(base.size());
}

TEST(Server, ClientRoundTrip) {
  auto s = Serve();
  ASSERT_TRUE(s->started());
  auto client = s->Client();

  const auto version = client.Get("/version.html");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->status, 200);
  EXPECT_EQ(ClientVersion(version->body), "1.3");
  EXPECT_EQ(UpdaterReads(version->body).first, s->base() + "/download/kelvane.exe");
  const auto download = client.Get("/download/kelvane.exe");
  ASSERT_TRUE(download);
  EXPECT_EQ(download->status, 404);  // no release published

  const auto catalogue = client.Get("/shuju.txt");
  ASSERT_TRUE(catalogue);
  ASSERT_EQ(catalogue->status, 200);
  Text cleaned = catalogue->body;
  RemoveBlankLines(cleaned);
  const auto entries = ParseCatalogue(cleaned);
  const auto& templates = SharedRenderer().Templates();
  ASSERT_EQ(entries.size(), templates.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(GbkToUtf8(entries[i].title), "[" + templates[i].title + "]");
    const auto preview = client.Get(PathOf(s->base(), entries[i].preview).c_str());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->status, 200);
    EXPECT_TRUE(IsGif(preview->body)) << entries[i].preview;
    EXPECT_EQ(preview->get_header_value("Content-Type"), "image/gif");
  }

  // The client's own request: POST, the query in the address, an empty form body.
  const Text lines[4] = {Utf8ToGbk("熊猫"), Utf8ToGbk("a b"), Utf8ToGbk("x/y"), "1.5-2"};
  const Text address = PictureRequestAddress(s->base(), PictureIdOf(entries[0].generation), lines);
  const auto reply = client.Post(PathOf(s->base(), address).c_str(), "", "application/x-www-form-urlencoded");
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->status, 200) << reply->body;
  EXPECT_EQ(reply->get_header_value("Content-Type"), "text/xml");
  const Text path = PicturePathOf(reply->body);
  ASSERT_FALSE(path.empty()) << reply->body;
  const auto picture = client.Get(path.c_str());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_TRUE(IsGif(picture->body));
  const std::string srcimg = TextBetween(reply->body, "<srcimg>.", "</srcimg>");
  const auto source = client.Get(srcimg.c_str());
  ASSERT_TRUE(source);
  EXPECT_TRUE(IsGif(source->body)) << srcimg;

  // The same job by GET, and with its fields in the body, is the same picture.
  const auto again = client.Get(PathOf(s->base(), address).c_str());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, reply->body);
  const std::string query = PathOf(s->base(), address).substr(std::string("/aosbegin.php?").size());
  const auto inBody = client.Post("/aosbegin.php", query, "application/x-www-form-urlencoded");
  ASSERT_TRUE(inBody);
  EXPECT_EQ(inBody->body, reply->body);

  const auto head = client.Head(path.c_str());
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_TRUE(head->body.empty());
  EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(picture->body.size()));
}

TEST(Server, RepeatAndConcurrentRequestsRenderOnce) {
  auto s = Serve();
  ASSERT_TRUE(s->started());
  CountingRenderer& renderer = SharedRenderer();
  const std::string target = ClientTarget(std::to_string(FirstTemplate()), {"只画一次", "", "", ""});

  int before = renderer.renders;
  auto client = s->Client();
  const auto first = client.Post(target.c_str(), "", "application/x-www-form-urlencoded");
  ASSERT_TRUE(first);
  ASSERT_EQ(first->status, 200);
  const auto firstPicture = client.Get(PicturePathOf(first->body).c_str());
  const auto second = client.Post(target.c_str(), "", "application/x-www-form-urlencoded");
  ASSERT_TRUE(second && firstPicture);
  EXPECT_EQ(second->body, first->body);
  EXPECT_EQ(client.Get(PicturePathOf(second->body).c_str())->body, firstPicture->body);
  EXPECT_EQ(renderer.renders, before + 1);

  renderer.delay_ms = 200;
  before = renderer.renders;
  const std::string fresh = ClientTarget(std::to_string(FirstTemplate()), {"八个人", "同时要", "", ""});
  std::vector<std::string> replies(8);
  std::vector<std::thread> threads;
  for (auto& r : replies)
    threads.emplace_back([&s, &fresh, &r] {
      const auto res = s->Client().Post(fresh.c_str(), "", "application/x-www-form-urlencoded");
      if (res && res->status == 200) r = res->body;
    });
  for (auto& t : threads) t.join();
  renderer.delay_ms = 0;
  EXPECT_EQ(renderer.renders, before + 1);
  for (const auto& r : replies) EXPECT_EQ(r, replies[0]);
  EXPECT_FALSE(PicturePathOf(replies[0]).empty());
}

TEST(Server, FailedRenderIsRefusedAndCanBeAskedAgain) {
  auto s = Serve();
  ASSERT_TRUE(s->started());
  const std::string target = ClientTarget(std::to_string(FirstTemplate()), {"第一次失败", "", "", ""});
  SharedRenderer().fail_next = true;
  const auto failed = s->Client().Post(target.c_str(), "", "application/x-www-form-urlencoded");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 500);
  EXPECT_EQ(failed->body, "the placard could not be made\n");
  // Nothing of the failed render is left waiting: the same job renders now.
  const auto again = s->Client().Post(target.c_str(), "", "application/x-www-form-urlencoded");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  EXPECT_FALSE(PicturePathOf(again->body).empty());
}

// A request sent as raw bytes: what a plain client would refuse to send.
std::string RawExchange(int port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    shutdown(fd, SHUT_WR);
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, n);
  }
  close(fd);
  return answer;
}

TEST(Server, HostileRequestsAreRefusedAndServingGoesOn) {
  auto s = Serve();
  ASSERT_TRUE(s->started());
  const std::string id = std::to_string(FirstTemplate());
  const std::string hex = "0123456789abcdef0123456789abcdef";
  struct {
    const char* what;
    const char* method;
    std::string target;
    std::string body;
    int status;
  } cases[] = {
      {"unknown template", "GET", "/aosbegin.php?id=987654&text1=a", "", 404},
      {"missing id", "POST", "/aosbegin.php?text1=a&text5=undefined&rnd=", "", 400},
      {"65-character line", "POST", "/aosbegin.php?id=" + id + "&text1=" + Repeat("%E5%AD%97", 65), "", 400},
      {"invalid UTF-8", "GET", "/aosbegin.php?id=" + id + "&text2=%C0%AF", "", 400},
      {"NUL in a line", "GET", "/aosbegin.php?id=" + id + "&text2=%00", "", 400},
      {"query over 8 KB", "GET", "/aosbegin.php?id=" + id + "&x=" + std::string(8300, 'a'), "", 414},
      {"body over 8 KB", "POST", "/aosbegin.php", "id=" + id + "&x=" + std::string(9000, 'a'), 413},
      {"address of absurd length", "GET", "/" + std::string(100000, 'a'), "", 414},
      {"unknown path", "GET", "/index.php", "", 404},
      {"no faults here", "GET", "/_control/set?version=1.4", "", 404},
      {"traversal", "GET", "/pic/../../../../etc/passwd", "", 404},
      {"encoded traversal", "GET", "/pic/..%2F..%2F..%2F..%2Fetc%2Fpasswd", "", 404},
      {"encoded dots", "GET", "/pic/%2e%2e/%2e%2e/etc/passwd", "", 404},
      {"traversal to a preview", "GET", "/preview/../../../etc/passwd", "", 404},
      {"NUL in a picture name", "GET", "/pic/" + hex + "%00.gif", "", 404},
      {"picture that was never made", "GET", "/pic/" + hex + ".gif", "", 404},
      {"picture name in capitals", "GET", "/pic/" + std::string(32, 'A') + ".gif", "", 404},
      {"unknown preview", "GET", "/preview/987654.gif", "", 404},
      {"preview of absurd number", "GET", "/preview/" + std::string(5000, '9') + ".gif", "", 404},
      {"download without release", "GET", "/download/kelvane.exe", "", 404},
      {"download beside the release", "GET", "/download/../release.txt", "", 404},
      {"POST where only GET serves", "POST", "/version.html", "", 404},
      {"feedback without a message", "POST", "/lifk.html", "contact=a", 400},
  };
  auto client = s->Client();
  for (const auto& c : cases) {
    const auto res = std::string(c.method) == "GET"
                         ? client.Get(c.target.c_str())
                         : client.Post(c.target.c_str(), c.body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8") << c.what;
    // One line of reason and nothing else.
    EXPECT_FALSE(res->body.empty()) << c.what;
    EXPECT_EQ(res->body.find('\n'), res->body.size() - 1) << c.what << ": " << res->body;
    const auto still = s->Client().Get("/version.html");
    ASSERT_TRUE(still) << "after " << c.what;
    EXPECT_EQ(still->status, 200) << "after " << c.what;
  }

  // Bytes no ordinary client sends.
  const std::string raw[] = {
      std::string("GET /pic/\0/../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", 48),
      "GET /../../../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n",
      "GET /pic/" + hex + ".gif HTTP/1.1\r\nHost: x\r\nX: " + std::string(20000, 'h') + "\r\n\r\n",
      "POST /aosbegin.php HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999\r\n\r\nid=1",
      "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 not http at all\r\n\r\n",
      "GET /version.html HTTP/1.1\r\nHost: x\r\nRange: bytes=99999999999999999999-\r\n\r\n",
  };
  for (const auto& request : raw) {
    const std::string answer = RawExchange(s->port(), request);
    EXPECT_EQ(answer.find("root:"), std::string::npos);
    if (!answer.empty()) { EXPECT_EQ(answer.compare(0, 9, "HTTP/1.1 "), 0) << answer.substr(0, 80); }
    EXPECT_NE(answer.compare(0, 12, "HTTP/1.1 200"), 0) << testing::PrintToString(request.substr(0, 60));
    const auto still = s->Client().Get("/version.html");
    ASSERT_TRUE(still);
    EXPECT_EQ(still->status, 200);
  }
}

TEST(Server, ReleaseDownloadInThreeRanges) {
  TempDir release;
  std::string exe(300001, '\0');
  for (std::size_t i = 0; i < exe.size(); ++i) exe[i] = static_cast<char>((i * 7919) >> 3);
  WriteFile(release.path() + "/kelvane.exe", exe);
  WriteFile(release.path() + "/release.txt", "1.4\n修复了若干问题\n");
  std::string error;
  const auto key = release::SigningKey::LoadOrCreate(release.path() + "/key.pem", error);
  ASSERT_TRUE(key) << error;
  site::ServerOptions options;
  options.release_dir = release.path();
  options.public_url = "http://deploy.example:81/";
  options.signing_key = key.get();
  auto s = Serve(options);
  ASSERT_TRUE(s->started());
  auto client = s->Client();

  const auto page = client.Get("/version.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(ClientVersion(page->body), "1.4");
  EXPECT_EQ(UpdaterReads(page->body).first, "http://deploy.example:81/download/kelvane.exe");
  // The page signs this file as this version, as the updater reads it.
  const auto claim = ReadReleaseClaim(Utf8ToGbk(page->body));
  ASSERT_TRUE(claim);
  EXPECT_EQ(claim->version, "1.4");
  EXPECT_TRUE(VerifiesWithPublicKey(key->PublicKeyHex(), SignedMessage("1.4", site::Sha256Hex(exe)), claim->signature));
  EXPECT_FALSE(VerifiesWithPublicKey(key->PublicKeyHex(), SignedMessage("1.4", site::Sha256Hex(exe + "x")),
                                     claim->signature));

  // The updater's way: probe the first byte, then three parts.
  const auto probe = client.Get("/download/kelvane.exe", {{"Range", "bytes=0-0"}});
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->status, 206);
  EXPECT_EQ(probe->get_header_value("Content-Range"), "bytes 0-0/300001");
  std::string joined;
  for (const char* range : {"bytes=0-99999", "bytes=100000-199999", "bytes=200000-300000"}) {
    const auto part = client.Get("/download/kelvane.exe", {{"Range", range}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206) << range;
    joined += part->body;
  }
  EXPECT_TRUE(joined == exe) << "the parts do not reassemble the file";

  const auto overlong = client.Get("/download/kelvane.exe", {{"Range", "bytes=300000-400000"}});
  ASSERT_TRUE(overlong);
  EXPECT_EQ(overlong->status, 206);
  EXPECT_EQ(overlong->get_header_value("Content-Range"), "bytes 300000-300000/300001");
  EXPECT_EQ(overlong->body, exe.substr(300000));
  const auto beyond = client.Get("/download/kelvane.exe", {{"Range", "bytes=300001-"}});
  ASSERT_TRUE(beyond);
  EXPECT_EQ(beyond->status, 416);
  EXPECT_EQ(beyond->get_header_value("Content-Range"), "bytes */300001");
  const auto whole = client.Get("/download/kelvane.exe");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->get_header_value("Accept-Ranges"), "bytes");
  EXPECT_TRUE(whole->body == exe);
}

TEST(Server, FeedbackIsStored) {
  TempDir box;
  site::ServerOptions options;
  options.feedback_file = box.path() + "/feedback.txt";
  auto s = Serve(options);
  ASSERT_TRUE(s->started());
  auto client = s->Client();
  const auto form = client.Get("/lifk.html");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 200);
  EXPECT_NE(form->body.find("method=\"post\" action=\"/lifk.html\""), std::string::npos);
  EXPECT_NE(form->body.find("name=\"message\""), std::string::npos);

  const auto thanks =
      client.Post("/lifk.html", "message=%E5%BE%88%E5%A5%BD%E7%94%A8%0D%0A%E8%B0%A2%E8%B0%A2&contact=qq+12345",
                  "application/x-www-form-urlencoded");
  ASSERT_TRUE(thanks);
  EXPECT_EQ(thanks->status, 200);
  EXPECT_NE(thanks->body.find("谢谢"), std::string::npos);
  const std::string stored = ReadFile(options.feedback_file);
  EXPECT_NE(stored.find("\tqq 12345\t很好用\\r\\n谢谢\n"), std::string::npos) << stored;
}

// Whether a program that asks only for SO_REUSEADDR (as most servers do)
// can bind the port now.
bool PlainBindWorks(int port) {
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<uint16_t>(port));
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool bound = bind(sock, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
  close(sock);
  return bound;
}

TEST(Server, ATakenPortIsRefusedAndAStoppedServerLeavesItFree) {
  int port = 0;
  {
    auto s = Serve();
    ASSERT_TRUE(s->started());
    port = s->port();
    // A second server on the same port must not start beside the first
    // and take half of its connections.
    site::WebServer second(SharedRenderer());
    TempDir cache;
    site::ServerOptions options;
    options.host = "127.0.0.1";
    options.port = port;
    options.cache_dir = cache.path();
    std::string error;
    EXPECT_FALSE(second.Start(options, error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
    // Connections the server closes itself (HTTP/1.0) wait out their time
    // on its side of the port.
    for (int i = 0; i < 3; ++i) {
      httplib::Client c("127.0.0.1", port);
      c.set_keep_alive(false);
      ASSERT_TRUE(c.Get("/version.html"));
    }
  }
  // Those waiting connections keep no other program off the port.
  EXPECT_TRUE(PlainBindWorks(port));
}

// The program itself: its switches, the port file, and a clean end on SIGTERM.
TEST(Server, ProgramStopsOnSigterm) {
  TempDir dir;
  const std::string portFile = dir.path() + "/port";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(KELVANE_SERVER_EXE, KELVANE_SERVER_EXE, "--port", "0", "--port-file", portFile.c_str(),
          "--data-dir", KELVANE_DATA_DIR, "--cache-dir", (dir.path() + "/cache").c_str(), "--lifetime", "60",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int port = 0;
  for (int i = 0; i < 600 && !port; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    port = std::atoi(ReadFile(portFile).c_str());
  }
  ASSERT_GT(port, 0);
  httplib::Client client("127.0.0.1", port);
  const auto page = client.Get("/version.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(ClientVersion(page->body), "1.3");
  EXPECT_NE(page->body.find("http://127.0.0.1:" + std::to_string(port) + "/download/kelvane.exe"),
            std::string::npos);
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
