#pragma once

#include <string>
#include <string_view>

namespace tessivar {

// What every fuzz target shares: a folder for the files it hands to the code
// under test, and checks that stop the run so libFuzzer keeps the input.
namespace fuzzsupport {

// The full path of `name` in a folder of this process's own, made under the
// temp folder at the first call and reused by every input after it.
std::string ScratchPath(std::string_view name);

// Aborts when the file cannot be written: an input must never run on stale bytes.
void WriteBytes(const std::string& path, std::string_view bytes);

// The whole file; "" when it is missing or unreadable.
std::string ReadBytes(const std::string& path);

// Prints the failed condition and aborts, which libFuzzer reports as a crash.
[[noreturn]] void Fail(const char* condition, const char* file, int line);

}  // namespace fuzzsupport

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : fuzzsupport::Fail(#condition, __FILE__, __LINE__))

}  // namespace tessivar
