// The browser box where the system has no HTML engine (Wine here): it
// shows a picture address itself, every frame of an animated GIF with its
// delay, and a one-line notice for anything else. Pages come from a real
// HTTP server on 127.0.0.1; the box is a real window, read back by
// printing it off screen.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>
#include <tlhelp32.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browser_box_win.h"
#include "controls_win.h"
#include "gdiplus_win.h"
#include "graphics_win.h"
#include "loopback_server_win.h"
#include "skin_test_support_win.h"

namespace {

constexpr int kWidth = 300, kHeight = 240;

class BoxEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    gdiplus_ = std::make_unique<GdiplusSession>();
  }
  void TearDown() override {
    gdiplus_.reset();
    OleUninitialize();
  }

 private:
  std::unique_ptr<GdiplusSession> gdiplus_;
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new BoxEnvironment);

// A GIF89a with a four-colour palette and one frame per entry, each frame
// the whole picture. Its LZW data stays uncompressed: a clear code before
// every second pixel keeps the codes three bits wide.
struct Frame {
  std::vector<std::uint8_t> indexes;  // width * height palette indexes
  int delayHundredths = 0;
};

std::string MakeGif(int w, int h, const COLORREF (&palette)[4], const std::vector<Frame>& frames) {
  std::string gif = "GIF89a";
  auto u16 = [&gif](int v) {
    gif += static_cast<char>(v & 0xFF);
    gif += static_cast<char>((v >> 8) & 0xFF);
  };
  u16(w);
  u16(h);
  gif += "\x81";  // a global palette of 2^(1+1) colours
  gif += '\0';
  gif += '\0';
  for (COLORREF c : palette) {
    gif += static_cast<char>(GetRValue(c));
    gif += static_cast<char>(GetGValue(c));
    gif += static_cast<char>(GetBValue(c));
  }
  if (frames.size() > 1) gif += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  for (const Frame& f : frames) {
    gif += std::string("\x21\xF9\x04\x04", 4);  // kept, not disposed
    u16(f.delayHundredths);
    gif += std::string("\x00\x00", 2);
    gif += '\x2C';
    u16(0);
    u16(0);
    u16(w);
    u16(h);
    gif += '\0';
    gif += '\x02';  // minimum code size: clear is 4, end is 5
    std::string data;
    unsigned bits = 0, count = 0;
    auto put = [&](unsigned code) {
      bits |= code << count;
      count += 3;
      while (count >= 8) {
        data += static_cast<char>(bits & 0xFF);
        bits >>= 8;
        count -= 8;
      }
    };
    for (size_t i = 0; i < f.indexes.size(); ++i) {
      if (i % 2 == 0) put(4);
      put(f.indexes[i]);
    }
    put(5);
    if (count > 0) data += static_cast<char>(bits & 0xFF);
    for (size_t at = 0; at < data.size(); at += 255) {
      const std::string block = data.substr(at, 255);
      gif += static_cast<char>(block.size());
      gif += block;
    }
    gif += '\0';
  }
  gif += '\x3B';
  return gif;
}

constexpr COLORREF kPalette[4] = {RGB(220, 30, 30), RGB(30, 160, 40), RGB(30, 60, 220), RGB(240, 200, 20)};

// Four quadrants of four colours: a picture placed off centre, flipped or
// cut shows it at once.
std::string QuadrantGif(int w, int h) {
  Frame f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.indexes.push_back(static_cast<std::uint8_t>((y >= h / 2) * 2 + (x >= w / 2)));
  return MakeGif(w, h, kPalette, {f});
}

// Two plain frames, red for 0.3 s, then blue for 0.9 s.
std::string BlinkingGif() {
  return MakeGif(20, 10, kPalette, {{std::vector<std::uint8_t>(200, 0), 30}, {std::vector<std::uint8_t>(200, 2), 90}});
}

