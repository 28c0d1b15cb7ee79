#pragma once

#include <string>
#include <string_view>

namespace platform {

// The narrow ("ANSI") character set of the program and conversions between it,
// UTF-16 and UTF-8. A character the target set cannot hold becomes "?".
class CodePage {
 public:
  // `charset` is an iconv name such as "UTF-8" or "CP936".
  explicit CodePage(std::string charset);

  // The program's narrow character set, the one its content server publishes
  // in: TESSIVAR_CODEPAGE when it is set and names a set iconv knows, else the
  // set chosen at build time (TESSIVAR_CONTENT_CODEPAGE, CP936 unless set).
  // The user's locale plays no part. Decided once, at the first call.
  static const CodePage& Ansi();

  const std::string& Name() const { return charset_; }
  // True when every ASCII character is the same one byte in this set, as in
  // the code pages content is published in: ASCII text then needs no
  // conversion to it.
  bool KeepsAscii() const { return keepsAscii_; }

  std::u16string ToUtf16(std::string_view narrow) const;
  std::string FromUtf16(std::u16string_view wide) const;
  std::string ToUtf8(std::string_view narrow) const;
  std::string FromUtf8(std::string_view utf8) const;

 private:
  std::string charset_;
  bool keepsAscii_;
};

}  // namespace platform
