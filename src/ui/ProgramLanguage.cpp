#include "ui/ProgramLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include "ui/UiLog.h"

namespace tessivar {

namespace {

// Built from translations/ and embedded in the program.
const char* const kEnglishTexts = ":/i18n/tessivar_en.qm";
// Qt's own texts beside the designed ones, which are Simplified Chinese; in
// English they need none, English being Qt's own source.
const char* const kQtChineseTexts = "qtbase_zh_CN";

}  // namespace

ProgramLanguage LanguageForUiLanguages(const QStringList& uiLanguages) {
  if (uiLanguages.isEmpty()) return ProgramLanguage::Designed;
  for (const QString& entry : uiLanguages) {
    const QString language = entry.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    // Qt names the POSIX locale C too.
    if (language == QLatin1String("zh") || language == QLatin1String("C"))
      return ProgramLanguage::Designed;
    if (language == QLatin1String("en")) return ProgramLanguage::English;
  }
  return ProgramLanguage::English;
}

ProgramLanguage SystemProgramLanguage() {
  return LanguageForUiLanguages(QLocale::system().uiLanguages());
}

ProgramTranslation::ProgramTranslation(ProgramLanguage language) {
  if (language == ProgramLanguage::English) {
    if (program_.load(QString::fromLatin1(kEnglishTexts))) {
      QCoreApplication::installTranslator(&program_);
    } else {
      qCWarning(lcUi) << "the English texts are missing from the program: the designed ones show";
    }
    qCInfo(lcUi) << "texts in English";
    return;
  }
  const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (qt_.load(QString::fromLatin1(kQtChineseTexts), qtFolder)) {
    QCoreApplication::installTranslator(&qt_);
  } else {
    // Debian ships them apart from Qt (qt6-translations-l10n); without them
    // the dialogs still work, in Qt's English.
    qCWarning(lcUi).noquote() << "no translation of Qt's own texts:" << kQtChineseTexts << "in"
                              << qtFolder;
  }
  qCInfo(lcUi) << "texts as designed, in Chinese";
}

}  // namespace tessivar
