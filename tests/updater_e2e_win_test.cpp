// tarnix end to end under Wine: the program built against the loopback
// server, in a program directory of its own with a stand-in client, driven
// and watched from this process as a user and a screen would.
#include "updater_win.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "http_request.h"
#include "processes_win.h"
#include "release_verify_win.h"
#include "updater_support_win.h"

namespace {

const char kStartText[] = "  获取更新信息………………";
const char kDone[] = "已经下载完成-马上执行";
const char kFailed[] = "下载失败，请点击“接  收”重试";
const char kRefused[] = "更新文件校验失败，已保留原版本";

// The updater's window as another process sees it.
class UpdaterWindow {
 public:
  explicit UpdaterWindow(HWND hwnd = nullptr) : hwnd_(hwnd) {}
  HWND hwnd() const { return hwnd_; }
  HWND Control(const char* name) const { return GetDlgItem(hwnd_, ControlId(kUpdaterWindow, name)); }

  // Empty when the window does not answer within a moment.
  Text ControlText(const char* name) const {
    char buffer[4096] = "";
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(Control(name), WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG, 500, &copied)) {
      return Text();
    }
    return Text(buffer, copied);
  }
  int Bar() const {
    DWORD_PTR pos = 0;
    if (!SendMessageTimeoutA(Control("进度条"), PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 500, &pos)) return -1;
    return static_cast<int>(pos);
  }
  // Returns once the click has been handled.
  void Click(const char* name) const {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(Control(name), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
  }
  bool Enabled(const char* name) const { return IsWindowEnabled(Control(name)) != FALSE; }
  // The control's place in the window's client area.
  RECT Place(const char* name) const {
    RECT r{};
    GetWindowRect(Control(name), &r);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

 private:
  HWND hwnd_;
};

// The window once it is shown with all its controls and, unless told
// otherwise, once its created sequence has started the download.
UpdaterWindow WaitForUpdaterWindow(bool sequenceRun = true) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        found = FindWindowA(nullptr, "自动更新");
        HWND receive = found ? GetDlgItem(found, ControlId(kUpdaterWindow, "超级按钮_接收")) : nullptr;
        return found && IsWindowVisible(found) &&
               GetDlgItem(found, ControlId(kUpdaterWindow, "超级按钮_取消")) &&
               (!sequenceRun || (receive && !IsWindowEnabled(receive)));
      },
      15000);
  return UpdaterWindow(found);
}

