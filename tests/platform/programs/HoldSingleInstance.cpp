// Holds the single-instance lock named by its argument until its input ends.
// Prints "acquired" once it holds the lock; exits at once with 0, printing
// nothing, when another process holds it.
#include <iostream>
#include <string>

#include "platform/SingleInstance.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  auto instance = platform::SingleInstance::Acquire(argv[1]);
  if (!instance) return 0;
  std::cout << "acquired" << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
  }
  return 0;
}
