#include "web_server.h"

#include <httplib.h>

#include <ctime>
#include <map>

#include "feedback_box.h"
#include "pages.h"
#include "placard_cache.h"
#include "request_check.h"

namespace site {
namespace {

constexpr const char* kPlainText = "text/plain; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";

void Refuse(httplib::Response& res, int status, const std::string& reason) {
  res.status = status;
  res.set_content(reason + "\n", kPlainText);
}

std::string ReasonOf(int status) {
  switch (status) {
    case 400: return "bad request";
    case 404: return "not found";
    case 413: return "body longer than 8 KB";
    case 414: return "address longer than 8 KB";
    case 416: return "range not satisfiable";
    default: return "request refused";
  }
}

}  // namespace

struct WebServer::Impl {
  explicit Impl(const placard::Renderer& r) : renderer(r) {}

  const placard::Renderer& renderer;
  httplib::Server http;
  Release release;
  std::string base;
  int port = 0;
  std::string version_page;
  std::string catalogue;
  std::map<int, std::string> previews;
  std::unique_ptr<PlacardCache> cache;
  std::unique_ptr<FeedbackBox> feedback;

  void Routes();
  void Render(const httplib::Request& req, httplib::Response& res);
  void Picture(const httplib::Request& req, httplib::Response& res);
  void Preview(const httplib::Request& req, httplib::Response& res);
  void Download(const httplib::Request& req, httplib::Response& res);
  void LeaveFeedback(const httplib::Request& req, httplib::Response& res);
};

WebServer::WebServer(const placard::Renderer& renderer) : impl_(std::make_unique<Impl>(renderer)) {}
WebServer::~WebServer() = default;
int WebServer::port() const { return impl_->port; }
const std::string& WebServer::base() const { return impl_->base; }
void WebServer::Run() { impl_->http.listen_after_bind(); }
void WebServer::Stop() { impl_->http.stop(); }

bool WebServer::Start(const ServerOptions& options, std::string& error) {
  Impl& s = *impl_;
  if (!options.release_dir.empty() && !LoadRelease(options.release_dir, s.release, error)) return false;

  // The samples stand for the renderer's drawing: when it changes, so do
  // they, and with them every cached name.
  std::string drawn;
  for (const auto& t : s.renderer.Templates()) {
    std::string gif = s.renderer.Sample(t.id);
    if (gif.empty()) {
      error = "the renderer gives no sample of template " + std::to_string(t.id);
      return false;
    }
    drawn += std::to_string(t.id) + ":" + Sha256Hex(gif) + "\n";
    s.previews[t.id] = std::move(gif);
  }
  if (s.previews.empty()) {
    error = "the renderer has no templates";
    return false;
  }
  s.cache = std::make_unique<PlacardCache>(s.renderer, options.cache_dir, options.cache_max_bytes,
                                           Sha256Hex(drawn));
  if (!s.cache->Open(error)) return false;
  s.feedback = std::make_unique<FeedbackBox>(
      options.feedback_file.empty() ? options.cache_dir + "/feedback.txt" : options.feedback_file,
      options.feedback_max_bytes);

  const int threads = options.threads > 0 ? options.threads : 1;
  s.http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  s.http.set_payload_max_length(kMaxBodyBytes);
  s.http.set_keep_alive_max_count(100);
  // Headers and body go out in separate writes: without this, Nagle holds
  // the body back for the client's delayed acknowledgement (40 ms).
  s.http.set_tcp_nodelay(true);
  // The library's own choice on Linux is SO_REUSEPORT alone: a second
  // server then listens beside the first and takes half its connections,
  // and the first's closed connections keep every other program off the
  // port for a minute. SO_REUSEADDR alone is what a server wants.
  s.http.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  s.port = options.port == 0 ? s.http.bind_to_any_port(options.host)
                             : (s.http.bind_to_port(options.host, options.port) ? options.port : -1);
  if (s.port <= 0) {
    error = "cannot listen on " + options.host + ":" + std::to_string(options.port);
    return false;
  }
  s.base = options.public_url.empty()
               ? "http://" + options.host + ":" + std::to_string(s.port)
               : options.public_url;
  while (!s.base.empty() && s.base.back() == '/') s.base.pop_back();
  std::optional<std::string> signature;
  if (options.signing_key && s.release.client) {
    signature = options.signing_key->Sign(s.release.version, *s.release.client);
    if (signature->empty()) {
      error = "cannot sign the release";
      return false;
    }
  }
  s.version_page = VersionPage(s.release, s.base, signature);
  if (!CatalogueText(s.renderer.Templates(), s.base, s.catalogue, error)) return false;
  s.Routes();
  return true;
}

void WebServer::Impl::Routes() {
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content(ReasonOf(res.status) + "\n", kPlainText);
  });
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.headers.clear();
    Refuse(res, 500, "internal error");
  });
  http.Get("/version.html", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(version_page, kHtml);
  });
  http.Get("/shuju.txt", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(catalogue, "text/plain; charset=gbk");
  });
  auto render = [this](const httplib::Request& req, httplib::Response& res) { Render(req, res); };
  http.Get("/aosbegin.php", render);
  http.Post("/aosbegin.php", render);
  http.Get("/pic/.*", [this](const httplib::Request& req, httplib::Response& res) { Picture(req, res); });
  http.Get("/preview/.*", [this](const httplib::Request& req, httplib::Response& res) { Preview(req, res); });
  http.Get("/lifk.html", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(FeedbackPage(), kHtml);
  });
  http.Post("/lifk.html", [this](const httplib::Request& req, httplib::Response& res) { LeaveFeedback(req, res); });
  http.Get("/download/kelvane.exe", [this](const httplib::Request& req, httplib::Response& res) {
    Download(req, res);
  });
}

