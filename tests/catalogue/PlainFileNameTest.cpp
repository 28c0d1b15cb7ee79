#include <gtest/gtest.h>

#include "catalogue/PlainFileName.h"

namespace tessivar {

TEST(PlainFileName, AcceptsOnlyANameWithoutFolders) {
  const struct {
    const char* name;
    bool plain;
  } cases[] = {
      {"a.db", true},     {"057a.jpg", true}, {"..a.db", true},  {"", false},
      {"../a.db", false}, {"/etc/x", false},  {"a/b.db", false}, {"C:\\x", false},
      {"C:x", false},     {"..", false},      {".", false},      {"a\\b.db", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
    EXPECT_EQ(PlainFileNameOrEmpty(c.name), c.plain ? c.name : "") << c.name;
  }
}

}  // namespace tessivar