std::string Served(const std::string& contentType, const std::string& body) {
  return Reply("HTTP/1.1 200 OK", "Content-Type: " + contentType + "\r\n", body);
}

template <typename F>
bool PumpUntil(F done, DWORD timeoutMs = 5000) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    skin_test::PumpMessages();
    if (done()) return true;
    if (GetTickCount64() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// What the box paints, printed into a memory bitmap.
struct Painted {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

Painted Print(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  Painted p{r.right, r.bottom, {}};
  WindowDc screen(nullptr);
  UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), r.right, r.bottom));
  SelectedObject selected(memory.get(), bitmap.get());
  SendMessageA(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.get()), PRF_CLIENT);
  for (int y = 0; y < r.bottom; ++y)
    for (int x = 0; x < r.right; ++x) p.pixels.push_back(GetPixel(memory.get(), x, y));
  return p;
}

COLORREF Rgb(skin::Argb argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

// The decisive pixels of a picture shown centred: its corners, its centre
// and a point of each quadrant equal what GDI+ decodes from the same bytes
// (the first frame), and the pane around it is white.
void ExpectShowsPicture(const Painted& pane, const std::string& bytes) {
  gfx::Bitmap decoded = gfx::Bitmap::FromBytes(Bytes(bytes.begin(), bytes.end()));
  ASSERT_TRUE(decoded);
  const int w = decoded.Width(), h = decoded.Height();
  const int left = (pane.width - w) / 2, top = (pane.height - h) / 2;
  const POINT points[] = {{0, 0},         {w - 1, 0},         {0, h - 1},         {w - 1, h - 1},
                          {w / 2, h / 2}, {w / 4, h / 4},     {3 * w / 4, h / 4}, {w / 4, 3 * h / 4},
                          {3 * w / 4, 3 * h / 4}};
  for (POINT p : points) {
    EXPECT_EQ(pane.at(left + p.x, top + p.y), Rgb(decoded.GetPixel(p.x, p.y))) << p.x << "," << p.y;
  }
  EXPECT_EQ(pane.at(left - 1, top + h / 2), RGB(255, 255, 255));
  EXPECT_EQ(pane.at(left + w, top + h / 2), RGB(255, 255, 255));
  EXPECT_EQ(pane.at(left + w / 2, top - 1), RGB(255, 255, 255));
  EXPECT_EQ(pane.at(left + w / 2, top + h), RGB(255, 255, 255));
}

// A notice: dark text in the middle row of the pane, white above and below.
void ExpectShowsNotice(const Painted& pane) {
  int dark = 0;
  for (int y = pane.height / 2 - 8; y < pane.height / 2 + 8; ++y)
    for (int x = 0; x < pane.width; ++x) dark += skin_test::Brightness(pane.at(x, y)) < 300;
  EXPECT_GT(dark, 20) << "no text in the middle";
  for (int y : {4, pane.height / 4, 3 * pane.height / 4, pane.height - 4})
    for (int x = 0; x < pane.width; x += 7) ASSERT_EQ(pane.at(x, y), RGB(255, 255, 255)) << x << "," << y;
}

class BrowserBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BrowserBox::HtmlEngineAvailable()) GTEST_SKIP() << "this system has an HTML engine: the control shows pages";
    parent_ = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth + 20, kHeight + 20,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    box_ = MakeBox();
    ASSERT_NE(box_, nullptr);
  }
  void TearDown() override {
    box_.reset();
    if (parent_) DestroyWindow(parent_);
  }

  std::unique_ptr<BrowserBox> MakeBox() {
    auto box = BrowserBox::Create(parent_, 7, 10, 10, kWidth, kHeight, true, [this] { ++completed_; });
    if (box) {
      EXPECT_FALSE(box->HasControl());
      EXPECT_NE(box->Pane(), nullptr);
    }
    return box;
  }

  const PicturePane& Pane() const { return *box_->Pane(); }
  // Navigates and waits until the box has shown what it got.
  bool Show(const std::string& address) {
    const int before = completed_;
    box_->SetAddress(address);
    return PumpUntil([&] { return completed_ > before; });
  }

  HWND parent_ = nullptr;
  std::unique_ptr<BrowserBox> box_;
  int completed_ = 0;
};

