// Installs the language as the program's entry does, for the environment it
// was started with, and prints what came of it: the language, a text of the
// window and one of Qt's own, each on a line.
#include <QCoreApplication>

#include <cstdio>

#include "ui/ProgramLanguage.h"

int main(int argc, char** argv) {
  const QCoreApplication application(argc, argv);
  const tessivar::ProgramLanguage language = tessivar::SystemProgramLanguage();
  const tessivar::ProgramTranslation translation(language);
  std::printf("%s\n%s\n%s\n",
              language == tessivar::ProgramLanguage::English ? "English" : "Designed",
              qUtf8Printable(QCoreApplication::translate("TFormAbout", "关于Tessivar")),
              qUtf8Printable(QCoreApplication::translate("QPlatformTheme", "Cancel")));
  return 0;
}