// The names of the files in a directory, sorted.
std::vector<Text> FilesIn(const Text& dir) {
  std::vector<Text> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

struct Sample {
  ULONGLONG at;
  Text status;
  int bar;
};

class UpdaterEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = UniqueTestDirectory("app");
    ASSERT_TRUE(UseUpdater(TARNIX_E2E_EXE));
    CreateDirectoryA((ServerRoot() + "\\new").c_str(), nullptr);
    // What an earlier case in this process left on the server.
    for (const char* file : {"requests.log", "version.html", "version.html.opts", "new\\kelvane.exe.opts"}) {
      DeleteFileA((ServerRoot() + "\\" + file).c_str());
    }
  }

  void TearDown() override {
    // The updater first, so that it starts no client after the log is read.
    if (updater_.Running()) {
      TerminateProcess(updater_.handle.get(), 0);
      WaitForSingleObject(updater_.handle.get(), 5000);
    }
    for (const Text& line : StartLog()) {
      UniqueKernelHandle p(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(Number(line))));
      if (p) TerminateProcess(p.get(), 0);
    }
  }

  // The updater in the program directory: as built for a deployment that
  // signs (TARNIX_E2E_EXE) or one that does not.
  bool UseUpdater(const char* built) const {
    return CopyFileA(WindowsPath(built).c_str(), (app_ + "\\tarnix.exe").c_str(), FALSE) != 0;
  }

  // The version page, in UTF-8 as the server keeps it; with a signature
  // when one is given.
  static void WritePage(const Text& version, const Text& address, const Text& notes,
                        const Text& signature = Text()) {
    Text page = "<html><body><p>版本【" + version + "】</p>\r\n<p>下载地址【" + address +
                "】</p>\r\n<p>更新内容【" + notes + "】</p>";
    if (!signature.empty()) page += "\r\n<p>签名【" + signature + "】</p>";
    ASSERT_TRUE(WriteWholeFile(ServerRoot() + "\\version.html", GbkToUtf8(page + "</body></html>")));
  }

  // The 签名 value of the served new client as that version, by the tests'
  // release key or, with "other", by a key the updater does not know.
  static Text Signature(const Text& version, const char* key = "test") {
    const Text value = TextOf(HttpRequest(ServerUrl("/_sign?file=new/kelvane.exe&version=" + version +
                                                    "&key=" + key)));
    EXPECT_EQ(value.size(), 88u) << value;
    return value;
  }

  // The page of a release the deployment signed.
  static void WriteSignedPage(const Text& version, const Text& address, const Text& notes) {
    WritePage(version, address, notes, Signature(version));
  }

  // The new client: the stand-in with bytes appended, which Windows ignores.
  static Text ServeNewClient(std::size_t size) {
    const Text standIn = ReadWholeFile(WindowsPath(STANDIN_CLIENT_EXE));
    EXPECT_LT(standIn.size(), size / 2);
    const Text bytes = standIn + SomeBytes(size - std::min(size, standIn.size()));
    EXPECT_TRUE(WriteWholeFile(ServerRoot() + "\\new\\kelvane.exe", bytes));
    return bytes;
  }

  static void SetFault(const Text& file, const Text& options) {
    ASSERT_TRUE(WriteWholeFile(ServerRoot() + "\\" + file + ".opts", options));
  }

  void StartUpdater() {
    updater_ = Spawn(app_ + "\\tarnix.exe", app_);
    ASSERT_TRUE(updater_.Running());
  }

  bool UpdaterEnds(DWORD timeoutMs) {
    return WaitForSingleObject(updater_.handle.get(), timeoutMs) == WAIT_OBJECT_0;
  }

  // One line per start of a stand-in from the program directory.
  std::vector<Text> StartLog() const {
    std::vector<Text> lines;
    std::istringstream in(ReadWholeFile(app_ + "\\started.log"));
    for (Text line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::vector<Text> Requests(const char* path) const {
    std::vector<Text> found;
    for (const Text& line : RequestLog()) {
      if (Find(line, Text(" ") + path) > 0) found.push_back(line);
    }
    return found;
  }

  // Status and bar each time either changes, until the updater ends.
  std::vector<Sample> WatchUntilTheEnd(const UpdaterWindow& w, DWORD timeoutMs) {
    std::vector<Sample> samples;
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (updater_.Running() && GetTickCount64() < end) {
      // A tick may fall between two reads: the bar read before and after
      // the label must agree.
      const int before = w.Bar();
      Sample s{GetTickCount64(), w.ControlText("标签"), w.Bar()};
      if (!s.status.empty() && s.bar >= 0 && s.bar == before &&
          (samples.empty() || samples.back().status != s.status || samples.back().bar != s.bar)) {
        samples.push_back(s);
      }
      Sleep(10);
    }
    return samples;
  }

  Text app_;
  Process updater_;
};

TEST_F(UpdaterEndToEnd, ReplacesTheRunningClientShowingProgressAndHandsOver) {
  // The updater stops the first process of that name, wherever it runs from.
  ASSERT_EQ(FindProcessId("kelvane.exe"), 0u) << "a client left running elsewhere would be stopped instead";
  ASSERT_TRUE(CopyStandIn(app_ + "\\kelvane.exe"));
  const Text oldBytes = ReadWholeFile(app_ + "\\kelvane.exe");
  Process oldClient = Spawn(app_ + "\\kelvane.exe", app_);
  ASSERT_TRUE(WaitUntil([&] { return StartLog().size() == 1; }, 5000));
  // Three parts of 4,000 bytes every 100 ms: about five seconds.
  const Text served = ServeNewClient(600000);
  const Text address = ServerUrl("/new/kelvane.exe?step=4000&every=100");
  WriteSignedPage("1.4", address, "a</p><p>b</p><p>c</p><p>d</p><p>e");
  StartUpdater();

  const UpdaterWindow w = WaitForUpdaterWindow();
  ASSERT_NE(w.hwnd(), nullptr);
  EXPECT_EQ(w.ControlText("标签"), kStartText) << "until the first tick";
  RECT frame{};
  GetWindowRect(w.hwnd(), &frame);
  EXPECT_EQ(frame.left, 50);
  EXPECT_EQ(frame.top, 50);
  EXPECT_EQ(frame.right - frame.left, 381);
  EXPECT_EQ(frame.bottom - frame.top, 242);
  struct Place {
    const char* name;
    int x, y, width, height;
    const char* text;
  } places[] = {
      {"标签", 8, 8, 336, 11, nullptr},
      {"进度条", 7, 24, 360, 18, nullptr},
      {"编辑框_更新内容", 10, 52, 352, 152, "官方最新版本：1.4\r\n更新内容：a\r\nb\r\nc\r\nd</p><p>e"},
      {"标签1", 8, 214, 336, 11, "请输入下载地址："},
      {"编辑框_下载地址", 7, 232, 360, 20, address.c_str()},
      {"超级按钮_接收", 213, 264, 64, 24, "接  收"},
      {"超级按钮_取消", 296, 264, 64, 24, "取  消"},
  };
  for (const Place& p : places) {
    const RECT r = w.Place(p.name);
    EXPECT_EQ(r.left, p.x) << p.name;
    EXPECT_EQ(r.top, p.y) << p.name;
    EXPECT_EQ(r.right - r.left, p.width) << p.name;
    EXPECT_EQ(r.bottom - r.top, p.height) << p.name;
    if (p.text) {
      EXPECT_EQ(w.ControlText(p.name), p.text) << p.name;
    }
  }
  EXPECT_FALSE(w.Enabled("超级按钮_接收"));
  EXPECT_FALSE(w.Enabled("超级按钮_取消"));
  EXPECT_EQ(WaitForSingleObject(oldClient.handle.get(), 5000), WAIT_OBJECT_0) << "the old client is stopped";
  EXPECT_TRUE(ReadWholeFile(app_ + "\\kelvane.exe") == oldBytes)
      << "its file stays until the new one is complete and verified";

  const std::vector<Sample> samples = WatchUntilTheEnd(w, 30000);
  ASSERT_TRUE(UpdaterEnds(5000));
  ASSERT_GE(samples.size(), 3u);
  EXPECT_EQ(samples.front().status, kStartText);
  EXPECT_EQ(samples.front().bar, 0);
  // The display advances once per second, label and bar together.
  std::vector<Sample> ticks;
  for (const Sample& s : samples) {
    if (Find(s.status, "已完成：") == 1) ticks.push_back(s);
  }
  Text seen;
  for (const Sample& t : ticks) seen += " " + Decimal(t.bar) + "%@" + Decimal(t.at - ticks[0].at);
  std::printf("progress by tick (percent@ms):%s\n", seen.c_str());
  ASSERT_GE(ticks.size(), 3u);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    EXPECT_EQ(ticks[i].status, "已完成：" + Decimal(ticks[i].bar) + "%");
    if (i == 0) continue;
    EXPECT_GT(ticks[i].bar, ticks[i - 1].bar);
    if (i + 1 < ticks.size()) {
      EXPECT_GE(ticks[i].at - ticks[i - 1].at, 700u) << "one change per tick";
    }
  }
  EXPECT_EQ(samples.back().status, kDone);
  EXPECT_EQ(samples.back().bar, 100);

  DWORD code = 1;
  GetExitCodeProcess(updater_.handle.get(), &code);
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(ReadWholeFile(app_ + "\\kelvane.exe") == served) << "the file equals the served bytes";
  EXPECT_EQ(FilesIn(app_), (std::vector<Text>{"kelvane.exe", "started.log", "tarnix.exe"}))
      << "no part file and no old client left behind";
  const std::vector<Text> starts = StartLog();
  ASSERT_EQ(starts.size(), 2u) << "the old client, then the new one";
  EXPECT_GT(Find(starts[1], Text("|") + kDone + "|"), 0) << "the caption was set before the start: " << starts[1];
  UniqueKernelHandle newClient(
      OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(Number(starts[1]))));
  EXPECT_EQ(WaitForSingleObject(newClient.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the new client runs on after the updater";

  EXPECT_EQ(Requests("/version.html").size(), 1u);
  const std::vector<Text> requests = Requests("/new/kelvane.exe");
  ASSERT_EQ(requests.size(), 4u) << "the length, then three parts";
  EXPECT_GT(Find(requests[0], "bytes=0-0"), 0);
}

TEST_F(UpdaterEndToEnd, UnreachablePageLeavesTheWindowWaitingAndTheOldClientInPlace) {
  // The page fails only after three seconds: the window is there before.
  SetFault("version.html", "delay=3000&reset=1");
  // A client of that name runs elsewhere, started first; only the one from
  // the program directory is stopped.
  const Text elsewhere = UniqueTestDirectory("elsewhere") + "\\kelvane.exe";
  ASSERT_TRUE(CopyStandIn(elsewhere));
  Process other = Spawn(elsewhere);
  ASSERT_TRUE(other.Running());
  ASSERT_TRUE(CopyStandIn(app_ + "\\kelvane.exe"));
  const Text oldClient = ReadWholeFile(app_ + "\\kelvane.exe");
  Process running = Spawn(app_ + "\\kelvane.exe", app_);
  ASSERT_TRUE(WaitUntil([&] { return StartLog().size() == 1; }, 5000));
  const ULONGLONG start = GetTickCount64();
  StartUpdater();

  const UpdaterWindow shown = WaitForUpdaterWindow(false);
  ASSERT_NE(shown.hwnd(), nullptr);
  EXPECT_LT(GetTickCount64() - start, 2500u) << "shown before the page has answered";
  const UpdaterWindow w = WaitForUpdaterWindow();
  ASSERT_TRUE(WaitUntil([&] { return w.ControlText("标签") == "已完成：0%"; }, 3000));
  EXPECT_EQ(w.ControlText("编辑框_下载地址"), "");
  EXPECT_EQ(w.ControlText("编辑框_更新内容"), "官方最新版本：\r\n更新内容：");
  EXPECT_EQ(WaitForSingleObject(running.handle.get(), 5000), WAIT_OBJECT_0) << "the client is stopped";
  // It stays so, tick after tick. An address typed in now is not taken: a
  // click on the disabled "接  收" does nothing.
  ServeNewClient(200000);
  const Text typed = ServerUrl("/new/kelvane.exe");
  SendMessageTimeoutA(w.Control("编辑框_下载地址"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()),
                      SMTO_ABORTIFHUNG, 2000, nullptr);
  w.Click("超级按钮_接收");
  const ULONGLONG end = GetTickCount64() + 1500;
  while (GetTickCount64() < end) {
    ASSERT_EQ(w.ControlText("标签"), "已完成：0%");
    ASSERT_EQ(w.Bar(), 0);
    ASSERT_FALSE(w.Enabled("超级按钮_接收"));
    ASSERT_FALSE(w.Enabled("超级按钮_取消"));
    Sleep(50);
  }
  for (const Text& line : RequestLog()) EXPECT_GT(Find(line, "/version.html"), 0) << "no transfer: " << line;
  EXPECT_TRUE(other.Running()) << "a program of the same name elsewhere runs on";
  TerminateProcess(other.handle.get(), 0);

  PostMessageA(w.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(UpdaterEnds(3000));
  EXPECT_TRUE(ReadWholeFile(app_ + "\\kelvane.exe") == oldClient) << "the old client is where it was";
  EXPECT_EQ(FilesIn(app_), (std::vector<Text>{"kelvane.exe", "started.log", "tarnix.exe"}));
}

TEST_F(UpdaterEndToEnd, AnFtpAddressIsDownloadedAndHandedOver) {
  const Text served = ServeNewClient(400000);
  ASSERT_TRUE(CopyStandIn(app_ + "\\kelvane.exe"));
  WriteSignedPage("1.4", FtpUrl("/new/kelvane.exe"), "x");
  StartUpdater();
  ASSERT_TRUE(UpdaterEnds(15000));
  EXPECT_TRUE(ReadWholeFile(app_ + "\\kelvane.exe") == served);
  EXPECT_EQ(FilesIn(app_), (std::vector<Text>{"kelvane.exe", "started.log", "tarnix.exe"}));
  const std::vector<Text> starts = StartLog();
  ASSERT_EQ(starts.size(), 1u) << "the new client is started";
  EXPECT_GT(Find(starts[0], kDone), 0);
  bool anonymous = false;
  for (const Text& line : RequestLog()) anonymous = anonymous || line == "FTP USER anonymous";
  EXPECT_TRUE(anonymous) << "the task's default user";
}

TEST_F(UpdaterEndToEnd, ADroppedTransferStartsNothingAndRetrySucceeds) {
  const Text served = ServeNewClient(600000);
  ASSERT_TRUE(CopyStandIn(app_ + "\\kelvane.exe"));
  SetFault("new\\kelvane.exe", "drop=300000");
  WriteSignedPage("1.4", ServerUrl("/new/kelvane.exe"), "x");
  StartUpdater();

  const UpdaterWindow w = WaitForUpdaterWindow();
  ASSERT_NE(w.hwnd(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return w.ControlText("标签") == kFailed; }, 15000));
  EXPECT_TRUE(w.Enabled("超级按钮_接收"));
  EXPECT_TRUE(w.Enabled("超级按钮_取消"));
  EXPECT_EQ(FilesIn(app_), (std::vector<Text>{"kelvane.exe", "tarnix.exe"})) << "nothing partial is left";
  EXPECT_TRUE(StartLog().empty()) << "nothing is started";
  EXPECT_TRUE(updater_.Running());
  RECT client{};
  GetClientRect(w.hwnd(), &client);
  EXPECT_GE(client.bottom, w.Place("超级按钮_接收").bottom) << "the address row and buttons come into view";

  // "取  消" does nothing; once the server is back, "接  收" downloads
  // again and hands over.
  const std::size_t requests = RequestLog().size();
  w.Click("超级按钮_取消");
  EXPECT_EQ(w.ControlText("标签"), kFailed);
  EXPECT_EQ(RequestLog().size(), requests);
  EXPECT_TRUE(w.Enabled("超级按钮_接收"));
  ASSERT_TRUE(DeleteFileA((ServerRoot() + "\\new\\kelvane.exe.opts").c_str()));
  w.Click("超级按钮_接收");
  ASSERT_TRUE(UpdaterEnds(15000));
  EXPECT_TRUE(ReadWholeFile(app_ + "\\kelvane.exe") == served);
  EXPECT_EQ(FilesIn(app_), (std::vector<Text>{"kelvane.exe", "started.log", "tarnix.exe"}));
  const std::vector<Text> starts = StartLog();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_GT(Find(starts[0], kDone), 0);
}

TEST_F(UpdaterEndToEnd, ClosingDuringTheDownloadEndsTheUpdaterWithinASecond) {
  ServeNewClient(600000);
  ASSERT_TRUE(CopyStandIn(app_ + "\\kelvane.exe"));
  const Text oldClient = ReadWholeFile(app_ + "\\kelvane.exe");
  WriteSignedPage("1.4", ServerUrl("/new/kelvane.exe?step=2000&every=100"), "x");  // some ten seconds
  StartUpdater();
  const UpdaterWindow w = WaitForUpdaterWindow();
  ASSERT_NE(w.hwnd(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return w.Bar() > 0; }, 5000));

  const ULONGLONG start = GetTickCount64();
  PostMessageA(w.hwnd(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(UpdaterEnds(3000));
  const ULONGLONG took = GetTickCount64() - start;
  EXPECT_LT(took, 1500u);
  std::printf("the updater ended %llu ms after the window was closed\n", took);
  EXPECT_TRUE(ReadWholeFile(app_ + "\\kelvane.exe") == oldClient) << "the user gave up: the old client stays";
  EXPECT_EQ(FilesIn(app_), (std::vector<Text>{"kelvane.exe", "tarnix.exe"}));
  EXPECT_TRUE(StartLog().empty());
}

// The check itself, in this process: Windows' CNG against signatures the
// server made with OpenSSL.
TEST_F(UpdaterEndToEnd, AReleaseIsVerifiedByKeyDigestAndVersion) {
  ServeNewClient(100000);
  const Text file = ServerRoot() + "\\new\\kelvane.exe";
  auto claim = [](const Text& version, const Text& signature) {
    return ReadReleaseClaim("版本【" + version + "】签名【" + signature + "】");
  };
  const Text key = TEST_RELEASE_PUBLIC_KEY;
  const Text good = Signature("1.4");
  Text flipped = good;
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  struct Case {
    const char* name;
    std::optional<ReleaseClaim> claim;
    Text key;
    bool verified;
  } cases[] = {
      {"signed", claim("1.4", good), key, true},
      {"the same version signed", claim("1.3", Signature("1.3")), key, true},
      {"another version than signed", claim("1.5", good), key, false},
      {"a changed signature", claim("1.4", flipped), key, false},
      {"another key", claim("1.4", Signature("1.4", "other")), key, false},
      {"a signed downgrade", claim("1.2", Signature("1.2")), key, false},
      {"a signed version that has no order", claim("1.4b", Signature("1.4b")), key, false},
      {"no signature", std::nullopt, key, false},
      {"a malformed key", claim("1.4", good), key.substr(2), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ReleaseVerified(file, c.claim, c.key), c.verified) << c.name;

  // The file's digest counts: one byte changed after signing.
  Text bytes = ReadWholeFile(file);
  bytes[bytes.size() / 2] ^= 1;
  ASSERT_TRUE(WriteWholeFile(file, bytes));
  EXPECT_FALSE(ReleaseVerified(file, claim("1.4", good), key));
  EXPECT_FALSE(ReleaseVerified(file + ".missing", claim("1.4", good), key));
}

TEST_F(UpdaterEndToEnd, AFileThePageDoesNotSignIsRefusedAndTheOldClientKept) {
  struct Case {
    const char* name;
    bool ftp;
    Text version;
    const char* key;  // who signs; null: the page carries no signature
    bool tamper;      // the served file changes after it was signed
  } cases[] = {
      {"a tampered file", false, "1.4", "test", true},
      {"an unsigned page", false, "1.4", nullptr, false},
      {"a signature by another key", false, "1.4", "other", false},
      {"a signed downgrade", false, "1.2", "test", false},
      {"a tampered file over FTP", true, "1.4", "test", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_TRUE(CopyStandIn(app_ + "\\kelvane.exe"));
    const Text oldClient = ReadWholeFile(app_ + "\\kelvane.exe");
    Text served = ServeNewClient(300000);
    const Text signature = c.key ? Signature(c.version, c.key) : Text();
    if (c.tamper) {
      served[served.size() - 1] ^= 1;
      ASSERT_TRUE(WriteWholeFile(ServerRoot() + "\\new\\kelvane.exe", served));
    }
    WritePage(c.version, c.ftp ? FtpUrl("/new/kelvane.exe") : ServerUrl("/new/kelvane.exe"), "x", signature);
    StartUpdater();

    const UpdaterWindow w = WaitForUpdaterWindow();
    ASSERT_NE(w.hwnd(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return w.ControlText("标签") == kRefused; }, 15000)) << w.ControlText("标签");
    EXPECT_TRUE(w.Enabled("超级按钮_接收")) << "another try is offered";
    EXPECT_TRUE(w.Enabled("超级按钮_取消"));
    EXPECT_TRUE(ReadWholeFile(app_ + "\\kelvane.exe") == oldClient) << "the old client, byte for byte";
    EXPECT_EQ(FilesIn(app_), (std::vector<Text>{"kelvane.exe", "tarnix.exe"})) << "the refused file is gone";
    Sleep(1500);  // a start would have happened by now
    EXPECT_TRUE(StartLog().empty()) << "nothing is started";
    EXPECT_EQ(w.ControlText("标签"), kRefused) << "the progress display does not take the line back";
    PostMessageA(w.hwnd(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(UpdaterEnds(3000));
  }
}

TEST_F(UpdaterEndToEnd, WithoutAKeyAnUnsignedReleaseLands) {
  ASSERT_TRUE(UseUpdater(TARNIX_E2E_UNSIGNED_EXE));
  ASSERT_TRUE(CopyStandIn(app_ + "\\kelvane.exe"));
  const Text served = ServeNewClient(300000);
  WritePage("1.2", ServerUrl("/new/kelvane.exe"), "x", "not a signature");  // nothing is checked
  StartUpdater();
  ASSERT_TRUE(UpdaterEnds(15000));
  EXPECT_TRUE(ReadWholeFile(app_ + "\\kelvane.exe") == served);
  EXPECT_EQ(FilesIn(app_), (std::vector<Text>{"kelvane.exe", "started.log", "tarnix.exe"}));
  EXPECT_EQ(StartLog().size(), 1u);
}

// Killed at any moment of the download, as a crash or a power cut would end
// it, the updater leaves the old client in place; the next run cleans up
// and updates.
TEST_F(UpdaterEndToEnd, AnUpdaterKilledMidDownloadLeavesTheOldClient) {
  for (const char* built : {TARNIX_E2E_EXE, TARNIX_E2E_UNSIGNED_EXE}) {
    SCOPED_TRACE(built);
    TearDown();
    SetUp();
    ASSERT_TRUE(UseUpdater(built));
    ASSERT_TRUE(CopyStandIn(app_ + "\\kelvane.exe"));
    const Text oldClient = ReadWholeFile(app_ + "\\kelvane.exe");
    Process running = Spawn(app_ + "\\kelvane.exe", app_);
    const Text served = ServeNewClient(600000);
    // Three parts of 4,000 bytes every 100 ms: about five seconds.
    WriteSignedPage("1.4", ServerUrl("/new/kelvane.exe?step=4000&every=100"), "x");

    struct Moment {
      const char* name;
      int bar;  // killed once the progress bar shows this much; -1: as soon as the window is up
    } moments[] = {{"at the start", -1}, {"early", 1}, {"half way", 40}, {"late", 70}};
    for (const Moment& m : moments) {
      SCOPED_TRACE(m.name);
      StartUpdater();
      const UpdaterWindow w = WaitForUpdaterWindow(m.bar >= 0);
      ASSERT_NE(w.hwnd(), nullptr);
      if (m.bar >= 0) {
        ASSERT_TRUE(WaitUntil([&] { return w.Bar() >= m.bar; }, 15000));
        EXPECT_TRUE(FileExists(app_ + "\\kelvane.exe.new.part")) << "killed in the middle of the transfer";
      }
      ASSERT_TRUE(TerminateProcess(updater_.handle.get(), 1));
      ASSERT_TRUE(UpdaterEnds(5000));
      EXPECT_TRUE(ReadWholeFile(app_ + "\\kelvane.exe") == oldClient) << "the old client, byte for byte";
    }
    EXPECT_FALSE(running.Running()) << "the first run stopped the client";
    EXPECT_EQ(StartLog().size(), 1u) << "no run got as far as starting one";

    // The next run, with the server at full speed, completes the update.
    WriteSignedPage("1.4", ServerUrl("/new/kelvane.exe"), "x");
    StartUpdater();
    ASSERT_TRUE(UpdaterEnds(15000));
    EXPECT_TRUE(ReadWholeFile(app_ + "\\kelvane.exe") == served);
    EXPECT_EQ(FilesIn(app_), (std::vector<Text>{"kelvane.exe", "started.log", "tarnix.exe"}))
        << "the two programs, and the stand-in's record of its starts";
    EXPECT_EQ(StartLog().size(), 2u);
  }
}

// What a run killed at other moments leaves, as the next run finds it.
TEST_F(UpdaterEndToEnd, TheNextRunPutsBackOrRemovesWhatAKilledRunLeft) {
  const Text oldClient = "old client", newClient = "new client";
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, Text>> left;
    Text client;  // kelvane.exe afterwards
  } cases[] = {
      // Killed between moving a held client aside and moving the new one in.
      {"the old aside, the new not yet in",
       {{"kelvane.exe.old", oldClient}, {"kelvane.exe.new", newClient}}, oldClient},
      // Killed after the new one was in, before the old was removed.
      {"the new in, the old aside", {{"kelvane.exe", newClient}, {"kelvane.exe.old", oldClient}}, newClient},
      // Killed after the download, before the check.
      {"a whole download not yet checked", {{"kelvane.exe", oldClient}, {"kelvane.exe.new", newClient}}, oldClient},
      {"a part file", {{"kelvane.exe", oldClient}, {"kelvane.exe.new.part", "new"}}, oldClient},
  };
  SetFault("version.html", "status=404");  // no download this time
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SetFault("version.html", "status=404");
    for (const auto& [name, bytes] : c.left) ASSERT_TRUE(WriteWholeFile(app_ + "\\" + name, bytes));
    StartUpdater();
    const UpdaterWindow w = WaitForUpdaterWindow();
    ASSERT_NE(w.hwnd(), nullptr);
    EXPECT_EQ(ReadWholeFile(app_ + "\\kelvane.exe"), c.client);
    EXPECT_EQ(FilesIn(app_), (std::vector<Text>{"kelvane.exe", "tarnix.exe"}));
    PostMessageA(w.hwnd(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(UpdaterEnds(3000));
  }
}

// A client file that cannot be replaced in place (mapped as a program that
// the updater cannot stop: here, by this test process) is moved aside and
// the new one in right after; the old one goes at the next start.
TEST_F(UpdaterEndToEnd, AClientFileStillHeldIsReplacedAllTheSame) {
  ASSERT_TRUE(CopyStandIn(app_ + "\\kelvane.exe"));
  HMODULE held = LoadLibraryExA((app_ + "\\kelvane.exe").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(held, nullptr);
  const Text probe = app_ + "\\kelvane.exe";
  EXPECT_FALSE(DeleteFileA(probe.c_str())) << "a mapped program cannot be deleted";
  const Text served = ServeNewClient(300000);
  WriteSignedPage("1.4", ServerUrl("/new/kelvane.exe"), "x");
  StartUpdater();
  const bool ended = UpdaterEnds(15000);
  FreeLibrary(held);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ReadWholeFile(app_ + "\\kelvane.exe") == served);
  EXPECT_EQ(StartLog().size(), 1u);
  EXPECT_EQ(FilesIn(app_), (std::vector<Text>{"kelvane.exe", "kelvane.exe.old", "started.log", "tarnix.exe"}))
      << "the old one, still held, stays aside";

  SetFault("version.html", "status=404");
  StartUpdater();
  const UpdaterWindow w = WaitForUpdaterWindow();
  ASSERT_NE(w.hwnd(), nullptr);
  EXPECT_EQ(FilesIn(app_), (std::vector<Text>{"kelvane.exe", "started.log", "tarnix.exe"}));
  PostMessageA(w.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(UpdaterEnds(3000));
}

}  // namespace
