// Prints the name of the program's narrow character set, as chosen from the
// environment this program was started with.
#include <iostream>

#include "platform/CodePage.h"

int main() {
  std::cout << platform::CodePage::Ansi().Name() << std::endl;
  return 0;
}
