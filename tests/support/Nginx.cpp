#include "support/Nginx.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace tessivar {

namespace testsupport {

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr std::chrono::seconds kStartBound{20};

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

// A port on 127.0.0.1 that nothing listens on just now.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  // Port 0 has the kernel pick a free port, which getsockname then reads back. The socket is
  // closed again so that nginx can bind that port itself.
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  ::close(fd);
  if (!bound) throw std::runtime_error("no free port");
  return ntohs(address.sin_port);
}

bool Accepting(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const sockaddr_in address = Loopback(port);
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

std::string Filled(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [placeholder, value] : values)
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
      text.replace(at, placeholder.size(), value);
  return text;
}

}  // namespace

Nginx::Nginx(fs::path documentRoot, std::string sitePath, Scheme scheme,
             ServerCertificate certificate, std::vector<Redirect> redirects)
    : documentRoot_(std::move(documentRoot)),
      sitePath_(std::move(sitePath)),
      scheme_(scheme),
      certificate_(std::move(certificate)),
      redirects_(std::move(redirects)) {
  fs::create_directories(documentRoot_);
  // Both ports must be known before Start, which writes them into the configuration.
  port_ = FreePort();
  if (!redirects_.empty()) redirectPort_ = FreePort();
  Start();
}

Nginx::~Nginx() {
  Stop();
}

std::string Nginx::Url(const std::string& path) const {
  return std::string(scheme_ == Scheme::Https ? "https" : "http") +
         "://127.0.0.1:" + std::to_string(port_) + sitePath_ + path;
}

// Unlike Url, this leaves out the site path: the redirect listener matches paths from its root.
std::string Nginx::RedirectUrl(const std::string& path) const {
  return std::string(scheme_ == Scheme::Https ? "https" : "http") +
         "://127.0.0.1:" + std::to_string(redirectPort_) + path;
}

void Nginx::Restart(ServerCertificate certificate) {
  // The old process has to give up the port before the new one can bind it.
  Stop();
  certificate_ = std::move(certificate);
  Start();
}

// The server block as the deployment documents it, inside a main
// configuration that keeps every file nginx writes in the prefix folder.
void Nginx::WriteConfiguration() const {
  const std::string listen =
      "127.0.0.1:" + std::to_string(port_) + (scheme_ == Scheme::Https ? " ssl" : "");
  WriteFileBytes(prefix_.Path() / "site.conf",
                 Filled(ReadFileBytes(TESSIVAR_NGINX_SITE_TEMPLATE),
                        {{"@LISTEN@", listen},
                         {"@SERVER_NAME@", "127.0.0.1"},
                         {"@SITE_PATH@", sitePath_},
                         {"@DOCUMENT_ROOT@", documentRoot_.string()},
                         {"@CERTIFICATE@", certificate_.certificate.string()},
                         {"@CERTIFICATE_KEY@", certificate_.key.string()}}));
  const std::string prefix = prefix_.Slashed();
  std::ostringstream main;
  // Without daemon and master process, nginx stays the very process that was launched, so signals
  // and waits on the child reach the server itself.
  main << "daemon off;\n"
          "master_process off;\n"
          "pid "
       << prefix << "nginx.pid;\n"
       << "error_log " << prefix << "error.log info;\n"
       << "events { worker_connections 64; }\n"
          "http {\n"
          "  log_format requests '$request_method $uri $status';\n"
          "  access_log "
       << prefix << "access.log requests;\n";
  // These folders would otherwise lie at nginx's built-in locations, outside the prefix folder.
  for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
    main << "  " << kind << "_temp_path " << prefix << kind << ";\n";
  main << "  include " << prefix << "site.conf;\n";
  if (!redirects_.empty()) {
    main << "  server {\n    listen 127.0.0.1:" << redirectPort_
         << (scheme_ == Scheme::Https ? " ssl" : "") << ";\n"
         << "    ssl_certificate " << certificate_.certificate.string() << ";\n"
         << "    ssl_certificate_key " << certificate_.key.string() << ";\n"
         << "    root " << documentRoot_.string() << ";\n";
    // "location =" matches the exact path only; other paths on this listener are looked up in the
    // document root.
    for (const Redirect& redirect : redirects_)
      main << "    location = " << redirect.path << " { return 302 " << redirect.location
           << "; }\n";
    main << "  }\n";
  }
  main << "}\n";
  WriteFileBytes(prefix_.Path() / "nginx.conf", main.str());
}

void Nginx::Start() {
  WriteConfiguration();
  process_ = std::make_unique<ChildProcess>(
      TESSIVAR_NGINX_PROGRAM,
      ChildProcess::Options{.arguments = {"-p", prefix_.Slashed(), "-c", prefix_ / "nginx.conf",
                                          "-e", prefix_ / "error.log"}});
  const auto deadline = std::chrono::steady_clock::now() + kStartBound;
  // Waiting on its exit is the pause between two tries to connect.
  while (!Accepting(port_)) {
    // An early exit, for example over a bad configuration, ends the wait at once instead of after
    // the full bound, and the error log goes into the exception.
    if (process_->Wait(milliseconds(20)) || std::chrono::steady_clock::now() > deadline) {
      process_.reset();
      throw std::runtime_error("nginx did not start: " + ReadFileBytes(prefix_ / "error.log"));
    }
  }
}

void Nginx::Stop() {
  // Nothing runs after a failed start or an earlier stop, so a repeated call does nothing.
  if (!process_) return;
  // A fast shutdown: open connections are closed.
  process_->Signal(SIGTERM);
  process_->Wait(std::chrono::seconds(10));
  process_.reset();
}

// Each entry has the form "GET /index.html 200", with the path as nginx's $uri gives it, without
// the query string.
std::vector<std::string> Nginx::Requests() const {
  std::vector<std::string> requests;
  std::istringstream log(ReadFileBytes(prefix_ / "access.log"));
  for (std::string line; std::getline(log, line);) requests.push_back(line);
  return requests;
}

}  // namespace testsupport

}  // namespace tessivar