TEST_F(BrowserBoxTest, APictureAddressShowsThePictureCentred) {
  LoopbackServer server;
  const std::string gif = QuadrantGif(64, 48);
  server.Answer(Served("image/gif", gif));
  ASSERT_TRUE(Show(server.Url("/pic/a.gif")));
  EXPECT_EQ(Pane().What(), PicturePane::Shows::Picture);
  EXPECT_EQ(box_->Address(), server.Url("/pic/a.gif"));
  EXPECT_EQ(completed_, 1);
  ExpectShowsPicture(Print(box_->hwnd()), gif);
  // One plain GET of the address.
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(ParseRequest(server.Requests()[0]).requestLine, "GET /pic/a.gif HTTP/1.0");

  // A picture larger than the pane is scaled down to fit, whole.
  LoopbackServer large;
  large.Answer(Served("image/gif", QuadrantGif(kWidth * 2, kHeight)));
  ASSERT_TRUE(Show(large.Url("/pic/large.gif")));
  const Painted painted = Print(box_->hwnd());
  EXPECT_EQ(painted.at(kWidth / 4, kHeight / 2 - 20), kPalette[0]);
  EXPECT_EQ(painted.at(3 * kWidth / 4, kHeight / 2 - 20), kPalette[1]);
  EXPECT_EQ(painted.at(kWidth / 4, kHeight / 2 + 20), kPalette[2]);
  EXPECT_EQ(painted.at(3 * kWidth / 4, kHeight / 2 + 20), kPalette[3]);
  EXPECT_EQ(painted.at(kWidth / 2, 10), RGB(255, 255, 255));
}

