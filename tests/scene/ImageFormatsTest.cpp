#include <gtest/gtest.h>

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <memory>
#include <optional>
#include <string>

#include "EncodedPictures.h"
#include "SceneTestSupport.h"
#include "scene/FittedPictureRead.h"
#include "scene/TdxScene.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/ViewerPictureDecode.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

using scenetest::Encoding;
using scenetest::MeanDifference;
using scenetest::QuarteredPicture;
using scenetest::WaitFor;

constexpr QSize kPictureSize(96, 64);
// A picture no file of a sane size describes: 14 GB of pixels.
constexpr QSize kHugeSize(60000, 60000);
// The lossy encoders keep a flat quarter within a few levels.
constexpr double kLossyTolerance = 4;

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

class ImageFormatFiles : public ::testing::TestWithParam<Encoding> {
 protected:
  QString Suffix() const { return scenetest::SuffixOf(GetParam()); }
  QString PathOf(const std::string& name) const {
    return QString::fromStdString(folder / name) + "." + Suffix();
  }

  // `picture` saved as PNG and encoded with the case's encoder.
  QString Encoded(const QImage& picture, const std::string& name = "picture") {
    const QString png = QString::fromStdString(folder / (name + ".png"));
    QString encoded = PathOf(name);
    EXPECT_TRUE(picture.save(png));
    EXPECT_TRUE(scenetest::EncodePicture(GetParam(), png, encoded));
    return encoded;
  }

  // A copy of the encoded file with the second half of its coded pixels
  // overwritten, its header whole.
  QByteArray WithPixelsDamaged(QByteArray file) const {
    qsizetype pixels = file.size() / 2;
    if (Suffix() != "jxl") {
      const std::optional<qsizetype> box = scenetest::HeifBoxOffset(file, "mdat");
      EXPECT_TRUE(box.has_value());
      pixels = *box + 8 + (file.size() - *box - 8) / 2;
    }
    file.replace(pixels, file.size() - pixels, QByteArray(file.size() - pixels, '\x5a'));
    return file;
  }

  QByteArray WithHugeSize(const QByteArray& file) const {
    return Suffix() == "jxl" ? scenetest::WithJxlSize(file, kHugeSize)
                             : scenetest::WithHeifSize(file, kHugeSize);
  }

  testsupport::TempFolder folder;
};

