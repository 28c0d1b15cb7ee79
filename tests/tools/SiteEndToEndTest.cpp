/*
 * Takes a sample tree through the whole chain: the publishing program turns it into a site, the
 * server hands it out, and the client fetches it back over HTTP. The directory file leads to the
 * blocks, a block to its catalogue, and the catalogue to previews and pictures, whose bytes are
 * finally compared with the source files.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QImage>
#include <QString>

#include "catalogue/DirectoryFile.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "sync/HttpClient.h"
#include "tools/SampleTree.h"
#include "tools/ServerUnderTest.h"
#include "tools/SiteReading.h"

namespace tessivar {

namespace fs = std::filesystem;

namespace {

// A site published for the address it is served at, then fetched the way the
// program fetches it: every URL comes from the directory file or a catalogue.
TEST(SiteEndToEnd, EveryPublishedUrlServesItsFile) {
  const testsupport::TempFolder temp;
  const fs::path source = temp.Path() / "source";
  const fs::path site = temp.Path() / "site";
  WriteSampleTree(source);
  fs::create_directories(site);
  // Started before anything is published, because the published files contain the base URL and its
  // port is known only once the server listens. The folder must therefore exist already, though
  // still empty.
  ServerUnderTest server(site);
  const testsupport::ChildProcess::Ended published = testsupport::RunProgram(
      TESSIVAR_PUBLISH_PROGRAM, {.arguments = {"--source", source.string(), "--out", site.string(),
                                               "--base-url", server.BaseUrl()}});
  ASSERT_EQ(published.exitCode, 0) << published.errors;

  HttpClient client;
  ASSERT_TRUE(client.Download(server.BaseUrl() + "ddf.txt", temp / "ddf.txt~"));
  UnpackInto(temp / "ddf.txt~", temp / "df.rar");
  const DirectoryFile directory(temp / "df.rar");
  // Fatal, since the loop below reads blocks 1 and 2.
  ASSERT_EQ(directory.BlockBar().num, 2);
  EXPECT_EQ(directory.NextDirectoryUrl(), server.BaseUrl() + "ddf.txt");

  int pictures = 0;
  for (int n = 1; n <= 2; ++n) {
    const BlockSection block = directory.Block(n);
    SCOPED_TRACE(block.db);
    ASSERT_TRUE(client.Download(block.durl, temp / (block.db + ".td1")));
    const fs::path catalogue = temp.Path() / block.db;
    UnpackInto(temp / (block.db + ".td1"), catalogue);
    ASSERT_TRUE(client.Download(block.murl, temp / block.img));
    EXPECT_FALSE(QImage(QString::fromStdString(temp / block.img)).isNull());

    for (const GridCell& cell : ReadGridCells(catalogue)) {
      ASSERT_TRUE(client.Download(cell.durl, temp / "preview"));
      // The format is named because the file "preview" has no extension; data that does not decode
      // as JPEG gives a null image.
      EXPECT_FALSE(QImage(QString::fromStdString(temp / "preview"), "JPEG").isNull());
      for (const PictureEntry& picture :
           ReadUncachedPictures(catalogue, Utf8(block.txt), cell.t2)) {
        SCOPED_TRACE(picture.urlt);
        ASSERT_TRUE(client.Download(picture.urlt, temp / "picture"));
        // The URL's name is percent-encoded; the caption is the name without extension.
        const fs::path original = source / Utf8(block.txt) / cell.t2 /
                                  (picture.kt + fs::path(picture.urlt).extension().string());
        EXPECT_EQ(testsupport::ReadFileBytes(temp / "picture"),
                  testsupport::ReadFileBytes(original));
        ++pictures;
      }
    }
  }
  // Guards against empty loops: if a catalogue gave no rows, the checks inside would be skipped
  // and the test would pass without them.
  EXPECT_EQ(pictures, 5);
  // A zero exit code shows that the server ended by itself on SIGTERM and was not killed by it.
  EXPECT_EQ(server.Stop(SIGTERM).exitCode, 0);
}

}  // namespace

}  // namespace tessivar
