/*
 * Turns a DirectoryContent into INI text encoded in the given code page. DirectoryFileText walks
 * the content in a fixed order and feeds an IniText, which gathers section headers and key lines
 * in one string. Values go through IniText::Key, which converts them and throws for one that would
 * not read back unchanged, so a text that is returned holds no such value. Optional sections
 * appear only when their content is set.
 */
#include "DirectoryFileWriter.h"

#include <string_view>

#include "PublishError.h"

namespace tessivar {

namespace {

// What the reader keeps of a value, and the line ending of the file.
constexpr std::size_t kMaxValueBytes = 2047;
constexpr std::string_view kLineEnd = "\r\n";

// Looks at the encoded bytes because the limit counts bytes: 1023 characters of two bytes each
// make 2046 and pass, 1024 make 2048 and fail.
bool ReadsBackAsWritten(std::string_view encoded) {
  if (encoded.size() > kMaxValueBytes) return false;
  // Without the cast, bytes from 0x80 up would be negative where char is signed and be taken for
  // control characters.
  for (const char c : encoded)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') return false;
  if (!encoded.empty() && (encoded.front() == ' ' || encoded.back() == ' ')) return false;
  // Only the same quote at both ends counts, so a lone quote or one inside the text passes.
  const bool quoted = encoded.size() >= 2 && (encoded.front() == '"' || encoded.front() == '\'') &&
                      encoded.back() == encoded.front();
  return !quoted;
}

class IniText {
 public:
  explicit IniText(const platform::CodePage& codePage) : codePage_(codePage) {}

  void Section(std::string_view name) {
    if (!text_.empty()) text_ += kLineEnd;
    section_ = name;
    text_ += "[" + section_ + "]";
    text_ += kLineEnd;
  }

  void Key(std::string_view key, std::string_view utf8Value) {
    const std::string encoded = codePage_.FromUtf8(utf8Value);
    // The round trip finds characters the code page lacks, the second check finds bytes the reader
    // would alter. Both run before the line is appended.
    if (!CodePageHolds(codePage_, utf8Value) || !ReadsBackAsWritten(encoded))
      throw PublishError("cannot write [" + section_ + "] " + std::string(key) + "=\"" +
                         std::string(utf8Value) + "\" into the directory file in " +
                         codePage_.Name() +
                         ": the code page cannot hold it, or it has line breaks, surrounding "
                         "blanks or quotes, or is longer than 2047 bytes");
    text_ += std::string(key) + "=" + encoded;
    text_ += kLineEnd;
  }

  void Key(std::string_view key, int value) { Key(key, std::to_string(value)); }

  const std::string& Text() const { return text_; }

 private:
  // Held by reference, so the code page must outlive this object.
  const platform::CodePage& codePage_;
  std::string section_;
  std::string text_;
};

void WriteBlockBar(IniText& ini, const BlockBarLayout& bar, std::size_t blockCount) {
  ini.Section("BLOCK");
  // Taken from the block list, so it matches the number of bk sections whatever bar.num says.
  ini.Key("num", static_cast<int>(blockCount));
  ini.Key("w", bar.w);
  ini.Key("h", bar.h);
  ini.Key("size", bar.size);
  ini.Key("space", bar.space);
  ini.Key("left", bar.left);
  ini.Key("top", bar.top);
}

void WriteBlock(IniText& ini, std::size_t n, const BlockSection& block) {
  ini.Section("bk" + std::to_string(n));
  ini.Key("txt", block.txt);
  ini.Key("type", block.type);
  ini.Key("db", block.db);
  ini.Key("w", block.w);
  ini.Key("h", block.h);
  ini.Key("left", block.left);
  ini.Key("space", block.space);
  ini.Key("size", block.size);
  ini.Key("durl", block.durl);
  ini.Key("murl", block.murl);
  ini.Key("img", block.img);
}

}  // namespace

bool CodePageHolds(const platform::CodePage& codePage, std::string_view utf8) {
  return codePage.ToUtf8(codePage.FromUtf8(utf8)) == utf8;
}

std::string DirectoryFileText(const DirectoryContent& content, const platform::CodePage& codePage) {
  IniText ini(codePage);
  WriteBlockBar(ini, content.bar, content.blocks.size());
  // Section names count from 1: blocks[0] becomes bk1.
  for (std::size_t i = 0; i < content.blocks.size(); ++i) WriteBlock(ini, i + 1, content.blocks[i]);
  if (content.firstPicture) {
    ini.Section("FIRST_PIC");
    ini.Key("name", content.firstPicture->name);
    ini.Key("text", content.firstPicture->text);
    ini.Key("url", content.firstPicture->url);
  }
  ini.Section("DDF");
  ini.Key("url", content.ddfUrl);
  if (!content.statusTexts.empty()) {
    ini.Section("status");
    // Unlike the blocks, these keys count from 0.
    for (std::size_t i = 0; i < content.statusTexts.size(); ++i)
      ini.Key("text" + std::to_string(i), content.statusTexts[i]);
  }
  if (content.updater) {
    ini.Section("update");
    ini.Key("ver", content.updater->ver);
    ini.Key("url", content.updater->url);
    ini.Key("name", content.updater->name);
    ini.Key("sig", content.updater->sig);
  }
  if (content.app) {
    ini.Section("app");
    ini.Key("ver", content.app->ver);
    ini.Key("url", content.app->url);
    ini.Key("sig", content.app->sig);
  }
  return ini.Text();
}

}  // namespace tessivar
