// The input is the text of an INI file. Section and key names and values are
// taken from the text itself, written back, and read again: each written key
// reads back what was written and every other key keeps its value.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "platform/IniFile.h"

using namespace tessivar;

namespace {

constexpr std::size_t kMaxNames = 12;
constexpr std::size_t kStringWrites = 3;
// The reader hands out at most this much of a value.
constexpr std::size_t kMaxTextLength = 2047;

bool OnOneLine(std::string_view text) {
  return text.find('\n') == std::string_view::npos;
}

// Names that a line of the file holds as they are; the reader would trim or
// split anything else.
bool IsWritableSection(std::string_view name) {
  return OnOneLine(name) && platform::TrimIniBlanks(name) == name &&
         name.find(']') == std::string_view::npos;
}

bool IsWritableKey(std::string_view name) {
  return !name.empty() && OnOneLine(name) && platform::TrimIniBlanks(name) == name &&
         name.front() != '[' && name.find('=') == std::string_view::npos;
}

// Any value on one line can be written so that it reads back as it is.
bool IsWritableValue(std::string_view value) {
  return OnOneLine(value);
}

std::string Lower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Candidate names and values: what the text's "[section]" and "key=value"
// lines hold, then fixed ones so that new sections and keys are written too.
struct Candidates {
  std::vector<std::string> sections;
  std::vector<std::string> keys;
  std::vector<std::string> values;
};

void AddBounded(std::vector<std::string>& list, std::string_view item) {
  if (list.size() < kMaxNames) list.emplace_back(item);
}

Candidates CandidatesIn(std::string_view text) {
  Candidates found;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t newline = std::min(text.find('\n', begin), text.size());
    const std::string_view line = platform::TrimIniBlanks(text.substr(begin, newline - begin));
    begin = newline + 1;
    const std::size_t close = line.find(']');
    const std::size_t equals = line.find('=');
    if (line.starts_with('[') && close != std::string_view::npos) {
      AddBounded(found.sections, platform::TrimIniBlanks(line.substr(1, close - 1)));
    } else if (equals != std::string_view::npos) {
      AddBounded(found.keys, platform::TrimIniBlanks(line.substr(0, equals)));
      AddBounded(found.values, line.substr(equals + 1));
    }
  }
  found.sections.emplace_back("Fuzz");
  found.keys.emplace_back("Key");
  found.values.emplace_back("value");
  return found;
}

// The value of a key, or nothing when it is missing: only a missing key gives
// both defaults.
std::optional<std::string> ValueOf(const platform::IniFile& ini, std::string_view section,
                                   std::string_view key) {
  std::string first = ini.ReadString(section, key, "a");
  if (first == "a" && ini.ReadString(section, key, "b") == "b") return std::nullopt;
  return first;
}

using NameKey = std::pair<std::string, std::string>;

NameKey Normalised(std::string_view section, std::string_view key) {
  return {Lower(section), Lower(key)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzzsupport::ScratchPath("settings.ini");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzzsupport::WriteBytes(path, text);
  const Candidates candidates = CandidatesIn(text);

  std::map<NameKey, std::optional<std::string>> before;
  const platform::IniFile original(path);
  for (const std::string& section : candidates.sections)
    for (const std::string& key : candidates.keys)
      before.try_emplace(Normalised(section, key), ValueOf(original, section, key));

  platform::IniFile writer(path);
  std::map<NameKey, std::string> written;
  for (std::size_t i = 0; i < kStringWrites; ++i) {
    const std::string& section = candidates.sections[i % candidates.sections.size()];
    const std::string& key = candidates.keys[i % candidates.keys.size()];
    const std::string& value = candidates.values[(i + 1) % candidates.values.size()];
    if (!IsWritableSection(section) || !IsWritableKey(key) || !IsWritableValue(value)) continue;
    writer.WriteString(section, key, value);
    written[Normalised(section, key)] = value.substr(0, kMaxTextLength);
  }
  // One integer, under the text's second key name (or the fixed one) in its first section.
  const std::string& numberSection = candidates.sections.front();
  const std::string& numberKey = candidates.keys[candidates.keys.size() > 1 ? 1 : 0];
  const int number = static_cast<int>(size * 2654435761u);
  if (IsWritableSection(numberSection) && IsWritableKey(numberKey)) {
    writer.WriteInteger(numberSection, numberKey, number);
    written[Normalised(numberSection, numberKey)] = std::to_string(number);
    FUZZ_CHECK(writer.ReadInteger(numberSection, numberKey, number ^ 1) == number);
  }

  const platform::IniFile reread(path);
  for (const platform::IniFile* ini : {static_cast<const platform::IniFile*>(&writer), &reread}) {
    for (const std::string& section : candidates.sections) {
      for (const std::string& key : candidates.keys) {
        const NameKey name = Normalised(section, key);
        const auto write = written.find(name);
        if (write != written.end())
          FUZZ_CHECK(ValueOf(*ini, section, key) == write->second);
        else
          FUZZ_CHECK(ValueOf(*ini, section, key) == before.at(name));
      }
    }
  }
  return 0;
}
