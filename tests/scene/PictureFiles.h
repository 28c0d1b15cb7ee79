#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QString>

#include <cerrno>
#include <string>

#include "SceneTestSupport.h"

namespace tessivar {

namespace scenetest {

// Writes a picture of one colour (the format follows the extension) and
// answers its path.
inline QString SavePicture(const std::string& path, const QColor& colour, QSize size = {64, 48}) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  QString name = QString::fromStdString(path);
  EXPECT_TRUE(picture.save(name)) << path;
  return name;
}

// A named pipe with a picture's name. Whoever opens it to read waits there
// until the test feeds it, so a decode is held at a moment the test chooses,
// and a decode on the test's own thread would never return.
class PicturePipe {
 public:
  explicit PicturePipe(std::string path) : path_(std::move(path)) {
    EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0) << path_;
  }
  ~PicturePipe() {
    if (writer_ >= 0) ::close(writer_);
  }
  PicturePipe(const PicturePipe&) = delete;
  PicturePipe& operator=(const PicturePipe&) = delete;

  QString Path() const { return QString::fromStdString(path_); }

  // True once a reader has the pipe open (within a generous bound).
  bool WaitForReader() {
    return WaitFor([this] { return HasReader(); });
  }

  // Whether a reader has the pipe open right now.
  bool HasReader() {
    // Without a reader, opening the write end at once fails with ENXIO.
    if (writer_ < 0) writer_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    return writer_ >= 0;
  }

  // Writes the picture as PNG and closes the pipe: the reader finishes.
  void Feed(const QColor& colour, QSize size = {64, 48}) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    ASSERT_GE(writer_, 0);
    ::fcntl(writer_, F_SETFL, ::fcntl(writer_, F_GETFL) & ~O_NONBLOCK);
    ASSERT_EQ(::write(writer_, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    ::close(writer_);
    writer_ = -1;
  }

 private:
  std::string path_;
  int writer_ = -1;
};

}  // namespace scenetest

}  // namespace tessivar
