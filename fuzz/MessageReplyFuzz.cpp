// The input is one datagram from the message server, read the ways the client
// reads a reply: as the news version it announces, and as news text converted
// from the program's code page for the window.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "net/MessageTexts.h"
#include "platform/CodePage.h"

using namespace tessivar;

namespace {

// "$NEW_MSG_VERSION" and four more characters come before the number, one
// closing character after it.
constexpr std::size_t kVersionPrefixLength = 20;

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);

  if (const std::optional<int> version = AnnouncedNewsVersion(reply)) {
    FUZZ_CHECK(reply.size() > kVersionPrefixLength + 1);
    const std::string_view digits =
        reply.substr(kVersionPrefixLength, reply.size() - kVersionPrefixLength - 1);
    FUZZ_CHECK(digits.find_first_not_of("-0123456789") == std::string_view::npos);
  }

  const std::string news = NewsText(reply);
  FUZZ_CHECK(reply.empty() ? news.empty() : news == reply.substr(1));
  const std::u16string shown = platform::CodePage::Ansi().ToUtf16(news);
  // Every narrow set the program runs in keeps ASCII as it is.
  if (IsAscii(news)) FUZZ_CHECK(shown == std::u16string(news.begin(), news.end()));
  return 0;
}
