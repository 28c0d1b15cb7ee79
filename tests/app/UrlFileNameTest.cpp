/*
 * Checks that UrlFileName returns what follows the last slash: the whole text without one, nothing
 * after a trailing one.
 */
#include <gtest/gtest.h>

#include "app/Environment.h"

namespace tessivar {

TEST(UrlFileName, TakesTheTextAfterTheLastSlash) {
  const struct {
    const char* url;
    const char* name;
  } cases[] = {
      {"a/b/c.jpg", "c.jpg"},
      {"c.jpg", "c.jpg"},
      {"a/b/", ""},
      {"http://host:8080/x/y.db", "y.db"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlFileName(c.url), c.name) << c.url;
}

}  // namespace tessivar
