#include "catalogue/PlainFileName.h"

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // "C:x" names a drive on the system the content was made for.
  return name.find_first_of("/\\:") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string PlainFileNameOrEmpty(std::string_view name) {
  return IsPlainFileName(name) ? std::string(name) : std::string();
}
