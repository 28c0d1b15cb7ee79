#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <memory>
#include <random>

#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "sync/HttpClient.h"
#include "tools/ServerUnderTest.h"
#include "tools/SiteReading.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSecret = "outside the site";

std::string RandomBytes(std::size_t size) {
  std::mt19937 generator(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

class ServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "中文");
    testsupport::WriteFileBytes(root_ / "a.bin", RandomBytes(300 * 1024));
    testsupport::WriteFileBytes(root_ / "中文" / "图 1.jpg", RandomBytes(5000));
    testsupport::WriteFileBytes(temp_.Path() / "secret.txt", kSecret);
    fs::create_symlink(temp_.Path() / "secret.txt", root_ / "link.txt");
    server_ = std::make_unique<ServerUnderTest>(root_);
  }

  // GET of `target` sent exactly as written, past any client-side cleaning of
  // dot segments: the status, and the body.
  std::pair<int, std::string> RawGet(const std::string& target) const {
    httplib::Client client("127.0.0.1", server_->Port());
    client.set_url_encode(false);
    const httplib::Result result = client.Get(target.c_str());
    if (!result) return {-1, ""};
    return {result->status, result->body};
  }

  testsupport::TempFolder temp_;
  const fs::path root_ = temp_.Path() / "site";
  std::unique_ptr<ServerUnderTest> server_;
};

TEST_F(ServeTest, ServesFilesByteForByte) {
  HttpClient client;
  const std::string downloaded = temp_ / "downloaded";
  for (const std::string file : {"a.bin", "中文/图 1.jpg"}) {
    SCOPED_TRACE(file);
    const std::string url =
        server_->BaseUrl() +
        (file == "a.bin" ? file : PercentEncoded("中文") + "/" + PercentEncoded("图 1.jpg"));
    ASSERT_TRUE(client.Download(url, downloaded));
    EXPECT_EQ(testsupport::ReadFileBytes(downloaded), testsupport::ReadFileBytes(root_ / file));
  }
  EXPECT_FALSE(client.Download(server_->BaseUrl() + "missing.bin", downloaded));
  EXPECT_FALSE(client.Download(server_->BaseUrl(), downloaded)) << "a folder is not a file";
}

TEST_F(ServeTest, RefusesEveryPathOutsideTheRoot) {
  for (const std::string target :
       {"/../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt", "/./../secret.txt",
        "/%E4%B8%AD%E6%96%87/..%2F..%2Fsecret.txt", "/%E4%B8%AD%E6%96%87/../../secret.txt",
        "/link.txt", "/a.bin%00"}) {
    SCOPED_TRACE(target);
    const auto [status, body] = RawGet(target);
    EXPECT_TRUE(status == 403 || status == 404) << status;
    EXPECT_EQ(body.find(kSecret), std::string::npos);
  }
  EXPECT_EQ(RawGet("/%E4%B8%AD%E6%96%87/./../a.bin").first, 403) << "no \"..\" even inside";
  EXPECT_EQ(RawGet("//a.bin").first, 200);
}

TEST_F(ServeTest, LogsEachRequestAndStopsCleanlyOnSigterm) {
  HttpClient client;
  ASSERT_TRUE(client.Download(server_->BaseUrl() + "a.bin", temp_ / "downloaded"));
  EXPECT_FALSE(client.Download(server_->BaseUrl() + "missing.bin", temp_ / "downloaded"));
  EXPECT_EQ(RawGet("/../secret.txt").first, 403);

  const testsupport::ChildProcess::Ended ended = server_->Stop(SIGTERM);
  EXPECT_EQ(ended.exitCode, 0) << ended.errors;
  for (const std::string line :
       {"GET \"/a.bin\" 200 \"Mozilla/3.0 (compatible; Indy Library)\"",
        "GET \"/missing.bin\" 404 \"Mozilla/3.0 (compatible; Indy Library)\"",
        "GET \"/../secret.txt\" 403 \"cpp-httplib/0."})
    EXPECT_NE(ended.errors.find(line), std::string::npos) << line << "\n" << ended.errors;
}

TEST(ServeSignals, SigintAlsoStopsCleanly) {
  const testsupport::TempFolder root;
  ServerUnderTest server(root.Path());
  EXPECT_EQ(server.Stop(SIGINT).exitCode, 0);
}

TEST(ServeFailures, EndWithAMessageAndTheirExitCode) {
  const testsupport::TempFolder root;
  ServerUnderTest running(root.Path());
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {{"--root", (root.Path() / "nothing").string()}, 1, "does not exist"},
      {{"--root", root.Path().string(), "--port", std::to_string(running.Port())},
       1,
       "cannot listen on 127.0.0.1 port " + std::to_string(running.Port())},
      {{"--port", "80"}, 2, "--root is missing"},
      {{"--root", root.Path().string(), "--port", "65536"}, 2, "--port wants a number"},
      {{"--root", root.Path().string(), "--verbose"}, 2, "unknown option \"--verbose\""},
      {{"--root", root.Path().string(), "--colour=red"}, 2, "unknown option \"--colour\""},
  };
  for (const Case& failure : cases) {
    SCOPED_TRACE(failure.message);
    const testsupport::ChildProcess::Ended run =
        testsupport::RunProgram(TESSIVAR_SERVE_PROGRAM, {.arguments = failure.arguments});
    EXPECT_EQ(run.exitCode, failure.exitCode) << run.errors;
    EXPECT_NE(run.errors.find(failure.message), std::string::npos) << run.errors;
    EXPECT_EQ(run.output, "");
  }
  const testsupport::ChildProcess::Ended help =
      testsupport::RunProgram(TESSIVAR_SERVE_PROGRAM, {.arguments = {"--help"}});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: tessivar-serve --root DIR")) << help.output;
}

}  // namespace
