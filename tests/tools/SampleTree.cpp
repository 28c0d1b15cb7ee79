/*
 * Draws solid pictures with Qt and lays them out, with files that are not pictures, in a fixed
 * folder tree for tests to read. A failed save throws, so a test does not go on with a picture
 * that was not saved.
 */
#include "tools/SampleTree.h"

#include <QImage>
#include <QString>
#include <stdexcept>

#include "support/TempFolder.h"

namespace tessivar {

void DrawPicture(const std::filesystem::path& file, int width, int height, QColor color) {
  std::filesystem::create_directories(file.parent_path());
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(color);
  // QImage picks the format from the file's extension; an extension it has no writer for makes
  // save return false.
  if (!picture.save(QString::fromStdString(file.string())))
    throw std::runtime_error("cannot save " + file.string());
}

void WriteSampleTree(const std::filesystem::path& source) {
  std::filesystem::create_directories(source / "人物" / "肖像");
  testsupport::WriteFileBytes(source / "人物" / "肖像" / "0坏.png", "not a picture");
  DrawPicture(source / "人物" / "肖像" / "a.jpeg", 640, 480, Qt::yellow);
  std::filesystem::create_directories(source / "人物" / "空");
  DrawPicture(source / "风景" / "城市" / "三.png", 120, 400, Qt::blue);
  // 城市 exists by now: DrawPicture created it for 三.png.
  testsupport::WriteFileBytes(source / "风景" / "城市" / "说明.txt", "notes");
  DrawPicture(source / "风景" / "山水" / "一.png", 300, 200, Qt::red);
  DrawPicture(source / "风景" / "山水" / "二.jpg", 50, 60, Qt::green);
  DrawPicture(source / ".hidden" / "x" / "y.png", 10, 10, Qt::black);
}

}  // namespace tessivar
