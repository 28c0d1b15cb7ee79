#include "support/ContentServer.h"

#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "serve/FileStamp.h"
#include "serve/ListenQueue.h"

namespace tessivar {

namespace testsupport {

namespace {

// Idle kept-alive connections each hold one of these; a suite runs several workers at once.
constexpr std::size_t kConnectionThreads = 32;

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr const char* kContentType = "application/octet-stream";

std::string UrlPath(const std::string& path) {
  return path.starts_with('/') ? path : "/" + path;
}

}  // namespace

// Counts one request as running from its handler until the last chunk of its
// body goes out, or until its answer is dropped. Finishing before that last
// write means a client can never see its download done while the server still
// counts it.
class ContentServer::RunningRequest {
 public:
  RunningRequest(ContentServer& server, Request request) : server_(server) {
    server_.RequestStarted(std::move(request));
  }
  ~RunningRequest() { Finish(); }
  RunningRequest(const RunningRequest&) = delete;
  RunningRequest& operator=(const RunningRequest&) = delete;

  void Finish() {
    if (finished_) return;
    finished_ = true;
    server_.RequestFinished();
  }

 private:
  ContentServer& server_;
  bool finished_ = false;
};

ContentServer::ContentServer(std::filesystem::path root) : ContentServer(std::move(root), 0) {}

ContentServer::ContentServer(std::filesystem::path root, int port)
    : root_(std::move(root)), server_(std::make_unique<httplib::Server>()) {
  // The server owns the queue it asks for.
  server_->new_task_queue = [] { return new httplib::ThreadPool(kConnectionThreads); };
  // An idle kept-alive connection holds up stop() for this long at most.
  server_->set_keep_alive_timeout(1);
  // Headers and body go out in separate writes: without this each answer
  // waits on the client's delayed acknowledgement.
  server_->set_tcp_nodelay(true);
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    Answer(request, response);
  });
  // Binding also starts listening: connections queue from here on.
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else if (server_->bind_to_port("127.0.0.1", port)) {
    port_ = port;
  }
  if (port_ <= 0) throw std::runtime_error("the content server cannot bind to 127.0.0.1");
  WidenListenQueue(port_);
  listener_ = std::thread([this] {
    server_->listen_after_bind();
    listenerEnded_ = true;
  });
  // stop() reaches only a server whose accept loop has begun.
  while (!server_->is_running() && !listenerEnded_)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (listenerEnded_) {
    listener_.join();
    throw std::runtime_error("the content server stopped listening at once");
  }
}

ContentServer::~ContentServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  server_->stop();
  listener_.join();
}

std::string ContentServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + UrlPath(path);
}

void ContentServer::AddFile(const std::string& path, const std::string& content) const {
  const std::filesystem::path file = root_ / UrlPath(path).substr(1);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

void ContentServer::FailWith(const std::string& path, int status) {
  Fault fault;
  fault.kind = FaultKind::Status;
  fault.status = status;
  SetFault(path, std::move(fault));
}

void ContentServer::Redirect(const std::string& path, const std::string& location) {
  Fault fault;
  fault.kind = FaultKind::Redirect;
  fault.location = location;
  SetFault(path, std::move(fault));
}

void ContentServer::Stall(const std::string& path) {
  Fault fault;
  fault.kind = FaultKind::Stall;
  SetFault(path, std::move(fault));
}

void ContentServer::StallMidBody(const std::string& path) {
  Fault fault;
  fault.kind = FaultKind::Stall;
  fault.stallMidBody = true;
  SetFault(path, std::move(fault));
}

void ContentServer::Trickle(const std::string& path, std::size_t chunkBytes,
                            std::chrono::milliseconds pause) {
  Fault fault;
  fault.kind = FaultKind::Trickle;
  fault.chunkBytes = std::max<std::size_t>(chunkBytes, 1);
  fault.pause = pause;
  SetFault(path, std::move(fault));
}

void ContentServer::CutShort(const std::string& path) {
  Fault fault;
  fault.kind = FaultKind::CutShort;
  SetFault(path, std::move(fault));
}

void ContentServer::Chunked(const std::string& path) {
  Fault fault;
  fault.kind = FaultKind::Chunked;
  SetFault(path, std::move(fault));
}

void ContentServer::Endless(const std::string& path) {
  Fault fault;
  fault.kind = FaultKind::Endless;
  SetFault(path, std::move(fault));
}

void ContentServer::ClearFault(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    faults_.erase(UrlPath(path));
  }
  changed_.notify_all();
}

