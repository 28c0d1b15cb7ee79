#pragma once

#include <string>

namespace tessivar {

// A catalogue, its table and a selection (T1, T2, T3) inside it: what a
// task-driven worker is asked to do, and what the window has selected.
struct Task {
  std::string catalog;
  std::string table;
  std::string t1;
  std::string t2;
  std::string t3;

  bool operator==(const Task&) const = default;
};

}  // namespace tessivar
