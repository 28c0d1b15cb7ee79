#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sync/Validators.h"

namespace tessivar {

// How long a transfer may wait for the connection, and how slow it may be once
// connected. Without them a server that hangs or trickles would hold a worker
// for ever.
struct HttpTimeouts {
  std::chrono::milliseconds connect{std::chrono::seconds(30)};
  // Slower than floorBytesPerSecond for this long fails the transfer; libcurl
  // counts whole seconds.
  std::chrono::seconds stall{60};
  long floorBytesPerSecond = 1024;
  // A lower ceiling on every body than each download's own (tests use it
  // rather than stream hundreds of MiB); the default leaves those in force.
  std::uint64_t bodyCeiling = UINT64_MAX;
};

// The largest body taken for a picture or an image; a server must not be able
// to fill the disk. Packed files (directory file, catalogue) may be as large as
// they may unpack to: kMaxUnpackedSize.
inline constexpr std::uint64_t kMaxImageBytes = std::uint64_t{256} << 20;

// How a download that offered the validators of a copy on disk ended.
enum class Revalidation {
  Downloaded,   // a new body is in the file; `validators` describe it
  NotModified,  // the copy on disk is current; nothing was written
  Failed,
};

struct RevalidatedDownload {
  Revalidation result = Revalidation::Failed;
  Validators validators;
};

// Whom a client trusts for https. The peer's certificate and its host name
// are always verified; this only names the certificate authorities.
struct CertificateTrust {
  // The system's CA bundle; empty: libcurl's own default.
  std::string systemBundle;
  // A CA file trusted along with the system's ones (a private CA); empty:
  // none. When it cannot be read, every https transfer fails: it is never
  // dropped quietly, and verification never goes off.
  std::string extraFile;
};

// The system's CAs and the extra CA file the settings file names.
CertificateTrust CertificateTrustFromSettings();

// Asked from the transfer's own thread while a transfer runs: true ends the
// transfer as failed. Must be cheap and callable from that thread.
using TransferStop = std::function<bool()>;

// The HTTP client of one worker thread: one connection handle reused from one
// download to the next. Not for use by two threads at once.
class HttpClient {
 public:
  // `stopped` (when set) is asked at least every kStopCheckInterval while a
  // transfer runs, also while the server sends nothing: once it answers true
  // the transfer ends as failed, and what it wrote is no more than any failed
  // download leaves. `trust` is read once, here.
  explicit HttpClient(HttpTimeouts timeouts = {}, TransferStop stopped = {},
                      const CertificateTrust& trust = CertificateTrustFromSettings());
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // GET of the whole resource at `url` (http or https) into `path`, made anew
  // first (whatever stood at the name, a link included, is removed). True only when the body
  // arrived complete with a 2xx status and the file was written and closed; false on every failure.
  // A body longer than `maxBytes` (or the time-outs' bodyCeiling, when
  // lower), announced or sent, fails the transfer, and no more than that is
  // written.
  bool Download(const std::string& url, const std::string& path,
                std::uint64_t maxBytes = kMaxImageBytes);

  // Download() that sends `held` (the validators of the copy on disk) as
  // If-None-Match / If-Modified-Since. A 304 answer is NotModified and leaves
  // no file at `path`; a new body is Downloaded with the validators the
  // server gave for it (empty when it gave none). Empty `held` sends no
  // condition.
  RevalidatedDownload DownloadIfChanged(const std::string& url, const std::string& path,
                                        const Validators& held,
                                        std::uint64_t maxBytes = kMaxImageBytes);

 private:
  // The transfer itself; the HTTP status, or 0 when it failed.
  long Transfer(const std::string& url, const std::string& path, std::uint64_t maxBytes);
  Validators ResponseValidators() const;
  void Trust(const CertificateTrust& trust);

  struct EasyHandle;
  std::unique_ptr<EasyHandle> easy_;
  const std::uint64_t bodyCeiling_;
  const TransferStop stopped_;
};

// How long a stop may go unnoticed by a running transfer.
inline constexpr std::chrono::milliseconds kStopCheckInterval{50};

}  // namespace tessivar
