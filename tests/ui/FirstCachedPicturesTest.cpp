/*
 * Writes a small catalogue into a temporary folder and checks which cached paths
 * FirstCachedPictures returns for one pair of t1 and t2. The rows differ in category, in whether
 * lclt is filled and in where it points, so each reason for leaving a row out is met before order
 * and limit are compared.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <string>

#include "support/CatalogueFixture.h"
#include "support/TempFolder.h"
#include "ui/FirstCachedPictures.h"

namespace tessivar {

namespace {

TEST(FirstCachedPictures, TheCategorysCachedRowsOfLowestIdInsideTheCacheInThatOrder) {
  const testsupport::TempFolder folder;
  const std::string catalogue = (folder.Path() / "block.db").string();
  {
    // The inner scope commits and destroys the writer before the first read.
    fixture::CatalogueWriter writer(catalogue);
    // Stored out of order, with rows of other categories and uncached ones between.
    writer.Add({.id = 9, .t1 = "Block", .t2 = "Sea", .lclt = "/cache/9.jpg"});
    writer.Add({.id = 3, .t1 = "Block", .t2 = "Sea", .lclt = "/cache/3.jpg"});
    writer.Add({.id = 1, .t1 = "Block", .t2 = "Hills", .lclt = "/cache/1.jpg"});
    writer.Add({.id = 2, .t1 = "Other", .t2 = "Sea", .lclt = "/cache/2.jpg"});
    // Row 4 has only a urlt and row 5 an empty lclt; both count as uncached.
    writer.Add({.id = 4, .t1 = "Block", .t2 = "Sea", .urlt = "http://127.0.0.1:9/4.jpg"});
    writer.Add({.id = 5, .t1 = "Block", .t2 = "Sea", .lclt = ""});
    writer.Add({.id = 7, .t1 = "Block", .t2 = "Sea", .lclt = "/cache/it's 7.jpg"});
    writer.Add({.id = 8, .t1 = "Block", .t2 = "Sea", .lclt = "/cache/8.jpg"});
    // Never offered, so never read ahead either.
    writer.Add({.id = 6, .t1 = "Block", .t2 = "Sea", .lclt = "/dev/zero"});
    // This path begins with the cache folder but climbs out through "..", so a bare prefix test
    // would accept it, and id 0 would put it first.
    writer.Add({.id = 0, .t1 = "Block", .t2 = "Sea", .lclt = "/cache/../etc/passwd"});
    writer.Commit();
  }
  // The limit counts only rows that qualify: ids 3, 7, 8 and 9 remain, and the first three are
  // returned.
  EXPECT_EQ(FirstCachedPictures(catalogue, "/cache/", "Block", "Sea", 3),
            QStringList({"/cache/3.jpg", "/cache/it's 7.jpg", "/cache/8.jpg"}));
  EXPECT_EQ(FirstCachedPictures(catalogue, "/cache/", "Block", "Sea", 10),
            QStringList({"/cache/3.jpg", "/cache/it's 7.jpg", "/cache/8.jpg", "/cache/9.jpg"}));
  EXPECT_TRUE(FirstCachedPictures(catalogue, "/cache/", "Block", "Lakes", 3).isEmpty());
  EXPECT_TRUE(FirstCachedPictures(catalogue, "/cache/", "", "Sea", 3).isEmpty());
  // A catalogue that does not exist gives an empty list.
  EXPECT_TRUE(
      FirstCachedPictures((folder.Path() / "missing.db").string(), "/cache/", "Block", "Sea", 3)
          .isEmpty());
}

}  // namespace

}  // namespace tessivar
