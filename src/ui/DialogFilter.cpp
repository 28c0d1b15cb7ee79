/*
 * Cuts the designed string at each bar, rebuilds it pair by pair and joins the resulting filters.
 */
#include "ui/DialogFilter.h"

#include <QStringList>

namespace tessivar {

QString ToolkitFileFilter(const QString& designed) {
  const QStringList parts = designed.split(QLatin1Char('|'));
  QStringList filters;
  // A last part without a partner is left out: "A|*.x;*.y|B" gives "A (*.x *.y)".
  for (qsizetype at = 0; at + 1 < parts.size(); at += 2) {
    QStringList patterns = parts[at + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns) pattern = pattern.trimmed();
    // Blank patterns, as in "*.x; ;*.y", become empty only after trimming.
    patterns.removeAll(QString());
    if (patterns.isEmpty()) continue;
    const QString description = parts[at].trimmed();
    const QString patternList =
        QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    filters.append(description.isEmpty() ? patternList
                                         : description + QLatin1Char(' ') + patternList);
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace tessivar
