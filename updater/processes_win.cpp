#include "processes_win.h"

#include <tlhelp32.h>

#include "owners_win.h"
#include "program_directory.h"

DWORD FindProcessId(std::string_view name, bool exactCase) {
  UniqueKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return 0;
  const Text wanted = exactCase ? Text(name) : Lower(name);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot.get(), &entry); more;
       more = Process32Next(snapshot.get(), &entry)) {
    const Text exe = exactCase ? Text(entry.szExeFile) : Lower(entry.szExeFile);
    if (exe == wanted) return entry.th32ProcessID;
  }
  return 0;
}

bool KillProcessByName(Text name, bool useName, bool exactCase) {
  if (!useName) {
    name = ProgramFileName();
  }
  const DWORD pid = FindProcessId(name, exactCase);
  if (pid == 0) return false;
  UniqueKernelHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
  return process && TerminateProcess(process.get(), 0);
}

namespace {

Text FullPath(const Text& path) {
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  return n > 0 && n < MAX_PATH ? Text(full, n) : path;
}

Text ImagePath(HANDLE process) {
  char path[MAX_PATH];
  DWORD size = MAX_PATH;
  if (!QueryFullProcessImageNameA(process, 0, path, &size)) return Text();
  return Text(path, size);
}

}  // namespace

bool KillProcessAt(const Text& path, DWORD waitMs) {
  const Text wanted = Lower(FullPath(path));
  const Text name = Lower(wanted.substr(wanted.find_last_of('\\') + 1));
  UniqueKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot.get(), &entry); more;
       more = Process32Next(snapshot.get(), &entry)) {
    if (Lower(entry.szExeFile) != name) continue;
    UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE,
                                           FALSE, entry.th32ProcessID));
    if (!process || Lower(ImagePath(process.get())) != wanted) continue;
    if (!TerminateProcess(process.get(), 0)) return false;
    WaitForSingleObject(process.get(), waitMs);
    return true;
  }
  return false;
}

bool StartProgram(const Text& commandLine, DWORD idleWait) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION info{};
  Text line = commandLine;  // CreateProcessA may write into it
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return false;
  }
  UniqueKernelHandle process(info.hProcess), thread(info.hThread);
  WaitForInputIdle(process.get(), idleWait);
  return true;
}