void ContentServer::IgnoreValidators(bool ignore) {
  std::lock_guard lock(mutex_);
  ignoreValidators_ = ignore;
}

std::uint64_t ContentServer::BodyBytesSent() const {
  std::lock_guard lock(mutex_);
  return bodyBytesSent_;
}

std::vector<ContentServer::Request> ContentServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::pair<std::string, bool>> ContentServer::ConditionalRequestsSince(
    std::size_t first) const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, bool>> seen;
  for (std::size_t n = first; n < requests_.size(); ++n)
    seen.emplace_back(requests_[n].path,
                      !requests_[n].ifNoneMatch.empty() || !requests_[n].ifModifiedSince.empty());
  return seen;
}

std::vector<std::string> ContentServer::RequestedPaths() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> paths;
  paths.reserve(requests_.size());
  for (const Request& request : requests_) paths.push_back(request.path);
  return paths;
}

int ContentServer::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

int ContentServer::MostRunning() const {
  std::lock_guard lock(mutex_);
  return mostRunning_;
}

bool ContentServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

bool ContentServer::WaitForRunning(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return running_ >= count; });
}

void ContentServer::Answer(const httplib::Request& request, httplib::Response& response) {
  const std::string& path = request.path;
  auto running =
      std::make_shared<RunningRequest>(*this, Request{path,
                                                      request.get_header_value("User-Agent"),
                                                      request.get_header_value("If-None-Match"),
                                                      request.get_header_value("If-Modified-Since"),
                                                      {},
                                                      request.remote_port});
  const Fault fault = FaultFor(path);
  if (fault.kind == FaultKind::Status) {
    response.status = fault.status;
    response.set_content("error " + std::to_string(fault.status), "text/plain");
    return;
  }
  if (fault.kind == FaultKind::Redirect) {
    response.set_redirect(fault.location);
    return;
  }
  if (fault.kind == FaultKind::Endless) {
    auto filler = std::make_shared<const std::string>(kChunkBytes, 'x');
    response.set_chunked_content_provider(
        kContentType, [this, filler, running](std::size_t, httplib::DataSink& sink) {
          return !Stopping() && sink.write(filler->data(), filler->size());
        });
    return;
  }
  if (AnswerNotModified(request, path, response)) return;
  std::string content;
  if (!ReadFile(path, content)) {
    response.status = 404;
    response.set_content("not found", "text/plain");
    return;
  }
  {
    std::lock_guard lock(mutex_);
    bodyBytesSent_ += content.size();
  }
  if (content.empty()) {
    response.set_content("", kContentType);
    return;
  }
  auto body = std::make_shared<const std::string>(std::move(content));
  if (fault.kind == FaultKind::Chunked) {
    response.set_chunked_content_provider(
        kContentType, [body, running](std::size_t offset, httplib::DataSink& sink) {
          const std::size_t chunk = std::min(body->size() - offset, kChunkBytes);
          if (!sink.write(body->data() + offset, chunk)) return false;
          if (offset + chunk == body->size()) {
            running->Finish();
            sink.done();
          }
          return true;
        });
    return;
  }
  const std::size_t sent = fault.kind == FaultKind::CutShort ? body->size() / 2 : body->size();
  const std::size_t chunkLimit = fault.kind == FaultKind::Trickle ? fault.chunkBytes : kChunkBytes;
  // Where a stall holds the body: a first chunk ends there.
  const std::size_t stallAt = fault.stallMidBody ? body->size() / 2 : 0;
  response.set_content_provider(
      body->size(), kContentType,
      [this, path, fault, body, running, sent, chunkLimit, stallAt](
          std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        if (offset == stallAt && fault.kind == FaultKind::Stall && !WaitWhileStalled(path))
          return false;
        if (offset > 0 && fault.kind == FaultKind::Trickle && !PauseUnlessStopping(fault.pause))
          return false;
        // Failing the provider makes the server close the connection mid-body.
        if (offset >= sent) return false;
        const std::size_t untilStall = offset < stallAt ? stallAt - offset : sent - offset;
        const std::size_t chunk = std::min({length, sent - offset, chunkLimit, untilStall});
        if (offset + chunk == body->size()) running->Finish();
        return sink.write(body->data() + offset, chunk);
      });
}

