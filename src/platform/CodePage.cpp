#include "platform/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace platform {
namespace {

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

Converter OpenConverter(const std::string& to, const std::string& from) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  // NOLINTNEXTLINE(performance-no-int-to-ptr): (iconv_t)-1 is how iconv_open fails
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return Converter(cd);
}

bool IsKnownCharset(const std::string& charset) {
  return OpenConverter("UTF-8", charset) != nullptr;
}

// How the source is laid out, so that a character iconv refuses is skipped whole.
enum class Source { Bytes, Utf8, Utf16 };

// The length of the character at the start of `data`, which iconv refused.
std::size_t RefusedLength(Source source, const char* data, std::size_t left) {
  if (source == Source::Utf16) {
    // A surrogate pair is one character: skip both halves.
    if (left < 4) return std::min<std::size_t>(left, 2);
    char16_t units[2];
    std::memcpy(units, data, 4);
    const bool pair =
        units[0] >= 0xD800 && units[0] <= 0xDBFF && units[1] >= 0xDC00 && units[1] <= 0xDFFF;
    return pair ? 4 : 2;
  }
  if (source == Source::Bytes) return 1;
  // A UTF-8 character iconv cannot map is its lead byte and the continuation
  // bytes that follow it; a byte that starts nothing is skipped alone.
  const auto lead = static_cast<unsigned char>(data[0]);
  const std::size_t length = lead >= 0xF5   ? 1
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC2 ? 2
                                            : 1;
  std::size_t taken = 1;
  while (taken < length && taken < left && (static_cast<unsigned char>(data[taken]) & 0xC0) == 0x80)
    ++taken;
  return taken;
}

// An open conversion with the target set's "?", kept per thread: opening
// iconv costs far more than converting one catalogue value.
struct Conversion {
  Converter converter;
  std::string question;
};

std::string QuestionMarkIn(const std::string& to) {
  Converter fromUtf8 = OpenConverter(to, "UTF-8");
  if (!fromUtf8) return "?";
  char questionMark[] = "?";
  char converted[8];
  char* in = questionMark;
  std::size_t inLeft = 1;
  char* out = converted;
  std::size_t outLeft = sizeof converted;
  if (iconv(fromUtf8.get(), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
    return "?";
  return std::string(converted, out);
}

Conversion* CachedConversion(const std::string& to, const std::string& from) {
  thread_local std::map<std::pair<std::string, std::string>, Conversion> conversions;
  auto key = std::make_pair(to, from);
  auto found = conversions.find(key);
  if (found == conversions.end()) {
    Converter converter = OpenConverter(to, from);
    if (!converter) return nullptr;
    found = conversions.emplace(key, Conversion{std::move(converter), QuestionMarkIn(to)}).first;
  }
  // Back to the initial shift state: the last use may have ended in a failure.
  iconv(found->second.converter.get(), nullptr, nullptr, nullptr, nullptr);
  return &found->second;
}

// Converts `input` from one set to another. Input that cannot be decoded, and
// characters the target cannot hold, each become one "?" in the target set.
// The output goes through a fixed chunk, so the result grows only by what the
// conversion produces: a large value costs no guess of several times its size.
std::string Convert(const std::string& to, const std::string& from, const char* data,
                    std::size_t size, Source source) {
  std::string out;
  if (size == 0) return out;
  Conversion* conversion = CachedConversion(to, from);
  if (conversion == nullptr) return out;
  iconv_t cd = conversion->converter.get();

  std::array<char, 64 * 1024> chunk;
  char* in = const_cast<char*>(data);
  std::size_t inLeft = size;
  while (inLeft > 0) {
    char* outPtr = chunk.data();
    std::size_t outLeft = chunk.size();
    const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    out.append(chunk.data(), outPtr);
    if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    // EILSEQ (unmappable or undecodable) or EINVAL (cut short): one "?" for
    // the offending character, then go on after it.
    out += conversion->question;
    const std::size_t skip = RefusedLength(source, in, inLeft);
    in += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

// Whether `charset` writes ASCII text as the same bytes; UTF-7, EBCDIC and
// the sets of more than one byte a character do not.
bool WritesAsciiAsItself(const std::string& charset) {
  std::string ascii;
  for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
  return Convert(charset, "UTF-8", ascii.data(), ascii.size(), Source::Utf8) == ascii;
}

}  // namespace

CodePage::CodePage(std::string charset)
    : charset_(std::move(charset)), keepsAscii_(WritesAsciiAsItself(charset_)) {}

const CodePage& CodePage::Ansi() {
  static const CodePage ansi = [] {
    const char* chosen = std::getenv("TESSIVAR_CODEPAGE");
    if (chosen != nullptr && *chosen != '\0' && IsKnownCharset(chosen)) return CodePage(chosen);
    return CodePage(TESSIVAR_CONTENT_CODEPAGE);
  }();
  return ansi;
}

std::u16string CodePage::ToUtf16(std::string_view narrow) const {
  std::string bytes = Convert("UTF-16LE", charset_, narrow.data(), narrow.size(), Source::Bytes);
  std::u16string wide(bytes.size() / 2, u'\0');
  std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
  return wide;
}

std::string CodePage::FromUtf16(std::u16string_view wide) const {
  return Convert(charset_, "UTF-16LE", reinterpret_cast<const char*>(wide.data()), wide.size() * 2,
                 Source::Utf16);
}

std::string CodePage::ToUtf8(std::string_view narrow) const {
  return Convert("UTF-8", charset_, narrow.data(), narrow.size(), Source::Bytes);
}

std::string CodePage::FromUtf8(std::string_view utf8) const {
  return Convert(charset_, "UTF-8", utf8.data(), utf8.size(), Source::Utf8);
}

}  // namespace platform
