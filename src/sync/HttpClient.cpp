#include "sync/HttpClient.h"

#include "app/Settings.h"
#include "app/UrlScheme.h"
#include "platform/ErrnoText.h"
#include "platform/FileDescriptor.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"
#include "platform/OwnFiles.h"
#include "platform/WholeFile.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace tessivar {

namespace {

constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
// The receive buffer: 128 KiB fetched a run of 200 KiB files over loopback
// about 8% faster than the 32 KiB the client used to have; 512 KiB gained no more.
constexpr long kReceiveBufferBytes = 0x20000;
constexpr long kMaxRedirects = 5;
// A content server must not make the client read local files or speak other protocols.
constexpr const char* kAllowedProtocols = "http,https";
constexpr const char* kSecureOnly = "https";

// Where a transfer's redirects may lead. One that starts on https stays on
// https: a redirect to plain http would hand every later request to whoever
// sits on the path, and a directory file fetched there could keep the
// program on that server for good.
const char* RedirectProtocols(const std::string& url) {
  return IsHttpsUrl(url) ? kSecureOnly : kAllowedProtocols;
}

// The CA bundle libcurl trusts when it is told nothing else.
std::string DefaultBundle(CURL* curl) {
  char* bundle = nullptr;
  curl_easy_getinfo(curl, CURLINFO_CAINFO, &bundle);
  return bundle ? bundle : "";
}

// libcurl's process-wide set-up, done once whichever thread gets here first;
// it stays for the life of the process as the workers may outlive any owner.
bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// The file a transfer writes to, and how much of it may still be written.
struct Target {
  platform::FileDescriptor file;
  std::uint64_t bytesLeft;
  bool overCeiling = false;
};

// libcurl's write callback, straight from its buffer into the target file:
// anything but the full size aborts the transfer. The announced length is
// checked by libcurl; this catches a body without one that runs past the
// ceiling.
size_t WriteToTarget(char* data, size_t itemSize, size_t items, void* userData) {
  const size_t bytes = itemSize * items;
  auto* target = static_cast<Target*>(userData);
  if (bytes > target->bytesLeft) {
    target->overCeiling = true;
    return 0;
  }
  target->bytesLeft -= bytes;
  return platform::WriteAll(target->file.Get(), data, bytes) ? bytes : 0;
}

// The extra request headers of one transfer, freed when it ends.
struct HeaderList {
  curl_slist* list = nullptr;
  HeaderList() = default;
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  ~HeaderList() { curl_slist_free_all(list); }
  void Add(const std::string& header) {
    if (curl_slist* longer = curl_slist_append(list, header.c_str())) list = longer;
  }
};

// The URL as the log shows it: without a password it may carry.
std::string UrlForLog(const std::string& url) {
  CURLU* parsed = curl_url();
  if (!parsed) return url;
  char* shown = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
      curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0) == CURLUE_OK)
    curl_url_get(parsed, CURLUPART_URL, &shown, 0);
  std::string result = shown ? shown : url;
  curl_free(shown);
  curl_url_cleanup(parsed);
  return result;
}

// Why a transfer failed, in the words of the server or of libcurl.
std::string FailureCause(CURLcode result, long status, const char* errorText, int closeError) {
  if (result == CURLE_HTTP_RETURNED_ERROR) return "HTTP status " + std::to_string(status);
  if (result == CURLE_ABORTED_BY_CALLBACK) return "stopped";
  if (result != CURLE_OK) return *errorText ? errorText : curl_easy_strerror(result);
  if (closeError != 0)
    return std::string("closing the file failed: ") + platform::ErrnoText(closeError);
  return "HTTP status " + std::to_string(status);
}

// libcurl's own wait for the server only looks up about once a second; this
// one looks at the stop condition every kStopCheckInterval. A stopped
// transfer is taken off the multi handle, which drops its connection.
CURLcode PerformUntilStopped(CURL* curl, CURLM* multi, const TransferStop& stopped) {
  if (curl_multi_add_handle(multi, curl) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  int running = 1;
  while (running > 0 && !(stopped && stopped())) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    if (running > 0 &&
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(kStopCheckInterval.count()), nullptr) !=
            CURLM_OK)
      break;
  }
  int left = 0;
  while (const CURLMsg* message = curl_multi_info_read(multi, &left))
    if (message->msg == CURLMSG_DONE && message->easy_handle == curl) result = message->data.result;
  curl_multi_remove_handle(multi, curl);
  return result;
}

}  // namespace

// The transfer handle, and the multi handle that runs it so the wait for the
// server can be cut short to look at the stop condition. The multi handle
// keeps the connections from one download to the next.
struct HttpClient::EasyHandle {
  CURL* curl = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};
  CURLM* multi = nullptr;
  ~EasyHandle() {
    if (multi) curl_multi_cleanup(multi);
    if (curl) curl_easy_cleanup(curl);
  }
};

HttpClient::HttpClient(HttpTimeouts timeouts, TransferStop stopped, const CertificateTrust& trust)
    : easy_(std::make_unique<EasyHandle>()),
      bodyCeiling_(timeouts.bodyCeiling),
      stopped_(std::move(stopped)) {
  if (!CurlReady()) return;
  CURLM* multi = curl_multi_init();
  if (!multi) return;
  easy_->multi = multi;
  CURL* curl = curl_easy_init();
  if (!curl) return;
  easy_->curl = curl;
  // Worker threads: no signals for time-outs.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  // An error status fails at once instead of writing the error page.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  // The content server is reached directly, never through a proxy from the environment.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, timeouts.floorBytesPerSecond);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeouts.stall.count()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToTarget);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, easy_->errorText);
  // libcurl's defaults, set all the same: a certificate that does not verify,
  // or names another host, fails the transfer.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  Trust(trust);
}

