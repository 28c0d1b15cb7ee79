#pragma once

#include <string>

namespace tessivar {

// A catalogue, its table and a selection (T1, T2, T3) inside it: what a
// task-driven worker is asked to do, and what the window has selected.
struct Task {
  std::string Catalog;
  std::string Table;
  std::string T1;
  std::string T2;
  std::string T3;

  bool operator==(const Task&) const = default;
};

}  // namespace tessivar