// Sets the file's validators on the answer; true when that answer is a 304.
bool ContentServer::AnswerNotModified(const httplib::Request& request, const std::string& path,
                                      httplib::Response& response) const {
  const std::filesystem::path relative = std::filesystem::path(path).relative_path();
  if (std::ranges::any_of(relative, [](const auto& part) { return part == ".."; })) return false;
  const std::optional<FileStamp> stamp = StampOf(root_ / relative);
  if (!stamp) return false;
  {
    std::lock_guard lock(mutex_);
    if (ignoreValidators_) return false;
  }
  response.set_header("ETag", stamp->etag);
  response.set_header("Last-Modified", stamp->lastModified);
  if (!HoldsCurrentVersion(*stamp, request.get_header_value("If-None-Match"),
                           request.get_header_value("If-Modified-Since")))
    return false;
  response.status = 304;
  return true;
}

void ContentServer::SetFault(const std::string& path, Fault fault) {
  {
    std::lock_guard lock(mutex_);
    faults_[UrlPath(path)] = std::move(fault);
  }
  changed_.notify_all();
}

ContentServer::Fault ContentServer::FaultFor(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = faults_.find(path);
  return found == faults_.end() ? Fault{} : found->second;
}

bool ContentServer::ReadFile(const std::string& path, std::string& content) const {
  const std::filesystem::path relative = std::filesystem::path(path).relative_path();
  // Only files inside the served folder.
  if (std::ranges::any_of(relative, [](const auto& part) { return part == ".."; })) return false;
  const std::filesystem::path file = root_ / relative;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return false;
  const auto size = std::filesystem::file_size(file, error);
  if (error) return false;
  std::ifstream in(file, std::ios::binary);
  content.resize(size);
  in.read(content.data(), static_cast<std::streamsize>(size));
  return in.gcount() == static_cast<std::streamsize>(size);
}

bool ContentServer::WaitWhileStalled(const std::string& path) const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] {
    const auto found = faults_.find(path);
    return stopping_ || found == faults_.end() || found->second.kind != FaultKind::Stall;
  });
  return !stopping_;
}

bool ContentServer::Stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

bool ContentServer::PauseUnlessStopping(std::chrono::milliseconds pause) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, pause, [&] { return stopping_; });
  return !stopping_;
}

void ContentServer::RequestStarted(Request request) {
  request.time = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
    mostRunning_ = std::max(mostRunning_, ++running_);
  }
  changed_.notify_all();
}

void ContentServer::RequestFinished() {
  {
    std::lock_guard lock(mutex_);
    --running_;
  }
  changed_.notify_all();
}

}  // namespace testsupport

// ThreadSanitizer: the HTTP library is a prebuilt, uninstrumented shared
// library; its function-local statics are published by barriers the tool
// cannot see, so the string compares its worker threads make look like races.
// Ignore the memory accesses of that library's own calls; this program's
// handlers, which it calls, are still checked. Qt is not built for the tool
// either: a blocking queued call hands its slot object over through a
// semaphore inside Qt, so its release on the calling thread looks like a race
// with the window's thread; races with a Qt frame in them are not reported.

}  // namespace tessivar

extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libcpp-httplib.so\n"
         "race:libQt6\n";
}
