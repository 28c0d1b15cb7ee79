#include <gtest/gtest.h>

#include <QColorSpace>
#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ExifJpegFiles.h"
#include "IccProfiles.h"
#include "SceneTestSupport.h"
#include "scene/ColourKeepingWrite.h"
#include "scene/EmbeddedIccProfile.h"
#include "scene/JpegIccProfile.h"
#include "scene/PngIccProfile.h"
#include "scene/SrgbConversion.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxThumbnailLoader.h"
#include "scene/ViewerPictureDecode.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

using scenetest::WaitFor;
using testsupport::TempFolder;

// The patches, 32 pixels square (two JPEG blocks of chroma), four to a row.
constexpr int kPatch = 32;
constexpr int kColumns = 4;
const std::array<QColor, 8> kPatches = {
    QColor(255, 0, 0),     QColor(0, 255, 0),     QColor(0, 0, 255),     QColor(64, 64, 64),
    QColor(128, 128, 128), QColor(200, 200, 200), QColor(224, 172, 138), QColor(40, 90, 160)};
// What LittleCMS's tool and the viewer may differ by in a channel: one
// rounding, and the tool's own JPEG encoding at full quality.
constexpr int kChannelTolerance = 2;
// A box half the picture's size, as the strip and a fitted decode scale.
const QSize kHalfBox(kColumns* kPatch / 2, kPatch);

QImage PatchPicture() {
  QImage picture(kColumns * kPatch, 2 * kPatch, QImage::Format_RGB32);
  for (std::size_t patch = 0; patch < kPatches.size(); ++patch) {
    const int x = static_cast<int>(patch) % kColumns * kPatch;
    const int y = static_cast<int>(patch) / kColumns * kPatch;
    for (int row = y; row < y + kPatch; ++row)
      for (int column = x; column < x + kPatch; ++column)
        picture.setPixelColor(column, row, kPatches[patch]);
  }
  return picture;
}

// The colour at the middle of each patch, at whatever size the picture is.
std::vector<QColor> PatchCentres(const QImage& picture) {
  std::vector<QColor> centres;
  for (std::size_t patch = 0; patch < kPatches.size(); ++patch) {
    const std::size_t column = patch % kColumns;
    const std::size_t row = patch / kColumns;
    const double x = (static_cast<double>(column) + 0.5) / kColumns;
    const double y = (static_cast<double>(row) + 0.5) / 2;
    centres.push_back(picture.pixelColor(static_cast<int>(x * picture.width()),
                                         static_cast<int>(y * picture.height())));
  }
  return centres;
}

int Difference(const QColor& one, const QColor& other) {
  return std::max({std::abs(one.red() - other.red()), std::abs(one.green() - other.green()),
                   std::abs(one.blue() - other.blue())});
}

// The largest difference in a channel between the patches of two pictures.
int LargestDifference(const QImage& picture, const QImage& reference) {
  const std::vector<QColor> ours = PatchCentres(picture);
  const std::vector<QColor> theirs = PatchCentres(reference);
  int largest = 0;
  for (std::size_t patch = 0; patch < ours.size(); ++patch)
    largest = std::max(largest, Difference(ours[patch], theirs[patch]));
  return largest;
}

// Whether two pictures hold the same pixels, whatever their formats and
// colour spaces say.
bool SamePixels(const QImage& one, const QImage& other) {
  QImage first = one.convertToFormat(QImage::Format_ARGB32);
  QImage second = other.convertToFormat(QImage::Format_ARGB32);
  first.setColorSpace(QColorSpace());
  second.setColorSpace(QColorSpace());
  return first == second;
}

// A picture as its reader gives it, in the colours stored in the file.
QImage Stored(const QString& path) {
  return QImageReader(path).read();
}

bool RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  const bool ended = process.waitForFinished(60000);
  EXPECT_TRUE(ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
      << program.toStdString() << ": " << process.readAllStandardError().toStdString();
  return ended && process.exitCode() == 0;
}

QImage ThumbnailOf(const QString& path, const QSize& box) {
  TvxThumbnailLoader loader;
  QImage thumbnail;
  bool arrived = false;
  QObject::connect(&loader, &TvxThumbnailLoader::Loaded, [&](int, const QImage& loaded) {
    thumbnail = loaded;
    arrived = true;
  });
  loader.Load(0, path, box, /*enlarge=*/false);
  EXPECT_TRUE(WaitFor([&] {
    QCoreApplication::sendPostedEvents();
    return arrived;
  }));
  return thumbnail;
}

