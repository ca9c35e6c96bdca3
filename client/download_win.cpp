#include "download_win.h"

#include "internet_win.h"

namespace {

constexpr char kDownloadAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";
constexpr char kAcceptLine[] = "Accept: */*\r\n";
constexpr DWORD kReadBlock = 64 * 1024;

bool IsSuccess(HINTERNET request) {
  DWORD status = 0, size = sizeof status;
  return HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr) &&
         status >= 200 && status < 300;
}

}  // namespace

Bytes DownloadBytes(const Text& address) {
  if (address.empty()) return {};
  // The platform's own reading of the address: any http or https address,
  // with its port, path and query as they stand.
  char host[INTERNET_MAX_HOST_NAME_LENGTH + 1] = "";
  Text path(address.size() + 1, '\0'), query(address.size() + 1, '\0');
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof host;
  parts.lpszUrlPath = path.data();
  parts.dwUrlPathLength = static_cast<DWORD>(path.size());
  parts.lpszExtraInfo = query.data();
  parts.dwExtraInfoLength = static_cast<DWORD>(query.size());
  if (!InternetCrackUrlA(address.c_str(), static_cast<DWORD>(address.size()), 0, &parts) ||
      (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
    return {};
  }
  path.resize(parts.dwUrlPathLength);
  query.resize(parts.dwExtraInfoLength);
  Text target = path.empty() ? "/" + path : path;
  target += query.substr(0, query.find('#'));
  UniqueInternet root = OpenInternet(kDownloadAgent, nullptr);
  if (!root) return {};
  UniqueInternet connection(InternetConnectA(root.get(), host, parts.nPort, nullptr, nullptr,
                                             INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return {};
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
  if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
  // The accept line goes as a header: accept types would add their own.
  UniqueInternet request(HttpOpenRequestA(connection.get(), "GET", target.c_str(), "HTTP/1.0",
                                          nullptr, nullptr, flags, 0));
  if (!request) return {};
  if (!HttpSendRequestA(request.get(), kAcceptLine, static_cast<DWORD>(sizeof kAcceptLine - 1),
                        nullptr, 0) ||
      !IsSuccess(request.get())) {
    return {};
  }
  Bytes body;
  std::vector<std::uint8_t> block(kReadBlock);
  for (DWORD read; (read = ReadBlock(request.get(), block.data(), kReadBlock)) > 0;) {
    body.insert(body.end(), block.begin(), block.begin() + read);
  }
  return body;
}
