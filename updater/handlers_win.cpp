#include "updater_win.h"

#include <commctrl.h>

#include "http_request.h"
#include "processes_win.h"
#include "progress.h"
#include "release_verify_win.h"
#include "update_page.h"

namespace {

const char kLabel[] = "标签";
const char kBar[] = "进度条";
const char kNotes[] = "编辑框_更新内容";
const char kAddress[] = "编辑框_下载地址";
const char kReceive[] = "超级按钮_接收";
const char kCancel[] = "超级按钮_取消";
// How long a client told to end may take before its file is moved aside.
constexpr DWORD kClientEndWait = 3000;

void EnableButtons(HWND window, bool enable) {
  EnableWindow(ControlOf(window, kReceive), enable);
  EnableWindow(ControlOf(window, kCancel), enable);
}

// Nothing was put in place: nothing is started, and the address and the
// buttons come into view for another try.
void OfferRetry(HWND window, const char* status) {
  Updater().totalSize = 0;
  SetControlText(window, kLabel, status);
  EnableButtons(window, true);
  FitWindowToControls(window);
}

bool Move(const Text& from, const Text& to, DWORD flags) {
  return MoveFileExA(from.c_str(), to.c_str(), flags | MOVEFILE_WRITE_THROUGH) != 0;
}

// The verified new file becomes the client in one step. Only a file that
// is still held (a client that would not end) takes two: the old aside,
// the new in, at once; a start after a crash in between puts the old back.
bool InstallNewClient() {
  const Text client = ClientPath(), fresh = NewClientPath(), old = OldClientPath();
  StopRunningClient();
  if (Move(fresh, client, MOVEFILE_REPLACE_EXISTING)) return true;
  if (!Move(client, old, MOVEFILE_REPLACE_EXISTING)) return false;
  if (Move(fresh, client, 0)) {
    DeleteFileA(old.c_str());  // still running: a later start removes it
    return true;
  }
  Move(old, client, 0);
  return false;
}

}  // namespace

UpdaterState& Updater() {
  static UpdaterState state;
  return state;
}

Text ClientPath() { return ProgramDirectory() + "/kelvane.exe"; }

int RunUpdater(HINSTANCE instance, int show, const char* versionPage, const char* publicKey) {
  UpdaterState& u = Updater();
  u.download = std::make_unique<Downloader>();
  u.task = DownloadTask();
  u.totalSize = 0;
  u.versionPage = versionPage;
  u.publicKey = publicKey;
  u.claim.reset();
  // The exit routine, however the loop ends: a running transfer is told to
  // stop and waited for at most stopWait.
  struct ExitRoutine {
    ~ExitRoutine() {
      Updater().window = nullptr;
      Updater().download.reset();
      Updater().task = DownloadTask();
    }
  } exitRoutine;

  HWND window = BuildWindow(kUpdaterWindow, instance);
  if (!window) return 1;
  ShowBuiltWindow(window, show);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

void OnWindowCreated(HWND window) {
  Updater().window = window;
  CleanUpEarlierRun();
  StopRunningClient();
  ShowUpdateInfo(window, Updater().versionPage);
  StartDownload(window);
}

Text NewClientPath() { return ClientPath() + ".new"; }
Text OldClientPath() { return ClientPath() + ".old"; }

void CleanUpEarlierRun() {
  DeleteFileA((NewClientPath() + ".part").c_str());
  DeleteFileA(NewClientPath().c_str());
  const Text client = ClientPath(), old = OldClientPath();
  if (GetFileAttributesA(client.c_str()) == INVALID_FILE_ATTRIBUTES) {
    Move(old, client, 0);
  } else {
    DeleteFileA(old.c_str());
  }
}

// The client's file stays: until a new one is complete, verified and in
// place it is the only client the user has.
void StopRunningClient() {
  const Text client = ClientPath();
  if (GetFileAttributesA(client.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  // Only a client started from this directory: another program of that
  // name is none of the updater's business.
  KillProcessAt(client, kClientEndWait);
}

Text FetchText(std::string_view address) { return TextOf(HttpRequest(address)); }

void ShowUpdateInfo(HWND window, std::string_view address) {
  const Text page = Utf8ToGbk(FetchText(address));
  Updater().claim = ReadReleaseClaim(page);
  const UpdateInfo info = ReadUpdateInfo(page);
  SetControlText(window, kAddress, info.downloadAddress);
  SetControlText(window, kNotes, info.description);
}

void StartDownload(HWND window) {
  StopRunningClient();
  DownloadTask& task = Updater().task;
  task.mode = kDownloadToFile;
  task.url = Trim(ControlText(window, kAddress));
  task.stopWait = 1000;
  task.threadCount = 3;
  task.localPath = NewClientPath();  // becomes the client only once verified
  task.connectTimeout = 5000;
  task.sendTimeout = 5001;
  task.receiveTimeout = 10000;
  task.chunkSize = 10240;
  task.eventCallback = OnDownloadEvent;
  EnableButtons(window, false);
  Updater().download->Add(task);
}

void UpdateProgress(HWND window) {
  if (IsWindowEnabled(ControlOf(window, kReceive))) return;
  const int percent = ProgressPercent(Updater().download->BytesDone(), Updater().totalSize);
  SetControlText(window, kLabel, ProgressCaption(percent));
  SendMessageA(ControlOf(window, kBar), PBM_SETPOS, static_cast<WPARAM>(percent), 0);
}

int OnDownloadEvent(int event, const DownloadTask&, std::int64_t value, int result) {
  const HWND window = Updater().window;
  if (event == kDownloadEventTotalSize) {
    const auto bytes = static_cast<std::uint64_t>(value);
    PostMessageA(window, kTotalSizeMessage, static_cast<WPARAM>(bytes >> 32),
                 static_cast<LPARAM>(static_cast<DWORD>(bytes)));
  } else if (event == kDownloadEventEnded) {
    PostMessageA(window, kDownloadEndedMessage, static_cast<WPARAM>(result), 0);
  }
  return 0;
}

void OnTotalSize(HWND, WPARAM wp, LPARAM lp) {
  const std::uint64_t bytes = (static_cast<std::uint64_t>(wp) << 32) | static_cast<DWORD>(lp);
  Updater().totalSize = static_cast<double>(bytes);
}

void OnDownloadEnded(HWND window, WPARAM wp, LPARAM) {
  if (wp != kDownloadComplete) {
    OfferRetry(window, "下载失败，请点击“接  收”重试");
    return;
  }
  // A deployment that signs its releases: only the file its page signs.
  const UpdaterState& u = Updater();
  if (!u.publicKey.empty() && !ReleaseVerified(NewClientPath(), u.claim, u.publicKey)) {
    DeleteFileA(NewClientPath().c_str());
    OfferRetry(window, "更新文件校验失败，已保留原版本");
    return;
  }
  if (!InstallNewClient()) {
    DeleteFileA(NewClientPath().c_str());
    OfferRetry(window, "下载失败，请点击“接  收”重试");
    return;
  }
  UpdateProgress(window);  // the display catches up with the finished transfer
  SetControlText(window, kLabel, "已经下载完成-马上执行");
  UpdateWindow(window);
  StartProgram(ClientPath(), 1000);
  DestroyWindow(window);
}