struct ProfileCase {
  const char* name;
  std::function<QByteArray()> profile;
};

void PrintTo(const ProfileCase& profileCase, std::ostream* out) {
  *out << profileCase.name;
}

// The patches in a JPEG tagged with a profile, and LittleCMS's own tool's
// conversion of it to sRGB.
class TrueColours : public ::testing::TestWithParam<ProfileCase> {
 protected:
  void SetUp() override {
    profile = GetParam().profile();
    ASSERT_FALSE(profile.isEmpty());
    ASSERT_TRUE(PatchPicture().save(source));
    ASSERT_TRUE(exifjpeg::WriteFile(Path("profile.icc"), profile));
    // ImageMagick embeds the profile without converting: the file has none yet.
    ASSERT_TRUE(
        RunTool("convert", {source, "-quality", "100", "-profile", Name("profile.icc"), jpeg}));
    ASSERT_EQ(JpegIccProfile(File(jpeg)), profile);
    ASSERT_TRUE(RunTool("jpgicc", {"-q100", jpeg, Name("reference.jpg")}));
    reference = Stored(Name("reference.jpg"));
    ASSERT_FALSE(reference.isNull());
    // The profile matters: its colours are far from the stored ones.
    ASSERT_GT(LargestDifference(Stored(jpeg), reference), 20);
  }

