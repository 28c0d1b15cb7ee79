#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/TestCertificates.h"

namespace tessivar {

namespace testsupport {

// nginx serving a site folder on 127.0.0.1 with the deployment's own server
// block (docs/nginx/tessivar-site.conf). It runs in the foreground as one
// process of the current user (so it reads the test's private folders), its
// configuration, pid file and logs in a temporary folder of its own. It is
// serving when the constructor returns and stopped by the destructor.
class Nginx {
 public:
  enum class Scheme { Http, Https };

  // A path that a test-only server block beside the site's answers with 302
  // and `location`, on a port of its own with the site's scheme, certificate
  // and document root (RedirectUrl): a location of one path stays on it.
  struct Redirect {
    std::string path;
    std::string location;
  };

  // The site folder is `documentRoot` + `sitePath` ("/" or "/name/"). The
  // certificate is served over https, and only loaded over http.
  Nginx(std::filesystem::path documentRoot, std::string sitePath, Scheme scheme,
        ServerCertificate certificate, std::vector<Redirect> redirects = {});
  ~Nginx();
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;

  int Port() const { return port_; }
  // "http(s)://127.0.0.1:PORT" + the site path + `path`.
  std::string Url(const std::string& path) const;
  // "http(s)://127.0.0.1:PORT" + `path` on the redirecting server block.
  std::string RedirectUrl(const std::string& path) const;

  // Stops and starts again on the same port with another certificate.
  void Restart(ServerCertificate certificate);

  // The requests answered so far, one "GET /path STATUS" each, oldest first.
  std::vector<std::string> Requests() const;

 private:
  void Start();
  void Stop();
  void WriteConfiguration() const;

  TempFolder prefix_;
  std::filesystem::path documentRoot_;
  std::string sitePath_;
  Scheme scheme_;
  ServerCertificate certificate_;
  std::vector<Redirect> redirects_;
  int port_ = 0;
  int redirectPort_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace testsupport

}  // namespace tessivar
