// The desktop entry the build installs: the file manager hands it the files
// to open, of every picture type the program reads and only those.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImageReader>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <set>
#include <string>

#include "support/TempFolder.h"

namespace tessivar {

namespace {

// The value of `key` in the entry's main group; empty when it has none.
std::string EntryValue(const std::string& entry, const std::string& key) {
  const std::string line = "\n" + key + "=";
  const std::size_t at = entry.find(line);
  if (at == std::string::npos) return {};
  const std::size_t start = at + line.size();
  return entry.substr(start, entry.find('\n', start) - start);
}

TEST(DesktopEntryTest, OpensFilesOfEveryTypeTheImageReadersRead) {
  const std::string entry = testsupport::ReadFileBytes(TESSIVAR_DESKTOP_ENTRY);
  EXPECT_EQ(EntryValue(entry, "Exec"), "tessivar %F");
  std::set<std::string> listed;
  const QString types = QString::fromStdString(EntryValue(entry, "MimeType"));
  EXPECT_TRUE(types.endsWith(';')) << types.toStdString();
  for (const QString& type : types.split(';', Qt::SkipEmptyParts))
    listed.insert(type.toStdString());
  std::set<std::string> read;
  for (const QByteArray& type : QImageReader::supportedMimeTypes()) read.insert(type.toStdString());
  EXPECT_EQ(listed, read);
  for (const char* type : {"image/jpeg", "image/png", "image/webp", "image/tiff"})
    EXPECT_TRUE(listed.contains(type)) << type;
}

// The menus show the entry in the desktop's language: English by default,
// the designed Chinese for Chinese desktops.
TEST(DesktopEntryTest, NamesTheProgramInBothLanguages) {
  const std::string entry = testsupport::ReadFileBytes(TESSIVAR_DESKTOP_ENTRY);
  for (const char* key : {"Name", "GenericName", "Comment", "Keywords"}) {
    EXPECT_FALSE(EntryValue(entry, key).empty()) << key;
    const std::string chinese = EntryValue(entry, std::string(key) + "[zh_CN]");
    EXPECT_TRUE(QString::fromStdString(chinese).contains(QRegularExpression("\\p{Han}")))
        << key << ": " << chinese;
  }
}

}  // namespace

}  // namespace tessivar
