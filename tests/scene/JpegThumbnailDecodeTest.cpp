/*
 * Checks DecodeJpegThumbnail on JPEGs made in memory from one synthetic picture. Good files must
 * come out at an exact size and close to what Qt's image readers give when they decode the whole
 * file and scale it to that size. Greyscale and colour profiles are checked the same way. Damaged
 * or foreign files are made by editing good bytes or encoding in another form, and each is tested
 * for being refused with a null image or kept within the box.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "EncodedPictures.h"
#include "ExifJpegFiles.h"
#include "scene/JpegThumbnailDecode.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

using exifjpeg::JpegBytes;
using scenetest::MeanDifference;

// Bands of colour across a grey ramp: scaling, turning or converting it
// wrongly shows all over.
QImage BandedPicture(QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      // The ramp runs from 0 at the left edge to 255 at the right; max keeps a picture one pixel
      // wide from dividing by zero.
      const int ramp = 255 * x / std::max(1, size.width() - 1);
      // Four equal bands from top to bottom: at height 300, row 74 gives 296 / 300 = 0 and row 75
      // gives 1.
      const int band = (y * 4 / std::max(1, size.height())) % 4;
      picture.setPixel(x, y,
                       band == 0   ? qRgb(ramp, 40, 40)
                       : band == 1 ? qRgb(40, ramp, 40)
                       : band == 2 ? qRgb(40, 40, ramp)
                                   : qRgb(ramp, ramp, ramp));
    }
  return picture;
}

// The image readers' whole decode of the file, fitted smoothly the same way.
QImage ReadersFit(const QByteArray& jpeg, QSize size) {
  QImage whole = QImage::fromData(jpeg, "jpg");
  // Qt's decode leaves the pixels in the file's own colour space, so they are brought to sRGB
  // before being compared with a thumbnail that is already there.
  if (whole.colorSpace().isValid()) whole.convertToColorSpace(QColorSpace::SRgb);
  return whole.convertToFormat(QImage::Format_RGB32)
      .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

struct FitCase {
  const char* name;
  QSize stored;
  QSize box;
  bool enlarge;
  // Sides come from whole-number division, trying the full box height first: 230 x 170 in 110 x 82
  // gives 82 * 230 / 170 = 110, which fits, so 110 x 82. For 2000 x 12 the width limits instead,
  // and 110 * 12 / 2000 = 0 is raised to 1.
  QSize expected;
};

TEST(JpegThumbnailDecode, FitsTheBoxAndLooksLikeTheReadersWholeDecode) {
  const std::vector<FitCase> cases = {
      {"large, every scale passed", {1601, 1201}, {110, 82}, false, {109, 82}},
      {"just over twice the box", {230, 170}, {110, 82}, false, {110, 82}},
      {"tall", {300, 1000}, {110, 82}, false, {24, 82}},
      {"a thin strip keeps a pixel", {2000, 12}, {110, 82}, false, {110, 1}},
      {"smaller than the box keeps its size", {60, 40}, {110, 82}, false, {60, 40}},
      {"smaller than the box, enlarged", {60, 40}, {110, 82}, true, {110, 73}},
      {"one pixel", {1, 1}, {110, 82}, false, {1, 1}},
  };
  for (const FitCase& fit : cases) {
    SCOPED_TRACE(fit.name);
    const QByteArray jpeg = JpegBytes(BandedPicture(fit.stored));
    const QImage thumbnail = DecodeJpegThumbnail(jpeg, fit.box, fit.enlarge);
    ASSERT_EQ(thumbnail.size(), fit.expected);
    // A single row averages the bands with weights of each scaler's own.
    if (fit.expected.height() == 1) continue;
    EXPECT_LT(MeanDifference(thumbnail, ReadersFit(jpeg, fit.expected)), 4.0);
  }
}

TEST(JpegThumbnailDecode, GreyPicturesStayGreyAndProfilesAreConvertedToSrgb) {
  QImage grey = BandedPicture({400, 300}).convertToFormat(QImage::Format_Grayscale8);
  const QByteArray greyJpeg = JpegBytes(grey);
  const QImage greyThumbnail = DecodeJpegThumbnail(greyJpeg, {100, 75}, false);
  EXPECT_EQ(greyThumbnail.format(), QImage::Format_Grayscale8);
  EXPECT_LT(MeanDifference(greyThumbnail, ReadersFit(greyJpeg, {100, 75})), 3.0);

  // Wide-gamut colours: shown unconverted they are visibly duller.
  QImage wide = BandedPicture({400, 300});
  // This only tags the picture; the pixel values stay as they are and now mean other colours.
  wide.setColorSpace(QColorSpace::ProPhotoRgb);
  const QByteArray wideJpeg = JpegBytes(wide);
  const QImage thumbnail = DecodeJpegThumbnail(wideJpeg, {100, 75}, false);
  EXPECT_EQ(thumbnail.colorSpace(), QColorSpace(QColorSpace::SRgb));
  EXPECT_LT(MeanDifference(thumbnail, ReadersFit(wideJpeg, {100, 75})), 4.0);
  // The same file without conversion must be clearly off, which shows that the close match above
  // depends on the conversion.
  EXPECT_GT(MeanDifference(thumbnail, QImage::fromData(wideJpeg).scaled(100, 75)), 8.0);
}

// A JPEG with its frame header's size set to `width` x `height`.
QByteArray WithFrameSize(QByteArray jpeg, quint16 width, quint16 height) {
  // FF C0 marks a baseline frame header. After the marker come two length bytes and one precision
  // byte, so the height starts at offset 5 and the width at 7, high byte first.
  const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
  if (frame < 0) return {};
  jpeg[frame + 5] = static_cast<char>(height >> 8);
  jpeg[frame + 6] = static_cast<char>(height & 0xFF);
  jpeg[frame + 7] = static_cast<char>(width >> 8);
  jpeg[frame + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

// Overwrites every seventh byte from `from` on, sparing the last two, where a JPEG has its end
// marker.
QByteArray Spoilt(QByteArray jpeg, qsizetype from, char with) {
  for (qsizetype at = from; at < jpeg.size() - 2; at += 7) jpeg[at] = with;
  return jpeg;
}

QByteArray Png(const QImage& picture) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "png").write(picture);
  return png;
}

// Needs the `convert` command on the machine; a failed start, a timeout or an error exit gives an
// empty array.
QByteArray CmykJpeg(const QByteArray& rgbJpeg) {
  const testsupport::TempFolder folder;
  const QString rgb = QString::fromStdString((folder.Path() / "rgb.jpg").string());
  const QString cmyk = QString::fromStdString((folder.Path() / "cmyk.jpg").string());
  if (!exifjpeg::WriteFile(rgb.toStdString(), rgbJpeg)) return {};
  QProcess convert;
  convert.start("convert", {rgb, "-colorspace", "CMYK", cmyk});
  if (!convert.waitForFinished(60000) || convert.exitCode() != 0) return {};
  QFile file(cmyk);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files that must never crash the decode nor have it allocate past the
// readers' limit: refused ones give a null image (the image readers then
// try them), the rest a thumbnail that fits the box.
TEST(JpegThumbnailDecode, BrokenOrForeignFilesAreRefusedOrReadWithinTheBox) {
  const QByteArray jpeg = JpegBytes(BandedPicture({640, 480}));
  ASSERT_FALSE(jpeg.isEmpty());
  const QByteArray cmyk = CmykJpeg(jpeg);
  // Empty bytes would be refused too, so without this check the CMYK case could pass without
  // testing CMYK.
  ASSERT_FALSE(cmyk.isEmpty());
  // Either is for scrambled data: a stray FF can read as a marker, so only the size bounds are
  // checked.
  enum class Outcome { Refused, Read, Either };
  struct BrokenCase {
    const char* name;
    QByteArray bytes;
    Outcome outcome;
  };
  const std::vector<BrokenCase> cases = {
      {"empty", {}, Outcome::Refused},
      {"the start marker only", jpeg.first(3), Outcome::Refused},
      {"cut in its header", jpeg.first(120), Outcome::Refused},
      {"cut halfway through the picture", jpeg.first(jpeg.size() / 2), Outcome::Read},
      {"scrambled picture data", Spoilt(jpeg, jpeg.size() / 3, '\xFF'), Outcome::Either},
      {"a size larger than the readers' limit", WithFrameSize(jpeg, 65535, 65535),
       Outcome::Refused},
      {"a size of nothing", WithFrameSize(jpeg, 0, 480), Outcome::Refused},
      {"a PNG under a JPEG's name", Png(BandedPicture({64, 48})), Outcome::Refused},
      {"CMYK, left to the readers", cmyk, Outcome::Refused},
  };
  const QSize box(110, 82);
  for (const BrokenCase& broken : cases) {
    SCOPED_TRACE(broken.name);
    const QImage thumbnail = DecodeJpegThumbnail(broken.bytes, box, false);
    if (broken.outcome != Outcome::Either) {
      EXPECT_EQ(thumbnail.isNull(), broken.outcome == Outcome::Refused);
    }
    // A null image is 0 x 0, so refused files meet these bounds as well.
    EXPECT_LE(thumbnail.width(), box.width());
    EXPECT_LE(thumbnail.height(), box.height());
  }
}

}  // namespace

}  // namespace tessivar
