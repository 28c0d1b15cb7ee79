/*
 * Runs a table of steps that must refuse their input, each under its own log capture, and finds
 * the warning by the text it must name; accepted counterparts of some steps then run under a last
 * capture that must stay empty.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "catalogue/PlainFileName.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "sync/PackedFile.h"
#include "sync/PictureCacheName.h"
#include "sync/PreviewPass.h"

namespace tessivar {

using testsupport::LogCapture;
using testsupport::TempFolder;

// Names and files from the server that are refused leave a warning naming
// what was refused, at the default level; accepted ones leave nothing.
TEST(RefusalLog, EveryRefusedNameOrFileIsAWarningThatNamesIt) {
  TempFolder folder;
  const std::string plain = folder / "plain";
  const std::string packed = folder / "packed";
  // The size of 4096 bytes is what the bounds below turn on: unpacking with a bound of 4095 is
  // refused and with 4096 succeeds, so a file exactly as large as its bound still passes.
  testsupport::WriteFileBytes(plain, std::string(4096, 'p'));
  ASSERT_TRUE(PackFile(plain, packed));

  const struct {
    const char* what;
    std::function<bool()> refused;  // true when the step refused
    std::string named;              // in the warning
  } cases[] = {
      {"a picture's cache name",
       [] { return !PictureCacheFilesFor("/c/", "/app/b1.db", "pic", 1, "http://h/a:b.jpg"); },
       "http://h/a:b.jpg"},
      {"a preview image's name",
       [] { return PreviewImageFileName(1, 2, "http://h/x:y.png").empty(); }, "http://h/x:y.png"},
      {"a directory file's name", [] { return DownloadFileNameOrEmpty("../b1.db").empty(); },
       "../b1.db"},
      {"a name of the program's own", [] { return DownloadFileNameOrEmpty("korrin.xn").empty(); },
       "korrin.xn"},
      {"a packed file over its bound",
       [&] { return !UnpackFile(packed, folder / "unpacked", 4095); }, packed},
  };
  for (const auto& c : cases) {
    // A capture made anew for each row keeps a warning left by an earlier row from answering for
    // this one.
    LogCapture log(std::nullopt);
    ASSERT_TRUE(c.refused()) << c.what;
    const auto warning = log.Find(c.named);
    // This has to be an ASSERT, because the checks after it dereference the optional.
    ASSERT_TRUE(warning.has_value()) << c.what;
    EXPECT_EQ(warning->level, platform::LogLevel::Warning) << c.what;
    EXPECT_NE(warning->text.find("refused"), std::string::npos) << warning->text;
  }

  LogCapture log(std::nullopt);
  EXPECT_TRUE(PictureCacheFilesFor("/c/", "/app/b1.db", "pic", 1, "http://h/a.jpg"));
  EXPECT_EQ(DownloadFileNameOrEmpty("b1.db"), "b1.db");
  EXPECT_TRUE(UnpackFile(packed, folder / "unpacked", 4096));
  EXPECT_TRUE(log.Entries().empty());
}

}  // namespace tessivar