CertificateTrust CertificateTrustFromSettings() {
  return {.systemBundle = "", .extraFile = ReadExtraCaFile()};
}

// A CA file given in place of the bundle replaces it, so the extra CAs go in
// as one list with the system's bundle. The system's CA folder (libcurl's
// default CApath) stays trusted as well.
void HttpClient::Trust(const CertificateTrust& trust) {
  if (trust.extraFile.empty()) {
    if (!trust.systemBundle.empty())
      curl_easy_setopt(easy_->curl, CURLOPT_CAINFO, trust.systemBundle.c_str());
    return;
  }
  const platform::WholeFileRead extra = platform::ReadWholeFile(trust.extraFile);
  if (extra.outcome != platform::WholeFileRead::Outcome::Read) {
    platform::LogWarning(platform::kNetLog, "the CA file " + trust.extraFile +
                                                " cannot be read: every https download fails");
    // libcurl fails each handshake on a CA file it cannot load.
    curl_easy_setopt(easy_->curl, CURLOPT_CAINFO, trust.extraFile.c_str());
    return;
  }
  const std::string bundlePath =
      trust.systemBundle.empty() ? DefaultBundle(easy_->curl) : trust.systemBundle;
  // Without a bundle of its own the system still has its CA folder.
  std::string authorities = platform::ReadWholeFile(bundlePath).contents;
  authorities += "\n" + extra.contents;
  curl_blob blob{authorities.data(), authorities.size(), CURL_BLOB_COPY};
  curl_easy_setopt(easy_->curl, CURLOPT_CAINFO_BLOB, &blob);
}

HttpClient::~HttpClient() = default;

bool HttpClient::Download(const std::string& url, const std::string& path, std::uint64_t maxBytes) {
  const long status = Transfer(url, path, maxBytes);
  return status >= 200 && status <= 299;
}

RevalidatedDownload HttpClient::DownloadIfChanged(const std::string& url, const std::string& path,
                                                  const Validators& held, std::uint64_t maxBytes) {
  CURL* curl = easy_->curl;
  if (!curl) return {};
  HeaderList conditions;
  // Only printable one-line values go into a header.
  const Validators sent{UsableValidator(held.etag), UsableValidator(held.lastModified)};
  if (!sent.etag.empty()) conditions.Add("If-None-Match: " + sent.etag);
  if (!sent.lastModified.empty()) conditions.Add("If-Modified-Since: " + sent.lastModified);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, conditions.list);
  const long status = Transfer(url, path, maxBytes);
  // The handle outlives this call and its next download may not revalidate.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  if (status == 304 && !sent.Empty()) {
    // The empty file opened for the body is no copy of anything.
    ::unlink(path.c_str());
    return {Revalidation::NotModified, {}};
  }
  if (status >= 200 && status <= 299) return {Revalidation::Downloaded, ResponseValidators()};
  return {};
}

long HttpClient::Transfer(const std::string& url, const std::string& path, std::uint64_t maxBytes) {
  CURL* curl = easy_->curl;
  if (!curl) {
    platform::LogInfo(platform::kNetLog,
                      "download of " + UrlForLog(url) + " failed: libcurl did not start");
    return 0;
  }
  maxBytes = std::min(maxBytes, bodyCeiling_);
  // Made anew: a link planted at the name is removed, never written through.
  Target target{platform::CreateNewFile(path), maxBytes};
  if (!target.file.IsOpen()) {
    const std::string reason = platform::ErrnoText(errno);
    platform::LogInfo(platform::kNetLog, "download of " + UrlForLog(url) +
                                             " failed: cannot create " + path + ": " + reason);
    return 0;
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  const char* redirects = RedirectProtocols(url);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, redirects);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &target);
  const CURLcode result = PerformUntilStopped(curl, easy_->multi, stopped_);
  // The handle outlives this call: it must not keep pointing at the file object.
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // Closing can report a write that failed late (a full disk, a network file system).
  const bool closed = target.file.Close();
  const int closeError = closed ? 0 : errno;
  if (result != CURLE_OK || !closed || !((status >= 200 && status <= 299) || status == 304)) {
    // An https URL itself is always allowed: only a redirect can be refused.
    const bool leftHttps = redirects == kSecureOnly && result == CURLE_UNSUPPORTED_PROTOCOL;
    const std::string cause =
        target.overCeiling ? "body over " + std::to_string(maxBytes) + " bytes"
        : leftHttps        ? "a redirect from https to another protocol refused"
                           : FailureCause(result, status, easy_->errorText, closeError);
    platform::LogInfo(platform::kNetLog, "download of " + UrlForLog(url) + " failed: " + cause);
  }
  return result == CURLE_OK && closed ? status : 0;
}

// The headers of the last response only: a redirect's own are not the resource's.
Validators HttpClient::ResponseValidators() const {
  const auto header = [this](const char* name) {
    curl_header* found = nullptr;
    if (curl_easy_header(easy_->curl, name, 0, CURLH_HEADER, -1, &found) != CURLHE_OK)
      return std::string();
    return UsableValidator(found->value);
  };
  return {header("ETag"), header("Last-Modified")};
}

}  // namespace tessivar
