#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/CatalogueFixture.h"
#include "support/ContentServer.h"
#include "support/TempFolder.h"
#include "sync/PackedFile.h"

namespace tessivar {

namespace uitest {

// The directory file in `folder`, the way the directory download leaves it.
inline std::string WriteDirectoryFile(const testsupport::TempFolder& folder,
                                      const std::string& text) {
  std::string path = folder / "df.rar";
  testsupport::WriteFileBytes(path, text);
  return path;
}

// Block catalogues on a content server on 127.0.0.1, packed the way the site
// publishes them, for the block bar's tests.
class ServedCatalogues {
 protected:
  // A catalogue at `path` whose one row is captioned `caption`; its plain
  // bytes are kept in `published`.
  void PublishCatalogue(const std::string& path, const std::string& caption) {
    const std::filesystem::path packed = server->Root() / path;
    std::filesystem::create_directories(packed.parent_path());
    std::filesystem::remove(scratch / "plain");
    fixture::WriteCatalogue(scratch / "plain", {{.id = 1, .t1 = "A", .t2 = caption}});
    published[caption] = testsupport::ReadFileBytes(scratch / "plain");
    ASSERT_TRUE(PackFile(scratch / "plain", packed.string()));
  }

  // Two blocks whose catalogues PublishTwoCatalogues serves; the bar stands at
  // the top of the panel, where a click reaches it.
  std::string TwoBlocks() const {
    return "[BLOCK]\nnum=2\ntop=5\n"
           "[bk1]\ntxt=Scenery\ndb=a.db\ndurl=" +
           server->Url("db/a.pak") +
           "\n"
           "[bk2]\ntxt=People\ndb=b.db\ndurl=" +
           server->Url("db/b.pak") + "\n";
  }

  void PublishTwoCatalogues() {
    PublishCatalogue("db/a.pak", "catalogue a");
    PublishCatalogue("db/b.pak", "catalogue b");
  }

  testsupport::TempFolder scratch;
  std::unique_ptr<testsupport::ContentServer> server =
      std::make_unique<testsupport::ContentServer>(scratch.Path() / "site");
  std::map<std::string, std::string> published;
};

}  // namespace uitest

}  // namespace tessivar
