#pragma once

#include <QStringList>
#include <QTranslator>

namespace tessivar {

// The two languages the window speaks: the designed Chinese texts, which are
// the source of every translation, and English.
enum class ProgramLanguage { Designed, English };

// The language for the user's languages in the order they prefer them, as
// QLocale::uiLanguages() lists them ("zh-CN", "en-US", "C"): the first
// Chinese, English or C (Qt's name for POSIX too) among them decides, Chinese
// and C getting the designed texts; a list of none of them gets English, an
// empty list (nothing set at all) the designed texts.
ProgramLanguage LanguageForUiLanguages(const QStringList& uiLanguages);

// The language the user's settings ask for: LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG, as Qt reads them.
ProgramLanguage SystemProgramLanguage();

// The window's texts in `language`, and Qt's own (the standard dialogs and
// message boxes) in the same one, while it lives. Made after the application
// object and before any window: the windows take their texts when made. Its
// translators leave the application when it goes.
class ProgramTranslation {
 public:
  explicit ProgramTranslation(ProgramLanguage language);

 private:
  QTranslator program_;
  QTranslator qt_;
};

}  // namespace tessivar
