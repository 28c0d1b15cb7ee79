#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tessivar {

namespace testsupport {

// A content server on 127.0.0.1 and a port of its own, serving the files of a
// folder by GET, with faults set per path. It is listening when the
// constructor returns and stopped (every waiting answer released) by the
// destructor. Paths are URL paths, with or without the leading "/".
class ContentServer {
 public:
  struct Request {
    std::string path;
    std::string userAgent;
    // The validators the client offered; empty when it sent none.
    std::string ifNoneMatch;
    std::string ifModifiedSince;
    std::chrono::steady_clock::time_point time;
    // The client's port: requests over one connection share it.
    int clientPort = 0;
  };

  explicit ContentServer(std::filesystem::path root);
  // On `port` of 127.0.0.1, for a server that comes back where clients knew
  // it (0: a free port of its own).
  ContentServer(std::filesystem::path root, int port);
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:PORT/path".
  std::string Url(const std::string& path) const;
  const std::filesystem::path& Root() const { return root_; }

  // Writes `content` to the file that serves `path`, creating its folders.
  void AddFile(const std::string& path, const std::string& content) const;

  // Faults; each replaces what was set for the path before. The stall,
  // trickle, short-body and chunked faults apply to a non-empty file.
  void FailWith(const std::string& path, int status);
  // Answers 302 with `location` (a path of this server or any URL).
  void Redirect(const std::string& path, const std::string& location);
  // Sends the headers, then no body byte until ClearFault(path) lets the
  // body follow or the server stops.
  void Stall(const std::string& path);
  // Sends the headers and the first half of the body, then nothing more
  // until ClearFault(path) lets the rest follow or the server stops.
  void StallMidBody(const std::string& path);
  // Sends the body `chunkBytes` at a time with `pause` after each chunk.
  void Trickle(const std::string& path, std::size_t chunkBytes, std::chrono::milliseconds pause);
  // Promises the whole file in Content-Length, sends its first half and closes.
  void CutShort(const std::string& path);
  // Sends the file in chunks without saying its length first, as a server
  // generating an endless body does.
  void Chunked(const std::string& path);
  // Sends a body without a length that never ends, file or no file; the
  // answer ends when the client hangs up or the server stops.
  void Endless(const std::string& path);
  void ClearFault(const std::string& path);

  // Files are answered with their ETag and Last-Modified, and a request that
  // holds the current version gets 304; ignoring validators answers every
  // such request with the whole file, as a server without them does.
  void IgnoreValidators(bool ignore);
  // Body bytes of the files answered so far (304s send none).
  std::uint64_t BodyBytesSent() const;

  // Every request so far, oldest first.
  std::vector<Request> Requests() const;
  // The paths of those requests, oldest first.
  std::vector<std::string> RequestedPaths() const;
  // From request number `first` on: each path and whether it came with
  // validators.
  std::vector<std::pair<std::string, bool>> ConditionalRequestsSince(std::size_t first) const;
  // Requests being answered now, and the most there were at one time.
  int Running() const;
  int MostRunning() const;
  // Wait until that many requests have arrived / are being answered at once.
  bool WaitForRequests(std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  bool WaitForRunning(int count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

 private:
  enum class FaultKind { None, Status, Redirect, Stall, Trickle, CutShort, Chunked, Endless };
  struct Fault {
    FaultKind kind = FaultKind::None;
    int status = 0;
    std::string location;
    std::size_t chunkBytes = 0;
    std::chrono::milliseconds pause{0};
    bool stallMidBody = false;
  };
  class RunningRequest;

  void Answer(const httplib::Request& request, httplib::Response& response);
  bool AnswerNotModified(const httplib::Request& request, const std::string& path,
                         httplib::Response& response) const;
  void SetFault(const std::string& path, Fault fault);
  Fault FaultFor(const std::string& path) const;
  bool ReadFile(const std::string& path, std::string& content) const;
  bool WaitWhileStalled(const std::string& path) const;
  bool Stopping() const;
  bool PauseUnlessStopping(std::chrono::milliseconds pause) const;
  void RequestStarted(Request request);
  void RequestFinished();

  const std::filesystem::path root_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread listener_;
  std::atomic<bool> listenerEnded_{false};

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, Fault> faults_;
  std::vector<Request> requests_;
  int running_ = 0;
  int mostRunning_ = 0;
  bool stopping_ = false;
  bool ignoreValidators_ = false;
  std::uint64_t bodyBytesSent_ = 0;
};

}  // namespace testsupport

}  // namespace tessivar
