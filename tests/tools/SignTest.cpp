/*
 * Runs the signing program as a child process, as a user would from a shell, and judges it by exit
 * code, output and error text. The results are also held against two outside measures: openssl,
 * and the update code's own VerifyUpdateSignature called in this process. Keys pass between steps
 * as files: keygen writes the secret key file and prints the public key, sign reads that file and
 * prints a signature, and verify takes the printed texts back as arguments. So a key must be
 * generated before anything is signed with it. Key, program and scratch files go into a temporary
 * folder held by the fixture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Base64.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "update/UpdateSignature.h"

namespace tessivar {

namespace fs = std::filesystem;
using testsupport::ChildProcess;

namespace {

// Hands back the exit code and both texts without judging them, so the tests for refusals can use
// it too; SoleLine is what demands success.
ChildProcess::Ended RunSign(std::vector<std::string> arguments) {
  return testsupport::RunProgram(TESSIVAR_SIGN_PROGRAM, {.arguments = std::move(arguments)});
}

// The one line a command printed, without its line end; fails the test for
// anything else.
std::string SoleLine(const ChildProcess::Ended& run) {
  // These are EXPECT and not ASSERT because a fatal check returns without a value, which a
  // function returning a string cannot do. After a failure the caller still gets whatever the
  // first line was.
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(run.output.ends_with('\n')) << run.output;
  // With no line end, find gives npos and the whole output is taken, so the size check below fails
  // as well. For "abc\n" the line has 3 characters and 3 + 1 matches 4; for "a\nb\n" it has 1, and
  // 2 does not match 4.
  std::string line = run.output.substr(0, run.output.find('\n'));
  EXPECT_EQ(line.size() + 1, run.output.size()) << "one line only: " << run.output;
  return line;
}

ChildProcess::Ended RunOpenssl(std::vector<std::string> arguments) {
  return testsupport::RunProgram(TESSIVAR_OPENSSL_PROGRAM, {.arguments = std::move(arguments)});
}

// Reads two digits at a time, so "302a" gives the bytes 0x30 and 0x2a. A single digit left at the
// end is dropped, and std::stoi throws when a pair does not start with a hex digit.
std::vector<unsigned char> FromHex(std::string_view hex) {
  std::vector<unsigned char> bytes;
  // Written as i + 1 < size, not i < size - 1, because the size is unsigned and 0 - 1 would wrap
  // round for an empty text.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(
        static_cast<unsigned char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

// The string is built from a pair of iterators, so zero bytes are kept and do not end it early.
void WriteBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
  testsupport::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

// The statement as an operator writes it by hand, with the digest from
// openssl: the text is fixed here, not taken from the program.
std::string StatementByHand(const std::string& section, int ver, const fs::path& file) {
  // With -r openssl prints the digest first and the file name after it, so the first 64 characters
  // are the 32 digest bytes in hex.
  const ChildProcess::Ended digest = RunOpenssl({"dgst", "-sha256", "-r", file.string()});
  EXPECT_EQ(digest.exitCode, 0) << digest.errors;
  // The signature covers these exact bytes, the last line end included; a changed space or order
  // of lines gives another signature.
  return "tessivar-update-signature\nsection=" + section + "\nver=" + std::to_string(ver) +
         "\nsha256=" + digest.output.substr(0, 64) + "\n";
}

// GoogleTest builds a new fixture object for each test, so `temp` and `key` are set up afresh and
// a key made in one test is not used by the next. `key` is only a path: the file exists once a
// test has generated or written it.
class SignTest : public ::testing::Test {
 protected:
  // Makes a key pair into `secretKey`; the public key printed.
  std::string Keygen(const fs::path& secretKey) const {
    return SoleLine(RunSign({"keygen", "--secret-key", secretKey.string()}));
  }

  // The default section and version are the same as those of Verify, so a test that leaves both
  // out signs and checks the same statement.
  std::string Sign(const fs::path& secretKey, const fs::path& file,
                   const std::string& section = "app", int ver = 1011) const {
    return SoleLine(RunSign({"sign", "--secret-key", secretKey.string(), "--section", section,
                             "--ver", std::to_string(ver), file.string()}));
  }

  // Returns the run unchecked, since many callers expect a refusal and look at its message.
  ChildProcess::Ended Verify(const std::string& publicKey, const std::string& signature,
                             const fs::path& file, const std::string& section = "app",
                             int ver = 1011) const {
    return RunSign({"verify", "--public-key", publicKey, "--section", section, "--ver",
                    std::to_string(ver), "--signature", signature, file.string()});
  }

  // The public key as openssl reads it: the raw key in its DER wrapping.
  fs::path OpensslPublicKey(const std::string& publicKey) const {
    std::vector<unsigned char> der = FromHex("302a300506032b6570032100");
    const auto raw = DecodeBase64(publicKey, kUpdatePublicKeyBytes);
    EXPECT_TRUE(raw);
    der.insert(der.end(), raw->begin(), raw->end());
    fs::path path = temp.Path() / "public.der";
    WriteBytes(path, der);
    return path;
  }

  // The secret key file's seed (its first half) as openssl reads a key.
  fs::path OpensslSecretKey(const fs::path& secretKey) const {
    std::vector<unsigned char> der = FromHex("302e020100300506032b657004220420");
    const auto raw = DecodeBase64(testsupport::ReadFileBytes(secretKey), kUpdateSecretKeyBytes);
    EXPECT_TRUE(raw);
    // The file holds 64 bytes, the seed and then the public key; openssl works out the public half
    // by itself, so just the first 32 are passed on.
    der.insert(der.end(), raw->begin(), raw->begin() + 32);
    fs::path path = temp.Path() / "secret.der";
    WriteBytes(path, der);
    return path;
  }

  // The base64 signature openssl makes of the bytes of `message` with the key
  // in the secret key file.
  std::string OpensslSignature(const fs::path& secretKey, const fs::path& message) const {
    // The scratch files have fixed names and are overwritten by the next call, which is why the
    // signature is read back before returning.
    const fs::path signature = temp.Path() / "openssl.sig";
    // -rawin makes openssl take the file as the message itself and not as a digest made
    // beforehand.
    const ChildProcess::Ended signing =
        RunOpenssl({"pkeyutl", "-sign", "-inkey", OpensslSecretKey(secretKey).string(), "-keyform",
                    "DER", "-rawin", "-in", message.string(), "-out", signature.string()});
    EXPECT_EQ(signing.exitCode, 0) << signing.errors;
    const std::string bytes = testsupport::ReadFileBytes(signature);
    return EncodeBase64(std::vector<unsigned char>(bytes.begin(), bytes.end()));
  }

  // Must stay declared before `key`: members are initialised in order of declaration, and the path
  // of `key` is taken from this folder.
  testsupport::TempFolder temp;
  const fs::path key = temp.Path() / "update.key";
};

TEST_F(SignTest, KeygenWritesAnOwnerOnlyKeyWhosePublicKeyVerifiesItsSignatures) {
  // Run directly and not through Keygen, because the checks below also need the complete output
  // and the error text.
  const ChildProcess::Ended keygen = RunSign({"keygen", "--secret-key", key.string()});
  const std::string publicKey = SoleLine(keygen);
  EXPECT_TRUE(DecodeBase64(publicKey, kUpdatePublicKeyBytes)) << publicKey;

  struct stat status {};
  ASSERT_EQ(::stat(key.c_str(), &status), 0);
  // The mask drops the file type and keeps the permission bits along with setuid, setgid and
  // sticky: a regular file with mode 0100600 gives 0600.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  const std::string secretText = testsupport::ReadFileBytes(key);
  EXPECT_TRUE(secretText.ends_with('\n'));
  EXPECT_TRUE(DecodeBase64(secretText, kUpdateSecretKeyBytes)) << "base64 of the 64-byte key";
  // 44 base64 characters stand for 33 bytes, so this piece covers the whole 32-byte seed and the
  // first byte of the public half.
  EXPECT_EQ(keygen.output.find(secretText.substr(0, 44)), std::string::npos) << "never printed";
  EXPECT_EQ(keygen.errors, "");

  EXPECT_EQ(SoleLine(RunSign({"public-key", "--secret-key", key.string()})), publicKey);

  const fs::path program = temp.Path() / "program.exe";
  testsupport::WriteFileBytes(program, "MZ");
  const std::string signature = Sign(key, program);
  EXPECT_TRUE(DecodeBase64(signature, kUpdateSignatureBytes)) << signature;
  // Checked with the library function and not with the tool's own verify, so a mistake shared by
  // the tool's two commands would still show.
  EXPECT_TRUE(
      VerifyUpdateSignature(program.string(), UpdateSection::App, 1011, signature, publicKey));
}

// What is signed is the statement of the format, with nothing else
// and nothing of the program's own making: openssl, given the same key,
// makes the same signature of the hand-written statement and verifies the
// tool's, and the tool's verify takes what openssl signs.
TEST_F(SignTest, TheSignatureIsOfTheStatementAsAnotherEd25519ToolMakesIt) {
  const std::string publicKey = Keygen(key);
  const fs::path opensslPublicKey = OpensslPublicKey(publicKey);
  // Every byte value, zeros included, and the empty file.
  std::string bytes;
  // The cast keeps the low 8 bits of i * 7. As 7 is odd, 256 steps in a row give 256 different
  // values: 0, 7, 14, and at i = 37 the product 259 gives 3. 70000 bytes is also more than 64 KiB.
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7);
  struct Case {
    std::string contents;
    std::string section;
    int ver;
  };
  // 2147483647 is the largest 32-bit signed int, so the upper end of the version range is signed
  // too.
  const Case cases[] = {{bytes, "app", 1011}, {"", "update", 3}, {"MZ", "update", 2147483647}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section + " " + std::to_string(c.ver));
    const fs::path program = temp.Path() / "program.exe";
    testsupport::WriteFileBytes(program, c.contents);
    const std::string signature = Sign(key, program, c.section, c.ver);

    const fs::path statement = temp.Path() / "statement";
    // Has to follow the writing of the program file, since the statement contains the digest of
    // its present contents.
    testsupport::WriteFileBytes(statement, StatementByHand(c.section, c.ver, program));
    const auto raw = DecodeBase64(signature, kUpdateSignatureBytes);
    ASSERT_TRUE(raw);
    const fs::path signatureFile = temp.Path() / "signature.bin";
    // openssl reads the signature as raw bytes, so the base64 the tool printed is decoded first.
    WriteBytes(signatureFile, *raw);
    const ChildProcess::Ended verified = RunOpenssl(
        {"pkeyutl", "-verify", "-pubin", "-inkey", opensslPublicKey.string(), "-keyform", "DER",
         "-rawin", "-in", statement.string(), "-sigfile", signatureFile.string()});
    EXPECT_EQ(verified.exitCode, 0) << verified.output << verified.errors;

    // Ed25519 signatures are deterministic: the same key and text, the same bytes.
    const std::string opensslSignature = OpensslSignature(key, statement);
    EXPECT_EQ(opensslSignature, signature);
    // The opposite direction to the openssl run above: here openssl signed and the tool verifies.
    EXPECT_EQ(Verify(publicKey, opensslSignature, program, c.section, c.ver).exitCode, 0);
  }
}

TEST_F(SignTest, VerifyTakesOnlyTheFileSectionVersionAndKeySigned) {
  const std::string publicKey = Keygen(key);
  const fs::path otherKey = temp.Path() / "other.key";
  const std::string otherPublicKey = Keygen(otherKey);
  const fs::path program = temp.Path() / "program.exe";
  testsupport::WriteFileBytes(program, "MZ the program, version 2");
  const fs::path changed = temp.Path() / "changed.exe";
  // Differs from the signed program by one space at the end.
  testsupport::WriteFileBytes(changed, "MZ the program, version 2 ");
  const std::string signature = Sign(key, program, "app", 1011);

  // Shows first that the unchanged arguments pass, so a refusal below comes from the part its case
  // changes.
  const ChildProcess::Ended good = Verify(publicKey, signature, program, "app", 1011);
  EXPECT_EQ(good.exitCode, 0) << good.errors;
  EXPECT_EQ(good.output, "the signature verifies\n");

  struct Case {
    const char* name;
    std::string publicKey;
    std::string signature;
    fs::path file;
    std::string section;
    int ver;
    std::string message;
  };
  const std::string notVerified = "the signature does not verify";
  // Most rows change one thing from the good run. "The bare bytes signed" has a true signature by
  // the right key, but of the program file instead of the statement. "A malformed key" loses 4 of
  // its 44 characters, which leaves proper base64 of 29 bytes, so the length check has to refuse
  // it.
  const Case cases[] = {
      {"the other section", publicKey, signature, program, "update", 1011, notVerified},
      {"a lower version", publicKey, signature, program, "app", 1010, notVerified},
      {"the bare bytes signed", publicKey, OpensslSignature(key, program), program, "app", 1011,
       notVerified},
      {"another key's signature", publicKey, Sign(otherKey, program), program, "app", 1011,
       notVerified},
      {"another key", otherPublicKey, signature, program, "app", 1011, notVerified},
      {"a changed file", publicKey, signature, changed, "app", 1011, notVerified},
      {"a malformed key", publicKey.substr(4), signature, program, "app", 1011,
       "--public-key is not the base64 of a 32-byte key"},
      {"a malformed signature", publicKey, "c2hvcnQ=", program, "app", 1011,
       "--signature is not the base64 of a 64-byte signature"},
      {"no file", publicKey, signature, temp.Path() / "nothing.exe", "app", 1011, "cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildProcess::Ended run = Verify(c.publicKey, c.signature, c.file, c.section, c.ver);
    // A signature that does not match and an argument that cannot be used both end with 1; the
    // message is what tells them apart.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(run.output, "");
  }
}

TEST_F(SignTest, KeygenNeverReplacesAFileOrFollowsALink) {
  testsupport::WriteFileBytes(key, "the key in use\n");
  const fs::path target = temp.Path() / "target.key";
  const fs::path link = temp.Path() / "link.key";
  // The link points at a file that does not exist. A check that follows links would find nothing
  // there, and opening the path for writing would then create the target.
  fs::create_symlink(target, link);

  for (const fs::path& path : {key, link}) {
    SCOPED_TRACE(path.filename().string());
    const ChildProcess::Ended run = RunSign({"keygen", "--secret-key", path.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("exists already"), std::string::npos) << run.errors;
    EXPECT_EQ(run.output, "");
  }
  EXPECT_EQ(testsupport::ReadFileBytes(key), "the key in use\n");
  // Shows that the key was not written through the link; the refusal alone would not prove it.
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(SignTest, KeyFilesThatHoldNoWholeKeyAreRefused) {
  const std::string publicKey = Keygen(key);
  std::optional<std::vector<unsigned char>> secret =
      DecodeBase64(testsupport::ReadFileBytes(key), kUpdateSecretKeyBytes);
  ASSERT_TRUE(secret);
  std::vector<unsigned char> damaged = *secret;
  // Flipping one bit keeps the length at 64 bytes, so the text still decodes and the fault shows
  // only when the two halves are compared.
  damaged.back() ^= 1;  // a public half that does not belong to the seed
  const std::vector<unsigned char> half(secret->begin(), secret->begin() + 32);

  struct Case {
    const char* name;
    std::optional<std::string> text;  // nothing: no file
    std::string message;
  };
  // "Twice the key" puts padding in the middle: 64 bytes encode to 88 characters ending in "==",
  // and a second text follows. "Very long" uses valid base64 characters, so its length is what is
  // wrong with it: 10000 of them would be 7500 bytes.
  const Case cases[] = {
      {"missing", std::nullopt, "No such file or directory"},
      {"not base64", "not a key at all\n", "does not hold the base64 text"},
      {"too short", EncodeBase64(half) + "\n", "does not hold the base64 text"},
      {"twice the key", EncodeBase64(*secret) + EncodeBase64(*secret), "does not hold the base64"},
      {"very long", std::string(10000, 'A'), "does not hold the base64 text"},
      {"damaged", EncodeBase64(damaged) + "\n", "damaged"},
  };
  // A readable program file, so that sign has nothing but the key to complain about.
  const fs::path program = temp.Path() / "program.exe";
  testsupport::WriteFileBytes(program, "MZ");
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.name);
    const fs::path path = temp.Path() / (std::string(bad.name) + ".key");
    if (bad.text) testsupport::WriteFileBytes(path, *bad.text);
    for (const char* command : {"sign", "public-key"}) {
      std::vector<std::string> arguments = {command, "--secret-key", path.string()};
      // Comparing with a std::string compares the text; two const char pointers would be compared
      // as addresses.
      if (command == std::string("sign"))
        arguments.insert(arguments.end(), {"--section", "app", "--ver", "1", program.string()});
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
  testsupport::WriteFileBytes(key.string() + ".crlf", EncodeBase64(*secret) + "\r\n");
  // Getting the same public key back shows that the "\r\n" was skipped and not taken as part of
  // the key.
  EXPECT_EQ(SoleLine(RunSign({"public-key", "--secret-key", key.string() + ".crlf"})), publicKey);
}

TEST_F(SignTest, FailuresEndWithAMessageAndTheirExitCode) {
  // The printed key is not needed, but the file is: without it the sign cases would fail over the
  // key and not for the reason they name.
  Keygen(key);
  const std::string keyPath = key.string();
  const fs::path huge = temp.Path() / "huge.exe";
  testsupport::WriteFileBytes(huge, "");
  // One byte above the limit, the smallest size that must be refused.
  fs::resize_file(huge, kMaxProgramFileBytes + 1);  // sparse: takes no room
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  };
  // Exit code 1 is for work that failed, 2 for a command line that is wrong. The command line is
  // judged before files are touched: "a" is never created, yet the complaint is about the options,
  // and keygen with --ver on an existing key reports the option and not the file. Both ways of
  // giving a value, "--ver=1" and "--ver 1", occur in these tests.
  const Case cases[] = {
      {{"sign", "--secret-key", keyPath, "--section=app", "--ver=1",
        (temp.Path() / "nothing.exe").string()},
       1,
       "nothing.exe does not exist"},
      {{"sign", "--secret-key", keyPath, "--section=app", "--ver=1", temp.Path().string()},
       1,
       "cannot read"},
      {{"sign", "--secret-key", keyPath, "--section=app", "--ver=1", huge.string()},
       1,
       "the program checks files of at most"},
      {{"keygen", "--secret-key", (temp.Path() / "no" / "k").string()}, 1, "cannot create"},
      {{}, 2, "the command is missing"},
      {{"--secret-key", keyPath}, 2, "the command is missing"},
      {{"check", "--secret-key", keyPath}, 2, "unknown command \"check\""},
      {{"keygen"}, 2, "--secret-key is missing"},
      {{"keygen", "--secret-key"}, 2, "--secret-key wants a value"},
      {{"sign", "--secret-key", keyPath, "--section=app", "--ver=1"}, 2, "sign wants the FILE"},
      {{"sign", "--secret-key", keyPath, "--ver=1", "a"}, 2, "--section is missing"},
      {{"sign", "--secret-key", keyPath, "--section=app", "a"}, 2, "--ver is missing"},
      {{"sign", "--secret-key", keyPath, "--section=App", "--ver=1", "a"},
       2,
       "--section wants update or app"},
      {{"sign", "--secret-key", keyPath, "--section=app", "--ver=0x10", "a"},
       2,
       "--ver wants a number"},
      {{"sign", "--secret-key", keyPath, "--section=app", "--ver=1", "a", "b"},
       2,
       "unexpected argument \"b\""},
      {{"keygen", "--secret-key", keyPath, "--ver=1"}, 2, "--ver is not an option of keygen"},
      {{"verify", "--secret-key", keyPath, "--section=app", "--ver=1", "a"},
       2,
       "--secret-key is not an option of verify"},
      {{"verify", "--public-key=k", "--section=app", "--ver=1", "a"}, 2, "--signature is missing"},
      {{"public-key", keyPath}, 2, "unexpected argument"},
      {{"keygen", "--public-key", keyPath}, 2, "--public-key is not an option of keygen"},
      {{"keygen", "--private-key", keyPath}, 2, "unknown option \"--private-key\""},
  };
  for (const Case& failure : cases) {
    SCOPED_TRACE(failure.message);
    const ChildProcess::Ended run = RunSign(failure.arguments);
    EXPECT_EQ(run.exitCode, failure.exitCode) << run.errors;
    EXPECT_NE(run.errors.find(failure.message), std::string::npos) << run.errors;
    // Compares two truth values, so the usage text must appear with exit code 2 and must be absent
    // with 1.
    EXPECT_EQ(run.errors.find("Usage:") != std::string::npos, failure.exitCode == 2);
    EXPECT_EQ(run.output, "");
  }
  // The second line asks for help in a sign command that lacks its section, version and file; help
  // wins over those errors and goes to the output with exit code 0.
  for (const std::vector<std::string>& help :
       {std::vector<std::string>{"--help"}, {"sign", "--secret-key", keyPath, "-h"}}) {
    const ChildProcess::Ended run = RunSign(help);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.starts_with("Usage: tessivar-sign keygen --secret-key PATH"))
        << run.output;
  }
}

}  // namespace

}  // namespace tessivar
