// Prints the name of the program's narrow character set, as chosen from the
// environment this program was started with, and its reading of the GBK
// bytes of "中" as UTF-8.
#include <iostream>

#include "platform/CodePage.h"

int main() {
  const platform::CodePage& ansi = platform::CodePage::Ansi();
  std::cout << ansi.Name() << "\n" << ansi.ToUtf8("\xD6\xD0") << std::endl;
  return 0;
}