TEST_P(ImageFormatFiles, AGoodFileDecodesCloseToItsSourceThroughEveryReader) {
  const QImage source = QuarteredPicture(kPictureSize);
  const QString path = Encoded(source);
  const double tolerance = GetParam() == Encoding::JxlLossless ? 0 : kLossyTolerance;

  QImageReader reader(path);
  EXPECT_EQ(reader.size(), kPictureSize);
  EXPECT_EQ(reader.imageFormat(), QImage::Format_RGB888);
  const QImage read = reader.read();
  EXPECT_LE(MeanDifference(read, source), tolerance) << reader.errorString().toStdString();

  const ViewerDecode whole = DecodeViewerPicture(path, std::nullopt);
  EXPECT_EQ(whole.fullSize, kPictureSize);
  EXPECT_LE(MeanDifference(whole.picture, source), tolerance);

  // Fitted as a JPEG is: decoded, then scaled down to the box.
  const ViewerDecode fitted = DecodeViewerPicture(path, QSize(48, 48));
  EXPECT_EQ(fitted.fullSize, kPictureSize);
  EXPECT_LE(MeanDifference(fitted.picture,
                           source.scaled(48, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
            tolerance + 2);
  QImageReader enlarging(path);
  EXPECT_EQ(ReadFitted(enlarging, QSize(300, 300), /*enlarge=*/true).size(), QSize(300, 200));
}

TEST_P(ImageFormatFiles, TheStripTakesTheFileByItsNameAndShowsItsThumbnail) {
  const QString path = Encoded(QuarteredPicture(kPictureSize));
  TdxScene view;
  view.resize(400, 118);
  auto* strip = new TvxHorzImageListBox(view.Root());
  strip->SetAlign(TvxAlign::Client);
  strip->SetItemWidth(110);
  strip->SetShowFileName(false);
  view.show();
  ASSERT_TRUE(strip->AddFile(path));
  ASSERT_TRUE(WaitFor([&] { return !strip->ItemThumbnail(0).isNull(); }));
  EXPECT_EQ(strip->ItemThumbnail(0).width(), kPictureSize.width());
}

TEST_P(ImageFormatFiles, AFileIsReadForWhatItsBytesAreWhateverItsNameSays) {
  const QString path = Encoded(QuarteredPicture(kPictureSize));
  const QString misnamed =
      QString::fromStdString(folder / "misnamed.") + (Suffix() == "jxl" ? "heic" : "jxl");
  ASSERT_TRUE(QFile::copy(path, misnamed));
  QImageReader reader(misnamed);
  EXPECT_EQ(reader.read().size(), kPictureSize) << reader.errorString().toStdString();
}

// The size comes from the header, with no pixel decoded: damaged pixels
// leave it as it is.
TEST_P(ImageFormatFiles, AFileWithDamagedPixelsTellsItsSizeAndDecodesToNothingOrToWhatItHolds) {
  const QString damaged = PathOf("damaged");
  WriteBytes(damaged, WithPixelsDamaged(FileBytes(Encoded(QuarteredPicture(kPictureSize)))));
  QImageReader reader(damaged);
  EXPECT_EQ(reader.size(), kPictureSize);
  const QImage partial = reader.read();
  EXPECT_TRUE(partial.isNull() || partial.size() == kPictureSize);
}

TEST_P(ImageFormatFiles, AFileCutShortDecodesToNothingOrToWhatItHolds) {
  const QByteArray file = FileBytes(Encoded(QuarteredPicture(kPictureSize)));
  const QString cut = PathOf("cut");
  for (const qsizetype length :
       {qsizetype(0), qsizetype(1), qsizetype(12), file.size() / 4, file.size() * 3 / 4}) {
    WriteBytes(cut, file.left(length));
    const QImage read = QImageReader(cut).read();
    EXPECT_TRUE(read.isNull() || read.size() == kPictureSize) << length;
    const ViewerDecode decode = DecodeViewerPicture(cut, QSize(48, 48));
    EXPECT_EQ(decode.picture.isNull(), !decode.failure.isEmpty()) << length;
    if (length < file.size() / 2) {
      EXPECT_TRUE(decode.picture.isNull()) << length;
    }
  }
}

TEST_P(ImageFormatFiles, AFileClaimingHugeDimensionsIsRefusedFromItsHeader) {
  const QString huge = PathOf("huge");
  WriteBytes(huge, WithHugeSize(FileBytes(Encoded(QuarteredPicture(kPictureSize)))));
  QImageReader reader(huge);
  EXPECT_EQ(reader.size(), kHugeSize);
  EXPECT_TRUE(reader.read().isNull());
  EXPECT_FALSE(reader.errorString().isEmpty());
  QImageReader fitting(huge);
  EXPECT_TRUE(ReadFitted(fitting, QSize(100, 100), /*enlarge=*/false).isNull());
  const ViewerDecode decode = DecodeViewerPicture(huge, std::nullopt);
  EXPECT_TRUE(decode.picture.isNull());
  EXPECT_FALSE(decode.failure.isEmpty());
}

// The ceiling is the image readers' allocation limit, as for every format:
// a real picture just over it is refused, and reads once it fits.
TEST_P(ImageFormatFiles, APictureOverTheAllocationLimitIsRefused) {
  QImage flat(1024, 1024, QImage::Format_RGB32);
  flat.fill(QColor(90, 120, 150));
  const QString path = Encoded(flat, "flat");
  const int limit = QImageReader::allocationLimit();
  QImageReader::setAllocationLimit(3);
  const bool refused = QImageReader(path).read().isNull();
  QImageReader::setAllocationLimit(5);
  const QSize read = QImageReader(path).read().size();
  QImageReader::setAllocationLimit(limit);
  EXPECT_TRUE(refused);
  EXPECT_EQ(read, flat.size());
}

// A picture tagged with a profile decodes in its own colours, with the
// profile on the image: shown in sRGB, it looks as its source does.
TEST_P(ImageFormatFiles, ATaggedPictureKeepsItsColoursAsItsProfileSays) {
  QImage source = QuarteredPicture(kPictureSize);
  source.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
  const QString path = Encoded(source, "tagged");
  QImage decoded = QImageReader(path).read();
  ASSERT_FALSE(decoded.isNull());
  if (GetParam() != Encoding::JxlLossy) {
    EXPECT_FALSE(decoded.colorSpace().iccProfile().isEmpty());
  }
  if (decoded.colorSpace().isValid()) decoded.convertToColorSpace(QColorSpace::SRgb);
  source.convertToColorSpace(QColorSpace::SRgb);
  EXPECT_LE(MeanDifference(decoded, source), kLossyTolerance + 2);
}

INSTANTIATE_TEST_SUITE_P(Encoders, ImageFormatFiles,
                         ::testing::Values(Encoding::Heic, Encoding::Avif, Encoding::JxlLossy,
                                           Encoding::JxlLossless),
                         [](const ::testing::TestParamInfo<Encoding>& info) {
                           switch (info.param) {
                             case Encoding::Heic:
                               return "Heic";
                             case Encoding::Avif:
                               return "Avif";
                             case Encoding::JxlLossy:
                               return "JxlLossy";
                             case Encoding::JxlLossless:
                               return "JxlLossless";
                           }
                           return "";
                         });

// Every image reader of the program knows the formats, with no import of
// its own: the program's open dialog and the strip list what they report.
TEST(ImageFormats, TheImageReadersListTheFormatsAndTheirTypes) {
  const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  const QList<QByteArray> types = QImageReader::supportedMimeTypes();
  for (const char* format : {"heif", "heic", "avif", "jxl"})
    EXPECT_TRUE(formats.contains(format)) << format;
  for (const char* type : {"image/heif", "image/heic", "image/avif", "image/jxl"})
    EXPECT_TRUE(types.contains(type)) << type;
}

const QString kJxlTestData = QStringLiteral("/usr/share/libjxl-testdata");

// Files of libjxl's own test set (libjxl-testdata): a picture drawn in
// splines over a layer of its own, decoded as its reference shows it; the
// first frame of an animation, with its alpha; and a grey PQ picture, whose
// profile comes with it.
TEST(ImageFormats, JpegXlTestFilesDecodeAsTheirReferences) {
  const QImage splines = QImageReader(kJxlTestData + "/jxl/spline_on_first_frame.jxl").read();
  const QImage reference(kJxlTestData + "/jxl/spline_on_first_frame.png");
  ASSERT_FALSE(reference.isNull());
  EXPECT_LE(MeanDifference(splines, reference), 1);

  QImageReader animation(kJxlTestData + "/jxl/blending/cropped_traffic_light.jxl");
  EXPECT_EQ(animation.imageFormat(), QImage::Format_RGBA8888);
  const QImage firstFrame = animation.read();
  EXPECT_EQ(firstFrame.size(), QSize(50, 80));
  EXPECT_TRUE(firstFrame.hasAlphaChannel());

  const QImage grey = QImageReader(kJxlTestData + "/jxl/pq_gradient.jxl").read();
  EXPECT_EQ(grey.size(), QSize(1088, 64));
  EXPECT_FALSE(grey.colorSpace().iccProfile().isEmpty());
}

// The inputs that once broke libjxl's decoder: each is read to an end.
TEST(ImageFormats, BrokenJpegXlFilesOfTheFuzzersAreReadWithoutHarm) {
  const QDir found(kJxlTestData + "/oss-fuzz");
  const QStringList names = found.entryList(QDir::Files);
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    QImageReader reader(found.filePath(name), "jxl");
    const QImage picture = reader.read();
    if (!picture.isNull()) {
      EXPECT_LE(picture.sizeInBytes(), qsizetype(256) << 20);
    }
  }
}

}  // namespace

}  // namespace tessivar
