// The updater's platform-free core: the version page, the progress display
// and the download facility's decisions.
#include <gtest/gtest.h>

#include <optional>

#include "download_plan.h"
#include "progress.h"
#include "signed_release.h"
#include "update_page.h"

namespace {

TEST(EscapeRegexText, LowersAndEscapesEachSpecialOnce) {
  struct Case {
    Text marker, escaped;
  } cases[] = {
      {"版本【", "版本【"},
      {"ABC", "abc"},
      {"a.b", "a\\.b"},
      {"|(/)[]?.\\^$*+}{-", "\\|\\(\\/\\)\\[\\]\\?\\.\\\\\\^\\$\\*\\+\\}\\{\\-"},
      {"<P>", "<p>"},
      {"", ""},
  };
  for (const Case& c : cases) {
    Text marker = c.marker;
    EXPECT_EQ(EscapeRegexText(marker), c.escaped) << c.marker;
    EXPECT_EQ(marker, c.escaped) << "stored back: " << c.marker;
  }
}

TEST(RegexBetween, FirstStartAndTheNextEnd) {
  struct Case {
    const char* text;
    const char* start;
    const char* end;
    const char* value;
  } cases[] = {
      {"x版本【1.4】y", "版本【", "】", "1.4"},
      {"版本【1.4】版本【2.0】", "版本【", "】", "1.4"},        // the first occurrence
      {"a[1]b[2]", "[", "]", "1"},                              // lazy: the first end
      {"版本【1\r\n.4】", "版本【", "】", "1\r\n.4"},           // a value spanning lines
      {"<B>v</b>", "<b>", "</B>", "v"},                         // ASCII case is ignored
      {"版本【】", "版本【", "】", ""},
      {"版本【1.4", "版本【", "】", ""},                        // no end after the start
      {"1.4】版本【", "版本【", "】", ""},                      // an end only before the start
      {"a.b(x)", ".b(", ")", "x"},                              // specials are literal
      {"a\\b", "a\\", "b", ""},
      {"", "a", "b", ""},
      {"ab", "", "b", ""},
      {"ab", "a", "", ""},
  };
  for (const auto& c : cases) {
    Text start = c.start, end = c.end;
    EXPECT_EQ(RegexBetween(c.text, start, end), c.value) << c.text;
  }
}

TEST(RegexBetween, ComparesBytesNotCharacters) {
  // "\xB0\x41" is one GBK character whose trail byte is "A": the byte-wise
  // search finds the marker "a" inside it, and folds it.
  Text start = "a", end = "z";
  EXPECT_EQ(RegexBetween("\xB0\x41yz", start, end), "y");
  EXPECT_EQ(start, "a");
  Text s2 = "a", e2 = "z";
  EXPECT_EQ(RegexBetween("\xB0\x41yz", s2, e2, false, nullptr, true), "") << "case-sensitive";
}

TEST(RegexBetween, AllMatchesAppendsWithoutOverlap) {
  TextArray matches;
  matches.Append("kept");
  Text start = "<", end = ">";
  EXPECT_EQ(RegexBetween("<a><b>x<c", start, end, true, &matches), "2");
  ASSERT_EQ(matches.Count(), 3);
  EXPECT_EQ(matches[2], "a");
  EXPECT_EQ(matches[3], "b");
  Text s2 = "[", e2 = "]";
  EXPECT_EQ(RegexBetween("none", s2, e2, true, &matches), "0");
  EXPECT_EQ(s2, "\\[") << "markers are left escaped";
}

TEST(RegexBetween, ALongValueIsReadWhole) {
  // A backtracking engine recurses per byte here and overflows its stack.
  const Text notes(2000000, 'q');
  Text start = "更新内容【", end = "】";
  EXPECT_EQ(RegexBetween("更新内容【" + notes + "】", start, end).size(), notes.size());
}

TEST(ReadUpdateInfo, ShowsVersionAndNotesWithAtMostThreeBreaks) {
  struct Case {
    const char* page;
    const char* address;
    const char* description;
  } cases[] = {
      {"<html>版本【1.4】下载地址【http://h/k.exe】更新内容【a</p><p>b</p><p>c</p><p>d</p><p>e】",
       "http://h/k.exe", "官方最新版本：1.4\r\n更新内容：a\r\nb\r\nc\r\nd</p><p>e"},
      {"更新内容【plain】版本【2】", "", "官方最新版本：2\r\n更新内容：plain"},
      {"版本【2】下载地址【u】", "u", "官方最新版本：2\r\n更新内容："},
      {"更新内容【a</P><P>b】", "", "官方最新版本：\r\n更新内容：a</P><P>b"},  // replaced case-sensitively
      {"", "", "官方最新版本：\r\n更新内容："},
  };
  for (const auto& c : cases) {
    const UpdateInfo info = ReadUpdateInfo(c.page);
    EXPECT_EQ(info.downloadAddress, c.address) << c.page;
    EXPECT_EQ(info.description, c.description) << c.page;
  }
}

TEST(ReadUpdateInfo, AGbkPageTakenAsUtf8FindsNothing) {
  // The bytes of a GBK page are not UTF-8: after conversion its markers are gone.
  const UpdateInfo info = ReadUpdateInfo(Utf8ToGbk("版本【1.4】下载地址【u】"));
  EXPECT_EQ(info.downloadAddress, "");
  EXPECT_EQ(info.description, "官方最新版本：\r\n更新内容：");
}

TEST(ProgressPercent, RoundsAndWaitsForTheTotal) {
  struct Case {
    std::int64_t done;
    double total;
    int percent;
  } cases[] = {
      {333, 1000, 33}, {336, 1000, 34}, {335, 1000, 34},  // rounded, not truncated
      {0, 1000, 0},    {1000, 1000, 100},
      {500, 0, 0},     {500, 1e-8, 0},                    // the total is not known yet
      {3000000000LL, 4000000000.0, 75},                   // beyond 32 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
  }
  EXPECT_EQ(ProgressCaption(34), "已完成：34%");
  EXPECT_EQ(ProgressCaption(0), "已完成：0%");
}

TEST(ParseHttpAddress, SplitsHttpAndRefusesTheRest) {
  struct Case {
    const char* url;
    bool ok;
    bool secure = false;
    const char* host = "";
    int port = 0;
    const char* path = "";
  } cases[] = {
      {"http://127.0.0.1:8080/new/kelvane.exe?v=2#top", true, false, "127.0.0.1", 8080, "/new/kelvane.exe?v=2"},
      {"HTTPS://Host/a", true, true, "Host", 443, "/a"},
      {"host.example", true, false, "host.example", 80, "/"},   // no scheme counts as http
      {"http://h?q=1", true, false, "h", 80, "/?q=1"},
      {"http://u:p@h:81/", true, false, "h", 81, "/"},
      {"http://[::1]:82/x", true, false, "::1", 82, "/x"},
      {"ftp://h/kelvane.exe", false},
      {"file:///c:/x", false},
      {"http://", false},
      {"http://h:0/", false},
      {"http://h:99999/", false},
      {"http://h:8x/", false},
  };
  for (const auto& c : cases) {
    HttpAddress a;
    ASSERT_EQ(ParseHttpAddress(c.url, &a), c.ok) << c.url;
    if (!c.ok) continue;
    EXPECT_EQ(a.secure, c.secure) << c.url;
    EXPECT_EQ(a.host, c.host) << c.url;
    EXPECT_EQ(a.port, c.port) << c.url;
    EXPECT_EQ(a.path, c.path) << c.url;
  }
}

TEST(ParseFtpAddress, SplitsCredentialsHostPortAndPath) {
  struct Case {
    const char* url;
    bool ok;
    const char* host = "";
    int port = 0;
    const char* user = nullptr;  // nullptr: the address names none
    const char* password = nullptr;
    const char* path = "";
  } cases[] = {
      {"ftp://127.0.0.1:2121/new/kelvane.exe", true, "127.0.0.1", 2121, nullptr, nullptr, "/new/kelvane.exe"},
      {"FTP://h", true, "h", 21, nullptr, nullptr, "/"},
      {"ftp://u:p%40ss@h/a%20b.exe", true, "h", 21, "u", "p@ss", "/a b.exe"},
      {"ftp://u@h:22/x", true, "h", 22, "u", nullptr, "/x"},
      {"ftp://[::1]/x", true, "::1", 21, nullptr, nullptr, "/x"},
      {"http://h/x", false},
      {"ftp:///x", false},
      {"ftp://h:0/x", false},
  };
  for (const auto& c : cases) {
    FtpAddress a;
    ASSERT_EQ(ParseFtpAddress(c.url, &a), c.ok) << c.url;
    if (!c.ok) continue;
    EXPECT_EQ(a.host, c.host) << c.url;
    EXPECT_EQ(a.port, c.port) << c.url;
    EXPECT_EQ(a.user.has_value(), c.user != nullptr) << c.url;
    if (c.user) {
      EXPECT_EQ(*a.user, c.user) << c.url;
    }
    EXPECT_EQ(a.password.has_value(), c.password != nullptr) << c.url;
    if (c.password) {
      EXPECT_EQ(*a.password, c.password) << c.url;
    }
    EXPECT_EQ(a.path, c.path) << c.url;
  }
}

TEST(FtpBinaryTransfer, FollowsTheModeAndTheExtensionList) {
  struct Case {
    int mode;
    const char* path;
    bool binary;
  } cases[] = {
      {1, "/a.txt", true},  // the default mode is binary whatever the file
      {2, "/kelvane.exe", false},
      {3, "/kelvane.exe", true},
      {3, "/dir.zip/KELVANE.EXE", true},
      {3, "/notes.txt", false},
      {3, "/exe", false},
      {3, "/a.ex", false},  // whole extensions only
      {7, "/a.txt", true},
  };
  for (const auto& c : cases) {
    DownloadTask task;
    task.ftpTransferMode = c.mode;
    EXPECT_EQ(FtpBinaryTransfer(task, c.path), c.binary) << c.mode << " " << c.path;
  }
}

TEST(PlanTransfer, OnlyAWholeFileIsEverWritten) {
  struct Case {
    bool askedRange;
    int status;
    const char* length;
    const char* range;
    bool ok;
    std::int64_t total = 0;
    bool ranged = false;
  } cases[] = {
      {true, 206, "1", "bytes 0-0/1000", true, 1000, true},
      {true, 206, "", "Bytes 0-0/1000", true, 1000, true},
      {true, 206, "1", "bytes 0-0/1", true, 1, true},
      {true, 200, "1000", "", true, 1000, false},   // the server ignored the range
      {false, 200, "1000", "", true, 1000, false},
      {false, 200, "", "", true, -1, false},        // length unknown: one stream to its end
      {true, 206, "1000", "bytes 0-999/1000", false},  // not the range asked for
      {true, 206, "1", "bytes 10-10/2000", false},
      {true, 206, "1", "bytes 0-0/*", false},
      {true, 206, "2", "bytes 0-0/1000", false},    // length contradicts the range
      {false, 206, "1", "bytes 0-0/1000", false},
      {true, 404, "10", "", false},                  // an error page is never the file
      {true, 416, "", "bytes */0", false},
      {false, 200, "-5", "", true, -1, false},
  };
  for (const auto& c : cases) {
    const TransferPlan plan = PlanTransfer(c.askedRange, c.status, c.length, c.range);
    EXPECT_EQ(plan.ok, c.ok) << c.status << " " << c.range;
    if (!plan.ok || !c.ok) continue;
    EXPECT_EQ(plan.total, c.total) << c.status << " " << c.range;
    EXPECT_EQ(plan.ranged, c.ranged) << c.status << " " << c.range;
  }
}

TEST(SplitIntoParts, CoversTheFileInLargeEnoughParts) {
  struct Case {
    std::int64_t total;
    int count;
    std::size_t parts;
  } cases[] = {
      {3 * kMinPartBytes, 3, 3}, {3 * kMinPartBytes - 1, 3, 2}, {100, 3, 1}, {0, 3, 1},
      {10 * kMinPartBytes + 7, 3, 3}, {10 * kMinPartBytes, 0, 1}, {10 * kMinPartBytes, -2, 1},
  };
  for (const Case& c : cases) {
    const std::vector<ByteRange> parts = SplitIntoParts(c.total, c.count);
    ASSERT_EQ(parts.size(), c.parts) << c.total << "/" << c.count;
    std::int64_t next = 0;
    for (const ByteRange& p : parts) {
      EXPECT_EQ(p.first, next);
      if (parts.size() > 1) {
        EXPECT_GE(p.Size(), kMinPartBytes);
      }
      next = p.last + 1;
    }
    EXPECT_EQ(next, c.total) << "contiguous up to the end";
  }
}

TEST(ReadSize, WholeBlocksOfAtLeastOneMebibyte) {
  DownloadTask task;
  task.chunkSize = 10240;
  EXPECT_EQ(ReadSize(task), 103u * 10240u);
  task.fixedChunk = 1 << 20;
  EXPECT_EQ(ReadSize(task), 1u << 20) << "fixedChunk overrides chunkSize";
  task.fixedChunk = 0;
  task.chunkSize = 0;
  EXPECT_EQ(ReadSize(task), 1u << 20);
  task.chunkSize = -5;
  EXPECT_EQ(ReadSize(task), 1u << 20);
}

TEST(ReadPacer, AsksForATenthOfASecondOfTheStream) {
  ReadPacer fast(1 << 20);
  EXPECT_EQ(fast.Next(4000), 4000u) << "before any measure: what is there";
  EXPECT_EQ(fast.Next(5u << 20), 1u << 20) << "never more than the most";
  std::size_t asked = 8192;
  fast.Took(asked, 140);
  for (int i = 0; i < 6; ++i) {
    const std::size_t next = fast.Next(100);
    EXPECT_EQ(next, 2 * asked) << "a fast stream: doubled each read, waiting for more";
    fast.Took(asked = next, 300);
  }
  EXPECT_EQ(fast.Next(100), 1u << 20);

  ReadPacer medium(1 << 20);
  for (int i = 0; i < 30; ++i) medium.Took(100000, 100000);  // 1 MB/s
  EXPECT_EQ(medium.Next(8192), 100000u);

  // A trickle whose first read found a little that was waiting.
  ReadPacer trickle(1 << 20);
  trickle.Took(4000, 500);
  EXPECT_EQ(trickle.Next(4000), 4000u) << "read as it arrives";
  for (int i = 0; i < 10; ++i) trickle.Took(4000, 100000);  // 40 KB/s
  EXPECT_EQ(trickle.Next(4000), 4000u);
  EXPECT_EQ(trickle.Next(9000), 9000u);
  for (int i = 0; i < 30; ++i) trickle.Took(1 << 20, 1000);
  EXPECT_EQ(trickle.Next(100), 1u << 20) << "it follows a stream that speeds up";
  for (int i = 0; i < 30; ++i) trickle.Took(1000, 1000000);
  EXPECT_EQ(trickle.Next(100), 100u) << "and one that slows down";
}

TEST(DecodeBase64, StandardAlphabetWithPaddingOnly) {
  struct Case {
    const char* text;
    std::optional<Text> bytes;
  } cases[] = {
      {"TWFu", Text("Man")},
      {"TWE=", Text("Ma")},
      {"TQ==", Text("M")},
      {"+/+/", Text("\xFB\xFF\xBF")},
      {"", std::nullopt},
      {"TQ=", std::nullopt},     // not whole groups
      {"TQ", std::nullopt},      // padding left out
      {"TR==", std::nullopt},    // unused bits set: a second text for the same bytes
      {"TWF=", std::nullopt},
      {"T===", std::nullopt},
      {"TW=u", std::nullopt},    // padding inside
      {"-_-_", std::nullopt},    // the URL alphabet
      {"TWFu\n", std::nullopt},
      {"TW Fu", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Bytes> got = DecodeBase64(c.text);
    ASSERT_EQ(got.has_value(), c.bytes.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(Text(got->begin(), got->end()), *c.bytes) << c.text;
    }
  }
}

TEST(ParsePublicKeyHex, SixtyFourBytesFromHexDigits) {
  const Text x(64, 'a'), y = "0123456789ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef";
  const std::optional<Bytes> key = ParsePublicKeyHex(x + y);
  ASSERT_TRUE(key);
  ASSERT_EQ(key->size(), 64u);
  EXPECT_EQ(LowerHex(*key), x + Lower(y));
  // Wrong lengths (the uncompressed form with its 04 prefix too), a non-hex digit.
  for (const Text& bad : {Text(), x, x + y + "0", x + y.substr(1) + "g", "04" + x + y}) {
    EXPECT_FALSE(ParsePublicKeyHex(bad)) << bad;
  }
}

TEST(SignedMessage, NameVersionAndDigestOnThreeLines) {
  EXPECT_EQ(SignedMessage("1.4", "00ff"), "kelvane.exe\n1.4\n00ff");
  EXPECT_EQ(LowerHex(Bytes{0x00, 0x9A, 0xFF}), "009aff");
}

TEST(CompareVersions, DottedNumbersInOrder) {
  struct Case {
    const char *a, *b;
    std::optional<int> order;
  } cases[] = {
      {"1.3", "1.3", 0},
      {"1.4", "1.3", 1},
      {"1.2", "1.3", -1},
      {"1.10", "1.9", 1},     // numbers, not text
      {"1.3.0", "1.3", 0},    // a missing number counts as 0
      {"1.3.1", "1.3", 1},
      {"1", "1.3", -1},
      {"2", "1.3", 1},
      {"01.03", "1.3", 0},
      {"0.0", "0", 0},
      {"123456789012345678901234567890", "1.3", 1},  // must not overflow
      {"1.3", "1.123456789012345678901234567890", -1},
      {"", "1.3", std::nullopt},
      {"1..3", "1.3", std::nullopt},
      {"1.3.", "1.3", std::nullopt},
      {".3", "1.3", std::nullopt},
      {" 1.4", "1.3", std::nullopt},
      {"1.4 ", "1.3", std::nullopt},
      {"1.4beta", "1.3", std::nullopt},
      {"-1", "1.3", std::nullopt},
      {"+2", "1.3", std::nullopt},
      {"1.3", "v1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " : " << c.b;
    if (c.order) {
      EXPECT_EQ(CompareVersions(c.b, c.a), -*c.order) << c.b << " : " << c.a;
    }
  }
}

TEST(NotADowngrade, TheBuiltVersionOrNewer) {
  EXPECT_EQ(Text(kProgramsVersion), "1.3");
  for (const char* v : {"1.3", "1.3.0", "1.4", "2", "1.10"}) EXPECT_TRUE(NotADowngrade(v)) << v;
  for (const char* v : {"1.2", "1.2.9", "0.9", "1", "", "新版", "1.4a"}) EXPECT_FALSE(NotADowngrade(v)) << v;
}

TEST(ReadReleaseClaim, VersionAndSignatureOfThePage) {
  const Text sig64 = Text(84, 'A') + "MA==";  // 64 bytes, the last one 0x30
  struct Case {
    const char* name;
    Text page;
    std::optional<Text> version;
  } cases[] = {
      {"both", "<p>版本【1.4】</p><p>签名【" + sig64 + "】</p>", Text("1.4")},
      {"any order", "签名【" + sig64 + "】x版本【1.4】", Text("1.4")},
      {"the version as UTF-8", "版本【1.4测试】签名【" + sig64 + "】", Text(u8"1.4测试")},
      {"no version: an empty one", "签名【" + sig64 + "】", Text()},
      {"the first signature", "签名【" + sig64 + "】签名【x】版本【1.4】", Text("1.4")},
      {"no signature", "版本【1.4】", std::nullopt},
      {"an empty one", "版本【1.4】签名【】", std::nullopt},
      {"63 bytes", "版本【1.4】签名【" + Text(84, 'A') + "】", std::nullopt},
      {"65 bytes", "版本【1.4】签名【" + Text(84, 'A') + "AAA=】", std::nullopt},
      {"not base64", "版本【1.4】签名【" + Text(86, 'A') + "!=】", std::nullopt},
      {"spaces around", "版本【1.4】签名【 " + sig64 + " 】", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<ReleaseClaim> claim = ReadReleaseClaim(c.page);
    ASSERT_EQ(claim.has_value(), c.version.has_value()) << c.name;
    if (!claim) continue;
    EXPECT_EQ(claim->version, *c.version) << c.name;
    ASSERT_EQ(claim->signature.size(), 64u) << c.name;
    EXPECT_EQ(claim->signature[63], 0x30) << c.name;
  }
}

}  // namespace
