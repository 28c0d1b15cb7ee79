#pragma once

#include <QString>

#include <string>

#include "platform/CodePage.h"

namespace tessivar {

// The program's texts (directory file, catalogues, selection) are narrow, in
// its code page; the scene takes UTF-16. These convert at that edge.
inline QString Wide(const std::string& narrow) {
  return QString::fromStdU16String(platform::CodePage::Ansi().ToUtf16(narrow));
}

inline std::string Narrow(const QString& wide) {
  return platform::CodePage::Ansi().FromUtf16(wide.toStdU16String());
}

}  // namespace tessivar
