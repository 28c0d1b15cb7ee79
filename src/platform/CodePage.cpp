#include "platform/CodePage.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <algorithm>

namespace platform {
namespace {

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

Converter OpenConverter(const std::string& to, const std::string& from) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return Converter(cd);
}

bool IsKnownCharset(const std::string& charset) {
  return OpenConverter("UTF-8", charset) != nullptr;
}

// Converts `input` from one set to another. Input that cannot be decoded, and
// characters the target cannot hold, each become one "?" in the target set;
// `unitSize` is the size of one code unit of the source, by which a bad
// sequence is skipped.
std::string Convert(const std::string& to, const std::string& from, const char* data,
                    std::size_t size, std::size_t unitSize) {
  std::string out;
  if (size == 0) return out;
  Converter cd = OpenConverter(to, from);
  if (!cd) return out;
  Converter replacement = OpenConverter(to, "UTF-8");
  std::string question = "?";
  if (replacement) {
    char qin[] = "?";
    char qout[8];
    char* in = qin;
    std::size_t inLeft = 1;
    char* outPtr = qout;
    std::size_t outLeft = sizeof qout;
    if (iconv(replacement.get(), &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
      question.assign(qout, outPtr);
  }

  out.resize(size * 4 + 16);
  char* in = const_cast<char*>(data);
  std::size_t inLeft = size;
  std::size_t written = 0;
  while (inLeft > 0) {
    char* outPtr = out.data() + written;
    std::size_t outLeft = out.size() - written;
    std::size_t result = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
    written = out.size() - outLeft;
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ (unmappable or undecodable) or EINVAL (cut short): one "?" for
    // the offending unit, then go on after it.
    if (out.size() - written < question.size()) out.resize(out.size() * 2);
    out.replace(written, question.size(), question);
    written += question.size();
    std::size_t skip = std::min(unitSize, inLeft);
    // A UTF-16 surrogate pair is one character: skip both halves.
    if (unitSize == 2 && inLeft >= 4) {
      char16_t unit;
      std::memcpy(&unit, in, 2);
      if (unit >= 0xD800 && unit <= 0xDBFF) skip = 4;
    }
    in += skip;
    inLeft -= skip;
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(written);
  return out;
}

std::string LocaleCharset() {
  // The locale is the user's: take its character set without changing the
  // program's own locale for anything else.
  locale_t userLocale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (userLocale == static_cast<locale_t>(0)) return "ANSI_X3.4-1968";
  std::string charset = nl_langinfo_l(CODESET, userLocale);
  freelocale(userLocale);
  return charset;
}

}  // namespace

CodePage::CodePage(std::string charset) : charset_(std::move(charset)) {}

const CodePage& CodePage::Ansi() {
  static const CodePage ansi = [] {
    const char* chosen = std::getenv("TESSIVAR_CODEPAGE");
    if (chosen != nullptr && *chosen != '\0' && IsKnownCharset(chosen)) return CodePage(chosen);
    return CodePage(LocaleCharset());
  }();
  return ansi;
}

std::u16string CodePage::ToUtf16(std::string_view narrow) const {
  std::string bytes = Convert("UTF-16LE", charset_, narrow.data(), narrow.size(), 1);
  std::u16string wide(bytes.size() / 2, u'\0');
  std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
  return wide;
}

std::string CodePage::FromUtf16(std::u16string_view wide) const {
  return Convert(charset_, "UTF-16LE", reinterpret_cast<const char*>(wide.data()),
                 wide.size() * 2, 2);
}

std::string CodePage::ToUtf8(std::string_view narrow) const {
  return Convert("UTF-8", charset_, narrow.data(), narrow.size(), 1);
}

std::string CodePage::FromUtf8(std::string_view utf8) const {
  return Convert(charset_, "UTF-8", utf8.data(), utf8.size(), 1);
}

}  // namespace platform
