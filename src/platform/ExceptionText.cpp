/*
 * Rethrows the exception being handled to learn its type and returns its text, so it is of use
 * only while one is being handled.
 */
#include "platform/ExceptionText.h"

#include <exception>

namespace platform {

std::string CurrentExceptionText() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return "no exception";
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an exception of no standard type";
  }
}

}  // namespace platform
