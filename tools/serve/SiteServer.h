#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "RequestLog.h"

namespace httplib {
class Server;
}

namespace tessivar {

// Answers GET and HEAD with the files of one folder: 200 with the file and
// its ETag and Last-Modified, 304 for a request that holds that version already
// (If-None-Match, or If-Modified-Since not older than the file), 403
// for a path that would leave the folder, 404 for anything else that is not a
// file there. Every request is logged.
class SiteServer {
 public:
  // `root` must be an existing folder.
  SiteServer(const std::filesystem::path& root, RequestLog& log);
  ~SiteServer();
  SiteServer(const SiteServer&) = delete;
  SiteServer& operator=(const SiteServer&) = delete;

  // Binds and starts queueing connections; the port bound (for 0, the one the
  // system chose), or -1 when the address or port cannot be taken.
  int Bind(const std::string& host, int port);
  // Answers requests until Stop; false when the server could not run.
  bool Run();
  // From any thread, also before Run has begun its loop; Run then returns
  // after the requests being answered.
  void Stop();

 private:
  std::filesystem::path root_;
  std::unique_ptr<httplib::Server> server_;
  std::atomic<bool> runEnded_{false};
};

}  // namespace tessivar