TEST_F(BrowserBoxTest, AnythingButAPictureShowsANotice) {
  const struct {
    const char* what;
    std::string answer;
  } cases[] = {
      {"an HTML page", Served("text/html", "<html><body><img src=/x.gif></body></html>")},
      {"not found", Reply("HTTP/1.1 404 Not Found", "Content-Type: image/gif\r\n", QuadrantGif(8, 8))},
      {"bytes that are no picture", Served("image/gif", "GIF89a\x10\x01garbage")},
      {"an empty body", Served("image/gif", "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server;
    server.Answer(c.answer);
    const std::string address = server.Url("/pic/b.gif");
    ASSERT_TRUE(Show(address));
    EXPECT_EQ(Pane().What(), PicturePane::Shows::Notice);
    EXPECT_EQ(Pane().Notice(), "无法显示此页面：" + address);
    ExpectShowsNotice(Print(box_->hwnd()));
  }
  // Addresses that are never fetched, and a port nobody listens on.
  for (const std::string& address :
       {std::string("about:blank"), std::string(""), "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/a.gif"}) {
    SCOPED_TRACE(address);
    ASSERT_TRUE(Show(address));
    EXPECT_EQ(Pane().Notice(), "无法显示此页面：" + address);
    EXPECT_EQ(box_->Address(), address);
  }
}

TEST_F(BrowserBoxTest, AnAnimatedPictureShowsEachFrameForItsDelay) {
  LoopbackServer server;
  const std::string gif = BlinkingGif();
  server.Answer(Served("image/gif", gif));
  ASSERT_TRUE(Show(server.Url("/pic/blink.gif")));
  const int cx = kWidth / 2, cy = kHeight / 2;
  auto frame = [&] { return SendMessageA(box_->hwnd(), kPictureFrameMessage, 0, 0); };
  auto colour = [&] { return Print(box_->hwnd()).at(cx, cy); };
  ASSERT_EQ(frame(), 0);
  EXPECT_EQ(colour(), kPalette[0]);
  // Each frame stays at least its delay, whatever the machine's load adds
  // (timers never fire early; 30 ms for their grain and the polling).
  std::vector<ULONGLONG> changes;
  for (LRESULT expected : {1, 0, 1, 0}) {
    ASSERT_TRUE(PumpUntil([&] { return frame() == expected; }, 5000));
    changes.push_back(GetTickCount64());
    EXPECT_EQ(colour(), expected == 1 ? kPalette[2] : kPalette[0]);
  }
  const ULONGLONG blue = changes[1] - changes[0], red = changes[2] - changes[1], blueAgain = changes[3] - changes[2];
  EXPECT_GE(blue, 870u);
  EXPECT_GE(red, 270u);
  EXPECT_GE(blueAgain, 870u);
  EXPECT_GT(blue, red);
  EXPECT_GT(blueAgain, red);

  // A new address stops the animation.
  ASSERT_TRUE(Show("about:blank"));
  const LRESULT stopped = frame();
  EXPECT_FALSE(PumpUntil([&] { return frame() != stopped; }, 1200));
}

// Threads of this process now running.
int ThreadCount() {
  UniqueKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
    count += entry.th32OwnerProcessID == GetCurrentProcessId();
  return count;
}

TEST_F(BrowserBoxTest, ABoxGoneDuringADownloadLeavesNothingBehind) {
  // The slow answer trickles in over about half a second. A first
  // download lets WinInet start what threads of its own it keeps.
  LoopbackServer slow, quick;
  slow.Answer(ScriptedAnswer{Served("image/gif", QuadrantGif(16, 12)), 40, 100});
  quick.Answer(Served("image/gif", QuadrantGif(64, 48)));
  ASSERT_TRUE(Show(quick.Url("/pic/quick.gif")));
  const int threads = ThreadCount();
  box_->SetAddress(slow.Url("/pic/slow.gif"));
  ASSERT_TRUE(PumpUntil([&] { return slow.Requests().size() == 1; }));
  // Destroyed with its window, as when the user closes it.
  DestroyWindow(parent_);
  parent_ = nullptr;
  box_.reset();
  // The download's thread ends once its answer is in (the server's thread
  // of that connection stays until the server goes), and the gone box's
  // handler is never called.
  EXPECT_TRUE(PumpUntil([&] { return ThreadCount() <= threads + 1; }, 5000)) << ThreadCount() << " vs " << threads;
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(completed_, 1);

  // A navigation replaced before its answer: only the last one shows.
  SetUp();
  completed_ = 0;
  box_->SetAddress(slow.Url("/pic/slow.gif"));
  ASSERT_TRUE(Show(quick.Url("/pic/quick.gif")));
  PumpUntil([] { return false; }, 1000);
  EXPECT_EQ(completed_, 1);
  EXPECT_EQ(box_->Address(), quick.Url("/pic/quick.gif"));
  EXPECT_EQ(Pane().What(), PicturePane::Shows::Picture);
}

TEST_F(BrowserBoxTest, ManyNavigationsLeaveNoGdiObjectBehind) {
  LoopbackServer pictures, pages;
  pictures.Answer(Served("image/gif", BlinkingGif()));
  pages.Answer(Reply("HTTP/1.1 404 Not Found", "", "gone"));
  auto cycle = [&](int i) {
    ASSERT_TRUE(Show((i % 2 ? pages : pictures).Url("/pic/" + std::to_string(i) + ".gif")));
    Print(box_->hwnd());
    UpdateWindow(box_->hwnd());
  };
  // The window system fills its own caches as timing allows: the baseline
  // comes after half the cycles, a leak still shows in the second half.
  for (int i = 0; i < 60; ++i) cycle(i);
  const int room = skin_test::GdiRoom();
  for (int i = 0; i < 60; ++i) cycle(i);
  // A box destroyed gives back its font, and a new one takes one.
  box_ = MakeBox();
  EXPECT_EQ(skin_test::GdiRoom(), room);
}

}  // namespace
