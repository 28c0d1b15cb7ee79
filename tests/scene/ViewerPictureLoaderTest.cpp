/*
 * The tests drive a real loader with files written to a temporary folder: a request goes in
 * through Want or WantFull, WaitFor runs until the loader holds an answer, and Fitted or Full
 * hands it over for checking. GoogleTest builds a new fixture for each test, so decodes and files
 * are not shared between them. Byte counts are worked out from picture sizes at four bytes a
 * pixel.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <optional>
#include <string>

#include "ExifJpegFiles.h"
#include "PictureFiles.h"
#include "SceneTestSupport.h"
#include "scene/ViewerPictureLoader.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

using scenetest::SavePicture;
using scenetest::WaitFor;

constexpr QSize kBox(200, 150);

class ViewerPictureLoaderTest : public ::testing::Test {
 protected:
  // Wants `path` fitted to the box and waits for the decode to end.
  std::optional<ViewerDecode> Decode(const QString& path, QSize box = kBox) {
    // When the wait runs out, the last call answers nothing, so callers assert on the optional
    // before they look inside.
    loader.Want(path, box);
    WaitFor([&] { return loader.Fitted(path, box).has_value(); });
    return loader.Fitted(path, box);
  }

  // Declared before the loader and so destroyed after it: the folder outlasts whatever the loader
  // still does with its files.
  testsupport::TempFolder folder;
  ViewerPictureLoader loader;
};

TEST_F(ViewerPictureLoaderTest, APictureIsDecodedFittedToTheBoxAndKnowsItsOwnSize) {
  struct Case {
    const char* name;
    QSize stored;
    QSize decoded;
    QSize own;
  };
  // The tighter side sets the scale. For 800 x 400 that is min(200/800, 150/400) = 0.25, giving
  // 200 x 100; for 300 x 600 it is min(200/300, 150/600) = 0.25, giving 75 x 150.
  for (const Case& c : {Case{"large.jpg", {800, 400}, {200, 100}, {800, 400}},
                        Case{"tall.png", {300, 600}, {75, 150}, {300, 600}},
                        // Never enlarged: a small picture is decoded at its own size.
                        Case{"small.png", {64, 48}, {64, 48}, {64, 48}}}) {
    SCOPED_TRACE(c.name);
    const QString path = SavePicture(folder / c.name, Qt::blue, c.stored);
    const std::optional<ViewerDecode> decoded = Decode(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->picture.size(), c.decoded);
    EXPECT_EQ(decoded->fullSize, c.own);
  }
}

TEST_F(ViewerPictureLoaderTest, APictureStoredOnItsSideIsFittedAndSizedUpright) {
  QImage stored(400, 200, QImage::Format_RGB32);
  stored.fill(Qt::green);
  const std::string path = folder / "turned.jpg";
  // Orientation 6: stored on its side, shown turned a quarter clockwise.
  ASSERT_TRUE(exifjpeg::WriteFile(path, exifjpeg::JpegWithExif(stored, exifjpeg::ExifBlock(6))));
  const std::optional<ViewerDecode> decoded = Decode(QString::fromStdString(path));
  ASSERT_TRUE(decoded);
  // The turn must come before the fit: upright 200 x 400 scales by 150/400 to 75 x 150. Fitting
  // the stored 400 x 200 first would give 200 x 100, which is too tall for the box once turned.
  EXPECT_EQ(decoded->fullSize, QSize(200, 400));
  EXPECT_EQ(decoded->picture.size(), QSize(75, 150));

  loader.WantFull(QString::fromStdString(path));
  ASSERT_TRUE(WaitFor([&] { return loader.Full(QString::fromStdString(path)).has_value(); }));
  EXPECT_EQ(loader.Full(QString::fromStdString(path))->picture.size(), QSize(200, 400));
}

TEST_F(ViewerPictureLoaderTest, AFileThatIsNoPictureEndsAsANullDecode) {
  testsupport::WriteFileBytes(folder / "broken.jpg", "not a picture");
  const std::optional<ViewerDecode> decoded = Decode(QString::fromStdString(folder / "broken.jpg"));
  // A failed decode is an answer holding a null picture, which keeps it apart from the empty
  // optional of a decode that has not ended.
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->picture.isNull());
  const std::optional<ViewerDecode> missing = Decode(QString::fromStdString(folder / "gone.jpg"));
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->picture.isNull());
}

TEST_F(ViewerPictureLoaderTest, AFileReplacedUnderTheSameNameIsDecodedAfresh) {
  const QString path = SavePicture(folder / "p.png", Qt::red, {400, 300});
  ASSERT_TRUE(Decode(path));
  // The new picture differs in size and colour, so the checks below cannot pass on the old decode.
  SavePicture(folder / "p.png", Qt::yellow, {300, 300});
  // What was decoded from the earlier file no longer counts.
  EXPECT_FALSE(loader.Fitted(path, kBox));
  const std::optional<ViewerDecode> again = Decode(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->fullSize, QSize(300, 300));
  EXPECT_EQ(again->picture.pixelColor(10, 10), QColor(Qt::yellow));
}

TEST_F(ViewerPictureLoaderTest, DecodesBeyondTheBudgetAndThoseNotKeptAreReleased) {
  QStringList paths;
  // One picture more than the loader holds, each waited for in turn, so the order of wanting is
  // certain and the first is the one to go.
  for (int n = 0; n < ViewerPictureLoader::kFittedDecodesHeld + 1; ++n) {
    paths.append(SavePicture(folder / ("p" + std::to_string(n) + ".png"), Qt::gray, {800, 600}));
    ASSERT_TRUE(Decode(paths.back()));
  }
  // The least recently wanted went; one picture fitted to the box each.
  EXPECT_FALSE(loader.Fitted(paths.front(), kBox));
  // 800 x 600 fills the box exactly as 200 x 150, which is 120,000 bytes for each picture held.
  EXPECT_EQ(loader.BytesHeld(), ViewerPictureLoader::kFittedDecodesHeld * 200 * 150 * 4);

  loader.WantFull(paths[1]);
  ASSERT_TRUE(WaitFor([&] { return loader.Full(paths[1]).has_value(); }));
  // The full picture adds 1,920,000 bytes and pushes out none of the fitted ones.
  EXPECT_EQ(loader.BytesHeld(),
            (ViewerPictureLoader::kFittedDecodesHeld * 200 * 150 + 800 * 600) * 4);

  // Both decodes of paths[1] must go, the fitted and the full, leaving the 120,000 bytes of
  // paths[2].
  loader.KeepOnly({paths[2]}, QString());
  EXPECT_FALSE(loader.Fitted(paths[1], kBox));
  EXPECT_FALSE(loader.Full(paths[1]));
  EXPECT_TRUE(loader.Fitted(paths[2], kBox));
  EXPECT_EQ(loader.BytesHeld(), 200 * 150 * 4);
}

TEST_F(ViewerPictureLoaderTest, ADecodeReleasedOnItsWayDeliversNothing) {
  scenetest::PicturePipe pipe(folder / "slow.png");
  QStringList decoded;
  QObject::connect(&loader, &ViewerPictureLoader::Decoded,
                   [&](const QString& path) { decoded.append(path); });
  loader.Want(pipe.Path(), kBox);
  ASSERT_TRUE(pipe.WaitForReader());
  EXPECT_TRUE(loader.Decoding(pipe.Path()));
  // The release falls after the reader has arrived and before the picture is fed, so it hits a
  // decode already under way.
  loader.KeepOnly({}, QString());
  EXPECT_FALSE(loader.Decoding(pipe.Path()));
  pipe.Feed(Qt::red);
  // Other decodes come and go on the same pool meanwhile.
  const QString later = SavePicture(folder / "later.png", Qt::blue);
  // The box changes from 10 x 10 to 11 x 10, so the second pass asks for a size the first did not
  // leave behind.
  for (int n = 0; n < 2; ++n) ASSERT_TRUE(Decode(later, QSize(10 + n, 10)));
  EXPECT_FALSE(decoded.contains(pipe.Path()));
  EXPECT_FALSE(loader.Fitted(pipe.Path(), kBox));
}

}  // namespace

}  // namespace tessivar