  std::string Path(const char* name) const { return (folder.Path() / name).string(); }
  QString Name(const char* name) const { return QString::fromStdString(Path(name)); }
  static QByteArray File(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  TempFolder folder;
  QByteArray profile;
  const QString source = Name("patches.png");
  const QString jpeg = Name("patches.jpg");
  QImage reference;
};

TEST_P(TrueColours, TheViewerAndTheStripShowWhatLittleCmsMakesOfIt) {
  const ViewerDecode full = DecodeViewerPicture(jpeg, std::nullopt);
  const ViewerDecode fitted = DecodeViewerPicture(jpeg, kHalfBox);
  const QImage thumbnail = ThumbnailOf(jpeg, kHalfBox);
  ASSERT_EQ(fitted.picture.size(), kHalfBox);
  ASSERT_EQ(thumbnail.size(), kHalfBox);
  EXPECT_LE(LargestDifference(full.picture, reference), kChannelTolerance);
  EXPECT_LE(LargestDifference(fitted.picture, reference), kChannelTolerance);
  EXPECT_LE(LargestDifference(thumbnail, reference), kChannelTolerance);
  for (const QImage& picture : {full.picture, fitted.picture, thumbnail})
    EXPECT_EQ(picture.colorSpace(), QColorSpace(QColorSpace::SRgb));
}

TEST_P(TrueColours, EveryContainerWithTheProfileGivesTheSameColours) {
  for (const char* name : {"patches.png", "patches.tif", "patches.webp"}) {
    SCOPED_TRACE(name);
    const QString tagged = Name(name);
    ASSERT_TRUE(RunTool("convert", {source, "-define", "webp:lossless=true", "-profile",
                                    Name("profile.icc"), tagged}));
    ASSERT_TRUE(SamePixels(Stored(tagged), Stored(source)));
    EXPECT_LE(LargestDifference(DecodeViewerPicture(tagged, std::nullopt).picture, reference),
              kChannelTolerance);
    EXPECT_LE(LargestDifference(ThumbnailOf(tagged, kHalfBox), reference), kChannelTolerance);
  }
}

TEST_P(TrueColours, AnExifThumbnailIsInThePicturesColours) {
  // A large plain picture whose Exif thumbnail is the patches: a thumbnail
  // of patches can only come from the Exif one.
  QImage plain(2 * kColumns * kPatch, 4 * kPatch, QImage::Format_RGB32);
  plain.fill(Qt::gray);
  plain.setColorSpace(QColorSpace::fromIccProfile(profile));
  const QByteArray thumbnail = exifjpeg::JpegBytes(Stored(source), 100);
  const QByteArray withExif = exifjpeg::JpegWithExif(plain, exifjpeg::ExifBlock(1, thumbnail), 100);
  // Once with the profile near the start, once past the first segments'
  // room (the Exif segment and a large one after it fill it).
  const QByteArray filler("\xFF\xED\xFF\xF0" + QByteArray(0xFFEE, 'f'));
  const qsizetype afterExif = 2 + 4 + exifjpeg::ExifBlock(1, thumbnail).size();
  for (const QByteArray& bytes : {withExif, QByteArray(withExif).insert(afterExif, filler)}) {
    ASSERT_TRUE(exifjpeg::WriteFile(Path("exif.jpg"), bytes));
    ASSERT_EQ(JpegIccProfile(bytes), profile);
    EXPECT_LE(LargestDifference(ThumbnailOf(Name("exif.jpg"), kHalfBox), reference),
              kChannelTolerance);
  }
}

TEST_P(TrueColours, ASaveInAnotherTypeKeepsThePicturesOwnPixelsAndProfile) {
  TvxImageViewer viewer;
  viewer.ShowDecoded(jpeg, DecodeViewerPicture(jpeg, kHalfBox));
  const QImage own = viewer.OwnPixels();
  EXPECT_TRUE(SamePixels(own, Stored(jpeg)));
  EXPECT_EQ(own.colorSpace().iccProfile(), profile);
  // Where the format carries the profile, the pixels go with it as they
  // are; where it does not (a BMP; a TIFF or WebP with a profile Qt cannot
  // parse), they go converted to sRGB: either way the colours read back true.
  const bool qtParses = QColorSpace::fromIccProfile(profile).isValid();
  const struct {
    const char* name;
    QByteArray format;
    bool keepsProfile;
  } saves[] = {
      {"saved.jpg", "jpeg", true},     {"saved.png", "png", true},
      {"saved.tif", "tiff", qtParses}, {"saved.webp", "webp", qtParses},
      {"saved.bmp", "bmp", false},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.name);
    {
      QFile file(Name(save.name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      ASSERT_EQ(WritePictureKeepingColours(own, file, save.format, 100), std::nullopt);
    }
    const QImage read = Stored(Name(save.name));
    const QByteArray embedded = EmbeddedIccProfile(read, File(Name(save.name)));
    if (save.keepsProfile) {
      EXPECT_EQ(embedded, profile);
    } else {
      EXPECT_TRUE(embedded.isEmpty() ||
                  QColorSpace::fromIccProfile(embedded) == QColorSpace(QColorSpace::SRgb));
    }
    if (save.keepsProfile && save.format != "jpeg") {
      EXPECT_TRUE(SamePixels(read, own));
    }
    EXPECT_LE(
        LargestDifference(DecodeViewerPicture(Name(save.name), std::nullopt).picture, reference),
        save.format == "webp" ? 3 * kChannelTolerance : kChannelTolerance);
  }
  // The wallpaper takes the picture as shown.
  EXPECT_TRUE(SamePixels(viewer.Bitmap(), DecodeViewerPicture(jpeg, std::nullopt).picture));
  EXPECT_FALSE(SamePixels(viewer.Bitmap(), own));
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, TrueColours,
    ::testing::Values(
        ProfileCase{"AdobeRgbV4",
                    [] { return iccprofiles::ReadProfile(iccprofiles::kAdobeRgbFile); }},
        ProfileCase{"ProPhotoV4",
                    [] { return iccprofiles::ReadProfile(iccprofiles::kProPhotoFile); }},
        ProfileCase{"AdobeRgbV2",
                    [] { return iccprofiles::AsVersion2(iccprofiles::kAdobeRgbFile); }},
        ProfileCase{"ProPhotoV2",
                    [] { return iccprofiles::AsVersion2(iccprofiles::kProPhotoFile); }},
        ProfileCase{"AdobeRgbTableV4",
                    [] { return iccprofiles::LutBasedLike(iccprofiles::kAdobeRgbFile, 4.3); }},
        ProfileCase{"ProPhotoTableV2",
                    [] { return iccprofiles::LutBasedLike(iccprofiles::kProPhotoFile, 2.4); }}),
    [](const ::testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

TEST(TrueColoursProfiles, TheTestsTablesAreTablesOfBothVersions) {
  EXPECT_TRUE(
      iccprofiles::IsLutBased(iccprofiles::LutBasedLike(iccprofiles::kAdobeRgbFile, 4.3), 4));
  EXPECT_TRUE(
      iccprofiles::IsLutBased(iccprofiles::LutBasedLike(iccprofiles::kProPhotoFile, 2.4), 2));
  // Qt cannot parse them: its readers keep the bytes, not a colour space.
  EXPECT_FALSE(
      QColorSpace::fromIccProfile(iccprofiles::LutBasedLike(iccprofiles::kAdobeRgbFile, 4.3))
          .isValid());
}

// Pictures without a usable profile keep their stored pixels.
TEST(TrueColoursWithoutProfile, PicturesWithNoneOrABrokenOneKeepTheirPixels) {
  const TempFolder folder;
  const QByteArray adobe = iccprofiles::ReadProfile(iccprofiles::kAdobeRgbFile);
  const QByteArray labProfile = [] {
    const iccprofiles::Profile lab(cmsCreateLab4Profile(nullptr));
    return iccprofiles::Saved(lab.get());
  }();
  const std::vector<std::pair<const char*, QByteArray>> cases = {
      {"none", QByteArray()},
      {"garbage", QByteArray(600, 'g')},
      {"cut inside its tag table", adobe.first(160)},
      {"header only", adobe.first(128)},
      {"of Lab colours", labProfile},
  };
  for (const auto& [name, profile] : cases) {
    SCOPED_TRACE(name);
    for (const char* file : {"plain.jpg", "plain.png"}) {
      const QString path = QString::fromStdString((folder.Path() / file).string());
      QImage picture = PatchPicture();
      if (!profile.isEmpty()) picture.setColorSpace(QColorSpace::fromIccProfile(profile));
      ASSERT_TRUE(QImageWriter(path).write(picture));
      const QImage stored = Stored(path);
      EXPECT_TRUE(SamePixels(DecodeViewerPicture(path, std::nullopt).picture, stored)) << file;
      // A JPEG thumbnail comes from the JPEG library's fast decode: a flat
      // patch may land a rounding or two off the full decode, never as far
      // as a conversion from a wrong profile would take it.
      EXPECT_LE(LargestDifference(ThumbnailOf(path, kHalfBox), stored), kChannelTolerance) << file;
    }
  }
}

TEST(TrueColoursConversion, KeepsAlphaAndConvertsEveryPixelFormat) {
  const QByteArray adobe = iccprofiles::ReadProfile(iccprofiles::kAdobeRgbFile);
  // An opaque pixel of `colour` converted in the layout converted in place.
  const auto converted = [&](const QColor& colour) {
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.setPixelColor(0, 0, QColor(colour.rgb()));
    ConvertToSrgb(pixel, adobe);
    return pixel.pixelColor(0, 0);
  };
  const QColor stored(200, 60, 40);
  ASSERT_GT(Difference(converted(stored), stored), 20);
  for (const QImage::Format format :
       {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888,
        QImage::Format_RGBX8888, QImage::Format_RGBA64, QImage::Format_RGBA64_Premultiplied,
        QImage::Format_RGB888, QImage::Format_RGBA32FPx4, QImage::Format_Indexed8}) {
    SCOPED_TRACE(format);
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixelColor(0, 0, stored);
    picture.setPixelColor(1, 0, QColor(stored.red(), stored.green(), stored.blue(), 128));
    picture = picture.convertToFormat(format);
    const QImage before = picture;
    ConvertToSrgb(picture, adobe);
    EXPECT_EQ(picture.format(), format == QImage::Format_RGB888       ? QImage::Format_RGB32
                                : format == QImage::Format_Indexed8   ? QImage::Format_ARGB32
                                : format == QImage::Format_RGBA32FPx4 ? QImage::Format_RGBA64
                                : format == QImage::Format_RGBA64_Premultiplied
                                    ? QImage::Format_RGBA64
                                    : format);
    for (const int x : {0, 1}) {
      EXPECT_EQ(picture.pixelColor(x, 0).alpha(), before.pixelColor(x, 0).alpha());
      // Premultiplied pixels round their colour at half their alpha.
      EXPECT_LE(Difference(picture.pixelColor(x, 0), converted(before.pixelColor(x, 0))), 2);
    }
    EXPECT_EQ(picture.colorSpace(), QColorSpace(QColorSpace::SRgb));
  }
}

}  // namespace

}  // namespace tessivar
