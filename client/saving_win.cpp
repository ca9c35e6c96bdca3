// Saving the picture: downloaded again and written under the template's
// title into the program directory.
#include <windows.h>

#include <algorithm>

#include "download_win.h"
#include "exchange_file.h"
#include "handlers.h"
#include "owners_win.h"
#include "picture_file.h"
#include "shell.h"

namespace {

// The picture goes to a file beside the target first and takes the
// target's place only once every byte is written: a failed save leaves an
// earlier picture of that name as it was.
bool WritePictureFile(const Text& path, const Bytes& data) {
  if (path.empty() || data.empty()) return false;
  const Text part = path + ".part";
  bool written = false;
  {
    UniqueKernelHandle file(CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    size_t done = 0;
    while (done < data.size()) {
      DWORD n = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1 << 20));
      if (!WriteFile(file.get(), data.data() + done, chunk, &n, nullptr) || n == 0) break;
      done += n;
    }
    written = done == data.size() && FlushFileBuffers(file.get());
  }
  if (written && MoveFileExA(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileA(part.c_str());
  return false;
}

}  // namespace

void SavePicture() {
  const Text title = ReadExchangeValue(kJobSection, "图片标题");
  // The title comes from the network: one that would leave the program
  // directory, or that the file system refuses, gives no path at all.
  const Text path = PictureFilePath(ProgramDirectory(), title);
  const Bytes data = DownloadBytes(PictureAddress);
  if (WritePictureFile(path, data)) {
    ShowMessage("成功把图片保存在软件根目录，就在软件的存放处。", 64, "保存提示");
  } else {
    ShowMessage("图片保存失败了！请把杀软关闭试试？。", 16, "保存提示");
  }
}
