#include "sync/Validators.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "sync/FileMoves.h"

namespace {

// Real ETags and dates are far shorter; a longer value is not worth sending.
constexpr std::size_t kMaxValidatorBytes = 512;
constexpr const char* kSuffix = ":validators";

bool IsPrintable(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte != 0x7f;
}

std::string Trimmed(std::string value) {
  const auto first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = value.find_last_not_of(" \t");
  return value.substr(first, last - first + 1);
}

}  // namespace

std::string UsableValidator(std::string value) {
  value = Trimmed(std::move(value));
  if (value.size() > kMaxValidatorBytes || !std::ranges::all_of(value, IsPrintable)) return "";
  return value;
}

std::string ValidatorsFileOf(const std::string& file) {
  return file + kSuffix;
}

Validators ReadValidators(const std::string& file) {
  std::ifstream in(ValidatorsFileOf(file), std::ios::binary);
  if (!in) return {};
  // Two lines of at most kMaxValidatorBytes each; a longer file is damaged.
  std::string text(2 * kMaxValidatorBytes + 3, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (!in.eof()) return {};
  const auto firstEnd = text.find('\n');
  if (firstEnd == std::string::npos || firstEnd + 1 == text.size() || text.back() != '\n')
    return {};
  Validators validators{text.substr(0, firstEnd),
                        text.substr(firstEnd + 1, text.size() - firstEnd - 2)};
  if (UsableValidator(validators.etag) != validators.etag ||
      UsableValidator(validators.lastModified) != validators.lastModified)
    return {};
  return validators;
}

Validators ValidatorsOfNonEmptyCopy(const std::string& file) {
  std::error_code error;
  const bool nonEmpty = std::filesystem::is_regular_file(file, error) &&
                        std::filesystem::file_size(file, error) > 0 && !error;
  return nonEmpty ? ReadValidators(file) : Validators{};
}

bool KeepValidators(const std::string& file, const Validators& validators) {
  if (validators.Empty()) return ForgetValidators(file);
  const std::string kept = ValidatorsFileOf(file);
  const std::string written = kept + "~";
  {
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    out << validators.etag << '\n' << validators.lastModified << '\n';
    if (!out.flush()) {
      out.close();
      DeleteUntilGone(written);
      return false;
    }
  }
  if (ReplaceAtomically(written, kept)) return true;
  DeleteUntilGone(written);
  return false;
}

bool ForgetValidators(const std::string& file) {
  return DeleteUntilGone(ValidatorsFileOf(file));
}
