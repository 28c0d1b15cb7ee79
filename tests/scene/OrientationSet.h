#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace tessivar {

// The Exif orientation test set in the tests' data: a landscape and a
// portrait photograph, each stored in the eight orientations and once
// without one. Shown upright, every picture looks like the one without an
// orientation of its shape.
namespace orientationset {

enum class Shape { Landscape, Portrait };

struct Picture {
  Shape shape;
  int orientation;  // the value of its orientation field; 0 names none

  std::string Name() const {
    return (shape == Shape::Landscape ? "Landscape_" : "Portrait_") + std::to_string(orientation);
  }
  QString Path() const {
    return QStringLiteral(TESSIVAR_ORIENTATION_SET "/") + QString::fromStdString(Name()) + ".jpg";
  }
  // Its size as shown.
  QSize UprightSize() const {
    return shape == Shape::Landscape ? QSize(1800, 1200) : QSize(1200, 1800);
  }
};

inline std::ostream& operator<<(std::ostream& out, const Picture& picture) {
  return out << picture.Name();
}

// Every picture of the set, landscapes first.
inline std::vector<Picture> AllPictures() {
  std::vector<Picture> pictures;
  for (const Shape shape : {Shape::Landscape, Shape::Portrait})
    for (int orientation = 0; orientation <= 8; ++orientation)
      pictures.push_back({shape, orientation});
  return pictures;
}

// For a parameterised test's names: "Landscape_3".
inline std::string NameOf(const ::testing::TestParamInfo<Picture>& info) {
  return info.param.Name();
}

// The picture of `shape` without an orientation: how every one of its shape
// looks upright.
inline QImage Upright(Shape shape) {
  static const QImage pictures[] = {QImage(Picture{Shape::Landscape, 0}.Path()),
                                    QImage(Picture{Shape::Portrait, 0}.Path())};
  return pictures[static_cast<int>(shape)];
}

// The mean difference of the colour channels (0 to 255) of two pictures of
// one size, compared at no more than 128 pixels a side: JPEG noise and a
// decoder's scaling average out, while a picture turned or mirrored differs
// all over.
inline double MeanChannelDifference(const QImage& seen, const QImage& expected) {
  const QSize size = seen.width() > 128 || seen.height() > 128
                         ? seen.size().scaled(128, 128, Qt::KeepAspectRatio)
                         : seen.size();
  const auto prepared = [&](const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  };
  const QImage a = prepared(seen);
  const QImage b = prepared(expected);
  long long sum = 0;
  for (int y = 0; y < size.height(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      sum += std::abs(qRed(rowA[x]) - qRed(rowB[x])) + std::abs(qGreen(rowA[x]) - qGreen(rowB[x])) +
             std::abs(qBlue(rowA[x]) - qBlue(rowB[x]));
    }
  }
  return static_cast<double>(sum) / (3.0 * size.width() * size.height());
}

// A picture of the set shown upright differs from its shape's by 1 to 2 (the
// number in the middle, JPEG noise), by 5 at most from a small thumbnail of
// its own; mirrored, flipped or turned half round by 35 and more.
constexpr double kUprightTolerance = 8;

// Whether `seen` is `expected` at some size: the same proportions (within
// 4 %, room for the rounding of a small thumbnail's sides, where a quarter
// turn of the set's pictures is 125 % off) and within the tolerance.
inline ::testing::AssertionResult MatchesPicture(const QImage& seen, const QImage& expected) {
  if (seen.isNull()) return ::testing::AssertionFailure() << "no picture";
  const double seenWide = static_cast<double>(seen.width()) * expected.height();
  const double expectedWide = static_cast<double>(expected.width()) * seen.height();
  if (std::abs(seenWide - expectedWide) > 0.04 * expectedWide) {
    return ::testing::AssertionFailure()
           << "shaped " << seen.width() << " x " << seen.height() << ", not as " << expected.width()
           << " x " << expected.height();
  }
  const double difference = MeanChannelDifference(seen, expected);
  if (difference > kUprightTolerance)
    return ::testing::AssertionFailure() << "differs by " << difference << " on average";
  return ::testing::AssertionSuccess() << "differs by " << difference << " on average";
}

// Whether `seen` shows `picture` upright.
inline ::testing::AssertionResult LooksUpright(const QImage& seen, const Picture& picture) {
  return MatchesPicture(seen, Upright(picture.shape));
}

// The picture as its file stores it, not turned.
inline QImage Stored(const Picture& picture) {
  QImageReader reader(picture.Path());
  reader.setAutoTransform(false);
  return reader.read();
}

}  // namespace orientationset

}  // namespace tessivar
