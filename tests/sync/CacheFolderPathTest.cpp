#include "sync/CacheFolderPath.h"

#include <gtest/gtest.h>

namespace tessivar {

namespace {

TEST(IsInsideCacheFolder, OnlyPathsUnderTheFolderCount) {
  const struct {
    const char* path;
    const char* folder;
    bool inside;
  } cases[] = {
      {"/tessivarcache/b1pic_new1a.jpg", "/tessivarcache/", true},
      {"/tessivarcache/b1pic_new1a.jpg", "/tessivarcache", true},
      {"/tessivarcache/sub/../a.jpg", "/tessivarcache/", true},
      {"/etc/passwd", "/tessivarcache/", false},
      {"/tessivarcache/../etc/passwd", "/tessivarcache/", false},
      {"/tessivarcache/sub/../../etc/passwd", "/tessivarcache/", false},
      {"/tessivarcache-evil/x", "/tessivarcache/", false},
      {"/tessivarcache", "/tessivarcache/", false},
      {"/tessivarcache/", "/tessivarcache/", false},
      {"/tessivarcache/.", "/tessivarcache/", false},
      {"tessivarcache/a.jpg", "/tessivarcache/", false},
      {"a.jpg", "/tessivarcache/", false},
      {"", "/tessivarcache/", false},
      {"/a.jpg", "", false},
      {"cache/a.jpg", "cache/", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsInsideCacheFolder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

}  // namespace

}  // namespace tessivar
