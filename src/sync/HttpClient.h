#pragma once

#include <chrono>
#include <memory>
#include <string>

// How long a transfer may wait: for the connection, and for the next byte once
// connected. Without them a server that hangs would hold a worker for ever.
struct HttpTimeouts {
  std::chrono::milliseconds connect{std::chrono::seconds(30)};
  // No byte at all for this long fails the transfer; libcurl counts whole seconds.
  std::chrono::seconds stall{60};
};

// The HTTP client of one worker thread: one connection handle reused from one
// download to the next. Not for use by two threads at once.
class HttpClient {
 public:
  explicit HttpClient(HttpTimeouts timeouts = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // GET of the whole resource at `url` (http or https) into `path`, which is
  // created or truncated first. True only when the body arrived complete with
  // a 2xx status and the file was written and closed; false on every failure.
  bool Download(const std::string& url, const std::string& path);

 private:
  struct EasyHandle;
  std::unique_ptr<EasyHandle> easy_;
};
