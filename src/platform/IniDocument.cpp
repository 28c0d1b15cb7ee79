/*
 * Parses the text once, in the constructor, into a map of sections that each hold a map of keys,
 * both under lowercased names. An entry keeps its unquoted value and the byte offsets of its line,
 * so a lookup needs no parsing and an edit can splice a single line into a copy of the text. The
 * offsets fit only the text they were taken from, so an edit returns new text and leaves the
 * object unchanged; seeing the new value takes a document built from that text.
 */
#include "platform/IniDocument.h"

namespace platform {

// What the system's reader trims around names and values.
bool IsIniBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a';
}

// The result is a view into the caller's characters and must not outlive them.
std::string_view TrimIniBlanks(std::string_view text) {
  while (!text.empty() && IsIniBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsIniBlank(text.back())) text.remove_suffix(1);
  return text;
}

namespace {

std::string_view Unquote(std::string_view value) {
  // The size test keeps a lone quote from counting as both ends of a pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

std::string Lower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// `value` as it goes into its line: between double quotes when reading would
// otherwise change it (blanks around it, or quotes of its own), as the reader
// removes one pair of quotes and nothing inside them.
std::string StoredValue(std::string_view value) {
  // The test runs the reader's own steps. A value of "a" with its quotes would read back as a, so
  // it is stored as ""a"" and loses just the outer pair; a"b reads back unchanged and is stored
  // bare.
  if (Unquote(TrimIniBlanks(value)) == value) return std::string(value);
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted.append(1, '"').append(value).append(1, '"');
  return quoted;
}

// The name of a "[name]" line; nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view content) {
  if (content.empty() || content.front() != '[') return std::nullopt;
  std::size_t close = content.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // Text after the first bracket is ignored: "[ Main ] x" gives "Main".
  return TrimIniBlanks(content.substr(1, close - 1));
}

}  // namespace

IniDocument::IniDocument(std::string text) : text_(std::move(text)) {
  Section* current = nullptr;
  std::size_t begin = 0;
  while (begin < text_.size()) {
    Line line;
    line.begin = begin;
    std::size_t newline = text_.find('\n', begin);
    line.end = newline == std::string::npos ? text_.size() : newline + 1;
    line.contentEnd = newline == std::string::npos ? text_.size() : newline;
    // For "a=1\r\n" at offset 0, end is 5 and contentEnd is 3.
    if (line.contentEnd > line.begin && text_[line.contentEnd - 1] == '\r') --line.contentEnd;
    begin = line.end;

    std::string_view content =
        TrimIniBlanks(std::string_view(text_).substr(line.begin, line.contentEnd - line.begin));
    if (std::optional<std::string_view> name = SectionName(content)) {
      // A repeated section is hidden behind the first one of its name.
      auto [it, added] = sections_.try_emplace(Lower(*name));
      current = added ? &it->second : nullptr;
      if (current) current->lastFilledLine = line;
      continue;
    }
    if (current == nullptr || content.empty()) continue;
    // Set before the line is known to hold a key, so comments count too: a new key goes below them
    // but above the blank lines that close the section.
    current->lastFilledLine = line;
    // The first equals sign splits the line, so "a=b=c" is key "a" with value "b=c".
    std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = TrimIniBlanks(content.substr(0, equals));
    if (key.empty()) continue;
    // try_emplace leaves an existing entry alone, which makes the first of several equal keys
    // count.
    current->keys.try_emplace(
        Lower(key), Entry{line, std::string(Unquote(TrimIniBlanks(content.substr(equals + 1))))});
  }
}

std::optional<std::string_view> IniDocument::Value(std::string_view section,
                                                   std::string_view key) const {
  auto foundSection = sections_.find(Lower(section));
  if (foundSection == sections_.end()) return std::nullopt;
  auto foundKey = foundSection->second.keys.find(Lower(key));
  if (foundKey == foundSection->second.keys.end()) return std::nullopt;
  // The view points into the stored entry, so it is valid only while this document lives
  // unchanged.
  return foundKey->second.value;
}

std::string IniDocument::LineEnding() const {
  std::size_t newline = text_.find('\n');
  // The first line ending decides for the whole file; text without one gets "\n".
  return newline != std::string::npos && newline > 0 && text_[newline - 1] == '\r' ? "\r\n" : "\n";
}

std::string IniDocument::TextWithValue(std::string_view section, std::string_view key,
                                       std::string_view value) const {
  const std::string eol = LineEnding();
  std::string keyLine = std::string(key) + "=" + StoredValue(value);
  std::string text = text_;

  auto foundSection = sections_.find(Lower(section));
  if (foundSection == sections_.end()) {
    // Without this the new header would be joined to an unfinished last line.
    if (!text.empty() && text.back() != '\n') text += eol;
    text.append("[").append(section).append("]").append(eol).append(keyLine).append(eol);
    return text;
  }
  auto foundKey = foundSection->second.keys.find(Lower(key));
  if (foundKey != foundSection->second.keys.end()) {
    const Line& line = foundKey->second.line;
    // Stopping at contentEnd keeps the line's own ending; the key takes the caller's spelling.
    text.replace(line.begin, line.contentEnd - line.begin, keyLine);
    return text;
  }
  // A section has at least its header as last filled line, so end is above zero here.
  const Line& last = foundSection->second.lastFilledLine;
  if (text_[last.end - 1] != '\n')  // the file's last line, without an ending
    text.insert(last.end, eol + keyLine);
  else
    text.insert(last.end, keyLine + eol);
  return text;
}

}  // namespace platform
