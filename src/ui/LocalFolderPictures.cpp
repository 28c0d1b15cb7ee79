/*
 * Lists a folder's files in natural order of their names. FilesInFolderByName reads the names
 * unsorted and sorts them with NaturalNameLess, which relies on CompareNaturally. That walks both
 * names in step, hands runs of digits to CompareNumbers and compares the other characters with
 * their case folded.
 */
#include "ui/LocalFolderPictures.h"

#include <QDir>

#include <algorithm>

namespace tessivar {

namespace {

// The end of the run of digits starting at `at`.
qsizetype DigitRunEnd(const QString& text, qsizetype at) {
  while (at < text.size() && text[at].isDigit()) ++at;
  return at;
}

// Compares two runs of digits by value, however long they are.
int CompareNumbers(const QString& a, qsizetype aBegin, qsizetype aEnd, const QString& b,
                   qsizetype bBegin, qsizetype bEnd) {
  while (aBegin < aEnd && a[aBegin].digitValue() == 0) ++aBegin;
  while (bBegin < bEnd && b[bBegin].digitValue() == 0) ++bBegin;
  // With leading zeros skipped, the longer run is the larger number: "0100" keeps three digits and
  // beats "99" with two. Nothing is converted to an integer, so a long run cannot overflow.
  if (aEnd - aBegin != bEnd - bBegin) return aEnd - aBegin < bEnd - bBegin ? -1 : 1;
  for (; aBegin < aEnd; ++aBegin, ++bBegin) {
    const int difference = a[aBegin].digitValue() - b[bBegin].digitValue();
    if (difference != 0) return difference;
  }
  return 0;
}

int CompareNaturally(const QString& a, const QString& b) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      const qsizetype aEnd = DigitRunEnd(a, i);
      const qsizetype bEnd = DigitRunEnd(b, j);
      // Runs of equal value, such as "01" and "1", are a tie here; the walk goes on after both,
      // although their lengths differ.
      if (const int order = CompareNumbers(a, i, aEnd, b, j, bEnd)) return order;
      i = aEnd;
      j = bEnd;
      continue;
    }
    const char16_t x = a[i].toCaseFolded().unicode();
    const char16_t y = b[j].toCaseFolded().unicode();
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  // The one that ran out first is a prefix of the other.
  return (i < a.size()) - (j < b.size());
}

}  // namespace

bool NaturalNameLess(const QString& a, const QString& b) {
  const int order = CompareNaturally(a, b);
  return order != 0 ? order < 0 : a < b;
}

QStringList FilesInFolderByName(const QString& folder) {
  const QDir dir(folder);
  QStringList names = dir.entryList(QDir::Files, QDir::NoSort);
  std::sort(names.begin(), names.end(), NaturalNameLess);
  QStringList paths;
  paths.reserve(names.size());
  for (const QString& name : names) paths.append(dir.filePath(name));
  return paths;
}

}  // namespace tessivar
