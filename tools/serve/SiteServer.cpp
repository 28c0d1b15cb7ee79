#include "SiteServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "FileStamp.h"
#include "ListenQueue.h"
#include "SiteFiles.h"

namespace tessivar {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
// A kept-alive connection that stays idle holds up stopping for this long at most.
constexpr time_t kKeepAliveSeconds = 1;

std::string ContentType(const fs::path& file) {
  static const std::map<std::string, std::string> kTypes = {
      {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".png", "image/png"},
      {".gif", "image/gif"},  {".bmp", "image/bmp"},   {".webp", "image/webp"}};
  std::string extension = file.extension().string();
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto found = kTypes.find(extension);
  return found == kTypes.end() ? "application/octet-stream" : found->second;
}

void AnswerError(httplib::Response& response, int status, const char* text) {
  response.status = status;
  response.set_content(text, "text/plain");
}

// Streams the file, so a large picture is never held in memory whole.
void AnswerFile(httplib::Response& response, const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
  if (error || !*in) {
    AnswerError(response, 404, "not found\n");
    return;
  }
  response.set_content_provider(
      size, ContentType(file),
      [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        std::vector<char> chunk(std::min(length, kChunkBytes));
        in->seekg(static_cast<std::streamoff>(offset));
        in->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // A file cut short meanwhile: failing closes the connection mid-body.
        if (in->gcount() != static_cast<std::streamsize>(chunk.size())) return false;
        return sink.write(chunk.data(), chunk.size());
      });
}

// A request that already holds the file's current version gets 304 without
// the body; every answer with the file names its version.
void AnswerFileOrNotModified(const httplib::Request& request, httplib::Response& response,
                             const fs::path& file) {
  const std::optional<FileStamp> stamp = StampOf(file);
  if (!stamp) {
    AnswerFile(response, file);
    return;
  }
  response.set_header("ETag", stamp->etag);
  response.set_header("Last-Modified", stamp->lastModified);
  if (HoldsCurrentVersion(*stamp, request.get_header_value("If-None-Match"),
                          request.get_header_value("If-Modified-Since")))
    response.status = 304;
  else
    AnswerFile(response, file);
}

}  // namespace

SiteServer::SiteServer(const fs::path& root, RequestLog& log)
    : root_(fs::canonical(root)), server_(std::make_unique<httplib::Server>()) {
  server_->set_keep_alive_timeout(kKeepAliveSeconds);
  // The library's default adds SO_REUSEPORT, which would let a second server
  // share a port in use and answer half of its requests: only reuse the
  // address, so a port in use is reported.
  server_->set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server_->set_tcp_nodelay(true);
  // HEAD is answered by the GET handler without the body.
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    const SiteFileLookup lookup = FindSiteFile(root_, request.path);
    switch (lookup.outcome) {
      case SiteFileLookup::Outcome::Found:
        AnswerFileOrNotModified(request, response, lookup.file);
        break;
      case SiteFileLookup::Outcome::Refused:
        AnswerError(response, 403, "forbidden\n");
        break;
      case SiteFileLookup::Outcome::Missing:
        AnswerError(response, 404, "not found\n");
        break;
    }
  });
  server_->set_logger([&log](const httplib::Request& request, const httplib::Response& response) {
    log.Write(std::chrono::system_clock::now(), request.method, request.path, response.status,
              request.get_header_value("User-Agent"));
  });
}

SiteServer::~SiteServer() = default;

int SiteServer::Bind(const std::string& host, int port) {
  int bound = port;
  if (port == 0)
    bound = server_->bind_to_any_port(host.c_str());
  else if (!server_->bind_to_port(host.c_str(), port))
    bound = -1;
  if (bound > 0) WidenListenQueue(bound);
  return bound;
}

bool SiteServer::Run() {
  const bool ran = server_->listen_after_bind();
  runEnded_ = true;
  return ran;
}

void SiteServer::Stop() {
  // The server ignores a stop that comes before its accept loop has begun;
  // that window is a few instructions wide.
  while (!server_->is_running() && !runEnded_)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_->stop();
}

}  // namespace tessivar
