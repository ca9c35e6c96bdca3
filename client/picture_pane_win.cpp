#include "picture_pane_win.h"

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "controls_win.h"
#include "download_win.h"

namespace {

constexpr UINT kDownloadDoneMessage = WM_APP + 3;
constexpr UINT_PTR kFrameTimer = 1;

bool IsWebAddress(const Text& address) {
  const Text lower = Lower(Left(address, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace

// Shared by the pane and the worker: the worker posts its end to host only
// while the pane still waits for it, so a gone window gets nothing and the
// body goes with the last owner.
struct PicturePane::Download {
  std::mutex mutex;
  HWND host = nullptr;  // null once nobody waits
  bool done = false;
  Bytes body;

  void Deliver(Bytes answer) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!host) return;
    body = std::move(answer);
    done = true;
    PostMessageA(host, kDownloadDoneMessage, 0, 0);
  }
  void Abandon() {
    std::lock_guard<std::mutex> lock(mutex);
    host = nullptr;
  }
};

PicturePane::PicturePane(HWND host, std::function<void()> onDocumentComplete)
    : host_(host),
      onDocumentComplete_(std::move(onDocumentComplete)),
      font_(CreateFontA(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, "宋体")) {}

PicturePane::~PicturePane() { Detach(); }

void PicturePane::Detach() {
  if (download_) download_->Abandon();
  download_.reset();
  if (host_ && IsWindow(host_)) KillTimer(host_, kFrameTimer);
  onDocumentComplete_ = nullptr;
}

void PicturePane::Navigate(const Text& address) {
  if (download_) download_->Abandon();
  KillTimer(host_, kFrameTimer);
  address_ = address;
  picture_ = Animation();
  notice_.clear();
  shows_ = Shows::Loading;
  InvalidateRect(host_, nullptr, FALSE);

  auto download = std::make_shared<Download>();
  download->host = host_;
  download_ = download;
  if (!IsWebAddress(address)) {
    download->Deliver({});
    return;
  }
  try {
    std::thread([download, address] { download->Deliver(DownloadBytes(address)); }).detach();
  } catch (const std::system_error&) {
    download->Deliver({});  // no thread: shown as not loaded
  }
}

void PicturePane::Show(Bytes body) {
  picture_ = Animation(body);
  if (picture_) {
    shows_ = Shows::Picture;
    picture_.Arm(host_, kFrameTimer);
  } else {
    // A page, an error or bytes that are no picture.
    shows_ = Shows::Notice;
    notice_ = "无法显示此页面：" + address_;
  }
  InvalidateRect(host_, nullptr, FALSE);
}

void PicturePane::Paint(HDC dc) {
  PaintBuffered(host_, dc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
                [this](HDC memory, int w, int h) {
                  if (shows_ == Shows::Picture) {
                    gfx::Graphics graphics = gfx::Graphics::FromDc(memory);
                    picture_.DrawCentred(graphics, w, h);
                  } else if (shows_ == Shows::Notice) {
                    SelectedObject font(memory, font_ ? static_cast<HGDIOBJ>(font_.get())
                                                      : GetStockObject(DEFAULT_GUI_FONT));
                    SetBkMode(memory, TRANSPARENT);
                    SetTextColor(memory, RGB(0x40, 0x40, 0x40));
                    RECT r{8, 0, w - 8, h};
                    DrawTextA(memory, notice_.c_str(), -1, &r,
                              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
                  }
                });
}

bool PicturePane::Handle(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  result = 0;
  switch (msg) {
    case WM_ERASEBKGND:
      result = 1;  // the paint covers all
      return true;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(host_, &ps);
      Paint(dc);
      EndPaint(host_, &ps);
      return true;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wp));
      return true;
    case WM_TIMER:
      if (wp != kFrameTimer) return false;
      picture_.Advance();
      picture_.Arm(host_, kFrameTimer);
      InvalidateRect(host_, nullptr, FALSE);
      return true;
    case kPictureFrameMessage:
      result = picture_.Frame();
      return true;
    case kDownloadDoneMessage: {
      // An earlier download's message may come after a new navigation.
      if (!download_) return true;
      Bytes body;
      {
        std::lock_guard<std::mutex> lock(download_->mutex);
        if (!download_->done) return true;
        body = std::move(download_->body);
      }
      download_.reset();
      Show(std::move(body));
      // Last: the handler may close the window.
      if (auto handler = onDocumentComplete_) handler();
      return true;
    }
  }
  return false;
}
