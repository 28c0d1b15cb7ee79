#pragma once

#include <stdexcept>

namespace tessivar {

// A failure that ends a run with a message for the user and exit status 1.
class PublishError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line that cannot be run as given: exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tessivar
