// Writes the desktop entry from its template, with MimeType= listing every
// picture type the image plug-ins of this build read: those the program
// offers to open.
//
//   tessivar-desktop-entry TEMPLATE OUTPUT
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QList>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
  const QCoreApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TEMPLATE OUTPUT\n", argv[0]);
    return 2;
  }
  QFile entryTemplate(QString::fromLocal8Bit(argv[1]));
  if (!entryTemplate.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  QList<QByteArray> types = QImageReader::supportedMimeTypes();
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  QByteArray entry = entryTemplate.readAll();
  entry.replace("@MIME_TYPES@", types.join(';') + ';');
  QSaveFile output(QString::fromLocal8Bit(argv[2]));
  if (!output.open(QIODevice::WriteOnly) || output.write(entry) != entry.size() ||
      !output.commit()) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