void WebServer::Impl::Render(const httplib::Request& req, httplib::Response& res) {
  Form form;
  RenderJob job;
  if (Refusal r = ReadForm(req.target, req.body, req.get_header_value("Content-Type"), form))
    return Refuse(res, r.status, r.reason);
  if (Refusal r = ReadRenderJob(form, job)) return Refuse(res, r.status, r.reason);
  if (!previews.count(job.id)) return Refuse(res, 404, "no template " + std::to_string(job.id));
  const std::string name = cache->Ensure(job.id, job.lines);
  if (name.empty()) return Refuse(res, 500, "the placard could not be made");
  res.set_content(RenderReply(name, job.id), "text/xml");
}

void WebServer::Impl::Picture(const httplib::Request& req, httplib::Response& res) {
  const std::string name = PictureNameOfPath(req.path);
  std::optional<std::string> gif;
  if (name.empty() || !(gif = cache->Read(name))) return Refuse(res, 404, "no such picture");
  res.set_content(std::move(*gif), "image/gif");
}

void WebServer::Impl::Preview(const httplib::Request& req, httplib::Response& res) {
  const auto it = previews.find(PreviewIdOfPath(req.path));
  if (it == previews.end()) return Refuse(res, 404, "no such preview");
  res.set_content(it->second, "image/gif");
}

void WebServer::Impl::Download(const httplib::Request& req, httplib::Response& res) {
  if (!release.client) return Refuse(res, 404, "no release is published");
  const auto client = release.client;
  const RangePlan plan = PlanRange(req.get_header_value("Range"), client->size());
  // The range is answered here, with a Content-Range clamped to the file;
  // the library must not cut the answer a second time. (Its request object
  // is not const where it lives; only the handler sees it so.)
  const_cast<httplib::Request&>(req).ranges.clear();
  res.status = plan.status;
  res.set_header("Accept-Ranges", "bytes");
  if (!plan.content_range.empty()) res.set_header("Content-Range", plan.content_range);
  if (plan.status == 416) return Refuse(res, 416, "range not satisfiable");
  const std::size_t offset = plan.offset;
  res.set_content_provider(plan.length, "application/octet-stream",
                           [client, offset](size_t at, size_t length, httplib::DataSink& sink) {
                             const size_t n = std::min<size_t>(length, 1 << 16);
                             return sink.write(client->data() + offset + at, n);
                           });
}

void WebServer::Impl::LeaveFeedback(const httplib::Request& req, httplib::Response& res) {
  Form form;
  Feedback note;
  if (Refusal r = ReadForm(req.target, req.body, req.get_header_value("Content-Type"), form))
    return Refuse(res, r.status, r.reason);
  if (Refusal r = ReadFeedback(form, note)) return Refuse(res, r.status, r.reason);
  switch (feedback->Store(note, std::time(nullptr))) {
    case FeedbackBox::Outcome::kStored: return res.set_content(FeedbackThanksPage(), kHtml);
    case FeedbackBox::Outcome::kFull: return Refuse(res, 503, "the feedback box is full; please try again later");
    case FeedbackBox::Outcome::kFailed: return Refuse(res, 500, "the message could not be stored");
  }
}

}  // namespace site
