#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "update/Base64.h"
#include "update/UpdateSignature.h"

namespace tessivar {

namespace fs = std::filesystem;
using testsupport::ChildProcess;

namespace {

ChildProcess::Ended RunSign(std::vector<std::string> arguments) {
  return testsupport::RunProgram(TESSIVAR_SIGN_PROGRAM, {.arguments = std::move(arguments)});
}

// The one line a command printed, without its line end; fails the test for
// anything else.
std::string SoleLine(const ChildProcess::Ended& run) {
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(run.output.ends_with('\n')) << run.output;
  const std::string line = run.output.substr(0, run.output.find('\n'));
  EXPECT_EQ(line.size() + 1, run.output.size()) << "one line only: " << run.output;
  return line;
}

class SignTest : public ::testing::Test {
 protected:
  // Makes a key pair into `secretKey`; the public key printed.
  std::string Keygen(const fs::path& secretKey) const {
    return SoleLine(RunSign({"keygen", "--secret-key", secretKey.string()}));
  }

  std::string Sign(const fs::path& secretKey, const fs::path& file) const {
    return SoleLine(RunSign({"sign", "--secret-key", secretKey.string(), file.string()}));
  }

  testsupport::TempFolder temp_;
  const fs::path key_ = temp_.Path() / "update.key";
};

TEST_F(SignTest, KeygenWritesAnOwnerOnlyKeyWhosePublicKeyVerifiesItsSignatures) {
  const ChildProcess::Ended keygen = RunSign({"keygen", "--secret-key", key_.string()});
  const std::string publicKey = SoleLine(keygen);
  EXPECT_TRUE(DecodeBase64(publicKey, kUpdatePublicKeyBytes)) << publicKey;

  struct stat status {};
  ASSERT_EQ(::stat(key_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  const std::string secretText = testsupport::ReadFileBytes(key_);
  EXPECT_TRUE(secretText.ends_with('\n'));
  EXPECT_TRUE(DecodeBase64(secretText, kUpdateSecretKeyBytes)) << "base64 of the 64-byte key";
  EXPECT_EQ(keygen.output.find(secretText.substr(0, 44)), std::string::npos) << "never printed";
  EXPECT_EQ(keygen.errors, "");

  EXPECT_EQ(SoleLine(RunSign({"public-key", "--secret-key", key_.string()})), publicKey);

  // Every byte value, zeros included, and the empty file.
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7);
  for (const std::string& contents : {bytes, std::string()}) {
    SCOPED_TRACE(contents.size());
    const fs::path program = temp_.Path() / "program.exe";
    testsupport::WriteFileBytes(program, contents);
    const std::string signature = Sign(key_, program);
    EXPECT_TRUE(DecodeBase64(signature, kUpdateSignatureBytes)) << signature;
    EXPECT_TRUE(VerifyFileSignature(program.string(), signature, publicKey));
  }
}

TEST_F(SignTest, ASignatureFitsNoOtherFileAndNoOtherKey) {
  const std::string publicKey = Keygen(key_);
  const fs::path otherKey = temp_.Path() / "other.key";
  const std::string otherPublicKey = Keygen(otherKey);
  ASSERT_NE(publicKey, otherPublicKey);

  const fs::path program = temp_.Path() / "program.exe";
  testsupport::WriteFileBytes(program, "MZ the program, version 2");
  const std::string signature = Sign(key_, program);
  const std::string otherSignature = Sign(otherKey, program);
  EXPECT_TRUE(VerifyFileSignature(program.string(), signature, publicKey));
  EXPECT_FALSE(VerifyFileSignature(program.string(), signature, otherPublicKey));
  EXPECT_FALSE(VerifyFileSignature(program.string(), otherSignature, publicKey));

  const fs::path changed = temp_.Path() / "changed.exe";
  testsupport::WriteFileBytes(changed, "MZ the program, version 3");
  EXPECT_FALSE(VerifyFileSignature(changed.string(), signature, publicKey));
  testsupport::WriteFileBytes(changed, "MZ the program, version 2 ");
  EXPECT_FALSE(VerifyFileSignature(changed.string(), signature, publicKey));
}

TEST_F(SignTest, KeygenNeverReplacesAFileOrFollowsALink) {
  testsupport::WriteFileBytes(key_, "the key in use\n");
  const fs::path target = temp_.Path() / "target.key";
  const fs::path link = temp_.Path() / "link.key";
  fs::create_symlink(target, link);

  for (const fs::path& path : {key_, link}) {
    SCOPED_TRACE(path.filename().string());
    const ChildProcess::Ended run = RunSign({"keygen", "--secret-key", path.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("exists already"), std::string::npos) << run.errors;
    EXPECT_EQ(run.output, "");
  }
  EXPECT_EQ(testsupport::ReadFileBytes(key_), "the key in use\n");
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(SignTest, KeyFilesThatHoldNoWholeKeyAreRefused) {
  const std::string publicKey = Keygen(key_);
  std::optional<std::vector<unsigned char>> secret =
      DecodeBase64(testsupport::ReadFileBytes(key_), kUpdateSecretKeyBytes);
  ASSERT_TRUE(secret);
  std::vector<unsigned char> damaged = *secret;
  damaged.back() ^= 1;  // a public half that does not belong to the seed
  const std::vector<unsigned char> half(secret->begin(), secret->begin() + 32);

  struct Case {
    const char* name;
    std::optional<std::string> text;  // nothing: no file
    std::string message;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "No such file or directory"},
      {"not base64", "not a key at all\n", "does not hold the base64 text"},
      {"too short", EncodeBase64(half) + "\n", "does not hold the base64 text"},
      {"twice the key", EncodeBase64(*secret) + EncodeBase64(*secret), "does not hold the base64"},
      {"very long", std::string(10000, 'A'), "does not hold the base64 text"},
      {"damaged", EncodeBase64(damaged) + "\n", "damaged"},
  };
  const fs::path program = temp_.Path() / "program.exe";
  testsupport::WriteFileBytes(program, "MZ");
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.name);
    const fs::path path = temp_.Path() / (std::string(bad.name) + ".key");
    if (bad.text) testsupport::WriteFileBytes(path, *bad.text);
    for (const char* command : {"sign", "public-key"}) {
      std::vector<std::string> arguments = {command, "--secret-key", path.string()};
      if (command == std::string("sign")) arguments.push_back(program.string());
      const ChildProcess::Ended run = RunSign(arguments);
      EXPECT_EQ(run.exitCode, 1) << command;
      EXPECT_NE(run.errors.find("cannot read the secret key file " + path.string()),
                std::string::npos)
          << run.errors;
      EXPECT_NE(run.errors.find(bad.message), std::string::npos) << run.errors;
      EXPECT_EQ(run.output, "");
    }
  }
  // A pasted key with a Windows line end still reads.
  testsupport::WriteFileBytes(key_.string() + ".crlf", EncodeBase64(*secret) + "\r\n");
  EXPECT_EQ(SoleLine(RunSign({"public-key", "--secret-key", key_.string() + ".crlf"})), publicKey);
}

TEST_F(SignTest, FailuresEndWithAMessageAndTheirExitCode) {
  Keygen(key_);
  const std::string key = key_.string();
  const fs::path huge = temp_.Path() / "huge.exe";
  testsupport::WriteFileBytes(huge, "");
  fs::resize_file(huge, kMaxProgramFileBytes + 1);  // sparse: takes no room
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {{"sign", "--secret-key", key, (temp_.Path() / "nothing.exe").string()},
       1,
       "nothing.exe does not exist"},
      {{"sign", "--secret-key", key, temp_.Path().string()}, 1, "cannot read"},
      {{"sign", "--secret-key", key, huge.string()}, 1, "the program checks files of at most"},
      {{"keygen", "--secret-key", (temp_.Path() / "no" / "k").string()}, 1, "cannot create"},
      {{}, 2, "the command is missing"},
      {{"--secret-key", key}, 2, "the command is missing"},
      {{"verify", "--secret-key", key}, 2, "unknown command \"verify\""},
      {{"keygen"}, 2, "--secret-key is missing"},
      {{"keygen", "--secret-key"}, 2, "--secret-key wants a value"},
      {{"sign", "--secret-key", key}, 2, "sign wants the FILE to sign"},
      {{"sign", "--secret-key", key, "a", "b"}, 2, "unexpected argument \"b\""},
      {{"public-key", key}, 2, "unexpected argument"},
      {{"keygen", "--public-key", key}, 2, "unknown option \"--public-key\""},
  };
  for (const Case& failure : cases) {
    SCOPED_TRACE(failure.message);
    const ChildProcess::Ended run = RunSign(failure.arguments);
    EXPECT_EQ(run.exitCode, failure.exitCode) << run.errors;
    EXPECT_NE(run.errors.find(failure.message), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("Usage:") != std::string::npos, failure.exitCode == 2);
    EXPECT_EQ(run.output, "");
  }
  for (const std::vector<std::string>& help :
       {std::vector<std::string>{"--help"}, {"sign", "--secret-key", key, "-h"}}) {
    const ChildProcess::Ended run = RunSign(help);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.starts_with("Usage: tessivar-sign keygen --secret-key PATH"))
        << run.output;
  }
}

}  // namespace

}  // namespace tessivar
